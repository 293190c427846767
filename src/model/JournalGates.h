/// \file JournalGates.h
/// What the document model asks of the journal: whether one is playing, the version gates
/// by which the behaviour of older journals is kept while they replay, and muting.
#pragma once

#include "tarnel/AString.h"

/// Registered once at start-up by the journal; with none registered no journal plays,
/// every gate is open (the current behaviour) and muting does nothing.
class JournalGates {
public:
  static JournalGates* get();
  static void install(JournalGates* gates);

  /// Whether a journal is playing.
  static bool isPlaying();
  /// Whether the journal playing was recorded by a version older than `version`.
  static bool filePlayingIsOlderThan(const AString& version);

  virtual ~JournalGates();

  virtual bool isNowPlaying() const = 0;
  virtual bool isFilePlayingOlderThan(const AString& version) const = 0;
  /// Mutes (or unmutes) the journal until the matching pop; pushes nest.
  virtual void pushMute(bool mute) = 0;
  virtual void popMute() = 0;
};

/// Mutes the journal for its lifetime, when there is one.
class JournalMute {
public:
  explicit JournalMute(bool mute);
  ~JournalMute();
  JournalMute(const JournalMute&) = delete;
  JournalMute& operator=(const JournalMute&) = delete;

private:
  JournalGates* m_pGates;
};
