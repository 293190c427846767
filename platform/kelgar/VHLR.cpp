// Hidden-line removal of a view's graphics: the flat, convex, opaque faces are gathered in
// the view's frame, and each straight line is cut where such a face lies in front of it,
// keeping only the visible pieces; everything else passes through unchanged.

#include "kelgar/VHLR.h"

#include "kelgar/PlanarFace.h"
#include "tarnel/Persistence.h"
#include "vospin/GCurve.h"
#include "vospin/GFilter.h"
#include "vospin/GInstance.h"
#include "vospin/GRep.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

int s_calls = 0;

constexpr int32_t kAnnotation = 2;
// A face's linear tolerance is this part of its size, plus what rounding leaves of
// coordinates as large as the face's own (faces on site coordinates far from the origin).
constexpr double kRelTol = 1e-9;
constexpr double kRoundingUlps = 64 * std::numeric_limits<double>::epsilon();
// Pieces of a line shorter than this part of it are not kept.
constexpr double kMinPiece = 1e-9;

double maxAbs(const Vec3& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

// A face as the view sees it: its polygon in projection coordinates, counter-clockwise in
// x and y, and its plane there (through `c` with unit normal `n`, n.z > 0). `tol` is the
// distance within which a point counts as on the plane or on the outline.
struct ProjFace {
  std::vector<Vec3> poly;
  Vec3 n;
  Vec3 c;
  double tol = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0; // widened by tol
};

bool makeProjFace(const PlanarFace& face, const Trf& trf, ProjFace* out) {
  const Arr<GPoint>& polygon = face.getPolygon();
  if (polygon.size() < 3 || !face.isOpaque()) return false;
  out->poly.clear();
  for (const GPoint& p : polygon) out->poly.push_back(trf.transformPoint(p));
  const size_t count = out->poly.size();
  Vec3 lo = out->poly[0], hi = out->poly[0], sum{0, 0, 0};
  double magnitude = 0;
  for (const Vec3& p : out->poly) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    sum = vecAdd(sum, p);
    magnitude = std::max(magnitude, maxAbs(p));
  }
  const Vec3 c = vecScale(sum, 1.0 / static_cast<double>(count));
  const double size = vecDist(lo, hi);
  const double tol = kRelTol * size + kRoundingUlps * magnitude;
  // Newell's normal, about the face's middle so that far coordinates cost no precision.
  Vec3 n{0, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    const Vec3 a = vecSub(out->poly[i], c);
    const Vec3 b = vecSub(out->poly[(i + 1) % count], c);
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  Vec3 unit;
  // Seen edge-on: the face covers no more than its tolerance across.
  if (!vecUnit(n, unit) || std::fabs(unit.z) * size <= tol) return false;
  if (unit.z < 0) {
    std::reverse(out->poly.begin(), out->poly.end());
    unit = vecScale(unit, -1.0);
  }
  // Convex in projection, or left to the other faces: no vertex lies further than the
  // tolerance inside the chord of its neighbours (a vertex on an edge is no turn at all).
  for (size_t i = 0; i < count; ++i) {
    const Vec3& a = out->poly[i];
    const Vec3& b = out->poly[(i + 1) % count];
    const Vec3& d = out->poly[(i + 2) % count];
    double cross = (b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x);
    if (cross < -tol * std::hypot(d.x - a.x, d.y - a.y)) return false;
  }
  out->n = unit;
  out->c = c;
  out->tol = tol;
  out->minX = lo.x - tol;
  out->maxX = hi.x + tol;
  out->minY = lo.y - tol;
  out->maxY = hi.y + tol;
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
    for (int i = 0; i < group->getNodeCount(); ++i)
      collectFaces(group->getNode(i), trf, viewType, out);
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
        for (int x = x0; x <= x1; ++x)
          m_cells[static_cast<size_t>(y * m_n + x)].push_back(static_cast<int>(i));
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
  void range(double minX, double minY, double maxX, double maxY, int* x0, int* y0, int* x1,
             int* y1) const {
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

// Narrows [t0, t1] to where g0 + t (g1 - g0) is positive; false when nothing is left or
// the segment stays at or below `margin` (outside, or on the boundary within the margin).
// Where it crosses, it is cut at zero itself, so that the pieces end exactly there.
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

// How a face covers a piece of a line: all round, or on one side only, where the line runs
// along the face's outline (left and right as seen along the line, from a to b).
enum class Cover { kNone, kAround, kLeft, kRight };

// The part [t0, t1] of the projected segment a-b that lies behind the face and within its
// outline, and how the face covers it. A line on the face (within its tolerance of the
// plane) is not behind it; a line along its outline is covered on the face's side only.
Cover coverage(const ProjFace& f, const Vec3& a, const Vec3& b, double minPiece, double* t0,
               double* t1) {
  *t0 = 0;
  *t1 = 1;
  // Distance behind the plane, along its normal: the tolerance holds whatever the slope.
  auto behind = [&f](const Vec3& p) { return vecDot(f.n, vecSub(f.c, p)); };
  if (!clipAbove(behind(a), behind(b), f.tol, t0, t1)) return Cover::kNone;
  const double dx = b.x - a.x, dy = b.y - a.y;
  bool alongLeft = false, alongRight = false;
  const size_t count = f.poly.size();
  for (size_t i = 0; i < count; ++i) {
    const Vec3& q = f.poly[i];
    const Vec3& r = f.poly[(i + 1) % count];
    double ex = r.x - q.x, ey = r.y - q.y;
    double len = std::hypot(ex, ey);
    if (len <= f.tol) continue;
    auto side = [&](const Vec3& p) { return (ex * (p.y - q.y) - ey * (p.x - q.x)) / len; };
    double s0 = side(a), s1 = side(b);
    if (std::fabs(s0) <= f.tol && std::fabs(s1) <= f.tol) {
      // The line runs along this edge: the face lies on the edge's left.
      (ex * dx + ey * dy > 0 ? alongLeft : alongRight) = true;
      continue;
    }
    if (!clipAbove(s0, s1, f.tol, t0, t1)) return Cover::kNone;
  }
  if (*t1 - *t0 <= minPiece) return Cover::kNone;
  if (alongLeft && alongRight) return Cover::kNone; // a sliver no wider than its tolerance
  return alongLeft ? Cover::kLeft : alongRight ? Cover::kRight : Cover::kAround;
}

using Intervals = std::vector<std::pair<double, double>>;

// Sorted, with overlapping and touching intervals merged.
Intervals merged(Intervals in) {
  std::sort(in.begin(), in.end());
  Intervals out;
  for (const auto& iv : in) {
    if (!out.empty() && iv.first <= out.back().second)
      out.back().second = std::max(out.back().second, iv.second);
    else
      out.push_back(iv);
  }
  return out;
}

// Where two merged lists overlap.
Intervals intersected(const Intervals& a, const Intervals& b) {
  Intervals out;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    double lo = std::max(a[i].first, b[j].first), hi = std::min(a[i].second, b[j].second);
    if (lo < hi) out.emplace_back(lo, hi);
    (a[i].second < b[j].second ? i : j)++;
  }
  return out;
}

class Remover {
public:
  Remover(const Trf& trf, AuxDataVHLR& aux, FaceGrid& grid)
      : m_trf(trf), m_aux(aux), m_grid(grid) {}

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
        if (auto* element = dynamic_cast<GElement*>(sub))
          subHides = element->getObjectType() != kAnnotation;
        processGroup(*sub, subHides);
      }
      group.addNode(std::move(node));
    }
  }

