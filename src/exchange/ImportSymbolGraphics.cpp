// The geometry and graphics of an imported symbol, made once from its raw entities: pieces
// grouped by layer (texts first), arcs split in halves so that no piece is nearly a full
// turn, meshes in triangles, and the colours and fonts of texts prepared beforehand.

#include "exchange/ImportSymbol.h"

#include "kelgar/CurveLoop.h"
#include "kelgar/FillPattern.h"
#include "kelgar/Geometry.h"
#include "kelgar/LoopFace.h"
#include "kelgar/Plane.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "ondrix/DxfImport.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"
#include "tarnel/VecMath.h"
#include "views/DBView.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ColorTable.h"
#include "vospin/FontTable.h"
#include "vospin/GCurve.h"
#include "vospin/GFilter.h"
#include "vospin/GImportNodes.h"
#include "vospin/GInstance.h"
#include "vospin/GPolyLine.h"
#include "vospin/GRep.h"
#include "vospin/GStyle.h"
#include "vospin/GStyledGroup.h"
#include "vospin/StyleSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <vector>

namespace {

// Turns an import symbol's stored entities into geometry and graphics in two passes over the same
// list. generateImportSymbolGeom makes faces from hatches, solids and extruded arcs;
// generateImportSymbolGRep draws the outlines of those faces together with the lines, arcs, texts,
// block inserts, points and meshes, so the faces show only if the geometry was made first.
// createFontInformation has to run before the graphics, because it replaces a text's colour index
// with the colour id by which the graphics pass looks up the font. The two virgin flags tie the
// passes together: whichever finishes second calls clearData. createTextFromEntityInfo stands
// apart and converts a single text entity for a caller.
constexpr double kTwoPi = 3.14159265358979 * 2;
constexpr double kPi = 3.14159265358979;
// Added to the number of nodes already in a layer's drawing group to tag the next piece, so the
// numbering starts again in each layer.
constexpr int32_t kFirstPieceTag = 1073741823;

} // namespace

// --- arcs --------------------------------------------------------------------------------

std::vector<std::pair<double, double>> splitImportArc(double start, double end) {
  // A full turn from 0 to 2 pi gives (pi, 2 pi) and then (0, pi). An end below the start is raised
  // by whole turns first: 3/2 pi to 1/2 pi becomes 3/2 pi to 5/2 pi, a single piece of half a
  // turn.
  std::vector<std::pair<double, double>> pieces;
  if (!std::isfinite(start) || !std::isfinite(end) || almostEqual(start, end)) return pieces;
  // The reader keeps angles within one turn; a stored entity is held to that as well, so
  // that no angle makes the split run on.
  if (end < start) end += kTwoPi * std::ceil((start - end) / kTwoPi);
  if (end - start > kTwoPi) end = start + kTwoPi;
  // Only a sweep of more than 1.9 pi is cut, so 1.5 pi stays whole. As the sweep is at most one
  // turn here, the loop runs once at most and there are never more than two pieces.
  while (start + kTwoPi - 0.1 * kPi < end) {
    pieces.push_back({start, start + kPi});
    start += kPi;
  }
  pieces.push_back({start, end});
  // The piece that ends at the end angle first, then the others by increasing angle.
  std::rotate(pieces.rbegin(), pieces.rbegin() + 1, pieces.rend());
  return pieces;
}

namespace {

// Takes the radii from reals 0 and 3 of the entity and makes a circular arc when they agree, an
// ellipse otherwise. The angles come from the caller, which has split them beforehand. Callers
// cast the result to GCurve, so whatever is returned here must be a curve node.
Owner<GNode> arcPiece(const EntityInfo& e, double start, double end) {
  const double r1 = e.getReal(0), r2 = e.getReal(3);
  if (almostEqual(r1, r2))
    return Owner<GNode>(new GArc(e.getPoint(0), e.getPoint(1), e.getPoint(2), r1, start, end));
  return Owner<GNode>(
      new GEllipse(e.getPoint(0), e.getPoint(1), e.getPoint(2), r1, r2, start, end));
}

// Expects a, b and c counter-clockwise about n; in the other order an inner point fails the test.
// A point on an edge counts as inside. Only the signs matter, so n need not have unit length.
bool insideTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& n) {
  auto side = [&](const Vec3& u, const Vec3& v) {
    return vecDot(vecCross(vecSub(v, u), vecSub(p, u)), n);
  };
  return side(a, b) >= 0 && side(b, c) >= 0 && side(c, a) >= 0;
}

