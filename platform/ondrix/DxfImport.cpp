// The import of a drawing file: the checked records of the reader become the flat entity
// list that imported symbols keep, with layers and line types by index, colours as the
// entities' integers, object coordinates made world coordinates and everything placed by
// the transform into the view.

#include "ondrix/DxfImport.h"

#include "ondrix/DxfReader.h"
#include "tarnel/AString.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>

namespace {

// What a successful importStartLoad leaves for importMain: the drawing as read and the transform
// that places its model space.
struct OpenImport {
  ondrix::DxfDrawing drawing;
  Trf trf;
};

// Null while no import is open. The message and the lists below live apart from it, so they can
// still be asked for after importEndLoad.
std::unique_ptr<OpenImport> s_open;
std::string s_message;
std::vector<std::string> s_warnings;
std::vector<std::pair<std::string, int>> s_notImported;
int s_seam = 0;

constexpr double kTwoPi = 2 * std::numbers::pi;

Vec3 vec(const ondrix::Point3& p) { return Vec3{p.x, p.y, p.z}; }
// A vector without a usable length gives the zero vector, so callers tell the two cases apart by
// testing the result's length against 0.5.
Vec3 unit(const Vec3& v) { return vecUnitOr(v, Vec3{}); }

// Makes the keys under which layers and line types are found whatever their case. The cast is
// needed because tolower is undefined for negative values other than EOF.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The object coordinate system of an extrusion direction (the arbitrary axis rule).
Trf objectFrame(const ondrix::Point3& extrusion) {
  Vec3 n = unit(vec(extrusion));
  // A missing or zero extrusion means the plain z direction, for which the frame is the identity.
  if (vecLength(n) < 0.5) n = Vec3{0, 0, 1};
  const double limit = 1.0 / 64;
  // Close to z, the cross product with z would be nearly zero, so y is used instead. For a normal
  // of (0, 0, -1) this gives x = (-1, 0, 0) and y = (0, 1, 0): the point (5, 2, 0) lands at (-5,
  // 2, 0).
  Vec3 ax = (std::fabs(n.x) < limit && std::fabs(n.y) < limit) ? vecCross(Vec3{0, 1, 0}, n)
                                                               : vecCross(Vec3{0, 0, 1}, n);
  ax = unit(ax);
  const Vec3 ay = unit(vecCross(n, ax));
  return Trf(ax, ay, n, Vec3{});
}

// Turns one read drawing into the tables of the import data and a flat entity list. Blocks come
// first, each between a begin and an end entry, then the model space. It keeps a reference to the
// drawing, which must outlive it.
class Converter {
public:
  Converter(const ondrix::DxfDrawing& drawing, const Trf& trf, ImportReturnData* data)
      : m_drawing(drawing), m_trf(trf), m_data(data) {}

  void run(Arr<EntityInfo>* out) {
    // Line types go before layers, because a layer stores the index of its line type. Table layers
    // go before entities, so that an entity finds its layer with the table's settings instead of
    // adding a plain one.
    for (const ondrix::LineTypeInfo& type : m_drawing.lineTypes) lineType(type);
    for (const ondrix::LayerInfo& layer : m_drawing.layers) layerIndex(layer.name, &layer);
    // All blocks are numbered before an entity is converted, so an insert inside one block can
    // refer to a block that comes later.
    for (size_t b = 0; b < m_drawing.blocks.size(); ++b)
      m_blockNumbers[m_drawing.blocks[b].name] = int(b);
    for (size_t b = 0; b < m_drawing.blocks.size(); ++b) {
      const ondrix::BlockInfo& block = m_drawing.blocks[b];
      // The layouts' own blocks hold what the model and paper space hold already.
      const std::string name = lower(block.name);
      // Only the beginning is compared, so numbered layout blocks such as "*Paper_Space0" are
      // skipped too. Skipped blocks keep their number: the numbers are positions in the drawing's
      // list and may have gaps in the output.
      if (name.rfind("*model_space", 0) == 0 || name.rfind("*paper_space", 0) == 0) continue;
      EntityInfo begin(EntityInfo::kBlockBegin);
      begin.addInt(int(b));
      out->append(begin);
      // A block's entities are placed relative to its base point; the view's transform is
      // applied once, to the inserts of the model space.
      const Trf shift(Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, vecScale(vec(block.base), -1));
      // With the base at (10, 0, 0), a line end at (12, 0, 0) is stored as (2, 0, 0), so an insert
      // needs to know nothing of the base point.
      for (const ondrix::EntityInfo& e : block.entities) entity(e, shift, out);
      EntityInfo end(EntityInfo::kBlockEnd);
      end.addInt(int(b));
      out->append(end);
    }
    for (const ondrix::EntityInfo& e : m_drawing.entities) entity(e, m_trf, out);
  }

private:
  void lineType(const ondrix::LineTypeInfo& type) {
    // Each segment is a kind and a length: 0 for a dash, 1 for a gap, 2 for a dot. Lengths of 0.5
    // and -0.25 become (0, 0.5) and (1, 0.25).
    ImportReturnData::LineType out;
    out.name = AString(type.name);
    // Positive lengths are dashes, negative gaps, zero dots.
    for (double length : type.dashes)
      out.segments.push_back({length > 0 ? 0 : length < 0 ? 1 : 2, std::fabs(length)});
    // The size before the append is the index of the new entry. A repeated name gets a second
    // entry, and lookups then find the later one.
    m_lineTypes[lower(type.name)] = int(m_data->lineTypes.size());
    m_data->lineTypes.push_back(std::move(out));
  }

