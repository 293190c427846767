// Throughput of writing and reading lengths, the text path of every number a grid, a
// dialog or an in-canvas editor shows: metric millimetres and feet and fractional inches.

#include "params/Conversions.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Lengths of everyday sizes, in internal units of either system.
std::vector<double> sampleLengths() {
  std::vector<double> lengths;
  for (int i = 0; i < 256; ++i) lengths.push_back(0.0137 * i + 0.25 * (i % 7));
  return lengths;
}

struct Units {
  DisplayUnitsType type;
  int accuracy;
};

constexpr Units kMetric{DUT_Millimeters, 2};
constexpr Units kImperial{DUT_FeetFractionalInches, 5};

void formatLengths(benchmark::State& state, Units units) {
  const std::vector<double> lengths = sampleLengths();
  AString text;
  size_t i = 0;
  for (auto _ : state) {
    formatLength(units.type, units.accuracy, lengths[i++ & 255], &text, false, false, false, false);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

void readLengths(benchmark::State& state, Units units) {
  // Texts as the program writes them, so both forms of each system are read.
  std::vector<AString> texts;
  for (double length : sampleLengths()) {
    AString text;
    formatLength(units.type, units.accuracy, length, &text, false, false, false, false);
    texts.push_back(text);
  }
  double value = 0;
  int message = 0;
  size_t i = 0;
  for (auto _ : state) {
    bool ok = isLength(units.type, units.accuracy, texts[i++ & 255], &value, &message, true,
                       nullptr, false, true, true);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

void readTypedLengths(benchmark::State& state, const wchar_t* typed, Units units) {
  const AString text(typed);
  double value = 0;
  for (auto _ : state) {
    bool ok = isLength(units.type, units.accuracy, text, &value, nullptr, true, nullptr, false,
                       true, true);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(formatLengths, metric_mm, kMetric);
BENCHMARK_CAPTURE(formatLengths, imperial_ftin, kImperial);
BENCHMARK_CAPTURE(readLengths, metric_mm, kMetric);
BENCHMARK_CAPTURE(readLengths, imperial_ftin, kImperial);
BENCHMARK_CAPTURE(readTypedLengths, metric_units, L"2 m 30 cm 4 mm", kMetric);
BENCHMARK_CAPTURE(readTypedLengths, imperial_decimal_feet, L"12.375", kImperial);