// Flag e0 belongs to the edge from i0 to i1, e1 to the edge from i1 to i2 and e2 to the one from
// i2 back to i0. The indices must already be checked against v. A triangle without area gets a
// zero normal.
GPolyMesh::Triangle triangle(const std::vector<Vec3>& v, int32_t i0, int32_t i1, int32_t i2,
                             bool e0, bool e1, bool e2) {
  GPolyMesh::Triangle t;
  t.v[0] = i0;
  t.v[1] = i1;
  t.v[2] = i2;
  t.visible[0] = e0;
  t.visible[1] = e1;
  t.visible[2] = e2;
  const Vec3 a = vecUnitOr(vecSub(v[i1], v[i0]), Vec3{});
  const Vec3 b = vecUnitOr(vecSub(v[i2], v[i0]), Vec3{});
  t.normal = vecUnitOr(vecCross(a, b), Vec3{});
  return t;
}

} // namespace

// Each face holds its vertex count and then vertex numbers that start at 1. A negative number
// names the same vertex but hides the edge that leaves it: {4, 1, 2, -3, 4} uses points 0, 1, 2
// and 3 and hides the edge from point 2 to point 3.
Owner<GNode> makeImportMesh(const EntityInfo& e) {
  std::vector<GPoint> points;
  std::vector<Vec3> v;
  for (int i = 0; i < e.getPointCount(); ++i) {
    v.push_back(e.getPoint(i));
    points.push_back(e.getPoint(i));
  }
  auto* mesh = new GPolyMesh(points);
  const int n = static_cast<int>(v.size());
  for (int f = 0; f < e.getFaceCount(); ++f) {
    const std::array<int32_t, 5> face = e.getFace(f);
    const int count = face[0];
    if (count != 3 && count != 4) {
      dbgWarn(__LINE__, __FILE__, "invalid face vertex count!");
      continue;
    }
    int32_t idx[4];
    bool vis[4];
    bool inside = true;
    for (int k = 0; k < count; ++k) {
      const int32_t signedIndex = face[k + 1];
      idx[k] = std::abs(signedIndex) - 1;
      vis[k] = signedIndex > 0;
      // The flag gathers the result for all corners, so that one bad number drops the whole face
      // before any point is read through idx.
      inside = inside && signedIndex != 0 && idx[k] >= 0 && idx[k] < n;
    }
    if (!inside) {
      dbgWarn(__LINE__, __FILE__,
              "a mesh face names a vertex the mesh lacks; the face is left out");
      continue;
    }
    if (count == 3) {
      mesh->addTriangle(triangle(v, idx[0], idx[1], idx[2], vis[0], vis[1], vis[2]));
      continue;
    }
    const Vec3& p0 = v[idx[0]];
    const Vec3& p1 = v[idx[1]];
    const Vec3& p2 = v[idx[2]];
    const Vec3& p3 = v[idx[3]];
    // Three corners nearly in line give no usable normal to choose a diagonal by. Two default
    // triangles then take the place of the face, so a four-cornered face with valid indices still
    // adds two triangles.
    const Vec3 normal = vecCross(vecSub(p1, p0), vecSub(p2, p0));
    if (vecDot(normal, normal) < 1e-18) {
      mesh->addTriangle(GPolyMesh::Triangle{});
      mesh->addTriangle(GPolyMesh::Triangle{});
      continue;
    }
    const Vec3 unitNormal = vecUnitOr(normal, Vec3{0, 0, 1});
    // The four corners need not lie in one plane, so the fourth is moved onto the plane of the
    // first three for the choice of diagonal. The triangles themselves keep the unmoved vertices.
    auto project = [&](const Vec3& p) {
      return vecSub(p, vecScale(unitNormal, vecDot(vecSub(p, p0), unitNormal)));
    };
    const Vec3 q3 = project(p3);
    // Finds a notch at the fourth or second vertex, where the diagonal from first to third would
    // run outside the face. With corners (0,0), (4,0), (4,4) and (3,1) the fourth lies inside the
    // triangle of the others, so the cut goes from (4,0) to (3,1).
    if (insideTriangle(q3, p0, p1, p2, unitNormal) || insideTriangle(p1, p0, q3, p2, unitNormal)) {
      // Split along the diagonal from the second to the fourth vertex.
      mesh->addTriangle(triangle(v, idx[0], idx[1], idx[3], vis[0], false, vis[3]));
      mesh->addTriangle(triangle(v, idx[1], idx[2], idx[3], vis[1], vis[2], false));
    } else {
      // The edge shared by the two triangles is passed as not visible in both, so that the cut
      // does not show as an edge of the face.
      mesh->addTriangle(triangle(v, idx[0], idx[1], idx[2], vis[0], vis[1], false));
      mesh->addTriangle(triangle(v, idx[0], idx[2], idx[3], false, vis[2], vis[3]));
    }
  }
  return Owner<GNode>(mesh);
}

