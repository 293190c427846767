// The reader runs the file twice: a scan of its raw code and value groups first, for what
// the library's callbacks leave out (polyface faces, block paths, hatch boundaries and
// patterns, arc thickness, notes, the code page, the entity kinds it passes over), then the
// library's own pass, whose callbacks a Collector turns into records, checking each value as
// it comes and keeping the first fault found. Every string is made UTF-8 as it is taken.

#include "ondrix/DxfReader.h"

#include "ondrix/DxfText.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>

namespace ondrix {

bool normaliseAngle(double& radians) {
  if (!std::isfinite(radians)) return false;
  constexpr double kTurn = 2 * M_PI;
  radians = std::fmod(radians, kTurn);
  if (radians < 0) radians += kTurn;
  if (radians >= kTurn) radians = 0;
  return true;
}

namespace {

constexpr double kDegree = M_PI / 180;

// The library reads a line into a buffer of this size; a longer line leaves its stream
// failed but not at its end, and its reading loop then never ends.
constexpr size_t kMaxLineLength = DL_DXF_MAXLINE - 1;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// A value read whole, whatever the process's locale: digits with an optional sign, point
// (the library takes a comma for it too) and exponent. False for anything else, so that a
// word or a number with trailing text is never taken for a number.
bool parseReal(std::string_view text, double& out) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  std::string copy;
  if (text.find(',') != std::string_view::npos) {
    copy.assign(text);
    for (char& c : copy)
      if (c == ',') c = '.';
    text = copy;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}
bool parseInteger(std::string_view text, long long& out) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}
// A value the scan checked already.
double realOf(const std::string& text) {
  double v = 0;
  return parseReal(text, v) ? v : 0;
}
int intOf(const std::string& text) {
  long long v = 0;
  if (!parseInteger(text, v)) return 0;
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

bool isRealCode(long code) {
  return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
         (code >= 210 && code <= 239) || (code >= 1010 && code <= 1059);
}
bool isIntegerCode(long code) {
  return (code >= 60 && code <= 79) || (code >= 90 && code <= 99) || (code >= 160 && code <= 179) ||
         (code >= 270 && code <= 289) || (code >= 370 && code <= 389) ||
         (code >= 400 && code <= 409) || (code >= 1060 && code <= 1071);
}

// The arc of a bulged segment from a to b (the included angle is four times the arc
// tangent of the bulge; a negative bulge turns clockwise, kept as the counter-clockwise
// arc from b to a).
HatchEdge bulgeEdge(const Point3& a, const Point3& b, double bulge) {
  HatchEdge edge;
  edge.a = a;
  edge.b = b;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  if (bulge == 0 || chord < 1e-12) return edge;
  const double theta = 4 * std::atan(std::fabs(bulge));
  const Point3 from = bulge > 0 ? a : b, to = bulge > 0 ? b : a;
  const double cx = to.x - from.x, cy = to.y - from.y;
  const double radius = chord / 2 / std::sin(theta / 2);
  const double lx = -cy / chord, ly = cx / chord;
  const double d = radius * std::cos(theta / 2);
  edge.type = HatchEdge::Arc;
  edge.centre = {from.x + cx / 2 + lx * d, from.y + cy / 2 + ly * d, a.z};
  edge.radius = radius;
  edge.startAngle = std::atan2(from.y - edge.centre.y, from.x - edge.centre.x);
  edge.endAngle = edge.startAngle + theta;
  normaliseAngle(edge.startAngle);
  normaliseAngle(edge.endAngle);
  return edge;
}

// Reads the groups of one HATCH record: the library hands polyline boundaries over as
// empty loops and leaves out the pattern's line families, so the boundary is read here.
class HatchScan {
public:
  HatchInfo info;
  std::string fault;

  void group(long code, const std::string& value) {
    const double real = realOf(value);
    const int integer = intOf(value);
    switch (m_stage) {
    case Header:
      if (code == 30)
        info.elevation = real;
      else if (code == 2)
        info.pattern = value;
      else if (code == 70)
        info.solidFill = integer == 1;
      else if (code == 91)
        m_stage = Paths;
      return;
    case Paths:
      if (code == 92) return beginPath(integer);
      if (code == 75) {
        endPath();
        m_stage = Pattern;
        return;
      }
      return m_polylinePath ? polylineGroup(code, real, integer) : edgeGroup(code, real, integer);
    case Pattern:
      if (code == 52)
        info.angle = real * kDegree;
      else if (code == 41)
        m_scale = real;
      else if (code == 78)
        info.families = integer;
      else if (code == 53 && !m_lineSeen)
        m_lineAngle = real * kDegree;
      else if (code == 45 && !m_lineSeen)
        m_offset[0] = real;
      else if (code == 46 && !m_lineSeen) {
        m_offset[1] = real;
        m_lineSeen = true;
      } else if (code == 98)
        m_stage = Seeds;
      return;
    case Seeds: return;
    }
  }

  void finish() {
    if (m_stage == Paths) endPath();
    if (info.solidFill) info.families = 0;
    // The distance between neighbouring lines is the offset across them; without a line
    // definition the pattern's scale stands in.
    const double across =
        -std::sin(m_lineAngle) * m_offset[0] + std::cos(m_lineAngle) * m_offset[1];
    info.spacing = m_lineSeen && std::fabs(across) > 0 ? std::fabs(across) : m_scale;
    // The first line's angle includes the pattern's rotation.
    if (m_lineSeen) info.angle = m_lineAngle;
    normaliseAngle(info.angle);
  }

private:
  enum Stage { Header, Paths, Pattern, Seeds };
  static constexpr size_t kMaxPieces = 1u << 20;

  void beginPath(int flags) {
    endPath();
    m_polylinePath = (flags & 2) != 0;
    m_path.clear();
    m_vertices.clear();
    m_bulges.clear();
    m_closed = true;
    m_open = true;
  }
  void endPath() {
    if (!m_open) return;
    m_open = false;
    if (m_polylinePath) {
      const size_t n = m_vertices.size();
      const size_t segments = m_closed ? n : (n ? n - 1 : 0);
      for (size_t i = 0; i < segments && n >= 2; ++i)
        m_path.push_back(bulgeEdge(m_vertices[i], m_vertices[(i + 1) % n], m_bulges[i]));
    }
    for (HatchEdge& e : m_path) {
      e.a.z = e.b.z = e.centre.z = info.elevation;
    }
    info.loops.push_back(std::move(m_path));
    m_path.clear();
  }
  bool room() {
    if (++m_pieces <= kMaxPieces) return true;
    if (fault.empty()) fault = "a hatch with too many boundary pieces";
    return false;
  }
  void polylineGroup(long code, double real, int integer) {
    if (code == 73)
      m_closed = integer != 0;
    else if (code == 10 && room()) {
      m_vertices.push_back({real, 0, 0});
      m_bulges.push_back(0);
    } else if (code == 20 && !m_vertices.empty())
      m_vertices.back().y = real;
    else if (code == 42 && !m_bulges.empty())
      m_bulges.back() = real;
  }
  void edgeGroup(long code, double real, int integer) {
    if (code == 72) {
      if (!room()) return;
      m_edgeType = integer;
      if (integer >= 1 && integer <= 3) {
        HatchEdge edge;
        edge.type = HatchEdge::Type(integer);
        m_path.push_back(edge);
      }
      m_splinePoints = 0;
      return;
    }
    if (m_edgeType == 4) {
      // A spline boundary follows its control points.
      if (code == 10 && room()) {
        HatchEdge edge;
        const Point3 from = m_splinePoints++ ? m_path.back().b : Point3{real, 0, 0};
        edge.a = from;
        edge.b = {real, 0, 0};
        if (m_splinePoints > 1)
          m_path.push_back(edge);
        else
          m_splineStart = {real, 0, 0};
      } else if (code == 20) {
        if (m_splinePoints == 1)
          m_splineStart.y = real;
        else if (m_splinePoints > 1)
          m_path.back().b.y = real;
        if (m_splinePoints == 2) m_path.back().a = m_splineStart;
      }
      return;
    }
    if (m_path.empty() || m_edgeType < 1 || m_edgeType > 3) return;
    HatchEdge& e = m_path.back();
    if (e.type == HatchEdge::Line) {
      if (code == 10)
        e.a.x = real;
      else if (code == 20)
        e.a.y = real;
      else if (code == 11)
        e.b.x = real;
      else if (code == 21)
        e.b.y = real;
      return;
    }
    if (code == 10)
      e.centre.x = real;
    else if (code == 20)
      e.centre.y = real;
    else if (code == 11)
      e.majorAxis.x = real;
    else if (code == 21)
      e.majorAxis.y = real;
    else if (code == 40)
      (e.type == HatchEdge::Arc ? e.radius : e.ratio) = real;
    else if (code == 50)
      e.startAngle = real * kDegree;
    else if (code == 51)
      e.endAngle = real * kDegree;
    else if (code == 73 && integer == 0) {
      // A clockwise arc is stored mirrored: the counter-clockwise arc it covers runs from
      // the negated end angle to the negated start angle.
      const double start = -e.endAngle, end = -e.startAngle;
      e.startAngle = start;
      e.endAngle = end;
    }
    if (code == 50 || code == 51 || code == 73) {
      normaliseAngle(e.startAngle);
      normaliseAngle(e.endAngle);
    }
  }

  Stage m_stage = Header;
  bool m_open = false, m_polylinePath = false, m_closed = true, m_lineSeen = false;
  std::vector<HatchEdge> m_path;
  std::vector<Point3> m_vertices;
  std::vector<double> m_bulges;
  int m_edgeType = 0;
  size_t m_splinePoints = 0, m_pieces = 0;
  Point3 m_splineStart;
  double m_scale = 1, m_lineAngle = 0;
  double m_offset[2] = {0, 0};
};

// A note (MTEXT) as its groups give it: the library hands its content over in pieces and
// its angle in two different units.
struct MTextScan {
  Point3 at;
  double height = 0;
  bool hasDirection = false;
  Point3 direction;
  double degrees = 0;
  std::string text;
};

// The records the reader takes, and those that hold no drawing of their own (the brackets
// of sections and blocks, the layouts' viewports): any other record of the entities or of a
// block is a kind the import leaves out.
bool isImportedKind(const std::string& type) {
  static const std::set<std::string> kinds = {
      "LINE",       "ARC",   "CIRCLE", "ELLIPSE", "POLYLINE", "VERTEX", "SEQEND",
      "LWPOLYLINE", "TEXT",  "MTEXT",  "INSERT",  "POINT",    "SOLID",  "3DFACE",
      "HATCH",      "BLOCK", "ENDBLK", "ENDSEC",  "SECTION",  "EOF",    "VIEWPORT"};
  return kinds.count(type) != 0;
}

// Collects the library's callbacks into a drawing. The first fault found is kept and
// everything after it ignored; the caller refuses the file with it.
class Collector : public DL_CreationAdapter {
public:
  DxfDrawing drawing;
  std::string fault;
  std::vector<std::string> warnings;

  // What the library's callbacks do not carry, found by reading the groups first: the
  // face records of each polyface, in the order of the polylines, and each block's path.
  std::vector<std::vector<std::array<int, 4>>> polylineFaces;
  std::vector<std::string> blockPaths;
  // Each hatch's boundary and pattern, and the thickness (group 39) of each arc and circle.
  std::vector<HatchInfo> hatches;
  std::vector<double> arcThickness;
  std::vector<MTextScan> mtexts;
  // The header's version and code page, and the kinds of entity the library passes over,
  // each with how many there are, in the order first met.
  std::string version, codePage;
  std::vector<std::pair<std::string, int>> notImported;

  /// Makes the strings of the library's pass UTF-8; after the scan.
  void startDecoding() {
    m_text = std::make_unique<DxfTextDecoder>(version, codePage);
    if (!m_text->problem().empty()) warnings.push_back(m_text->problem());
  }

  // Reads the groups: a code line, then a value line. Refuses what would make the library
  // loop, crash or read a value other than the one written: a line it cannot hold, a code
  // that is not a number, a value of a numeric code that does not read whole, a count of
  // vertices, knots or points that the file cannot hold, a bulge before its vertex, and a
  // layer without a name (the library would pass it over).
  void scan(const std::string& text) {
    std::istringstream in(text);
    std::string codeLine, value, type;
    bool tables = false, layerNamed = false, lwVertexSeen = false, lwCounted = false;
    int flags = 0;
    std::array<int, 4> face{0, 0, 0, 0};
    size_t lineNo = 0;
    // Counts in a file: at most one item for every two of its lines.
    const long long maxCount =
        static_cast<long long>(std::count(text.begin(), text.end(), '\n') / 2 + 1);
    std::unique_ptr<HatchScan> hatch;
    double thickness = 0;
    std::string variable, section, block;
    MTextScan mtext;
    auto countKind = [&] {
      if (section != "ENTITIES" && section != "BLOCKS") return;
      if (isImportedKind(type)) return;
      // The layouts' own blocks are not imported at all.
      std::string name = block;
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name.rfind("*model_space", 0) == 0 || name.rfind("*paper_space", 0) == 0) return;
      for (auto& [kind, count] : notImported)
        if (kind == type) return void(++count);
      notImported.push_back({type, 1});
    };
    auto endRecord = [&] {
      if (type == "MTEXT") mtexts.push_back(std::move(mtext));
      if (hatch) {
        hatch->finish();
        if (!hatch->fault.empty()) fail(hatch->fault);
        hatches.push_back(std::move(hatch->info));
        hatch.reset();
      }
      if (type == "ARC" || type == "CIRCLE") arcThickness.push_back(thickness);
      if (type == "VERTEX" && (flags & 128) && !(flags & 64) && !polylineFaces.empty())
        polylineFaces.back().push_back(face);
      if (type == "LAYER" && tables && !layerNamed) fail("a layer without a name");
    };
    auto readLine = [&](std::string& line) {
      if (!std::getline(in, line)) return false;
      ++lineNo;
      if (line.size() > kMaxLineLength) {
        m_notDxf = true;
        fail("line " + std::to_string(lineNo) + " is longer than " +
             std::to_string(kMaxLineLength) + " characters");
        return false;
      }
      return true;
    };
    while (fault.empty() && readLine(codeLine)) {
      if (!readLine(value)) break;
      if (!value.empty() && value.back() == '\r') value.pop_back();
      long long code = 0;
      if (!parseInteger(codeLine, code) || code < 0 || code > 1071) {
        fail("a bad group code at line " + std::to_string(lineNo - 1));
        break;
      }
      if (code == 0) {
        endRecord();
        type = value;
        flags = 0;
        face = {0, 0, 0, 0};
        layerNamed = false;
        thickness = 0;
        lwVertexSeen = lwCounted = false;
        mtext = MTextScan{};
        if (type == "ENDSEC") section.clear();
        if (type == "ENDBLK") block.clear();
        countKind();
        if (type == "HATCH") hatch = std::make_unique<HatchScan>();
        if (type == "POLYLINE") polylineFaces.emplace_back();
        if (type == "BLOCK") blockPaths.emplace_back();
        if (type == "ENDSEC") tables = false;
        continue;
      }
      // Every real value must be a finite number: the library reads "nan" and overflowing
      // exponents into values nothing downstream can use, and a word as 0.
      if (isRealCode(code)) {
        double v = 0;
        if (!parseReal(value, v)) {
          fail("a value that is not a number at line " + std::to_string(lineNo));
          break;
        }
        if (!std::isfinite(v)) {
          fail("a value that is not a finite number at line " + std::to_string(lineNo));
          break;
        }
      } else if (isIntegerCode(code)) {
        long long v = 0;
        if (!parseInteger(value, v)) {
          fail("a value that is not a whole number at line " + std::to_string(lineNo));
          break;
        }
        // The library makes room for this many items before it reads them.
        const bool count = (type == "LWPOLYLINE" && code == 90) ||
                           (type == "SPLINE" && code >= 72 && code <= 74) ||
                           (type == "LEADER" && code == 76);
        if (count && (v < 0 || v > maxCount)) {
          fail("a count of " + value + " that the file cannot hold at line " +
               std::to_string(lineNo));
          break;
        }
      }
      if (type == "LWPOLYLINE") {
        // The library keeps a bulge with the vertex read last; before the first vertex it
        // has none to keep it with.
        if (code == 90) lwCounted = true;
        if (code == 10) lwVertexSeen = true;
        if ((code == 10 || code == 42) && !lwCounted) {
          fail("a polyline vertex before its vertex count at line " + std::to_string(lineNo - 1));
          break;
        }
        if (code == 42 && !lwVertexSeen) {
          fail("a bulge before the first vertex at line " + std::to_string(lineNo - 1));
          break;
        }
      }
      if (code == 9) variable = value;
      if (code == 1 && variable == "$ACADVER") version = value;
      if (code == 3 && variable == "$DWGCODEPAGE") codePage = value;
      if (code == 2 && type == "SECTION") section = value;
      if (code == 2 && type == "BLOCK") block = value;
      if (hatch) {
        hatch->group(code, value);
        continue;
      }
      if (type == "MTEXT") mtextGroup(mtext, code, value);
      if (code == 39) thickness = realOf(value);
      if (code == 70) flags = intOf(value);
      if (code >= 71 && code <= 74) face[code - 71] = intOf(value);
      if (code == 2 && type == "SECTION" && value == "TABLES") tables = true;
      if (code == 2 && type == "LAYER" && !value.empty()) layerNamed = true;
      if (code == 1 && type == "BLOCK" && !blockPaths.empty()) blockPaths.back() = value;
    }
    endRecord();
  }

  static void mtextGroup(MTextScan& m, long code, const std::string& value) {
    switch (code) {
    case 1:
    case 3: m.text += value; break;
    case 10: m.at.x = realOf(value); break;
    case 20: m.at.y = realOf(value); break;
    case 30: m.at.z = realOf(value); break;
    case 40: m.height = realOf(value); break;
    case 50: m.degrees = realOf(value); break;
    case 11:
      m.hasDirection = true;
      m.direction.x = realOf(value);
      break;
    case 21:
      m.hasDirection = true;
      m.direction.y = realOf(value);
      break;
    case 31: m.direction.z = realOf(value); break;
    default: break;
    }
  }

  /// The scan found something that is not a drawing exchange file at all.
  bool notDxf() const { return m_notDxf; }

  void setVariableString(const std::string& key, const std::string& value, int) override {
    if (key == "$ACADVER") drawing.version = value;
  }

  std::string text(const std::string& raw) const { return m_text ? m_text->decode(raw) : raw; }

  void addLayer(const DL_LayerData& d) override {
    if (!fault.empty()) return;
    if (d.name.empty()) return fail("a layer without a name");
    // A layer that is off has its colour negated.
    const bool off = d.off || attributes.getColor() < 0;
    LayerInfo layer{text(d.name), d.flags, off, std::abs(attributes.getColor()),
                    text(attributes.getLinetype())};
    drawing.layers.push_back(std::move(layer));
  }
  // The library hands a line type's dashes over while it reads the record and the line
  // type itself at the record's end: the dashes wait for it.
  void addLinetype(const DL_LinetypeData& d) override {
    if (!fault.empty()) return;
    drawing.lineTypes.push_back({text(d.name), text(d.description), std::move(m_dashes)});
    m_dashes.clear();
  }
  void addLinetypeDash(double length) override {
    if (!fault.empty()) return;
    if (!finite(length)) return;
    if (m_dashes.size() >= kMaxDashes) return fail("a line type with too many dashes");
    m_dashes.push_back(length);
  }

  void addBlock(const DL_BlockData& raw) override {
    if (!fault.empty()) return;
    DL_BlockData d = raw;
    d.name = text(raw.name);
    if (m_block)
      return fail("block \"" + d.name + "\" begins inside block \"" + m_block->name + "\"");
    if (d.name.empty()) return fail("a block without a name");
    if (!finite(d.bpx, d.bpy, d.bpz)) return;
    if (!m_names.insert(d.name).second) return fail("block \"" + d.name + "\" is defined twice");
    m_block = std::make_unique<BlockInfo>();
    m_block->name = d.name;
    m_block->flags = d.flags;
    m_block->base = {d.bpx, d.bpy, d.bpz};
    if (m_blockCount < blockPaths.size()) m_block->xrefPath = text(blockPaths[m_blockCount]);
    ++m_blockCount;
  }
  void endBlock() override {
    if (!fault.empty()) return;
    if (!m_block) return fail("a block end without a block");
    m_blocks.push_back(std::move(*m_block));
    m_block.reset();
  }

  void addLine(const DL_LineData& d) override {
    if (!start(EntityKind::Line) || !finite(d.x1, d.y1, d.z1) || !finite(d.x2, d.y2, d.z2)) return;
    m_entity.points = {{d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2}};
    finish();
  }
  void addPoint(const DL_PointData& d) override {
    if (!start(EntityKind::Point) || !finite(d.x, d.y, d.z)) return;
    m_entity.points = {{d.x, d.y, d.z}};
    finish();
  }
  void addArc(const DL_ArcData& d) override {
    const double t = nextThickness();
    m_thickness = t;
    if (!start(EntityKind::Arc) || !finite(d.cx, d.cy, d.cz) || !radius(d.radius)) return;
    m_entity.points = {{d.cx, d.cy, d.cz}};
    m_entity.radius = d.radius;
    if (!angle(d.angle1 * kDegree, m_entity.startAngle) ||
        !angle(d.angle2 * kDegree, m_entity.endAngle))
      return;
    m_entity.thickness = m_thickness;
    finish();
  }
  void addCircle(const DL_CircleData& d) override {
    const double t = nextThickness();
    if (!start(EntityKind::Circle) || !finite(d.cx, d.cy, d.cz) || !radius(d.radius)) return;
    m_entity.points = {{d.cx, d.cy, d.cz}};
    m_entity.radius = d.radius;
    m_entity.thickness = t;
    finish();
  }
  // The library hands a hatch over first and its loops after; the boundary read from the
  // groups replaces them.
  void addHatch(const DL_HatchData&) override {
    if (m_hatchCount >= hatches.size()) return fail("a hatch the groups do not show");
    HatchInfo info = std::move(hatches[m_hatchCount++]);
    if (!start(EntityKind::Hatch)) return;
    info.pattern = text(info.pattern);
    m_entity.hatch = std::move(info);
    finish();
  }
  void addEllipse(const DL_EllipseData& d) override {
    if (!start(EntityKind::Ellipse) || !finite(d.cx, d.cy, d.cz) || !finite(d.mx, d.my, d.mz) ||
        !finite(d.ratio))
      return;
    if (d.ratio <= 0 || d.ratio > 1) return fail("an ellipse with an axis ratio outside (0, 1]");
    m_entity.points = {{d.cx, d.cy, d.cz}};
    m_entity.majorAxis = {d.mx, d.my, d.mz};
    m_entity.ratio = d.ratio;
    // Ellipse parameters are radians already.
    if (!angle(d.angle1, m_entity.startAngle) || !angle(d.angle2, m_entity.endAngle)) return;
    finish();
  }
  void addText(const DL_TextData& d) override {
    if (!start(EntityKind::Text) || !finite(d.ipx, d.ipy, d.ipz) || !finite(d.height)) return;
    m_entity.points = {{d.ipx, d.ipy, d.ipz}};
    m_entity.text = text(d.text);
    m_entity.height = d.height;
    // The library hands a text's angle over in radians already (an insert's in degrees).
    if (!angle(d.angle, m_entity.rotation)) return;
    finish();
  }
  void addInsert(const DL_InsertData& d) override {
    if (!start(EntityKind::Insert) || !finite(d.ipx, d.ipy, d.ipz) || !finite(d.sx, d.sy, d.sz))
      return;
    if (d.name.empty()) return fail("an insert without a block name");
    m_entity.points = {{d.ipx, d.ipy, d.ipz}};
    m_entity.blockName = text(d.name);
    m_entity.scale = {d.sx, d.sy, d.sz};
    if (!angle(d.angle * kDegree, m_entity.rotation)) return;
    finish();
  }
  // A note becomes a text of its plain content; its point and direction are in world
  // coordinates.
  void addMText(const DL_MTextData&) override {
    if (m_mtextCount >= mtexts.size()) return fail("a note the groups do not show");
    const MTextScan& m = mtexts[m_mtextCount++];
    if (!start(EntityKind::MText)) return;
    m_entity.points = {m.at};
    m_entity.text = mtextPlainText(m_text ? m_text->toUtf8(m.text) : m.text);
    m_entity.height = m.height;
    const double radians = m.hasDirection && (m.direction.x != 0 || m.direction.y != 0)
                               ? std::atan2(m.direction.y, m.direction.x)
                               : m.degrees * kDegree;
    if (!angle(radians, m_entity.rotation)) return;
    finish();
  }
  void addSolid(const DL_SolidData& d) override { corners(EntityKind::Solid, d); }
  void add3dFace(const DL_3dFaceData& d) override { corners(EntityKind::Face3D, d); }

  void addPolyline(const DL_PolylineData& d) override {
    if (!fault.empty()) return;
    endPolyline();
    if (!start((d.flags & 64) ? EntityKind::Polyface : EntityKind::Polyline)) return;
    m_entity.closed = (d.flags & 1) != 0;
    if (m_polylineCount < polylineFaces.size()) m_faces = std::move(polylineFaces[m_polylineCount]);
    ++m_polylineCount;
    m_polyline = true;
  }
  void addVertex(const DL_VertexData& d) override {
    if (!fault.empty()) return;
    if (!m_polyline) return fail("a vertex outside a polyline");
    if (!finite(d.x, d.y, d.z) || !finite(d.bulge)) return;
    m_entity.points.push_back({d.x, d.y, d.z});
    m_entity.bulges.push_back(d.bulge);
  }
  void endSequence() override {
    if (!fault.empty()) return;
    endPolyline();
  }
  void endEntity() override {}

  // Blocks still open or a polyline without its end, once the file has been read.
  void finishFile() {
    if (!fault.empty()) return;
    endPolyline();
    if (m_block) return fail("block \"" + m_block->name + "\" has no end");
    orderBlocks();
  }

  void fail(const std::string& why) {
    if (fault.empty()) fault = why;
  }

private:
  bool m_notDxf = false;
  size_t m_blockCount = 0, m_polylineCount = 0, m_hatchCount = 0, m_arcCount = 0, m_mtextCount = 0;
  std::unique_ptr<DxfTextDecoder> m_text;
  double m_thickness = 0;
  double nextThickness() {
    const double t = m_arcCount < arcThickness.size() ? arcThickness[m_arcCount] : 0;
    ++m_arcCount;
    return t;
  }
  static constexpr size_t kMaxDashes = 64;
  std::vector<double> m_dashes;

  bool finite(double v) {
    if (std::isfinite(v)) return true;
    fail("a value that is not a finite number");
    return false;
  }
  bool finite(double a, double b, double c) { return finite(a) && finite(b) && finite(c); }
  bool radius(double r) {
    if (!finite(r)) return false;
    if (r < 0) {
      fail("a negative radius");
      return false;
    }
    return true;
  }
  bool angle(double radians, double& out) {
    out = radians;
    if (!normaliseAngle(out)) {
      fail("a value that is not a finite number");
      return false;
    }
    return true;
  }

  // Begins an entity with the attributes of the record being handed over.
  bool start(EntityKind kind) {
    if (!fault.empty()) return false;
    if (m_polyline && kind != EntityKind::Polyline && kind != EntityKind::Polyface) endPolyline();
    m_entity = EntityInfo{};
    m_entity.kind = kind;
    m_entity.layer = text(attributes.getLayer());
    m_entity.color = attributes.getColor();
    m_entity.lineType = text(attributes.getLinetype());
    const DL_Extrusion* e = getExtrusion();
    if (e && e->getDirection()) {
      const double* dir = e->getDirection();
      if (!finite(dir[0], dir[1], dir[2])) return false;
      m_entity.extrusion = {dir[0], dir[1], dir[2]};
    }
    return true;
  }
  void finish() {
    if (!fault.empty()) return;
    (m_block ? m_block->entities : drawing.entities).push_back(std::move(m_entity));
  }

  template <class Data> void corners(EntityKind kind, const Data& d) {
    if (!start(kind)) return;
    for (int i = 0; i < 4; ++i) {
      if (!finite(d.x[i], d.y[i], d.z[i])) return;
      m_entity.points.push_back({d.x[i], d.y[i], d.z[i]});
    }
    finish();
  }

  // Hands over the polyline being read; a polyface's faces are checked against its
  // vertices (indices are one-based, negative for an invisible edge, 0 for none), and a
  // face that points outside them is skipped.
  void endPolyline() {
    if (!m_polyline) return;
    m_polyline = false;
    if (m_entity.kind == EntityKind::Polyface) {
      const int count = static_cast<int>(m_entity.points.size());
      for (const auto& raw : m_faces) {
        std::array<int, 4> face{-1, -1, -1, -1};
        bool good = true;
        int used = 0;
        for (int i = 0; i < 4 && good; ++i) {
          const int index = raw[i] < 0 ? -raw[i] : raw[i];
          if (index == 0) continue;
          if (index > count)
            good = false;
          else
            face[used++] = index - 1;
        }
        if (good && used >= 3)
          m_entity.faces.push_back(face);
        else
          warnings.push_back("a polyface face on layer \"" + m_entity.layer +
                             "\" points outside its vertices; skipped");
      }
      m_faces.clear();
    }
    finish();
  }

  // Orders the blocks so that each comes after every block it inserts, refusing a cycle;
  // inserts of blocks that do not exist are dropped with a warning.
  void orderBlocks() {
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < m_blocks.size(); ++i) index[m_blocks[i].name] = i;
    auto dropUnknown = [&](std::vector<EntityInfo>& entities, const std::string& where) {
      std::vector<EntityInfo> kept;
      for (auto& e : entities) {
        if (e.kind == EntityKind::Insert && !index.count(e.blockName)) {
          warnings.push_back("an insert of block \"" + e.blockName +
                             "\", which does not exist, in " + where + "; dropped");
          continue;
        }
        kept.push_back(std::move(e));
      }
      entities = std::move(kept);
    };
    for (auto& b : m_blocks) dropUnknown(b.entities, "block \"" + b.name + "\"");
    dropUnknown(drawing.entities, "the drawing");

    // 0: not visited, 1: on the path, 2: placed. Iterative, so that deep chains cannot
    // exhaust the stack.
    std::vector<int> state(m_blocks.size(), 0);
    std::vector<size_t> order;
    for (size_t root = 0; root < m_blocks.size() && fault.empty(); ++root) {
      if (state[root]) continue;
      std::vector<std::pair<size_t, size_t>> stack{{root, 0}};
      state[root] = 1;
      while (!stack.empty() && fault.empty()) {
        auto& [b, next] = stack.back();
        const auto& entities = m_blocks[b].entities;
        while (next < entities.size() && entities[next].kind != EntityKind::Insert) ++next;
        if (next == entities.size()) {
          state[b] = 2;
          order.push_back(b);
          stack.pop_back();
          continue;
        }
        const size_t child = index[entities[next++].blockName];
        if (state[child] == 1)
          fail("block \"" + m_blocks[child].name + "\" inserts itself");
        else if (state[child] == 0) {
          state[child] = 1;
          stack.push_back({child, 0});
        }
      }
    }
    if (!fault.empty()) return;
    for (size_t i : order) drawing.blocks.push_back(std::move(m_blocks[i]));
  }