  int lineTypeIndex(const std::string& name) {
    auto it = m_lineTypes.find(lower(name));
    // A line type that the table lacks gives -1, not an error.
    return it == m_lineTypes.end() ? -1 : it->second;
  }

  // An entity may name a layer the table lacks (layer "0" often is not listed): it is
  // added, on and in white.
  int layerIndex(const std::string& name, const ondrix::LayerInfo* info = nullptr) {
    const std::string key = lower(name.empty() ? "0" : name);
    auto it = m_layers.find(key);
    // The first entry under a name wins; a second table record that differs only in case is not
    // added and its settings are not used.
    if (it != m_layers.end()) return it->second;
    ImportReturnData::Layer layer;
    layer.name = AString(name.empty() ? "0" : name);
    bool visible = true;
    if (info) {
      layer.lineType = lineTypeIndex(info->lineType);
      // Values outside 1 to 255 have no place among the indexed colours and become 7, white.
      layer.colorIndex = info->color >= 1 && info->color <= 255 ? info->color : 7;
      visible = !info->off;
    }
    const int index = int(m_data->layers.size());
    // The two arrays run in parallel and must grow together: an index returned here is good for
    // both.
    m_data->layers.push_back(layer);
    m_data->layerVisible.push_back(visible ? 1 : 0);
    m_layers[key] = index;
    return index;
  }

  // Colours by block are drawn as by layer: a block's own colour is not known here.
  static int colour(int c) { return c >= 1 && c <= 255 ? c : 256; }