// --- colours and fonts -----------------------------------------------------------------

ColorId importColorFromIndex(StyleSettings* styles, int index) {
  const unsigned long rgb = importConvertACADColorToRGB(index);
  // Red is in the lowest byte: 0x00FF80 is read as red 128, green 255, blue 0.
  const int r = int(rgb & 0xff), g = int((rgb >> 8) & 0xff), b = int((rgb >> 16) & 0xff);
  const AString name = AString::format(AString::loadString(10390).wstr().c_str(), r, g, b);
  ColorId id;
  styles->getColorTableForWrite().addColorData(ColorData(name, uint32_t(rgb)), ColorId(), &id);
  return id;
}

void ImportSymbol::createFontInformation(StyleSettings* styles) {
  // The set lasts for this call only. A second call on the same symbol would take the colour ids
  // written by the first for colour indexes.
  qel::Set<ElementId> done;
  createFontInformationOnce(styles, &done);
}

void ImportSymbol::createFontInformationOnce(StyleSettings* styles, qel::Set<ElementId>* done) {
  // Each symbol once: a block inserted many times has its texts prepared with its symbol,
  // so that a colour id is never read again as a colour index.
  if (!styles || !done->insert(id())) return;
  const DBView* view = dynamic_cast<const DBView*>(getOtherElement(m_dbViewId));
  const double viewScale = view ? view->getViewScale() : 1.0;
  bool hasText = false;
  for (const EntityInfo& e : m_entities) hasText = hasText || e.getKind() == EntityInfo::kText;
  // Write access to the entities is taken only when there is a text to change.
  if (hasText) {
    Arr<EntityInfo>& entities = getEntitiesForWrite();
    for (EntityInfo& e : entities) {
      if (e.getKind() != EntityInfo::kText || e.getIntCount() < 2) continue;
      // 0 to 255 is a colour index. Any other value, such as 256, takes the colour of the layer's
      // category, or index 7 when the layer has no category or style.
      const int colour = e.getInt(1);
      ColorId id;
      if (colour > 255 || colour < 0) {
        const ElementId category = getCategoryIdForLayer(e.getLayer());
        const CategoryTableInterface* categories = styles->getCategoryTable();
        const GStyle* style =
            categories && category.isValid() ? categories->getGStyle(category) : nullptr;
        id = style ? style->getColorId() : importColorFromIndex(styles, 7);
      } else {
        id = importColorFromIndex(styles, colour);
      }
      // From here on this integer is a colour id, which is how generateImportSymbolGRep and
      // createTextFromEntityInfo read it.
      e.overwriteInt(1, id.asInt());
      // The font is registered under name, colour id and scaled size. The graphics pass only looks
      // fonts up and builds the same key, so a change to the size formula has to be made in both
      // places.
      styles->getFontTableForWrite().getOrCreateFontIdForFontData(e.getText(0), id.asInt(),
                                                                  e.getReal(0) * viewScale);
    }
  }
  // Goes down into the inserted blocks, also when this symbol has no text of its own. The shared
  // set ends the descent at a symbol already visited, even if blocks were to insert one another.
  for (const EntityInfo& e : m_entities)
    if (e.getKind() == EntityInfo::kBlockInsert)
      if (auto* block =
              dynamic_cast<ImportSymbol*>(getOtherElement(getSymbolIdForBlock(e.getInt(0)))))
        block->createFontInformationOnce(styles, done);
}

