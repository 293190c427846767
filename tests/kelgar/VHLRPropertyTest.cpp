// Hidden-line removal against a ray cast: random scenes of flat convex faces (panels side by
// side, ridges, faces with vertices on their edges, faces seen nearly edge-on, site
// coordinates far from the origin) and lines (behind seams, along outlines, on faces, at
// random), each kept piece and each sampled point checked by casting rays towards the viewer.
//
// ZOLMO_VHLR_SCENES sets how many scenes run (400 by default) and ZOLMO_VHLR_SEED runs the one
// scene of that seed; a failure names the seed that reproduces it.

#include "kelgar/PlanarFace.h"
#include "kelgar/VHLR.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The ray cast's margins, in model units; the scenes span a few units to a few tens. A ray
// within kOnEdge of a face's outline runs along it (and then rays kSide to either side of it
// tell which side the face covers), one further than kFar clearly meets or misses the face,
// and one between is too close to call; so is one along an outline within kNearCorner of a
// corner. Likewise a point within kOnPlane of a face's plane lies on it, one further than
// kBehind lies clearly off it.
constexpr double kOnEdge = 1e-7;
constexpr double kSide = 1e-6;
constexpr double kFar = 1e-5;
constexpr double kNearCorner = 1e-2;
constexpr double kOnPlane = 1e-7;
constexpr double kBehind = 1e-5;
// A sampled point counts only where the ray cast answers the same this far (as a part of
// the line) to either side of it: where the answer changes, rounding decides.
constexpr double kGuard = 2e-3;
constexpr int kSamples = 64;

struct Face3 {
  std::vector<Vec3> pts; // convex, in one plane
  Vec3 c, n;             // a point of the plane and its unit normal
};

struct Segment {
  Vec3 a, b;
};

struct Scene {
  Trf modelToProj;
  Vec3 view; // towards the viewer, model coordinates
  std::vector<Face3> faces;
  std::vector<Segment> lines;
  std::string about;
};

class Gen {
public:
  explicit Gen(uint64_t seed) : m_rng(seed) {}
  double uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(m_rng);
  }
  int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  bool chance(double p) { return uniform(0, 1) < p; }
  Vec3 unitVector() {
    for (;;) {
      Vec3 v{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
      double len = vecLength(v);
      if (len > 0.1 && len <= 1) return vecScale(v, 1 / len);
    }
  }
  Vec3 pointNear(const Vec3& centre, double radius) {
    return vecAdd(centre,
                  {uniform(-radius, radius), uniform(-radius, radius), uniform(-radius, radius)});
  }

private:
  std::mt19937_64 m_rng;
};

Vec3 perpendicular(const Vec3& n, Gen& gen) {
  for (;;) {
    Vec3 p = vecCross(n, gen.unitVector());
    double len = vecLength(p);
    if (len > 0.2) return vecScale(p, 1 / len);
  }
}

Face3 makeFace(std::vector<Vec3> pts) {
  Face3 f;
  f.pts = std::move(pts);
  Vec3 sum{0, 0, 0};
  for (const Vec3& p : f.pts) sum = vecAdd(sum, p);
  f.c = vecScale(sum, 1.0 / static_cast<double>(f.pts.size()));
  // The plane from the three vertices furthest from making a line.
  Vec3 best{0, 0, 0};
  for (size_t i = 0; i < f.pts.size(); ++i)
    for (size_t j = i + 1; j < f.pts.size(); ++j)
      for (size_t k = j + 1; k < f.pts.size(); ++k) {
        Vec3 n = vecCross(vecSub(f.pts[j], f.pts[i]), vecSub(f.pts[k], f.pts[i]));
        if (vecLength(n) > vecLength(best)) best = n;
      }
  f.n = vecScale(best, 1 / vecLength(best));
  return f;
}

