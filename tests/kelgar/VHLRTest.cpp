// Hidden-line removal of a view's graphics: lines behind flat convex faces lose their hidden
// parts, everything else stays, and instances end up referring to one copy per symbol.

#include "kelgar/VHLR.h"
#include "kelgar/PlanarFace.h"
#include "tarnel/ADDTable.h"
#include "vospin/GCurve.h"
#include "vospin/GInstance.h"
#include "vospin/GRep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The view looks along -z: the projection keeps x and y, and a larger z is nearer.
const Trf kTopDown;

// Builds a model-type rep holding one face, either as a direct node or inside a group set as the
// rep's geometry. The two places are reached differently afterwards: getNode(0) finds the face in
// the first case, and the group from getGeometry() in the second.
Owner<GRep> faceRep(const std::vector<Vec3>& polygon, bool inGeometry = false) {
  Arr<GPoint> points;
  for (const Vec3& p : polygon) points.append(p);
  Owner<GRep> rep(new GRep);
  rep->setObjectType(GElement::kModelObjectType);
  if (inGeometry) {
    auto* geometry = new GGroup;
    geometry->addNode(Owner<GNode>(new PlanarFace(points)));
    rep->setGeometry(Owner<GNode>(geometry));
  } else {
    rep->addNode(Owner<GNode>(new PlanarFace(points)));
  }
  return rep;
}

// The object type decides whether the line takes part in the removal: with the model type it can
// be cut, while the annotation case passes 2 and expects to keep its line even behind a face.
Owner<GRep> lineRep(const Vec3& a, const Vec3& b, int32_t objectType = GElement::kModelObjectType) {
  Owner<GRep> rep(new GRep);
  rep->setObjectType(objectType);
  rep->addNode(Owner<GNode>(new GLine(a, b)));
  return rep;
}

// The x extents of the lines left in the graphics, as text: "0..1 3..4".
std::string pieces(const GGroup& group) {
  // Pieces appear in node order and each from its own start to its end, so the text also pins the
  // direction: a line drawn from x = 4 to 0 and cut over 1..3 reads "4..3 1..0". Nodes that are
  // not lines are skipped, and a group without lines gives the empty string.
  std::string out;
  for (int i = 0; i < group.getNodeCount(); ++i)
    if (auto* line = dynamic_cast<const GLine*>(group.getNode(i))) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s%g..%g", out.empty() ? "" : " ", line->getStart().x,
                    line->getEnd().x);
      out += buf;
    }
  return out;
}

// Runs the removal on the reps in place, so callers look for the result in the same objects they
// passed. Element ids run parallel to the reps, starting at 1, and a null rep still takes an id.
// The direction (0, 0, 1) points towards the viewer and must agree with kTopDown, where larger z
// is nearer. The last three arguments matter only to the test with instances.
void run(Arr<GRep*>& reps, OwnerArr<GRep>* symbols = nullptr, Arr<ElementId>* ids = nullptr,
         const InstInfoBase* prototype = nullptr) {
  Arr<ElementId> elementIds;
  for (int i = 0; i < reps.size(); ++i) elementIds.append(ElementId(i + 1));
  AuxDataVHLR aux(nullptr, 3, 0, {0, 0, 1}, symbols, ids, prototype);
  applyVHLR(reps, elementIds, kTopDown, aux);
}