// --- geometry ----------------------------------------------------------------------------

namespace {

constexpr int32_t kImportFaceGenerator = 9;

// The curve pieces of a boundary piece: a line, or an arc's pieces by increasing angle.
std::vector<Owner<GCurve>> boundaryPieces(const EntityInfo& sub) {
  std::vector<Owner<GCurve>> pieces;
  if (sub.getKind() == EntityInfo::kLine) {
    if (!almostEqual(sub.getPoint(0), sub.getPoint(1)))
      pieces.push_back(Owner<GCurve>(new GLine(sub.getPoint(0), sub.getPoint(1))));
    return pieces;
  }
  auto split = splitImportArc(sub.getReal(1), sub.getReal(2));
  // splitImportArc puts the last piece first; a boundary needs each piece to start where the one
  // before it ended.
  std::sort(split.begin(), split.end());
  for (const auto& [from, to] : split) {
    Owner<GNode> node = arcPiece(sub, from, to);
    pieces.push_back(Owner<GCurve>(static_cast<GCurve*>(node.release())));
  }
  return pieces;
}

} // namespace

// The cursor runs on through the sub-entities across all loops, and a loop-end entity closes each
// one. For example, a line (0,0)-(1,0), a join mark, a line (1,1)-(0,1) and another join mark give
// four curves: the first line with tag 0, a bridge to (1,1) with tag 1, the second line with tag 2
// and a closing line to (0,0) with tag 3.
std::vector<CurveLoop> makeImportFaceLoops(const EntityInfo& e, const Vec3& normal,
                                           ElementId category) {
  std::vector<CurveLoop> loops;
  // Only a hatch stores its number of loops; a solid has a single boundary.
  const int loopCount = e.getKind() == EntityInfo::kHatch ? e.getInt(0) : 1;
  int cursor = 0;
  int32_t tag = 0;
  EntityInfo sub;
  auto add = [&](CurveLoop& loop, Owner<GCurve> curve) {
    curve->setTag(tag++);
    curve->setCategoryId(category);
    loop.append(std::move(curve));
  };
  for (int l = 0; l < loopCount; ++l) {
    CurveLoop loop;
    bool join = false;
    while (e.extract(&cursor, &sub) && sub.getKind() != EntityInfo::kLoopEnd) {
      if (sub.getKind() == EntityInfo::kJoinMark) {
        join = true;
        continue;
      }
      std::vector<Owner<GCurve>> pieces = boundaryPieces(sub);
      // The join flag stays set here, so a mark followed by a line without length still bridges to
      // the next real piece.
      if (pieces.empty()) continue;
      // A mark before the first piece has nothing to start from and is dropped. Ends that already
      // meet get no bridge, which would be a line without length.
      if (join && !loop.isEmpty()) {
        double s = 0, t = 0;
        pieces.front()->getEndParams(&s, &t);
        const Vec3 to = pieces.front()->evaluate(s);
        if (!almostEqual(loop.getEndPoint(), to))
          add(loop, Owner<GCurve>(new GLine(loop.getEndPoint(), to)));
      }
      join = false;
      for (Owner<GCurve>& piece : pieces) add(loop, std::move(piece));
    }
    if (join && !loop.isEmpty() && !almostEqual(loop.getEndPoint(), loop.getStartPoint()))
      add(loop, Owner<GCurve>(new GLine(loop.getEndPoint(), loop.getStartPoint())));
    if (loop.isEmpty()) {
      if (l == 0) return {};
      break;
    }
    // Done only once the loop is complete, so the tags follow the order of the entities whatever
    // the direction of the boundary.
    loop.orientCounterClockwise(normal);
    loops.push_back(std::move(loop));
  }
  return loops;
}