  void entity(const ondrix::EntityInfo& e, const Trf& place, Arr<EntityInfo>* out) {
    const int layer = layerIndex(e.layer);
    const Trf ocs = objectFrame(e.extrusion);
    // The object frame is applied first, then the placement. Entities given in world coordinates
    // use place alone, or the extrusion would turn them a second time.
    const Trf toWorld = place.compose(ocs);
    auto add = [&](EntityInfo info) { out->append(std::move(info)); };
    switch (e.kind) {
    case ondrix::EntityKind::Line: {
      EntityInfo info(EntityInfo::kLine, layer);
      info.addPoint(place.transformPoint(vec(e.points[0])));
      info.addPoint(place.transformPoint(vec(e.points[1])));
      add(info);
      break;
    }
    case ondrix::EntityKind::Point: {
      EntityInfo info(EntityInfo::kPoint, layer);
      info.addPoint(place.transformPoint(vec(e.points[0])));
      add(info);
      break;
    }
    case ondrix::EntityKind::Circle:
    case ondrix::EntityKind::Arc: {
      const bool circle = e.kind == ondrix::EntityKind::Circle;
      // A circle is passed on as an arc of a full turn from 0, with both radii equal, so it needs
      // no kind of its own.
      arc(layer, toWorld, vec(e.points[0]), Vec3{1, 0, 0}, Vec3{0, 1, 0}, e.radius, e.radius,
          circle ? 0.0 : e.startAngle, circle ? kTwoPi : e.endAngle, e.thickness, out);
      break;
    }
    case ondrix::EntityKind::Ellipse: {
      const Vec3 major = vec(e.majorAxis);
      const double length = vecLength(major);
      // Without a length the axis has no direction, so no frame can be made; the ellipse is left
      // out and the user can learn of it from the warnings.
      if (length <= 0) {
        s_warnings.push_back("an ellipse without a major axis was left out");
        break;
      }
      const Vec3 x = unit(major);
      const Vec3 n = unit(vec(e.extrusion));
      // The second axis is the normal crossed with the major axis. For normal z, major axis (4, 0,
      // 0) and ratio 0.5 the axes are x and y with radii 4 and 2.
      const Vec3 y = unit(vecCross(vecLength(n) > 0.5 ? n : Vec3{0, 0, 1}, x));
      double end = e.endAngle;
      // Equal start and end angles mean the whole ellipse, not an empty arc: 0 and 0 become 0 and
      // two pi.
      if (end <= e.startAngle && std::fabs(end - e.startAngle) < 1e-12) end = e.startAngle + kTwoPi;
      arc(layer, place, vec(e.points[0]), x, y, length, length * e.ratio, e.startAngle, end, 0,
          out);
      break;
    }
    case ondrix::EntityKind::Polyline: polyline(e, layer, toWorld, out); break;
    case ondrix::EntityKind::Polyface: {
      EntityInfo info(EntityInfo::kPolyfaceMesh, layer);
      for (const ondrix::Point3& p : e.points) info.addPoint(place.transformPoint(vec(p)));
      for (const std::array<int, 4>& face : e.faces) {
        std::array<int32_t, 5> f{};
        // The first place holds the number of corners, the others their point numbers counted from
        // 1. A negative index ends the face: {0, 1, 2, -1} becomes {3, 1, 2, 3, 0}.
        for (int k = 0; k < 4 && face[k] >= 0; ++k) {
          f[k + 1] = face[k] + 1;
          f[0] = k + 1;
        }
        info.addFace(f);
      }
      add(info);
      break;
    }
    case ondrix::EntityKind::Text:
    case ondrix::EntityKind::MText: {
      // A note's point is in world coordinates, a text's in its object coordinates.
      const Trf& at = e.kind == ondrix::EntityKind::MText ? place : toWorld;
      EntityInfo info(EntityInfo::kText, layer);
      info.addInt(0);
      info.addInt(colour(e.color));
      info.addReal(e.height);
      info.addReal(e.height);
      // The rotation is an angle in the object's plane, so both directions go through toWorld, for
      // a note as well, although its point does not.
      const Vec3 dir{std::cos(e.rotation), std::sin(e.rotation), 0};
      const Vec3 up{-std::sin(e.rotation), std::cos(e.rotation), 0};
      info.addPoint(at.transformPoint(vec(e.points[0])));
      info.addPoint(unit(toWorld.transformVector(dir)));
      info.addPoint(unit(toWorld.transformVector(up)));
      info.setText(1, AString(e.text));
      add(info);
      break;
    }
    case ondrix::EntityKind::Insert: {
      auto it = m_blockNumbers.find(e.blockName);
      if (it == m_blockNumbers.end()) break; // the reader dropped it already
      EntityInfo info(EntityInfo::kBlockInsert, layer);
      info.addInt(it->second);
      const double c = std::cos(e.rotation), s = std::sin(e.rotation);
      // The columns are the block's axes after scaling and turning. With a rotation of 90 degrees
      // and scales 2, 1, 1, x becomes (0, 2, 0) and y (-1, 0, 0), so the block point (3, 0, 0)
      // lies at (0, 6, 0) from the insertion point.
      const Trf local(Vec3{c * e.scale.x, s * e.scale.x, 0}, Vec3{-s * e.scale.y, c * e.scale.y, 0},
                      Vec3{0, 0, e.scale.z}, vec(e.points[0]));
      // The insert's own transform acts first, then its object frame, then the placement: the
      // view's for the model space, the base point shift inside a block.
      info.setTrf(toWorld.compose(local));
      add(info);
      break;
    }
    case ondrix::EntityKind::Hatch: hatch(e, layer, toWorld, out); break;
    case ondrix::EntityKind::Solid:
    case ondrix::EntityKind::Face3D: {
      // A solid's corners run 1, 2, 4, 3 around its outline; a 3D face's run in order.
      const bool solid = e.kind == ondrix::EntityKind::Solid;
      const Trf frame = solid ? toWorld : place;
      std::vector<Vec3> c;
      for (const ondrix::Point3& p : e.points) c.push_back(frame.transformPoint(vec(p)));
      while (c.size() < 4) c.push_back(c.back());
      // A square given as (0,0), (1,0), (0,1), (1,1) would cross itself; after the swap it runs
      // (0,0), (1,0), (1,1), (0,1). A triangle filled up with its last corner is not changed by
      // it.
      if (solid) std::swap(c[2], c[3]);
      EntityInfo info(EntityInfo::kSolid, layer);
      // The frame: point 0 the first corner (the origin), 1 and 2 the unit axes along the
      // outline, 3 the normal.
      Vec3 n = unit(vecCross(vecSub(c[1], c[0]), vecSub(c[2], c[0])));
      // The first three corners lie on one line or coincide, so they give no normal; the entity's
      // own plane supplies it.
      if (vecLength(n) < 0.5) n = unit(toWorld.transformVector(Vec3{0, 0, 1}));
      Vec3 x = unit(vecSub(c[1], c[0]));
      // The first two corners coincide; the direction to the third serves as the axis.
      if (vecLength(x) < 0.5) x = unit(vecSub(c[2], c[0]));
      info.addPoint(c[0]);
      info.addPoint(x);
      info.addPoint(unit(vecCross(n, x)));
      info.addPoint(n);
      for (size_t k = 0; k < 4; ++k) {
        const Vec3& a = c[k];
        const Vec3& b = c[(k + 1) % 4];
        // Repeated corners would give an edge without length. A triangle, whose last corner is
        // doubled, leaves three edges this way.
        if (almostEqual(a, b)) continue;
        EntityInfo edge(EntityInfo::kLine, layer);
        edge.addPoint(a);
        edge.addPoint(b);
        info.addSub(edge);
      }
      info.addSub(EntityInfo(EntityInfo::kLoopEnd, layer));
      add(info);
      break;
    }
    }
  }

