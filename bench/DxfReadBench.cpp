// Reading drawings against another library's reader of the same files, in one run: 10^4
// and 10^5 lines, and 10^4 and 10^5 texts outside ASCII (Latin-1 in the code page, Greek and
// Chinese as escapes) in the 2000 format; and the decoding of those texts alone, which
// must stay a small share of their import.

#include "ondrix/DxfImport.h"
#include "ondrix/DxfText.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The message for a skipped run in ezdxfRead() spells out this path as well.
const char* const kPython = "/usr/bin/python3";

std::string tempPath(const std::string& name, int n) {
  return (std::filesystem::temp_directory_path() /
          (name + "-" + std::to_string(n) + "-" + std::to_string(getpid()) + ".dxf"))
      .string();
}

// Declares the 2000 format and code page 1252, in which \xe4 is one byte for a letter outside
// ASCII. The layer name holds it, so even the file of lines has non-ASCII names to read. The text
// ends inside an open ENTITIES section, which the callers fill and close.
std::string header() {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1252\n0\nENDSEC\n"
         "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nW\xe4nde\n70\n0\n62\n1\n6"
         "\nCONTINUOUS\n"
         "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
}

std::string linesOf(int n) {
  std::ostringstream out;
  out << header();
  for (int i = 0; i < n; ++i) {
    const double x = i % 1000, y = i / 1000;
    out << "0\nLINE\n8\nW\xe4nde\n10\n"
        << x << "\n20\n"
        << y << "\n30\n0\n11\n"
        << x + 1 << "\n21\n"
        << y << "\n31\n0\n";
  }
  out << "0\nENDSEC\n0\nEOF\n";
  return out.str();
}

// The texts' raw values, as the file holds them.
std::string rawText(int i) {
  switch (i % 3) {
  case 0:
    // The literals are split because a hex escape takes in as many hex digits as follow: in one
    // piece, the c of "che" would be read as part of \xfc, and the last e as part of \xdf.
    return "K\xfc"
           "che " +
           std::to_string(i) +
           " Stra\xdf"
           "e";
  // An escape is seven ASCII characters in the file, so these five letters take 35 bytes ahead of
  // the space and the number.
  case 1: return "\\U+03A9\\U+03BC\\U+03AD\\U+03B3\\U+03B1 " + std::to_string(i);
  // Escapes stand on both sides of the plain number, so the decoder has to go from escapes to
  // plain text and back within one value.
  default: return "\\U+4E2D\\U+6587 " + std::to_string(i) + " \\U+65E5\\U+672C";
  }
}

std::string textsOf(int n) {
  std::ostringstream out;
  out << header();
  for (int i = 0; i < n; ++i)
    out << "0\nTEXT\n8\nW\xe4nde\n10\n"
        << i % 1000 << "\n20\n"
        << i / 1000 << "\n30\n0\n40\n0.2\n1\n"
        << rawText(i) << "\n";
  out << "0\nENDSEC\n0\nEOF\n";
  return out.str();
}

// Writes a file on the first request for its kind and size and returns the same path afterwards,
// so the two readers get the same file and repeated calls of a benchmark do not write it again.
// With two kinds and two sizes the list holds at most four entries. The returned reference holds
// until a later call adds an entry.
const std::string& fileOf(const std::string& kind, int n) {
  static std::vector<std::pair<std::string, std::string>> files;
  const std::string key = kind + std::to_string(n);
  for (const auto& [k, path] : files)
    if (k == key) return path;
  const std::string path = tempPath("bench-read-" + kind, n);
  // Binary mode keeps the bytes and line ends as generated on any platform.
  std::ofstream(path, std::ios::binary) << (kind == "lines" ? linesOf(n) : textsOf(n));
  files.push_back({key, path});
  return files.back().second;
}

// Reads into a plain list of entities with no document involved, which keeps the work close to
// that of a reader library.
void importFile(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    if (importStartLoad(AString(path), AString("bench.dxf"), IFT_Dxf2000, Trf(), true, UT_Metric) !=
        0) {
      // SkipWithError() only marks the run as failed, so the function has to return by itself.
      state.SkipWithError(importLastMessage().c_str());
      return;
    }
    ImportReturnData data;
    Arr<EntityInfo> entities;
    importMain(&data, &entities, true);
    importEndLoad();
    benchmark::DoNotOptimize(entities.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The other library's read of the same file, timed inside its interpreter so that the
// interpreter's start is left out.
void ezdxfRead(benchmark::State& state, const std::string& path) {
  // The library is imported before the clock starts, so loading it is not counted. The path
  // arrives as sys.argv[1]. Error output is dropped: a missing library leaves no number on the
  // pipe, which the scan below notices.
  const std::string command =
      std::string(kPython) +
      " -c 'import sys, time, ezdxf\nt = time.perf_counter()\nezdxf.readfile(sys.argv[1])\n"
      "print(time.perf_counter() - t)' '" +
      path + "' 2>/dev/null";
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    // Stays at -1 when the pipe cannot be opened or no number comes back, so one test covers both
    // failures.
    double seconds = -1;
    if (pipe) {
      if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
      pclose(pipe);
    }
    if (seconds < 0) {
      state.SkipWithError("ezdxf under /usr/bin/python3 is absent");
      return;
    }
    // Counts only because the registrations below ask for UseManualTime().
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ImportLines(benchmark::State& state) {
  importFile(state, fileOf("lines", int(state.range(0))));
}
void BM_EzdxfReadLines(benchmark::State& state) {
  ezdxfRead(state, fileOf("lines", int(state.range(0))));
}
void BM_ImportNonAsciiTexts(benchmark::State& state) {
  importFile(state, fileOf("texts", int(state.range(0))));
}
void BM_EzdxfReadNonAsciiTexts(benchmark::State& state) {
  ezdxfRead(state, fileOf("texts", int(state.range(0))));
}

// What the import of the texts spends on decoding: each text and its layer name.
void BM_DecodeNonAsciiTexts(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<std::string> raw;
  for (int i = 0; i < n; ++i) raw.push_back(rawText(i));
  // Version and code page are those that header() declares; a change there has to be made here
  // too.
  const ondrix::DxfTextDecoder decoder("AC1015", "ANSI_1252");
  const std::string layer = "W\xe4nde";
  for (auto _ : state) {
    size_t bytes = 0;
    // The layer name is decoded again for each text because each entity in the file carries it.
    // Summing the sizes keeps the results in use.
    for (const std::string& text : raw)
      bytes += decoder.decode(text).size() + decoder.decode(layer).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_ImportLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Three iterations are fixed because each one starts an interpreter, a cost the manual time does
// not show.
BENCHMARK(BM_EzdxfReadLines)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportNonAsciiTexts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EzdxfReadNonAsciiTexts)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeNonAsciiTexts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