TEST(VHLR, LinesLoseWhatLiesBehindConvexFaces) {
  // A square face over x, y in [1, 3] at height 1.
  const std::vector<Vec3> square{{1, 1, 1}, {3, 1, 1}, {3, 3, 1}, {1, 3, 1}};
  // The square covers x from 1 to 3, so a line from 0 to 4 below it keeps 0..1 and 3..4. The
  // piercing line has z = x / 2 and reaches the face's height of 1 at x = 2; only 1..2 is both
  // under the square and below it. Along the outline y = 1 the face covers just one side of the
  // line, which is not enough to hide it.
  struct Case {
    const char* name;
    Vec3 a, b;
    int32_t objectType;
    std::string left;
  } cases[] = {
      {"wholly behind", {1.5, 2, 0}, {2.5, 2, 0}, GElement::kModelObjectType, ""},
      {"in front", {0, 2, 2}, {4, 2, 2}, GElement::kModelObjectType, "0..4"},
      {"across, behind", {0, 2, 0}, {4, 2, 0}, GElement::kModelObjectType, "0..1 3..4"},
      {"reversed", {4, 2, 0}, {0, 2, 0}, GElement::kModelObjectType, "4..3 1..0"},
      {"on the face", {0, 2, 1}, {4, 2, 1}, GElement::kModelObjectType, "0..4"},
      {"along its outline", {0, 1, 0}, {4, 1, 0}, GElement::kModelObjectType, "0..4"},
      {"piercing it",
       {0, 2, 0},
       {4, 2, 2},
       GElement::kModelObjectType,
       "0..1 2..4"}, // below it up to x = 2
      {"beside it", {5, 0, 0}, {6, 9, 0}, GElement::kModelObjectType, "5..6"},
      {"annotation behind", {1.5, 2, 0}, {2.5, 2, 0}, 2, "1.5..2.5"},
  };
  for (const Case& c : cases) {
    Owner<GRep> face = faceRep(square);
    Owner<GRep> line = lineRep(c.a, c.b, c.objectType);
    // The null between the face and the line must be skipped without stopping the face from hiding
    // the line.
    Arr<GRep*> reps{face.get(), nullptr, line.get()};
    run(reps);
    EXPECT_EQ(pieces(*line), c.left) << c.name;
    EXPECT_EQ(face->getNodeCount(), 1) << c.name << ": faces stay";
  }
}

TEST(VHLR, OnlyFlatConvexOpaqueFacesSeenFaceOnHide) {
  const Vec3 a{0, 2, 0}, b{4, 2, 0};
  // Each polygon but the edge-on one lies above the line y = 2 at height 1, so a change in what is
  // left comes from the face's own properties. The clockwise square must hide just as the
  // counter-clockwise one does. The edge-on face stands in the plane y = 2, which contains the
  // view direction, so it covers no area on the drawing.
  struct Case {
    const char* name;
    std::vector<Vec3> polygon;
    bool inGeometry;
    bool opaque;
    std::string left;
  } cases[] = {
      {"the geometry's face",
       {{1, 1, 1}, {3, 1, 1}, {3, 3, 1}, {1, 3, 1}},
       true,
       true,
       "0..1 3..4"},
      {"clockwise", {{1, 3, 1}, {3, 3, 1}, {3, 1, 1}, {1, 1, 1}}, false, true, "0..1 3..4"},
      {"transparent", {{1, 1, 1}, {3, 1, 1}, {3, 3, 1}, {1, 3, 1}}, false, false, "0..4"},
      {"seen edge-on", {{1, 2, 0}, {3, 2, 0}, {3, 2, 2}, {1, 2, 2}}, false, true, "0..4"},
      {"not convex", {{1, 1, 1}, {3, 1, 1}, {2, 2, 1}, {3, 3, 1}, {1, 3, 1}}, false, true, "0..4"},
  };
  for (const Case& c : cases) {
    Owner<GRep> face = faceRep(c.polygon, c.inGeometry);
    if (!c.opaque) {
      // The casts rely on how faceRep nests the face: in the geometry's group, or directly in the
      // rep.
      GNode* node =
          c.inGeometry ? static_cast<GGroup*>(face->getGeometry())->getNode(0) : face->getNode(0);
      static_cast<PlanarFace*>(node)->setOpaque(false);
    }
    Owner<GRep> line = lineRep(a, b);
    // The arc is added after the line and lies behind the square in the cases where the line is
    // cut. It must still be the last node afterwards, so the pieces that replace a line have to go
    // in before the nodes that followed it.
    line->addNode(Owner<GNode>(new GArc({2, 2, 0}, {1, 0, 0}, {0, 1, 0}, 0.5, 0, 3)));
    Arr<GRep*> reps{face.get(), line.get()};
    run(reps);
    EXPECT_EQ(pieces(*line), c.left) << c.name;
    EXPECT_NE(dynamic_cast<GArc*>(line->getNode(line->getNodeCount() - 1)), nullptr)
        << c.name << ": arcs stay";
  }
}