  void arc(int layer, const Trf& frame, const Vec3& centre, const Vec3& x, const Vec3& y, double r1,
           double r2, double start, double end, double thickness, Arr<EntityInfo>* out) {
    EntityInfo info(thickness != 0 ? EntityInfo::kExtrudedArc : EntityInfo::kArc, layer);
    // The values are told apart by their order: first radius, start, end, second radius, then the
    // thickness, which only the extruded kind has.
    info.addReal(r1);
    info.addReal(start);
    info.addReal(end);
    info.addReal(r2);
    if (thickness != 0) info.addReal(thickness);
    info.addPoint(frame.transformPoint(centre));
    // The angles count from the first axis towards the second, so turning the axes with the frame
    // is enough and the angles stay as they are.
    info.addPoint(unit(frame.transformVector(x)));
    info.addPoint(unit(frame.transformVector(y)));
    out->append(std::move(info));
  }

  // A hatch: its loops' pieces as sub-entities, each loop closed by a loop end; its frame
  // the object coordinate axes and normal.
  void hatch(const ondrix::EntityInfo& e, int layer, const Trf& frame, Arr<EntityInfo>* out) {
    const ondrix::HatchInfo& h = e.hatch;
    EntityInfo info(EntityInfo::kHatch, layer);
    info.addInt(int32_t(h.loops.size()));
    info.addInt(h.families);
    info.addReal(h.spacing);
    info.addReal(h.angle);
    info.addPoint(unit(frame.transformVector(Vec3{1, 0, 0})));
    info.addPoint(unit(frame.transformVector(Vec3{0, 1, 0})));
    info.addPoint(unit(frame.transformVector(Vec3{0, 0, 1})));
    info.setText(0, AString(h.pattern));
    for (const std::vector<ondrix::HatchEdge>& loop : h.loops) {
      for (const ondrix::HatchEdge& edge : loop) {
        if (edge.type == ondrix::HatchEdge::Line) {
          // An edge without length adds nothing to the outline and is passed over.
          if (almostEqual(vec(edge.a), vec(edge.b))) continue;
          EntityInfo line(EntityInfo::kLine, layer);
          line.addPoint(frame.transformPoint(vec(edge.a)));
          line.addPoint(frame.transformPoint(vec(edge.b)));
          info.addSub(line);
          continue;
        }
        // The arc method appends to a list of entities; this short-lived one catches its result,
        // so that it becomes a part of the hatch and not an entity beside it.
        Arr<EntityInfo> arcs;
        if (edge.type == ondrix::HatchEdge::Arc) {
          arc(layer, frame, vec(edge.centre), Vec3{1, 0, 0}, Vec3{0, 1, 0}, edge.radius,
              edge.radius, edge.startAngle, edge.endAngle, 0, &arcs);
        } else {
          const Vec3 major = vec(edge.majorAxis);
          const double length = vecLength(major);
          if (length <= 0) continue;
          const Vec3 x = unit(major);
          // Hatch edges lie in the hatch's own plane, so the second axis is the major one turned
          // by 90 degrees about that plane's z; the frame is applied afterwards.
          arc(layer, frame, vec(edge.centre), x, vecCross(Vec3{0, 0, 1}, x), length,
              length * edge.ratio, edge.startAngle, edge.endAngle, 0, &arcs);
        }
        for (const EntityInfo& piece : arcs) info.addSub(piece);
      }
      // Written even when edges of the loop were passed over, so the loop ends agree with the loop
      // count given above.
      info.addSub(EntityInfo(EntityInfo::kLoopEnd, layer));
    }
    out->append(std::move(info));
  }

