#include "kelgar/VHLR.h"

#include "kelgar/PlanarFace.h"
#include "tarnel/Persistence.h"
#include "vospin/GCurve.h"
#include "vospin/GFilter.h"
#include "vospin/GInstance.h"
#include "vospin/GRep.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

int s_calls = 0;

constexpr int32_t kAnnotation = 2;
// Depth and in-polygon margins in projection units: a line on a face or along its outline
// is not hidden by it.
constexpr double kDepthTol = 1e-9;
constexpr double kEdgeTol = 1e-9;
constexpr double kMinPiece = 1e-9;

// A face as the view sees it: its polygon in projection coordinates, counter-clockwise in
// x and y, and its plane there (n . p = d, n.z not zero).
struct ProjFace {
  std::vector<Vec3> poly;
  Vec3 n;
  double d = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

bool makeProjFace(const PlanarFace& face, const Trf& trf, ProjFace* out) {
  const Arr<GPoint>& polygon = face.getPolygon();
  if (polygon.size() < 3 || !face.isOpaque()) return false;
  out->poly.clear();
  for (const GPoint& p : polygon) out->poly.push_back(trf.transformPoint(p));
  // Newell's normal in projection coordinates.
  Vec3 n{0, 0, 0};
  const size_t count = out->poly.size();
  for (size_t i = 0; i < count; ++i) {
    const Vec3& a = out->poly[i];
    const Vec3& b = out->poly[(i + 1) % count];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  Vec3 unit;
  if (!vecUnit(n, unit) || std::fabs(unit.z) < 1e-9) return false; // seen edge-on
  if (unit.z < 0) {
    std::reverse(out->poly.begin(), out->poly.end());
    unit = vecScale(unit, -1.0);
  }
  // Convex in projection, or left to the other faces.
  for (size_t i = 0; i < count; ++i) {
    const Vec3& a = out->poly[i];
    const Vec3& b = out->poly[(i + 1) % count];
    const Vec3& c = out->poly[(i + 2) % count];
    double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (cross < -1e-12) return false;
  }
  out->n = unit;
  out->d = vecDot(unit, out->poly[0]);
  out->minX = out->maxX = out->poly[0].x;
  out->minY = out->maxY = out->poly[0].y;
  for (const Vec3& p : out->poly) {
    out->minX = std::min(out->minX, p.x);
    out->maxX = std::max(out->maxX, p.x);
    out->minY = std::min(out->minY, p.y);
    out->maxY = std::max(out->maxY, p.y);
  }
  return true;
}

void collectFaces(const GNode* node, const Trf& trf, int32_t viewType, std::vector<ProjFace>& out) {
  if (!node) return;
  if (auto* face = dynamic_cast<const PlanarFace*>(node)) {
    ProjFace pf;
    if (makeProjFace(*face, trf, &pf)) out.push_back(std::move(pf));
    return;
  }
  if (auto* filter = dynamic_cast<const GFilter*>(node))
    if (!filter->isGoodView(viewType, nullptr)) return;
  if (auto* group = dynamic_cast<const GGroup*>(node))
    for (int i = 0; i < group->getNodeCount(); ++i) collectFaces(group->getNode(i), trf, viewType, out);
}

// A uniform grid over the faces' extents in x and y, so that a line meets only the faces
// near it.
class FaceGrid {
public:
  explicit FaceGrid(const std::vector<ProjFace>& faces) : m_faces(faces), m_seen(faces.size(), 0) {
    if (faces.empty()) return;
    m_minX = faces[0].minX, m_minY = faces[0].minY;
    double maxX = faces[0].maxX, maxY = faces[0].maxY;
    for (const ProjFace& f : faces) {
      m_minX = std::min(m_minX, f.minX);
      m_minY = std::min(m_minY, f.minY);
      maxX = std::max(maxX, f.maxX);
      maxY = std::max(maxY, f.maxY);
    }
    m_n = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(faces.size()))), 1, 512);
    m_cellX = std::max((maxX - m_minX) / m_n, 1e-12);
    m_cellY = std::max((maxY - m_minY) / m_n, 1e-12);
    m_cells.resize(static_cast<size_t>(m_n) * static_cast<size_t>(m_n));
    for (size_t i = 0; i < faces.size(); ++i) {
      int x0, y0, x1, y1;
      range(faces[i].minX, faces[i].minY, faces[i].maxX, faces[i].maxY, &x0, &y0, &x1, &y1);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) m_cells[static_cast<size_t>(y * m_n + x)].push_back(static_cast<int>(i));
    }
  }

  template <class F> void near(double minX, double minY, double maxX, double maxY, F&& visit) {
    if (m_faces.empty()) return;
    ++m_stamp;
    int x0, y0, x1, y1;
    range(minX, minY, maxX, maxY, &x0, &y0, &x1, &y1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        for (int i : m_cells[static_cast<size_t>(y * m_n + x)]) {
          if (m_seen[static_cast<size_t>(i)] == m_stamp) continue;
          m_seen[static_cast<size_t>(i)] = m_stamp;
          const ProjFace& f = m_faces[static_cast<size_t>(i)];
          if (f.maxX < minX || f.minX > maxX || f.maxY < minY || f.minY > maxY) continue;
          visit(f);
        }
  }

private:
  void range(double minX, double minY, double maxX, double maxY, int* x0, int* y0, int* x1, int* y1) const {
    auto cell = [this](double v, double origin, double size) {
      return std::clamp(static_cast<int>(std::floor((v - origin) / size)), 0, m_n - 1);
    };
    *x0 = cell(minX, m_minX, m_cellX);
    *x1 = cell(maxX, m_minX, m_cellX);
    *y0 = cell(minY, m_minY, m_cellY);
    *y1 = cell(maxY, m_minY, m_cellY);
  }

  const std::vector<ProjFace>& m_faces;
  std::vector<unsigned> m_seen;
  unsigned m_stamp = 0;
  std::vector<std::vector<int>> m_cells;
  int m_n = 1;
  double m_minX = 0, m_minY = 0, m_cellX = 1, m_cellY = 1;
};