// The kept pieces of the line a-b, as parameters along it: "0..0.25 0.75..1".
std::string spans(const GGroup& group, const Vec3& a, const Vec3& b) {
  // Projecting a point onto b - a and dividing by the squared length gives 0 at a and 1 at b,
  // whatever the line's slope or distance from the origin.
  const Vec3 d = vecSub(b, a);
  auto at = [&](const Vec3& p) { return vecDot(vecSub(p, a), d) / vecDot(d, d); };
  std::string out;
  for (int i = 0; i < group.getNodeCount(); ++i)
    if (auto* line = dynamic_cast<const GLine*>(group.getNode(i))) {
      // Adding 0.0 turns a negative zero into a plain one, which would otherwise print as "-0".
      // Six digits hide rounding at the inner cuts, but a tiny nonzero start would still print as
      // itself, so an uncut end has to come back exactly.
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s%.6g..%.6g", out.empty() ? "" : " ",
                    at(line->getStart()) + 0.0, at(line->getEnd()) + 0.0);
      out += buf;
    }
  return out;
}

// A face in the plane through `origin` spanned by `u` and `v`, from coordinates in that plane.
std::vector<Vec3> inPlane(const Vec3& origin, const Vec3& u, const Vec3& v,
                          const std::vector<std::pair<double, double>>& uv) {
  std::vector<Vec3> out;
  for (const auto& [x, y] : uv)
    out.push_back(vecAdd(origin, vecAdd(vecScale(u, x), vecScale(v, y))));
  return out;
}