  // A polyline without bulges stays one; a bulged segment becomes an arc of its own.
  void polyline(const ondrix::EntityInfo& e, int layer, const Trf& frame, Arr<EntityInfo>* out) {
    const size_t n = e.points.size();
    // Besides having nothing to draw, an empty list would make n - 1 below wrap round to a huge
    // count.
    if (n == 0) return;
    bool bulged = false;
    for (double b : e.bulges) bulged = bulged || b != 0;
    if (!bulged) {
      EntityInfo info(EntityInfo::kPolyline, layer);
      info.addInt(e.closed ? 1 : 0);
      info.addInt(int32_t(n));
      for (const ondrix::Point3& p : e.points) info.addPoint(frame.transformPoint(vec(p)));
      out->append(std::move(info));
      return;
    }
    // A closed polyline has one more segment, from the last point back to the first: four points
    // give four segments, or three when open.
    const size_t segments = e.closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
      const Vec3 a = vec(e.points[i]);
      const Vec3 b = vec(e.points[(i + 1) % n]);
      // The list of bulges may be shorter than the points; segments beyond its end are straight.
      const double bulge = i < e.bulges.size() ? e.bulges[i] : 0;
      // With equal ends the chord has no direction from which the centre could be found, so such a
      // segment is passed on as a line.
      if (bulge == 0 || almostEqual(a, b)) {
        EntityInfo line(EntityInfo::kLine, layer);
        line.addPoint(frame.transformPoint(a));
        line.addPoint(frame.transformPoint(b));
        out->append(std::move(line));
        continue;
      }
      // The included angle is four times the arc tangent of the bulge; a negative bulge
      // turns clockwise, drawn as the counter-clockwise arc from b to a.
      const double theta = 4 * std::atan(std::fabs(bulge));
      const Vec3 from = bulge > 0 ? a : b, to = bulge > 0 ? b : a;
      const Vec3 chord = vecSub(to, from);
      const double half = vecLength(chord) / 2;
      // For a bulge other than 0, half the angle lies between 0 and pi, so the sine is not zero. A
      // bulge of 1 over the chord (0,0) to (2,0) gives an angle of pi and a radius of 1: a half
      // circle about (1,0).
      const double radius = half / std::sin(theta / 2);
      const Vec3 mid = vecAdd(from, vecScale(chord, 0.5));
      const Vec3 left = unit(Vec3{-chord.y, chord.x, 0});
      // The centre lies left of the chord for less than a half turn; beyond that the cosine is
      // negative and moves it to the right. An angle of 90 degrees over the chord (0,0) to (2,0)
      // gives a radius of about 1.414, the centre (1,1) and an arc from 225 to 315 degrees.
      const Vec3 centre = vecAdd(mid, vecScale(left, radius * std::cos(theta / 2)));
      double start = std::atan2(from.y - centre.y, from.x - centre.x);
      double end = start + theta;
      ondrix::normaliseAngle(start);
      ondrix::normaliseAngle(end);
      arc(layer, frame, centre, Vec3{1, 0, 0}, Vec3{0, 1, 0}, radius, radius, start, end, 0, out);
    }
  }