// Without a valid id, a geometry or a current generator no face is made, yet the symbol still
// counts as done: the flag is cleared and the entities may be released. The pass must therefore
// run when the geometry is ready to take faces.
Err ImportSymbol::generateImportSymbolGeom(int*, qel::Set<ElementId>*) {
  if (!m_virginGeom) dbgWarn(__LINE__, __FILE__, "ImportSymbol wrongfully being regenerated!");
  Geometry* geometry = id().isValid() ? getGeometry() : nullptr;
  if (geometry && geometry->getCurrentGenerator()) {
    // Numbers the faces in entity order and goes into their history. A hatch, a full-turn extruded
    // arc and a solid get 0, then 1 and 2, then 3.
    int32_t counter = 0;
    for (const EntityInfo& e : m_entities) {
      const ElementId category = getCategoryIdForLayer(e.getLayer());
      switch (e.getKind()) {
      case EntityInfo::kHatch:
      case EntityInfo::kSolid: {
        // The number is taken before the loops are known, so an entity whose boundary turns out
        // empty still uses one up and the faces after it keep theirs.
        const int32_t n = counter++;
        const bool hatch = e.getKind() == EntityInfo::kHatch;
        // The two kinds store their frame differently: a hatch has its normal in point 2, a solid
        // has it in point 3 and uses point 0 as the last argument of the plane. The normal given
        // to makeImportFaceLoops must follow the same choice.
        const Plane plane = hatch
                                ? Plane(e.getPoint(0), e.getPoint(1), e.getPoint(2), Vec3{})
                                : Plane(e.getPoint(1), e.getPoint(2), e.getPoint(3), e.getPoint(0));
        std::vector<CurveLoop> loops =
            makeImportFaceLoops(e, hatch ? e.getPoint(2) : e.getPoint(3), category);
        if (loops.empty()) break;
        LoopFace* face =
            geometry->addFace(std::move(loops), plane, FaceHist{kImportFaceGenerator, n}, n);
        face->setCategoryId(category);
        // Other values of this integer leave the face without hatch lines. The pattern is laid out
        // in the hatch's own frame, and when it cannot be computed the face itself stays.
        if (hatch && e.getInt(1) <= 2) {
          FillPattern pattern{e.getText(0), e.getInt(1), e.getReal(0), e.getReal(1)};
          const Trf frame(e.getPoint(0), e.getPoint(1), e.getPoint(2), Vec3{});
          if (!face->computeHatching(pattern, frame, ColorId().asInt()))
            dbgWarn(__LINE__, __FILE__, "a hatch pattern too fine for its face was left out");
        }
        break;
      }
      case EntityInfo::kExtrudedArc: {
        // The direction is the normal of the arc's plane, from points 1 and 2, and real 4 is the
        // length along it.
        const Vec3 extrusion =
            vecScale(vecUnitOr(vecCross(e.getPoint(1), e.getPoint(2)), Vec3{}), e.getReal(4));
        for (const auto& [from, to] : splitImportArc(e.getReal(1), e.getReal(2))) {
          Owner<GNode> node = arcPiece(e, from, to);
          node->setCategoryId(category);
          ExtrudedFace* face =
              geometry->addExtrudedFace(Owner<GCurve>(static_cast<GCurve*>(node.release())),
                                        extrusion, FaceHist{kImportFaceGenerator, counter++});
          face->setCategoryId(category);
        }
        break;
      }
      default: break;
      }
    }
  }
  setVirginGeom(false);
  // The graphics pass reads the same entities, so they are let go here only if it has already run;
  // otherwise it does this at its own end.
  if (!m_virginData) clearData(false);
  return ErrSuccess;
}

// --- graphics ----------------------------------------------------------------------------