// A convex polygon in the plane through `centre` spanned by `u` and `v`: points of an
// ellipse at sorted angles, no corner sharper than 15 degrees.
std::vector<Vec3> convexPolygon(const Vec3& centre, const Vec3& u, const Vec3& v, Gen& gen) {
  for (;;) {
    int count = gen.integer(3, 7);
    double ra = gen.uniform(0.5, 4), rb = gen.uniform(0.5, 4), turn = gen.uniform(0, 2 * kPi);
    std::vector<double> angles;
    for (int i = 0; i < count; ++i) angles.push_back(gen.uniform(0, 2 * kPi));
    std::sort(angles.begin(), angles.end());
    std::vector<std::pair<double, double>> uv;
    for (double a : angles) {
      double x = ra * std::cos(a), y = rb * std::sin(a);
      uv.emplace_back(x * std::cos(turn) - y * std::sin(turn),
                      x * std::sin(turn) + y * std::cos(turn));
    }
    bool sound = true;
    for (int i = 0; i < count && sound; ++i) {
      const auto& p = uv[static_cast<size_t>((i + count - 1) % count)];
      const auto& q = uv[static_cast<size_t>(i)];
      const auto& r = uv[static_cast<size_t>((i + 1) % count)];
      double ax = p.first - q.first, ay = p.second - q.second, bx = r.first - q.first,
             by = r.second - q.second;
      double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
      if (la < 0.3 || lb < 0.3)
        sound = false;
      else if (std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0)) < 15 * kPi / 180)
        sound = false;
    }
    if (!sound) continue;
    std::vector<Vec3> out;
    for (const auto& [x, y] : uv)
      out.push_back(vecAdd(centre, vecAdd(vecScale(u, x), vecScale(v, y))));
    return out;
  }
}

// Vertices put on some edges, as modelling leaves them where faces meet.
std::vector<Vec3> withVerticesOnEdges(const std::vector<Vec3>& pts, Gen& gen) {
  std::vector<Vec3> out;
  for (size_t i = 0; i < pts.size(); ++i) {
    out.push_back(pts[i]);
    if (gen.chance(0.5)) {
      const Vec3& q = pts[(i + 1) % pts.size()];
      out.push_back(vecAdd(pts[i], vecScale(vecSub(q, pts[i]), gen.uniform(0.2, 0.8))));
    }
  }
  return out;
}