private:
  // A point of the line is hidden where a face covers it all round, or where faces cover it
  // on both sides: a line behind the seam of two faces is hidden though it runs along the
  // outline of each.
  void addVisiblePieces(GGroup& group, const GLine& line) {
    Vec3 a = m_trf.transformPoint(line.getStart());
    Vec3 b = m_trf.transformPoint(line.getEnd());
    const double length = vecDist(a, b);
    const double minPiece =
        length > 0 ? std::max(kMinPiece, kRoundingUlps * std::max(maxAbs(a), maxAbs(b)) / length)
                   : kMinPiece;
    Intervals around, left, right;
    m_grid.near(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
                [&](const ProjFace& f) {
                  double t0, t1;
                  switch (coverage(f, a, b, minPiece, &t0, &t1)) {
                  case Cover::kAround: around.emplace_back(t0, t1); break;
                  case Cover::kLeft: left.emplace_back(t0, t1); break;
                  case Cover::kRight: right.emplace_back(t0, t1); break;
                  case Cover::kNone: break;
                  }
                });
    if (!left.empty() && !right.empty()) {
      Intervals both = intersected(merged(std::move(left)), merged(std::move(right)));
      around.insert(around.end(), both.begin(), both.end());
    }
    if (around.empty()) {
      group.addNode(Owner<GNode>(new GLine(line)));
      return;
    }
    const Intervals hidden = merged(std::move(around));
    double from = 0;
    auto piece = [&](double s0, double s1) {
      if (s1 - s0 <= minPiece) return;
      Vec3 d = vecSub(line.getEnd(), line.getStart());
      auto* kept = new GLine(vecAdd(line.getStart(), vecScale(d, s0)),
                             vecAdd(line.getStart(), vecScale(d, s1)));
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
