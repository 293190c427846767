// Finding the item a replayed journal line names, among many: a list box row by its text
// and occurrence, a dialog grid row by its descriptor (a text alone and one of many equal
// texts), and a schedule row by its unique id. Each lookup is answered from an index, so
// its cost does not grow with the rows.

#include "frame/Controls.h"
#include "grid/AGrid.h"
#include "grid/ScheduleData.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Half the rows are names of their own, half share one of ten texts ("Cut 0" .. "Cut 9").
AString rowText(int i) {
  return AString(i % 2 ? std::to_wstring(i) : L"Cut " + std::to_wstring(i % 10));
}

void BM_ListBoxFindOccurrence(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CCheckListBox list;
  for (int i = 0; i < n; ++i) list.AddString(rowText(i));
  int i = 0;
  for (auto _ : state) {
    const std::vector<int>& rows = list.findStringExactAll(rowText(2 * (i % (n / 2))));
    benchmark::DoNotOptimize(rows[rows.size() / 2]);
    ++i;
  }
}
BENCHMARK(BM_ListBoxFindOccurrence)->Arg(1000)->Arg(100000);

void fillGrid(AGrid& grid, int n) {
  grid.setColCount(1);
  grid.setRowCount(n);
  for (int r = 1; r <= n; ++r) grid.setRowHeader(r, rowText(r));
}

void BM_GridRowByUniqueText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  AGrid grid;
  fillGrid(grid, n);
  int i = 0, row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(grid.descriptorToRow(rowText(1 + 2 * (i % (n / 2))), &row));
    ++i;
  }
}
BENCHMARK(BM_GridRowByUniqueText)->Arg(1000)->Arg(100000);

void BM_GridRowByOccurrence(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  AGrid grid;
  fillGrid(grid, n);
  AString names[64];
  for (int k = 0; k < 64; ++k) grid.rowToDescriptor(2 * (1 + k * (n / 2 - 1) / 64), &names[k]);
  int i = 0, row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(grid.descriptorToRow(names[i % 64], &row));
    ++i;
  }
}
BENCHMARK(BM_GridRowByOccurrence)->Arg(1000)->Arg(100000);

// An edit of a cell outside the descriptor column leaves the index standing.
void BM_GridRowAfterAnEditElsewhere(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  AGrid grid;
  fillGrid(grid, n);
  grid.setColCount(2);
  int i = 0, row = 0;
  for (auto _ : state) {
    grid.setCellString(1 + i % n, 1, AString(L"layer"));
    benchmark::DoNotOptimize(grid.descriptorToRow(rowText(1 + 2 * (i % (n / 2))), &row));
    ++i;
  }
}
BENCHMARK(BM_GridRowAfterAnEditElsewhere)->Arg(1000)->Arg(100000);

void BM_ScheduleRowByUniqueId(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ScheduleData table;
  table.setColCount(2);
  table.setRowCount(n);
  for (int r = 0; r < n; ++r) table.setRowUniqueId(r, AString(std::to_wstring(1000 + r)));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.rowsWithUniqueId(AString(std::to_wstring(1000 + i % n))).size());
    ++i;
  }
}
BENCHMARK(BM_ScheduleRowByUniqueId)->Arg(1000)->Arg(100000);

} // namespace