  const ondrix::DxfDrawing& m_drawing;
  Trf m_trf;
  ImportReturnData* m_data;
  std::map<std::string, int> m_lineTypes;
  std::map<std::string, int> m_layers;
  std::map<std::string, int> m_blockNumbers;
};

} // namespace

int importStartLoad(const AString& fullName, const AString&, InterfaceFileType type, const Trf& trf,
                    bool, UnitsType) {
  // Everything left from an earlier import is dropped first, so after a refusal or a failed read
  // importMain finds nothing open.
  s_open.reset();
  s_message.clear();
  s_warnings.clear();
  s_notImported.clear();
  // Most test results end the load here. kImportR14Beta lets the file be read as usual and only
  // takes the place of kImportOk at the end.
  if (s_seam != 0 && s_seam != kImportR14Beta) return s_seam;
  if (type == IFT_DwgR14 || type == IFT_Dwg2000) {
    s_message = "DWG drawings cannot be read; save the drawing as DXF and import that file";
    return kImportFailed;
  }
  ondrix::DxfReadResult read = ondrix::readDxfFile(fullName.astr());
  if (!read.ok) {
    s_message = read.message;
    return kImportFailed;
  }
  // Warnings start with the reader's own; importMain may add to them, so the list is complete only
  // after it has run.
  s_warnings = std::move(read.warnings);
  s_notImported = std::move(read.notImported);
  s_open.reset(new OpenImport{std::move(read.drawing), trf});
  return s_seam == kImportR14Beta ? kImportR14Beta : kImportOk;
}

void importMain(ImportReturnData* data, Arr<EntityInfo>* entities, bool) {
  // A call without a successful importStartLoad before it leaves both outputs as they are.
  if (!s_open || !data || !entities) return;
  Converter(s_open->drawing, s_open->trf, data).run(entities);
}

void importEndLoad() { s_open.reset(); }

const std::string& importLastMessage() { return s_message; }
const std::vector<std::string>& importLastWarnings() { return s_warnings; }
const std::vector<std::pair<std::string, int>>& importLastNotImported() { return s_notImported; }

void setImportStartLoadResultForTest(int result) { s_seam = result; }

unsigned long importConvertACADColorToRGB(int index) {
  auto pack = [](double r, double g, double b) {
    auto byte = [](double v) {
      // Clamped and rounded to the nearest step: 0.5 becomes 128.
      return static_cast<unsigned long>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    // Red goes in the lowest byte, so index 1, pure red, gives 255.
    return byte(r) | (byte(g) << 8) | (byte(b) << 16);
  };
  static const double basic[10][3] = {{0, 0, 0},       {1, 0, 0},         {1, 1, 0}, {0, 1, 0},
                                      {0, 1, 1},       {0, 0, 1},         {1, 0, 1}, {1, 1, 1},
                                      {0.5, 0.5, 0.5}, {0.75, 0.75, 0.75}};
  // Indexes outside the table, such as 256 for "by layer", come out white.
  if (index < 0 || index > 255) return pack(1, 1, 1);
  if (index < 10) return pack(basic[index][0], basic[index][1], basic[index][2]);
  if (index >= 250) {
    // Six greys in even steps: 250 gives 0.2, 251 gives 0.36 and 255 gives 1.0, white.
    const double grey = 0.2 + (index - 250) * 0.16;
    return pack(grey, grey, grey);
  }
  // 24 hues of 15 degrees, each in five shades, full and pale.
  const int hue = (index - 10) / 10, shade = (index - 10) % 10;
  static const double value[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
  // Two neighbouring shades share a brightness; the even one has full saturation, the odd one
  // half.
  const double v = value[shade / 2];
  const double s = shade % 2 ? 0.5 : 1.0;
  const double h = hue * 15.0 / 60.0;
  // The hue in sixths of the circle runs from 0 to 5.75; its whole part chooses the pair of
  // primary colours to blend between, the rest how far.
  const int sector = int(h) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  // The sector decides which channel holds the full value. Index 30 has hue 2 and shade 0, so h =
  // 0.5, p = 0 and t = 0.5: red 255, green 128, blue 0. Index 31 is its pale form, 1, 0.75, 0.5.
  switch (sector) {
  case 0: return pack(v, t, p);
  case 1: return pack(q, v, p);
  case 2: return pack(p, v, t);
  case 3: return pack(p, q, v);
  case 4: return pack(t, p, v);
  default: return pack(v, p, q);
  }
}