Owner<GNode> makeFaceOutlines(const Geometry* geometry) {
  auto group = Owner<GGroup>(new GGroup);
  if (!geometry) return Owner<GNode>(group.release());
  auto add = [&](Owner<GNode> node, ElementId category) {
    node->setCategoryId(category);
    node->setNodeFlags(GNodeFlags::kLineLike, 0);
    group->addNode(std::move(node));
  };
  for (int i = 0; i < geometry->getNodeCount(); ++i) {
    const GNode* node = geometry->getNode(i);
    if (const auto* face = dynamic_cast<const LoopFace*>(node)) {
      for (const GCurve* curve : face->getCurves())
        add(copyObjectAs<GNode>(*curve), face->getCategoryId());
      for (int k = 0; k < face->getHatchLineCount(); ++k) {
        Vec3 a, b;
        face->getHatchLine(k, &a, &b);
        add(Owner<GNode>(new GLine(a, b)), face->getCategoryId());
      }
    } else if (const auto* swept = dynamic_cast<const ExtrudedFace*>(node)) {
      if (!swept->getCurve()) continue;
      const GCurve& base = *swept->getCurve();
      add(copyObjectAs<GNode>(base), swept->getCategoryId());
      Owner<GCurve> top = swept->makeTopCurve();
      double s = 0, t = 0;
      base.getEndParams(&s, &t);
      for (double at : {s, t}) {
        const Vec3 p = base.evaluate(at);
        add(Owner<GNode>(new GLine(p, vecAdd(p, swept->getExtrusion()))), swept->getCategoryId());
      }
      add(Owner<GNode>(top.release()), swept->getCategoryId());
    }
  }
  return Owner<GNode>(group.release());
}