// Narrows [t0, t1] to where g0 + t (g1 - g0) is positive; false when nothing is left. A
// segment that stays within `margin` of zero is outside: a line on a face or along its
// outline is not hidden by it. Where it crosses, it is cut at zero itself, so that the
// visible pieces end exactly at the outline.
bool clipAbove(double g0, double g1, double margin, double* t0, double* t1) {
  if (g0 <= margin && g1 <= margin) return false;
  if (g0 > 0 && g1 > 0) return *t0 < *t1;
  double t = g0 / (g0 - g1);
  if (g1 > g0)
    *t0 = std::max(*t0, t);
  else
    *t1 = std::min(*t1, t);
  return *t0 < *t1;
}

// The part of the projected segment a-b that the face hides: inside its outline and behind it.
bool hiddenInterval(const ProjFace& f, const Vec3& a, const Vec3& b, double* t0, double* t1) {
  *t0 = 0;
  *t1 = 1;
  auto behind = [&f](const Vec3& p) { return (f.d - f.n.x * p.x - f.n.y * p.y) / f.n.z - p.z; };
  if (!clipAbove(behind(a), behind(b), kDepthTol, t0, t1)) return false;
  const size_t count = f.poly.size();
  for (size_t i = 0; i < count; ++i) {
    const Vec3& q = f.poly[i];
    const Vec3& r = f.poly[(i + 1) % count];
    double ex = r.x - q.x, ey = r.y - q.y;
    double len = std::sqrt(ex * ex + ey * ey);
    if (len < 1e-15) continue;
    auto side = [&](const Vec3& p) { return (ex * (p.y - q.y) - ey * (p.x - q.x)) / len; };
    if (!clipAbove(side(a), side(b), kEdgeTol, t0, t1)) return false;
  }
  return *t1 - *t0 > kMinPiece;
}

class Remover {
public:
  Remover(const Trf& trf, AuxDataVHLR& aux, FaceGrid& grid) : m_trf(trf), m_aux(aux), m_grid(grid) {}

