// Journals: recording and replaying 10^3 and 10^5 events (a command with one value each),
// against writing the same bytes raw, and the rate at which journal text is parsed. The
// replay's cost per event must not grow with the journal's length. Taking down a played
// tree of 10^5 and 10^6 events, flat or in chains 10^4 deep, costs the same per event.

#include "journal/JournalCommand.h"
#include "journal/JournalData.h"
#include "journal/JournalEvent.h"
#include "journal/JournalHost.h"
#include "journal/JournalMgr.h"
#include "journal/XJournal.h"
#include "script/Interpreter.h"
#include "support/BenchJournal.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The main window of the benchmark: every command is enabled, records itself and asks for
// one value, as a tool asking for a position does.
class BenchHost : public JournalHost {
public:
  bool isCommandEnabled(unsigned) override { return true; }
  void runCommand(unsigned id) override { runOne(id); }

  static void runOne(unsigned id) {
    auto command = JournalCommand::recordId(id);
    int depth = ++journalEventDepth;
    if (command) command->begin(depth);
    JournalDataNamed<JournalDataPosition> at(L"Position", L"0.0");
    at.m_xyz[0] = id * 0.5;
    at.m_xyz[1] = 1.0 / 3.0;
    at.lookAhead(JournalData::MC_Replace);
    if (command) command->end(depth);
    --journalEventDepth;
  }
};

std::string recordJournal(int events) {
  std::string text;
  JournalMgr mgr;
  JournalMgr* previous = JournalMgr::setAppJournalMgr(&mgr);
  mgr.recordInto(&text);
  mgr.setRecordingState(JournalMgr::Recording);
  for (int i = 0; i < events; ++i) BenchHost::runOne(35000 + i % 100);
  mgr.setRecordingState(JournalMgr::Off);
  JournalMgr::setAppJournalMgr(previous);
  return text;
}

void perEvent(benchmark::State& state, int events) {
  state.counters["ns/event"] = benchmark::Counter(static_cast<double>(events) * 1e-9,
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

void BM_Record(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(recordJournal(events));
  perEvent(state, events);
}

// The same bytes appended line by line, as the recorder hands them on.
void BM_WriteRaw(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  const std::string journal = recordJournal(events);
  for (auto _ : state) {
    std::string out;
    size_t start = 0;
    while (start < journal.size()) {
      size_t end = journal.find('\n', start);
      end = end == std::string::npos ? journal.size() : end + 1;
      out.append(journal, start, end - start);
      start = end;
    }
    benchmark::DoNotOptimize(out);
  }
  perEvent(state, events);
}

void BM_Replay(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  const AString journal(recordJournal(events));
  BenchHost host;
  JournalHost::install(&host);
  JournalMgr mgr;
  JournalMgr* previous = JournalMgr::setAppJournalMgr(&mgr);
  playEachIteration(state, mgr, journal);
  JournalMgr::setAppJournalMgr(previous);
  JournalHost::install(nullptr);
  perEvent(state, events);
}

void BM_Parse(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  const AString journal(recordJournal(events));
  for (auto _ : state) {
    script::Interpreter engine;
    benchmark::DoNotOptimize(engine.parse(journal.wstr()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * journal.getLength());
  perEvent(state, events);
}

// A tree of `events` events under one root: flat (`chain` 1) or in chains `chain` deep.
std::unique_ptr<JournalEvent> buildTree(int events, int chain) {
  auto root = std::make_unique<JournalEvent>();
  for (int made = 0; made < events;) {
    JournalEvent* at = root.get();
    for (int i = 0; i < chain && made < events; ++i, ++made) {
      auto* next = new JournalEvent();
      at->addChild(next);
      at = next;
    }
  }
  return root;
}

void BM_DestroyTree(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  const int chain = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = buildTree(events, chain);
    state.ResumeTiming();
    tree.reset();
  }
  perEvent(state, events);
}

} // namespace

BENCHMARK(BM_DestroyTree)
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({100000, 10000})
    ->Args({1000000, 10000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Record)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRaw)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replay)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