GRep* ImportSymbol::generateImportSymbolGRep() {
  if (!m_virginData) dbgWarn(__LINE__, __FILE__, "ImportSymbolGrep wrongfully being generated!");
  GRep* rep = id().isValid() ? getGRep() : nullptr;
  // An existing representation is reused and emptied first, so that a second run does not draw
  // everything twice.
  if (!rep) rep = createBaseGRep();
  // The first filter shows the geometry's faces, the second the drawing.
  while (rep->getNodeCount() > 0) rep->removeNode(0);
  auto geometryFilter = Owner<GFilter>(new GFilter);
  geometryFilter->addNode(makeFaceOutlines(getGeometry()));
  rep->addNode(std::move(geometryFilter));

  const DBView* view = dynamic_cast<const DBView*>(getOtherElement(m_dbViewId));
  const double viewScale = view ? view->getViewScale() : 1.0;
  const ControlledDocAccess access = getControlledDocAccess();
  // Without a document there is no font table, and the texts then get font id -1.
  const FontTable* fonts =
      access.compare(nullptr) ? nullptr : &access.getStyleSettings().getFontTable();

  struct LayerPieces {
    Owner<GStyledGroup> texts;
    Owner<GStyledGroup> drawing;
  };
  // A map keeps its entries in place when others are added, so the references layerOf hands out
  // stay valid. The separate order list is needed because the map itself sorts by layer number.
  std::map<int, LayerPieces> layers;
  std::vector<int> order; // layers in order of their first piece
  auto layerOf = [&](int layer) -> LayerPieces& {
    auto it = layers.find(layer);
    if (it == layers.end()) {
      order.push_back(layer);
      it = layers.emplace(layer, LayerPieces{}).first;
    }
    return it->second;
  };
  // Lines, polyline pieces and arcs are line-like; the other drawing pieces are not.
  auto addDrawing = [&](int layer, Owner<GNode> node, bool tagged, bool lineLike) {
    LayerPieces& pieces = layerOf(layer);
    const ElementId category = getCategoryIdForLayer(layer);
    if (!pieces.drawing) pieces.drawing.reset(new GStyledGroup(category));
    // The count includes untagged points, so they leave gaps: line, point, line in one layer gives
    // 1073741823, no tag and 1073741825.
    if (tagged) node->setTag(kFirstPieceTag + pieces.drawing->getNodeCount());
    node->setCategoryId(category);
    node->setNodeFlags(lineLike ? GNodeFlags::kLineLike : 0, lineLike ? 0 : GNodeFlags::kLineLike);
    pieces.drawing->addNode(std::move(node));
  };

  for (const EntityInfo& e : m_entities) {
    const int layer = e.getLayer();
    switch (e.getKind()) {
    case EntityInfo::kLine:
      if (!almostEqual(e.getPoint(0), e.getPoint(1)))
        addDrawing(layer, Owner<GNode>(new GLine(e.getPoint(0), e.getPoint(1))), true, true);
      break;
    case EntityInfo::kPolyline: {
      // The stored vertex count is held to the points really present, so a short entity cannot
      // read past its end.
      const int count = std::min(e.getInt(1), e.getPointCount());
      if (count < 2) break;
      // A closed polyline of 4 vertices becomes one node with 5 points; an open one becomes 3
      // separate lines, each with its own tag.
      if (e.getInt(0) == 1) {
        // Closed: through every vertex and back to the first.
        Arr<Vec3> points;
        for (int i = 0; i < count; ++i) points.append(e.getPoint(i));
        points.append(e.getPoint(0));
        auto* poly = new GPolyLine(points);
        poly->setPolylineOption(true);
        addDrawing(layer, Owner<GNode>(poly), true, true);
      } else {
        for (int i = 0; i + 1 < count; ++i)
          addDrawing(layer, Owner<GNode>(new GLine(e.getPoint(i), e.getPoint(i + 1))), true, true);
      }
      break;
    }
    case EntityInfo::kArc:
      for (const auto& [from, to] : splitImportArc(e.getReal(1), e.getReal(2)))
        addDrawing(layer, arcPiece(e, from, to), true, true);
      break;
    // Integer 1 must already be a colour id, set by createFontInformation. The font is only looked
    // up here, never created.
    case EntityInfo::kText: {
      auto* text = new GText;
      text->m_contents = e.getText(1);
      text->m_fontName = e.getText(0);
      text->m_colorId = e.getInt(1);
      text->m_fontSize = e.getReal(0) * viewScale;
      text->m_fontId =
          fonts ? fonts->getFontIdForFontData(e.getText(0), e.getInt(1), text->m_fontSize) : -1;
      text->m_viewScale = viewScale;
      text->m_style = e.getInt(3);
      text->m_direction = e.getPoint(1);
      text->m_up = e.getPoint(2);
      text->m_height = e.getReal(1) * viewScale;
      text->m_position = e.getPoint(0);
      text->m_alignment = e.getInt(0);
      LayerPieces& pieces = layerOf(layer);
      if (!pieces.texts) pieces.texts.reset(new GStyledGroup(getCategoryIdForLayer(layer)));
      text->setCategoryId(getCategoryIdForLayer(layer));
      pieces.texts->addNode(Owner<GNode>(text));
      break;
    }
    // The block's graphics are not copied: the instance names the slave symbol by id and places it
    // with the entity's transform. A block without a symbol draws nothing.
    case EntityInfo::kBlockInsert: {
      const ElementId symbol = getSymbolIdForBlock(e.getInt(0));
      if (symbol.isValid())
        addDrawing(layer, Owner<GNode>(new GInstance(symbol, e.getTrf())), true, false);
      break;
    }
    case EntityInfo::kPoint:
      addDrawing(layer, Owner<GNode>(new GPointNode(e.getPoint(0))), false, false);
      break;
    case EntityInfo::kPolyfaceMesh: addDrawing(layer, makeImportMesh(e), true, false); break;
    default: break;
    }
  }

  auto root = Owner<GGroup>(new GGroup);
  auto textGroup = Owner<GGroup>(new GGroup);
  auto drawingGroup = Owner<GGroup>(new GGroup);
  // One count runs through both groups. If layer 2 has texts and drawing and layer 5 only drawing,
  // the texts of layer 2 get 0, its drawing 1 and the drawing of layer 5 gets 2.
  int index = 0;
  for (int layer : order)
    if (layers[layer].texts) {
      layers[layer].texts->setTag(index++);
      textGroup->addNode(std::move(layers[layer].texts));
    }
  for (int layer : order)
    if (layers[layer].drawing) {
      layers[layer].drawing->setTag(index++);
      drawingGroup->addNode(std::move(layers[layer].drawing));
    }
  root->addNode(std::move(textGroup));
  root->addNode(std::move(drawingGroup));
  auto drawingFilter = Owner<GFilter>(new GFilter);
  drawingFilter->addNode(std::move(root));
  rep->addNode(std::move(drawingFilter));

  setVirginData(false);
  // Counterpart of the check at the end of the geometry pass: the entities go only when both
  // passes are done, whichever order they ran in.
  if (!m_virginGeom) clearData(false);
  return rep;
}