// A random scene and what it is made of, for the failure message.
Scene makeScene(uint64_t seed) {
  Gen gen(seed);
  Scene s;
  std::ostringstream about;
  // Where: on site coordinates far from the origin (projected as they are, or about the
  // scene's middle), or near the origin.
  Vec3 centre{0, 0, 0};
  bool site = gen.chance(0.5);
  if (site) centre = {gen.uniform(2.8e4, 3.2e4), gen.uniform(2.8e4, 3.2e4), gen.uniform(0, 50)};
  // The view: from above, or from anywhere; at 1:1 or at a drawing's scale.
  Vec3 r3 = gen.chance(0.3) ? Vec3{0, 0, 1} : gen.unitVector();
  Vec3 r1 = perpendicular(r3, gen);
  Vec3 r2 = vecCross(r3, r1);
  double scale = gen.chance(0.6) ? 1.0 : (gen.chance(0.5) ? 0.01 : 0.3048);
  Vec3 origin{0, 0, 0};
  bool centred = !site || gen.chance(0.4);
  if (centred)
    origin = vecScale(Vec3{vecDot(r1, centre), vecDot(r2, centre), vecDot(r3, centre)}, -scale);
  s.modelToProj =
      Trf(vecScale(Vec3{r1.x, r2.x, r3.x}, scale), vecScale(Vec3{r1.y, r2.y, r3.y}, scale),
          vecScale(Vec3{r1.z, r2.z, r3.z}, scale), origin);
  s.view = r3;
  about << (site ? "site" : "origin") << (centred ? ", centred" : "") << ", scale " << scale
        << "; view (" << r3.x << ", " << r3.y << ", " << r3.z << ")";

  std::vector<Segment> seams, outlines;
  int groups = gen.integer(1, 4);
  for (int g = 0; g < groups; ++g) {
    Vec3 at = gen.pointNear(centre, 4);
    Vec3 n;
    bool edgeOn = gen.chance(0.15);
    if (edgeOn) {
      // Nearly along the view: the face's normal is within a small angle of square to it.
      double angle = std::pow(10.0, gen.uniform(-3, -1.5));
      n = vecAdd(vecScale(perpendicular(r3, gen), std::cos(angle)), vecScale(r3, std::sin(angle)));
    } else {
      n = gen.unitVector();
      if (std::fabs(vecDot(n, r3)) < 0.05) n = r3;
    }
    Vec3 u = perpendicular(n, gen);
    Vec3 v = vecCross(n, u);
    std::vector<Vec3> pts = convexPolygon(at, u, v, gen);
    int count = static_cast<int>(pts.size());
    about << "; face group " << g << (edgeOn ? " edge-on" : "");
    if (count >= 4 && gen.chance(0.6)) {
      // Split along a chord into two faces that share it, folded about it or flat.
      int i = gen.integer(0, count - 1);
      int j = (i + gen.integer(2, count - 2)) % count;
      std::vector<Vec3> first, second;
      for (int k = i;; k = (k + 1) % count) {
        first.push_back(pts[static_cast<size_t>(k)]);
        if (k == j) break;
      }
      for (int k = j;; k = (k + 1) % count) {
        second.push_back(pts[static_cast<size_t>(k)]);
        if (k == i) break;
      }
      const Vec3 p = pts[static_cast<size_t>(i)], q = pts[static_cast<size_t>(j)];
      if (!edgeOn && gen.chance(0.6)) {
        Trf fold;
        fold.setToRotationAtPoint(p, vecSub(q, p), gen.uniform(-1.0, 1.0));
        for (size_t k = 1; k + 1 < second.size(); ++k) second[k] = fold.transformPoint(second[k]);
        about << " folded";
      }
      about << " split";
      seams.push_back({p, q});
      for (auto* part : {&first, &second}) {
        for (size_t k = 0; k + 1 < part->size(); ++k)
          outlines.push_back({(*part)[k], (*part)[k + 1]});
        s.faces.push_back(makeFace(gen.chance(0.3) ? withVerticesOnEdges(*part, gen) : *part));
      }
    } else {
      for (int k = 0; k < count; ++k)
        outlines.push_back(
            {pts[static_cast<size_t>(k)], pts[static_cast<size_t>((k + 1) % count)]});
      bool onEdges = gen.chance(0.4);
      about << (onEdges ? " with vertices on edges" : "");
      s.faces.push_back(makeFace(onEdges ? withVerticesOnEdges(pts, gen) : pts));
    }
  }

  // A line through p and q, from a before p to b past q, moved along the view by `depth`.
  auto along = [&](const Segment& e, double depth) {
    Vec3 d = vecSub(e.b, e.a);
    Vec3 shift = vecScale(r3, depth);
    double from = gen.uniform(-0.6, 0.3), to = gen.uniform(0.7, 1.6);
    if (gen.chance(0.5)) std::swap(from, to);
    return Segment{vecAdd(vecAdd(e.a, vecScale(d, from)), shift),
                   vecAdd(vecAdd(e.a, vecScale(d, to)), shift)};
  };
  auto depth = [&] {
    double roll = gen.uniform(0, 1);
    return roll < 0.6 ? -gen.uniform(0.2, 3) : roll < 0.8 ? gen.uniform(0.2, 3) : 0.0;
  };
  int lines = gen.integer(3, 8);
  while (static_cast<int>(s.lines.size()) < lines) {
    double roll = gen.uniform(0, 1);
    Segment line;
    if (roll < 0.35 && !seams.empty()) {
      line = along(seams[static_cast<size_t>(gen.integer(0, static_cast<int>(seams.size()) - 1))],
                   depth());
    } else if (roll < 0.55) {
      line = along(
          outlines[static_cast<size_t>(gen.integer(0, static_cast<int>(outlines.size()) - 1))],
          depth());
    } else if (roll < 0.75) {
      // On a face: through two of its inner points.
      const Face3& f =
          s.faces[static_cast<size_t>(gen.integer(0, static_cast<int>(s.faces.size()) - 1))];
      auto inner = [&] {
        std::vector<double> w;
        double total = 0;
        for (size_t k = 0; k < f.pts.size(); ++k) total += w.emplace_back(gen.uniform(0, 1));
        Vec3 p{0, 0, 0};
        for (size_t k = 0; k < f.pts.size(); ++k) p = vecAdd(p, vecScale(f.pts[k], w[k] / total));
        return p;
      };
      Vec3 x = inner(), y = inner();
      line = {vecAdd(x, vecScale(vecSub(x, y), gen.uniform(0, 1))),
              vecAdd(y, vecScale(vecSub(y, x), gen.uniform(0, 1)))};
    } else {
      line = {gen.pointNear(centre, 6), gen.pointNear(centre, 6)};
    }
    // The view must see the line as a line.
    Vec3 d = vecSub(line.b, line.a);
    if (vecLength(vecSub(d, vecScale(r3, vecDot(d, r3)))) < 0.3) continue;
    s.lines.push_back(line);
  }
  s.about = about.str();
  return s;
}