// On a seam, neither face alone covers both sides of the line, so the faces have to be judged
// together. The line x = 2 runs over y from 0 to 4 and the panels cover y from 1 to 3, which hides
// 0.25..0.75. If the right panel ends at y = 2, only 0.25..0.5 is covered from both sides. With
// the right panel at z = -1, behind the line, one side stays open and the whole line shows.
TEST(VHLR, LinesAreJudgedAgainstTheFacesTogetherWithTolerancesOfTheirOwnSize) {
  // Site coordinates far from the origin, as a survey places a building.
  const Vec3 site{31234.5678, 28765.4321, 12.345};
  // Both vectors have length 1 and are perpendicular, so the in-plane coordinates are true
  // distances. The line at v = 2 crosses u from 0 to 4 and the face spans 1..3, giving cuts at
  // 0.25 and 0.75. It passes exactly through the extra vertices (1, 2) and (3, 2), which must not
  // upset the crossing.
  const Vec3 tiltU{0.8, 0.6, 0}, tiltV{-0.36, 0.48, 0.8};
  // A face almost along the view: it rises 1 in 10^5 across its width.
  const Vec3 steepU{1, 0, 0}, steepV{0, 1e-5, 1};
  // The steep face is 4 high but only 4e-5 wide in y as seen from above. The line behind it goes
  // from y = -1e-4 to 1e-4, meeting the face's edges at t = 0.5 and t = 0.7. For the line lying on
  // the face at site coordinates, doubles near 28765 are about 4e-12 apart; divided by the slope
  // of 1e-5 that is about 4e-7 along the view, so too tight a depth margin could wrongly put the
  // line behind its own face.
  struct Case {
    const char* name;
    std::vector<std::vector<Vec3>> faces;
    Vec3 a, b;
    std::string left;
  } cases[] = {
      {"behind the seam of two panels",
       {{{1, 1, 1}, {2, 1, 1}, {2, 3, 1}, {1, 3, 1}}, {{2, 1, 1}, {3, 1, 1}, {3, 3, 1}, {2, 3, 1}}},
       {2, 0, 0},
       {2, 4, 0},
       "0..0.25 0.75..1"},
      {"behind a ridge",
       {{{1, 1, 1}, {2, 1, 2}, {2, 3, 2}, {1, 3, 1}}, {{2, 1, 2}, {3, 1, 1}, {3, 3, 1}, {2, 3, 2}}},
       {2, 0, 0},
       {2, 4, 0},
       "0..0.25 0.75..1"},
      {"behind a seam that one side covers only part way",
       {{{1, 1, 1}, {2, 1, 1}, {2, 3, 1}, {1, 3, 1}}, {{2, 1, 1}, {3, 1, 1}, {3, 2, 1}, {2, 2, 1}}},
       {2, 0, 0},
       {2, 4, 0},
       "0..0.25 0.5..1"},
      {"behind the seam, the other face behind the line",
       {{{1, 1, 1}, {2, 1, 1}, {2, 3, 1}, {1, 3, 1}},
        {{2, 1, -1}, {3, 1, -1}, {3, 3, -1}, {2, 3, -1}}},
       {2, 0, 0},
       {2, 4, 0},
       "0..1"},
      {"the seam itself, on both faces",
       {{{1, 1, 1}, {2, 1, 1}, {2, 3, 1}, {1, 3, 1}}, {{2, 1, 1}, {3, 1, 1}, {3, 3, 1}, {2, 3, 1}}},
       {2, 0, 1},
       {2, 4, 1},
       "0..1"},
      {"behind the outline of one face",
       {{{1, 1, 1}, {2, 1, 1}, {2, 3, 1}, {1, 3, 1}}},
       {2, 0, 0},
       {2, 4, 0},
       "0..1"},
      {"across a face with vertices on its edges, far from the origin",
       {inPlane(site, tiltU, tiltV,
                {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}})},
       vecAdd(site, vecAdd(vecScale(tiltV, 2), Vec3{0, 0, -1})),
       vecAdd(site, vecAdd(vecScale(tiltU, 4), vecAdd(vecScale(tiltV, 2), Vec3{0, 0, -1}))),
       "0..0.25 0.75..1"},
      {"on a face seen nearly edge-on, far from the origin",
       {inPlane(site, steepU, steepV, {{0, 0}, {4, 0}, {4, 4}, {0, 4}})},
       vecAdd(site, vecAdd(vecScale(steepU, 1), vecScale(steepV, 1))),
       vecAdd(site, vecAdd(vecScale(steepU, 3), vecScale(steepV, 3))),
       "0..1"},
      {"behind a face seen nearly edge-on",
       {inPlane(Vec3{0, 0, 0}, steepU, steepV, {{0, 0}, {4, 0}, {4, 4}, {0, 4}})},
       {2, -1e-4, -5},
       {2, 1e-4, -5},
       "0..0.5 0.7..1"},
  };
  for (const Case& c : cases) {
    std::vector<Owner<GRep>> faces;
    Arr<GRep*> reps;
    for (const auto& polygon : c.faces) {
      // The vector may move its owners as it grows, but the reps they own stay where they are, so
      // the raw pointers in reps remain valid.
      faces.push_back(faceRep(polygon));
      reps.append(faces.back().get());
    }
    Owner<GRep> line = lineRep(c.a, c.b);
    reps.append(line.get());
    run(reps);
    EXPECT_EQ(spans(*line, c.a, c.b), c.left) << c.name;
  }
}

// Symbols by id for the instances the test builds; the prototype answers by index.
std::vector<GRep*> s_byId;

// Stands for an instance before the removal: its symbol reference is an id, looked up as a
// position in s_byId. An id outside the table and an empty entry both give null, meaning no
// graphics.
class IdInfo : public InstInfoBase {
  DECLARE_SERIAL(IdInfo)
public:
  Owner<InstInfoBase> copy() const override { return Owner<InstInfoBase>(new IdInfo(*this)); }
  GRep* getSymbolGRep(const DBView*) const override {
    int i = getSymbolRef();
    return i >= 0 && i < static_cast<int>(s_byId.size()) ? s_byId[static_cast<size_t>(i)] : nullptr;
  }
  void getSymbolName(AString* out) const override { *out = AString(); }
};
IMPLEMENT_SERIAL(IdInfo, InstInfoBase)
ADDTable IdInfo::describe() { return ADDTable(1); }