// --- a text entity as a text or a text note ----------------------------------------------

namespace {

// The real a text keeps in its third and fourth integers (low and high word).
double realFromInts(int32_t low, int32_t high) {
  const uint64_t bits = (uint64_t(uint32_t(high)) << 32) | uint32_t(low);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return std::isfinite(value) ? value : 0.0;
}

} // namespace

void createTextFromEntityInfo(const EntityInfo& entity, ADocument* doc, DBView* view,
                              Arr<ElementId>* created, AString name, const Trf& trf, TrfHint hint,
                              GText** text, Element** element) {
  // Cleared before the first return, so a caller can test the results whichever way the function
  // ends.
  if (text) *text = nullptr;
  if (element) *element = nullptr;
  if (!doc) return;
  const double viewScale = view ? view->getViewScale() : 1.0;
  const double fontSize = entity.getReal(0) * viewScale;
  // Used directly as a colour id in the font key, so the entity must have been through
  // createFontInformation.
  const int32_t colour = entity.getInt(1);
  StyleSettings* styles = doc->getStyleSettingsForWrite();
  int32_t fontId = styles->getFontTable().getFontIdForFontData(entity.getText(0), colour, fontSize);
  if (fontId < 0)
    fontId = styles->getFontTableForWrite().getOrCreateFontIdForFontData(entity.getText(0), colour,
                                                                         fontSize);

  Vec3 position = entity.getPoint(0), direction = entity.getPoint(1), up = entity.getPoint(2);
  switch (hint) {
  case TrfHintNone: break;
  case TrfHintInstance:
  case TrfHintSymbol:
    position = trf.transformPoint(position);
    // The two directions are transformed as vectors, so the shift in the transform moves only the
    // position.
    direction = trf.transformVector(direction);
    up = trf.transformVector(up);
    break;
  // An unknown hint leaves the text where the entity puts it.
  default: dbgWarn(__LINE__, __FILE__, "bad value of Transform Hint, instTrfHint"); break;
  }

  if (text) {
    auto* node = new GText;
    node->m_contents = entity.getText(1);
    node->m_fontName = entity.getText(0);
    node->m_colorId = colour;
    node->m_fontId = fontId;
    node->m_fontSize = fontSize;
    node->m_viewScale = viewScale;
    node->m_style = entity.getInt(3);
    node->m_direction = direction;
    node->m_up = up;
    node->m_height = entity.getReal(1);
    node->m_position = position;
    node->m_alignment = entity.getInt(0);
    *text = node;
  }
  if (!element) return;
  // Only the note needs a view: it is created in that view by id. A caller that wants just the
  // graphics text may pass null, and the scale is then 1.
  DBG_ASSERT_MSG(view && view->id().isValid(), "a text note is made in a view that has an id");
  auto attributeFn =
      buildingModules::lookupDllFncAs<buildingModules::GetOrCreateTextNoteAttributeFn>(
          kBriskoDll, "getOrCreateTextNoteAttribute");
  auto noteFn =
      buildingModules::lookupDllFncAs<buildingModules::NewTextNoteFn>(kBriskoDll, "newTextNote");
  // Both functions are checked before either is called, so no note type is created that no note
  // could use.
  if (!attributeFn || !noteFn) {
    // The module that makes text notes is not there: the text stays without a note.
    dbgWarn(__LINE__, __FILE__,
            "the building module offers no text notes; the text is not made a note");
    return;
  }
  Element* attribute = attributeFn(created, doc, true, name, entity.getText(0), fontSize, colour, 0,
                                   realFromInts(entity.getInt(2), entity.getInt(3)));
  if (!attribute) {
    dbgWarn(__LINE__, __FILE__, "no text note type was made; the text is not made a note");
    return;
  }
  // The module's function takes its vectors as plain arrays of three doubles.
  const double at[3] = {position.x, position.y, position.z};
  const double along[3] = {direction.x, direction.y, direction.z};
  const double upward[3] = {up.x, up.y, up.z};
  *element = noteFn(view->getControlledDocAccess(), view->id(), attribute->id(), at, along, upward,
                    entity.getText(1), 1.0 / 48, entity.getReal(1), entity.getInt(0));
}
