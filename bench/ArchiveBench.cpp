// Archive throughput: storing and reading models of many small objects, against writing
// and reading the same number of bytes raw and against a plain binary serializer (cereal)
// storing and reading the same objects, and deep copies of one element-sized object.
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Persistence.h"

#include <benchmark/benchmark.h>
#include <cereal/archives/binary.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include <cstring>
#include <memory>
#include <numeric>
#include <sstream>
#include <vector>

namespace {

// One small object with two integer-like fields, a double, a string and a link. m_next is a plain
// pointer that owns nothing: the item it names belongs to the same BenchModel, so it is valid only
// while that model lives.
class BenchItem : public AObject {
  DECLARE_SERIAL(BenchItem)
public:
  ElementId m_id;
  int32_t m_flags = 0;
  double m_length = 0;
  AString m_name;
  BenchItem* m_next = nullptr;
};
IMPLEMENT_SERIAL(BenchItem, AObject)
ADDTable BenchItem::describe() {
  return ADDTable(1)
      .field<&BenchItem::m_id>("m_id")
      .field<&BenchItem::m_flags>("m_flags")
      .field<&BenchItem::m_length>("m_length")
      .field<&BenchItem::m_name>("m_name")
      .field<&BenchItem::m_next>("m_next");
}

class BenchModel : public AObject {
  DECLARE_SERIAL(BenchModel)
public:
  // Holds the items that makeModel allocates. Storing, loading or copying the model takes in the
  // items and the links between them.
  OwnerArr<BenchItem> m_items;
};
IMPLEMENT_SERIAL(BenchModel, AObject)
ADDTable BenchModel::describe() { return ADDTable(1).field<&BenchModel::m_items>("m_items"); }

// Builds the same contents for a given n each time, so the benchmarks that call it separately work
// on equal data. Item 3, for example, gets id 3, flags 21 and length 1.5.
Owner<BenchModel> makeModel(int64_t n) {
  Owner<BenchModel> m(new BenchModel);
  m->m_items.reserve(static_cast<int>(n));
  for (int64_t i = 0; i < n; ++i) {
    auto* item = new BenchItem;
    item->m_id = ElementId(static_cast<int32_t>(i));
    // The product is computed in 64 bits and then narrowed. At the largest count used here, 10^6
    // items, it reaches 6,999,993, which fits.
    item->m_flags = static_cast<int32_t>(i * 7);
    item->m_length = 0.5 * static_cast<double>(i);
    item->m_name = L"Wall";
    m->m_items.append(item);
  }
  // Each item refers to the one after it, as elements refer to their hosts.
  for (int i = 0; i + 1 < m->m_items.size(); ++i) m->m_items[i]->m_next = m->m_items[i + 1];
  // The last item keeps its null m_next, so the chain ends there and makes no cycle.
  return m;
}

// The model is built before the loop and stays out of the timing, but freeing each result string
// is timed, since s dies inside the loop.
void BM_ArchiveStore(benchmark::State& state) {
  Owner<BenchModel> m = makeModel(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string s = AArchive::store(*m);
    bytes = s.size();
    benchmark::DoNotOptimize(s.data());
  }
  // The library wants the total over all iterations. Every pass stores the same unchanged model,
  // so the last size stands for each of them.
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["stream_bytes"] = static_cast<double>(bytes);
}

void BM_ArchiveLoad(benchmark::State& state) {
  // The temporary model is gone once this statement ends, so each load builds its objects from the
  // bytes alone.
  std::string s = AArchive::store(*makeModel(state.range(0)));
  for (auto _ : state) {
    // The loaded model is also destroyed within the pass, so the time covers building and freeing
    // all its objects.
    Owner<AObject> o = AArchive::load(s);
    benchmark::DoNotOptimize(o.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(s.size()) * state.iterations());
}

// The raw speed of writing and reading as many bytes as the stream holds.
void BM_RawWrite(benchmark::State& state) {
  std::string s = AArchive::store(*makeModel(state.range(0)));
  std::string out;
  for (auto _ : state) {
    // Clearing normally keeps the string's buffer, so after the first pass the append is a copy
    // without an allocation.
    out.clear();
    out.append(s.data(), s.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(s.size()) * state.iterations());
}

void BM_RawRead(benchmark::State& state) {
  std::string s = AArchive::store(*makeModel(state.range(0)));
  for (auto _ : state) {
    uint64_t sum = 0;
    // Only whole 8-byte words are read. With 20 bytes, the reads start at 0 and 8, and the last 4
    // bytes are left out.
    for (size_t i = 0; i + 8 <= s.size(); i += 8) {
      uint64_t v;
      // memcpy reads the word without needing the address to be aligned for uint64_t.
      std::memcpy(&v, s.data() + i, 8);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(s.size()) * state.iterations());
}

// The same objects as plain structs for cereal: each owned through a unique pointer, its
// reference to the next one stored as that one's position, since cereal keeps no raw
// pointers.
struct PlainItem {
  int32_t id = 0;
  int32_t flags = 0;
  double length = 0;
  std::wstring name;
  // Position in the PlainModel vector, or -1 when no item follows.
  int64_t next = -1;
  // cereal calls this one function both to store and to load, so the order of the arguments is the
  // stream layout for both.
  template <class Archive> void serialize(Archive& ar) { ar(id, flags, length, name, next); }
};
using PlainModel = std::vector<std::unique_ptr<PlainItem>>;

PlainModel makePlainModel(int64_t n) {
  Owner<BenchModel> m = makeModel(n);
  PlainModel plain;
  plain.reserve(static_cast<size_t>(n));
  for (int i = 0; i < m->m_items.size(); ++i) {
    const BenchItem& item = *m->m_items[i];
    auto p = std::make_unique<PlainItem>();
    p->id = item.m_id.asInt();
    p->flags = item.m_flags;
    p->length = item.m_length;
    p->name = item.m_name.wstr();
    // i + 1 is right only because makeModel links each item to its direct successor. Three items
    // get 1, 2 and -1.
    p->next = item.m_next ? i + 1 : -1;
    plain.push_back(std::move(p));
  }
  return plain;
}

std::string cerealStore(const PlainModel& model) {
  std::ostringstream out;
  {
    // The inner scope destroys the archive before the stream's text is taken, so that whatever it
    // writes on closing is included.
    cereal::BinaryOutputArchive ar(out);
    ar(model);
  }
  return std::move(out).str();
}

void BM_CerealStore(benchmark::State& state) {
  PlainModel m = makePlainModel(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string s = cerealStore(m);
    bytes = s.size();
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["stream_bytes"] = static_cast<double>(bytes);
}

void BM_CerealLoad(benchmark::State& state) {
  std::string s = cerealStore(makePlainModel(state.range(0)));
  for (auto _ : state) {
    // A fresh stream over s is needed for each pass, as reading uses it up. Setting it up is part
    // of the measured time.
    std::istringstream in(s);
    cereal::BinaryInputArchive ar(in);
    PlainModel m;
    ar(m);
    benchmark::DoNotOptimize(m.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(s.size()) * state.iterations());
}

void BM_CopyObjectSmall(benchmark::State& state) {
  // The argument counts items, so a copy with argument 1 makes two objects: the model and its
  // single item.
  Owner<BenchModel> m = makeModel(state.range(0));
  for (auto _ : state) {
    Owner<AObject> copy = copyObject(*m);
    benchmark::DoNotOptimize(copy.get());
  }
}

// 10^4, 10^5 and 10^6 objects, timed in milliseconds.
void objectCounts(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_ArchiveStore)->Apply(objectCounts);
BENCHMARK(BM_ArchiveLoad)->Apply(objectCounts);
BENCHMARK(BM_RawWrite)->Apply(objectCounts);
BENCHMARK(BM_RawRead)->Apply(objectCounts);
BENCHMARK(BM_CerealStore)->Apply(objectCounts);
BENCHMARK(BM_CerealLoad)->Apply(objectCounts);
BENCHMARK(BM_CopyObjectSmall)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