  std::unique_ptr<BlockInfo> m_block;
  std::vector<BlockInfo> m_blocks;
  std::set<std::string> m_names;
  EntityInfo m_entity;
  bool m_polyline = false;
  std::vector<std::array<int, 4>> m_faces;
};

} // namespace

DxfReadResult readDxfMemory(const char* data, std::size_t size) {
  DxfReadResult result;
  const std::string text(data, size);
  // A binary drawing file starts with its version, "AC10..".
  if (text.compare(0, 4, "AC10") == 0 || text.compare(0, 4, "AC20") == 0 ||
      text.compare(0, 4, "AC15") == 0 || text.compare(0, 4, "AC18") == 0 ||
      text.compare(0, 4, "AC24") == 0 || text.compare(0, 4, "AC27") == 0 ||
      text.compare(0, 4, "AC32") == 0) {
    result.message = "The file is a DWG drawing, which cannot be read; save it as DXF.";
    return result;
  }
  if (text.compare(0, 22, "AutoCAD Binary DXF\r\n\x1a") == 0 ||
      text.find('\0') != std::string::npos) {
    result.message = "The file is not a text DXF drawing.";
    return result;
  }
  Collector collector;
  collector.scan(text);
  if (!collector.fault.empty()) {
    result.message = (collector.notDxf() ? "The file is not a drawing exchange file: "
                                         : "The DXF file is malformed: ") +
                     collector.fault + ".";
    return result;
  }
  collector.startDecoding();
  std::istringstream stream(text);
  DL_Dxf dxf;
  dxf.in(stream, &collector);
  collector.finishFile();
  if (!collector.fault.empty()) {
    result.message = "The DXF file is malformed: " + collector.fault + ".";
    return result;
  }
  if (text.find("EOF") == std::string::npos) {
    result.message = "The DXF file is malformed: it ends before its end of file.";
    return result;
  }
  result.ok = true;
  result.warnings = std::move(collector.warnings);
  result.notImported = std::move(collector.notImported);
  result.drawing = std::move(collector.drawing);
  return result;
}

DxfReadResult readDxfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    DxfReadResult result;
    result.message = "The file \"" + path + "\" cannot be opened.";
    return result;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  return readDxfMemory(bytes.data(), bytes.size());
}

} // namespace ondrix