// The ray from `from` towards the viewer against one face: whether it meets the face, and
// how far it passes from the face's outline (measured square to the ray).
struct RayHit {
  bool inside = false;
  double margin = 0;
};

double distanceAcross(const Vec3& p, const Vec3& view) {
  return vecLength(vecSub(p, vecScale(view, vecDot(p, view))));
}

RayHit cast(const Face3& f, const Vec3& from, const Vec3& view) {
  RayHit hit;
  double nv = vecDot(f.n, view);
  Vec3 onPlane = vecAdd(from, vecScale(view, vecDot(f.n, vecSub(f.c, from)) / nv));
  hit.inside = true;
  hit.margin = INFINITY;
  const size_t count = f.pts.size();
  for (size_t i = 0; i < count; ++i) {
    const Vec3& p = f.pts[i];
    const Vec3& q = f.pts[(i + 1) % count];
    // Which side of the edge, in the face's plane (the polygon's turn decides the sign).
    double side = vecDot(vecCross(vecSub(q, p), vecSub(onPlane, p)), f.n);
    if (side < 0) hit.inside = false;
    // Distance from the ray to the edge: in the view's plane, from the point to the segment.
    Vec3 a = vecSub(p, from), b = vecSub(q, from);
    Vec3 a2 = vecSub(a, vecScale(view, vecDot(a, view))),
         b2 = vecSub(b, vecScale(view, vecDot(b, view)));
    Vec3 e = vecSub(b2, a2);
    double t = std::clamp(-vecDot(a2, e) / std::max(vecDot(e, e), 1e-300), 0.0, 1.0);
    hit.margin = std::min(hit.margin, distanceAcross(vecAdd(a2, vecScale(e, t)), view));
  }
  return hit;
}

enum class Seen { kVisible, kHidden, kUnsure };

const char* text(Seen s) {
  return s == Seen::kVisible ? "visible" : s == Seen::kHidden ? "hidden" : "unsure";
}

// Whether the point p of a line running along `dir` is hidden: a face clearly in front of
// it meets its ray well inside the outline, or rays just to either side of it meet faces in
// front (the point lies on the faces' outlines, as behind a seam).
Seen rayCast(const Scene& s, const Vec3& p, const Vec3& dir) {
  Vec3 w = vecCross(s.view, dir);
  w = vecScale(w, 1 / vecLength(w));
  bool around = false, plus = false, minus = false;
  for (const Face3& f : s.faces) {
    double nv = vecDot(f.n, s.view);
    RayHit hit = cast(f, p, s.view);
    if (!hit.inside && hit.margin > kFar) continue;
    double behind = vecDot(f.n, vecSub(f.c, p)) * (nv > 0 ? 1 : -1);
    if (behind <= kOnPlane) continue;
    if (behind < kBehind) return Seen::kUnsure;
    if (hit.margin > kFar) {
      around = true;
      continue;
    }
    if (hit.margin > kOnEdge) return Seen::kUnsure;
    // Near a corner, rays to the side may miss a face that the corner, seen nearly edge-on,
    // makes narrower than their offset.
    for (const Vec3& q : f.pts)
      if (distanceAcross(vecSub(q, p), s.view) < kNearCorner) return Seen::kUnsure;
    plus |= cast(f, vecAdd(p, vecScale(w, kSide)), s.view).inside;
    minus |= cast(f, vecSub(p, vecScale(w, kSide)), s.view).inside;
  }
  return around || (plus && minus) ? Seen::kHidden : Seen::kVisible;
}

Seen rayCastAt(const Scene& s, const Segment& line, double t) {
  Vec3 d = vecSub(line.b, line.a);
  return rayCast(s, vecAdd(line.a, vecScale(d, t)), d);
}

// The answer at t, where it holds on both sides of t as well.
Seen settled(const Scene& s, const Segment& line, double t) {
  Seen here = rayCastAt(s, line, t);
  if (here == Seen::kUnsure) return here;
  for (double side : {t - kGuard, t + kGuard})
    if (side >= 0 && side <= 1 && rayCastAt(s, line, side) != here) return Seen::kUnsure;
  return here;
}

