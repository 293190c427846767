// The journal script interpreter: parsing recorded journals of 10^3 to 10^5 events (bytes
// per second), running them against an object that takes every call, and reading their
// Windows-1252 text.
#include "script/CodePage.h"
#include "script/Interpreter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A journal as recording writes it: per event an action line, a value line or two with
// continuation lines, its Return.
std::string journalOf(int events) {
  // The Set line binds QelJrn to QelJournalScript, the name under which BM_ParseAndRun registers
  // its object; the two must agree for the run to find it.
  std::string text = "' Build: bench\r\nDim QelJrn\r\nSet QelJrn = QelJournalScript\r\n"
                     "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"\r\n";
  for (int i = 0; i < events; ++i) {
    // Three kinds of event take turns, so 1000 events give 334 of the first and 333 of each other
    // kind.
    switch (i % 3) {
    case 0:
      // The commas and the ampersand sit inside the quotes and must stay part of one string, while
      // the trailing underscores join three lines into one statement.
      text += "  QelJrn.Command \"Zoom &Out (2x) , 32781 , ID_ZOOM_OUT_X2\"\r\n"
              "    QelJrn.Data \"PageRect\"  _\r\n"
              "        , 0.00000000000000, 0.00000000000000, 812.00000000000000 _\r\n"
              "        , 603.00000000000000, 1.00000000000000, 1.00000000000000\r\n";
      break;
    case 1:
      // The first coordinate varies from 100 to 599, so event 4 writes 104.
      text += "  QelJrn.LButtonDown    1 ,    " + std::to_string(100 + i % 500) +
              " ,     46\r\n"
              "    QelJrn.Data \"Position\"  _\r\n"
              "        , 12.50000000000000, -3.25000000000000, 0.00000000000000\r\n";
      break;
    default:
      // Covers doubled quotes inside a string and joining with a named constant.
      text +=
          "  QelJrn.Data \"MessageBox\"  _\r\n"
          "        , \"IDOK\", \"Do you want to save \"\"Project1\"\"?\" & vbCrLf & \"now\"\r\n";
      break;
    }
    text += "  QelJrn.Return\r\n";
  }
  text += "QelJrn.Return\r\n";
  return text;
}

class NullObject : public script::ScriptObject {
public:
  // Uses the name's length as its id, so Command and Version both get 7. That does no harm here
  // because invoke ignores the id and returns an empty value.
  int memberId(std::wstring_view name) override { return static_cast<int>(name.size()); }
  script::Variant invoke(int, std::vector<script::Variant>&, int) override { return {}; }
};

void BM_Parse(benchmark::State& state) {
  std::wstring text = script::decodeWindows1252(journalOf(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    // A new interpreter per pass keeps earlier parses from piling up; its construction and
    // destruction are timed too.
    script::Interpreter interp;
    bool ok = interp.parse(text);
    benchmark::DoNotOptimize(ok);
  }
  // Windows-1252 uses one byte per character, so the wide text's length equals the byte count of
  // the journal.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["events"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Parse)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ParseAndRun(benchmark::State& state) {
  std::wstring text = script::decodeWindows1252(journalOf(static_cast<int>(state.range(0))));
  // Declared outside the loop because each interpreter is given its address and must not outlive
  // it.
  NullObject journal;
  for (auto _ : state) {
    script::Interpreter interp;
    // Registered before the run, since the script's Set statement refers to this name.
    interp.addNamedItem(L"QelJournalScript", &journal);
    interp.parse(text);
    bool ok = interp.run();
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParseAndRun)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Decode1252(benchmark::State& state) {
  std::string bytes = journalOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::wstring text = script::decodeWindows1252(bytes);
    benchmark::DoNotOptimize(text.data());
  }
  // Counts input bytes, not the larger wide output. The journal is plain ASCII, so characters
  // above 127 are not measured.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Decode1252)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
