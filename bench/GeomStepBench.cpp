// What regenerating a geometry step costs as the step makes more faces, edges and curves:
// each is registered under its history (a known one keeps its tag), into a fresh geometry,
// as the BRep chain does on every regeneration.

#include "kelgar/Edge.h"
#include "kelgar/GeomGenerator.h"
#include "kelgar/GeomTable.h"
#include "kelgar/Geometry.h"
#include "kelgar/Plane.h"
#include "tarnel/ADDTable.h"
#include "vospin/GCurve.h"

#include <benchmark/benchmark.h>

namespace {

class BenchGenerator : public GeomGenerator {
  DECLARE_SERIAL(BenchGenerator)
public:
  Owner<GeomTable> m_table{new GeomTable};

protected:
  const GeomTable* getGeomTable() const override { return m_table.get(); }
  GeomTable* getGeomTableForWrite() override { return m_table.get(); }
};
IMPLEMENT_SERIAL(BenchGenerator, GeomGenerator)
ADDTable BenchGenerator::describe() { return ADDTable(1); }

/// n unit squares side by side, each a face with four edges and one loop, and n curves.
void build(Geometry& g, BenchGenerator& generator, int n) {
  g.setCurrentGenerator(&generator);
  for (int i = 0; i < n; ++i) {
    Face* face = g.addFace(Owner<Face>(new Face(Owner<Surface>(new Plane))), FaceHist{1, i});
    const Vec3 c[4] = {{double(i), 0, 0}, {i + 1.0, 0, 0}, {i + 1.0, 1, 0}, {double(i), 1, 0}};
    Arr<GEdge*> edges;
    for (int k = 0; k < 4; ++k) {
      Owner<GEdge> edge(new Edge(Arr<GPoint>{c[k], c[(k + 1) % 4]}));
      edge->setFaces(face, nullptr);
      edges.append(g.addEdge(std::move(edge), EdgeHist{1, i, k}));
    }
    EdgeLoop* loop = g.addLoop(Owner<EdgeLoop>(new EdgeLoop(face, edges)));
    benchmark::DoNotOptimize(loop->isLoopOk(1e-9, true, false));
    g.addCurve(Owner<GCurve>(new GLine(c[0], c[2])), CurveHist{1, i});
  }
  g.setCurrentGenerator(nullptr);
}

/// Regeneration over known histories: every tag is found again.
void BM_RegenerateKnownHistories(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchGenerator generator;
  generator.setId(1);
  {
    Geometry first;
    build(first, generator, n);
    for (int t = 0; t < generator.m_table->getSize(); ++t)
      generator.m_table->clearGeomPointerForId(t);
  }
  for (auto _ : state) {
    Geometry g;
    build(g, generator, n);
    state.PauseTiming();
    for (int t = 0; t < generator.m_table->getSize(); ++t)
      generator.m_table->clearGeomPointerForId(t);
    state.ResumeTiming();
  }
  state.counters["table"] = generator.m_table->getSize();
  state.SetItemsProcessed(state.iterations() * n * 6);
}
BENCHMARK(BM_RegenerateKnownHistories)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// The first regeneration: every history is new.
void BM_RegenerateNewHistories(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    BenchGenerator generator;
    generator.setId(1);
    Geometry g;
    build(g, generator, n);
    for (int t = 0; t < generator.m_table->getSize(); ++t)
      generator.m_table->clearGeomPointerForId(t);
  }
  state.SetItemsProcessed(state.iterations() * n * 6);
}
BENCHMARK(BM_RegenerateNewHistories)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