// Runs the removal over the scene and answers the first disagreement with the ray cast, or
// the empty string.
std::string check(uint64_t seed) {
  Scene s = makeScene(seed);
  std::vector<Owner<GRep>> owned;
  Arr<GRep*> reps;
  Arr<ElementId> ids;
  for (const Face3& f : s.faces) {
    Arr<GPoint> polygon;
    for (const Vec3& p : f.pts) polygon.append(p);
    Owner<GRep> rep(new GRep);
    rep->setObjectType(GElement::kModelObjectType);
    rep->addNode(Owner<GNode>(new PlanarFace(polygon)));
    owned.push_back(std::move(rep));
  }
  const size_t firstLine = owned.size();
  for (const Segment& line : s.lines) {
    Owner<GRep> rep(new GRep);
    rep->setObjectType(GElement::kModelObjectType);
    rep->addNode(Owner<GNode>(new GLine(line.a, line.b)));
    owned.push_back(std::move(rep));
  }
  for (size_t i = 0; i < owned.size(); ++i) {
    reps.append(owned[i].get());
    ids.append(ElementId(static_cast<int>(i) + 1));
  }
  AuxDataVHLR aux(nullptr, 3, 0, s.view, nullptr, nullptr, nullptr);
  applyVHLR(reps, ids, s.modelToProj, aux);

  std::mt19937_64 jitter(seed ^ 0x9e3779b97f4a7c15ull);
  for (size_t li = 0; li < s.lines.size(); ++li) {
    const Segment& line = s.lines[li];
    const GRep& rep = *owned[firstLine + li];
    Vec3 d = vecSub(line.b, line.a);
    std::vector<std::pair<double, double>> kept;
    for (int k = 0; k < rep.getNodeCount(); ++k) {
      auto* piece = dynamic_cast<const GLine*>(rep.getNode(k));
      if (!piece) continue;
      double t0 = vecDot(vecSub(piece->getStart(), line.a), d) / vecDot(d, d);
      double t1 = vecDot(vecSub(piece->getEnd(), line.a), d) / vecDot(d, d);
      kept.emplace_back(std::min(t0, t1), std::max(t0, t1));
    }
    auto describe = [&](const char* what, double t, Seen expected) {
      std::ostringstream out;
      out << "seed " << seed << " (" << s.about << "): line " << li << " (" << line.a.x << ", "
          << line.a.y << ", " << line.a.z << ")-(" << line.b.x << ", " << line.b.y << ", "
          << line.b.z << ") " << what << " at t = " << t << ", the ray cast sees it "
          << text(expected) << "; kept:";
      for (const auto& [t0, t1] : kept) out << " " << t0 << ".." << t1;
      return out.str();
    };
    // Every kept piece shows: the middle of each is not hidden.
    for (const auto& [t0, t1] : kept)
      if (rayCastAt(s, line, (t0 + t1) / 2) == Seen::kHidden)
        return describe("kept", (t0 + t1) / 2, Seen::kHidden);
    // Every sampled point is kept exactly where it shows.
    double offset = std::uniform_real_distribution<double>(0, 1)(jitter);
    for (int k = 0; k < kSamples; ++k) {
      double t = (k + offset) / kSamples;
      Seen expected = settled(s, line, t);
      if (expected == Seen::kUnsure) continue;
      bool isKept = std::any_of(kept.begin(), kept.end(),
                                [t](const auto& p) { return p.first <= t && t <= p.second; });
      if (isKept != (expected == Seen::kVisible))
        return describe(isKept ? "kept" : "removed", t, expected);
    }
  }
  return {};
}

uint64_t envNumber(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

TEST(VHLRProperty, RandomScenesAgreeWithARayCast) {
  const uint64_t first = envNumber("ZOLMO_VHLR_SEED", 1);
  const uint64_t scenes = std::getenv("ZOLMO_VHLR_SEED") ? 1 : envNumber("ZOLMO_VHLR_SCENES", 400);
  int failed = 0;
  std::string firstFailure;
  for (uint64_t seed = first; seed < first + scenes; ++seed) {
    std::string failure = check(seed);
    if (failure.empty()) continue;
    if (failed++ == 0) firstFailure = failure;
  }
  EXPECT_EQ(failed, 0) << failed << " of " << scenes
                       << " scenes disagree; the first: " << firstFailure
                       << "\n(rerun one with ZOLMO_VHLR_SEED=<seed>)";
}

} // namespace
