/// \file PlayingJournal.h
/// A journal as the document model sees it, playing one of a chosen version, installed for
/// the fake's lifetime.
#pragma once

#include "model/JournalGates.h"

class PlayingJournal : public JournalGates {
public:
  PlayingJournal() : m_previous(JournalGates::get()) { JournalGates::install(this); }
  ~PlayingJournal() override { JournalGates::install(m_previous); }
  PlayingJournal(const PlayingJournal&) = delete;
  PlayingJournal& operator=(const PlayingJournal&) = delete;
  bool isNowPlaying() const override { return m_playing; }
  bool isFilePlayingOlderThan(const AString& version) const override {
    return m_playing && m_version.compare(version) < 0;
  }
  void pushMute(bool) override {}
  void popMute() override {}

  bool m_playing = true;
  AString m_version;

private:
  JournalGates* m_previous;
};
