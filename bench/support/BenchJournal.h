/// \file BenchJournal.h
/// Playing one journal's text once per benchmark iteration through an application journal
/// manager; a playback that stops short fails the benchmark with its message.
#pragma once

#include "journal/JournalMgr.h"

#include <benchmark/benchmark.h>

inline void playEachIteration(benchmark::State& state, JournalMgr& mgr, const AString& journal) {
  mgr.setAutoPlay(true);
  for (auto _ : state) {
    mgr.setPlaybackScript(journal);
    mgr.setPlayingState(JournalMgr::Playing);
    if (!mgr.lastPlaybackResult().finished)
      state.SkipWithError(mgr.lastPlaybackResult().message.astr().c_str());
    mgr.setPlayingState(JournalMgr::Off);
  }
}