  void processGroup(GGroup& group, bool hideLines) {
    std::vector<Owner<GNode>> nodes;
    for (int i = group.getNodeCount() - 1; i >= 0; --i) nodes.push_back(group.takeNode(i));
    std::reverse(nodes.begin(), nodes.end());
    for (Owner<GNode>& node : nodes) {
      if (!node) continue;
      if (auto* line = dynamic_cast<GLine*>(node.get()); line && hideLines) {
        addVisiblePieces(group, *line);
        continue;
      }
      if (auto* instance = dynamic_cast<GInstance*>(node.get())) {
        referToSymbolCopy(*instance);
      } else if (auto* sub = dynamic_cast<GGroup*>(node.get())) {
        bool subHides = hideLines;
        if (auto* element = dynamic_cast<GElement*>(sub)) subHides = element->getObjectType() != kAnnotation;
        processGroup(*sub, subHides);
      }
      group.addNode(std::move(node));
    }
  }

private:
  void addVisiblePieces(GGroup& group, const GLine& line) {
    Vec3 a = m_trf.transformPoint(line.getStart());
    Vec3 b = m_trf.transformPoint(line.getEnd());
    std::vector<std::pair<double, double>> hidden;
    m_grid.near(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
                [&](const ProjFace& f) {
                  double t0, t1;
                  if (hiddenInterval(f, a, b, &t0, &t1)) hidden.emplace_back(t0, t1);
                });
    if (hidden.empty()) {
      group.addNode(Owner<GNode>(new GLine(line)));
      return;
    }
    std::sort(hidden.begin(), hidden.end());
    double from = 0;
    auto piece = [&](double s0, double s1) {
      if (s1 - s0 <= kMinPiece) return;
      Vec3 d = vecSub(line.getEnd(), line.getStart());
      auto* kept = new GLine(vecAdd(line.getStart(), vecScale(d, s0)), vecAdd(line.getStart(), vecScale(d, s1)));
      kept->setTag(line.getTag());
      group.addNode(Owner<GNode>(kept));
    };
    for (const auto& [h0, h1] : hidden) {
      if (h0 > from) piece(from, h0);
      from = std::max(from, h1);
    }
    if (from < 1) piece(from, 1);
  }

  // The instance keeps its transform but now finds its symbol among the copies the removal
  // made, one per symbol.
  void referToSymbolCopy(GInstance& instance) {
    const InstInfoBase* info = instance.getInfo();
    const InstInfoBase* prototype = m_aux.getPrototype();
    OwnerArr<GRep>* greps = m_aux.getSymbolGReps();
    Arr<ElementId>* ids = m_aux.getSymbolIds();
    if (!info || !prototype || !greps || !ids) return;
    ElementId symbolId(info->getSymbolRef());
    int index = ids->find(symbolId);
    if (index < 0) {
      const GRep* symbol = info->getSymbolGRep(m_aux.getView());
      index = ids->size();
      ids->append(symbolId);
      greps->append(symbol ? copyObjectAs<GRep>(*symbol) : Owner<GRep>());
    }
    Owner<InstInfoBase> placed = prototype->copy();
    placed->setTrf(info->getTrf());
    placed->setSymbolRef(index);
    instance.setInfo(std::move(placed));
  }

  const Trf& m_trf;
  AuxDataVHLR& m_aux;
  FaceGrid& m_grid;
};

} // namespace

void applyVHLR(Arr<GRep*>& greps, const Arr<ElementId>&, const Trf& modelToProj, AuxDataVHLR& aux) {
  ++s_calls;
  std::vector<ProjFace> faces;
  for (GRep* g : greps) {
    if (!g || g->getObjectType() == kAnnotation) continue;
    collectFaces(g, modelToProj, aux.getViewType(), faces);
    collectFaces(g->getGeometry(), modelToProj, aux.getViewType(), faces);
  }
  FaceGrid grid(faces);
  Remover remover(modelToProj, aux, grid);
  for (GRep* g : greps)
    if (g) remover.processGroup(*g, g->getObjectType() != kAnnotation);
}

int applyVHLRCallCount() { return s_calls; }