// Plays the prototype whose copies replace the original infos. Being a type of its own, it lets
// the test tell a replaced info from an untouched IdInfo by a dynamic_cast.
class IndexInfo : public InstInfoBase {
  DECLARE_SERIAL(IndexInfo)
public:
  Owner<InstInfoBase> copy() const override { return Owner<InstInfoBase>(new IndexInfo(*this)); }
  GRep* getSymbolGRep(const DBView*) const override { return nullptr; }
  void getSymbolName(AString* out) const override { *out = AString(); }
};
IMPLEMENT_SERIAL(IndexInfo, InstInfoBase)
ADDTable IndexInfo::describe() { return ADDTable(1); }

// The axes are left unturned, so the placing is a pure shift to `at` and can be checked later by
// its origin alone.
Owner<GNode> instanceOf(int symbolId, const Vec3& at) {
  Owner<InstInfoBase> info(new IdInfo);
  info->setSymbolRef(symbolId);
  info->setTrf(Trf({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, at));
  return Owner<GNode>(new GInstance(std::move(info)));
}

// Four instances use three symbols, in the order 3, 1, 3 again inside a nested group, then 2.
// Symbols are listed in the order they are first met, so the ids must be 3, 1, 2 with no second
// entry for 3.
TEST(VHLR, InstancesReferToOneCopyOfEachSymbolAndTheCallsAreCounted) {
  GRep door, window;
  door.addNode(Owner<GNode>(new GLine({0, 0, 0}, {1, 0, 0})));
  // The table borrows door and window, which live on this test's stack, and the position of each
  // pointer is its symbol id.
  s_byId = {nullptr, &door, nullptr, &window}; // symbol ids 1 and 3; 2 has no graphics
  Owner<GRep> a(new GRep), b(new GRep);
  a->addNode(instanceOf(3, {5, 0, 0}));
  a->addNode(instanceOf(1, {0, 5, 0}));
  auto* nested = new GGroup;
  nested->addNode(instanceOf(3, {9, 9, 0}));
  b->addNode(Owner<GNode>(nested));
  b->addNode(instanceOf(2, {0, 0, 0}));
  Arr<GRep*> reps{a.get(), b.get()};
  OwnerArr<GRep> symbols;
  Arr<ElementId> ids;
  IndexInfo prototype;
  // The counter runs across calls, including those of tests that ran earlier, so only its increase
  // is compared.
  int calls = applyVHLRCallCount();
  run(reps, &symbols, &ids, &prototype);
  EXPECT_EQ(applyVHLRCallCount(), calls + 1);

  ASSERT_EQ(ids.size(), 3);
  EXPECT_EQ(ids[0], ElementId(3));
  EXPECT_EQ(ids[1], ElementId(1));
  EXPECT_EQ(ids[2], ElementId(2));
  ASSERT_EQ(symbols.size(), 3);
  // Position 1 belongs to id 1, the door, whose copy must carry its single line. Symbols and ids
  // stay parallel, which is why id 2 keeps a null entry instead of being dropped.
  ASSERT_NE(symbols[1], nullptr);
  EXPECT_NE(symbols[1], &door) << "the state holds copies";
  EXPECT_EQ(symbols[1]->getNodeCount(), 1);
  EXPECT_EQ(symbols[2], nullptr) << "a symbol without graphics keeps its place";
  struct Placed {
    const GNode* node;
    int index;
    Vec3 at;
  } placed[] = {{a->getNode(0), 0, {5, 0, 0}},
                {a->getNode(1), 1, {0, 5, 0}},
                {nested->getNode(0), 0, {9, 9, 0}},
                {b->getNode(1), 2, {0, 0, 0}}};
  for (const Placed& p : placed) {
    auto* instance = dynamic_cast<const GInstance*>(p.node);
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(dynamic_cast<const IndexInfo*>(instance->getInfo()), nullptr)
        << "a copy of the prototype";
    // The reference is now a position in symbols and no longer an id. The window's instances show
    // the difference, going from 3 to 0; for ids 1 and 2 the position happens to equal the id.
    EXPECT_EQ(instance->getInfo()->getSymbolRef(), p.index);
    EXPECT_EQ(instance->getTrf().getOrigin(), p.at) << "the placing is kept";
  }
  s_byId.clear();
}

} // namespace
