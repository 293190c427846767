#include "ondrix/DxfReader.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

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

  // Reads the groups: a code line, then a value line. Refuses a code that is not a number
  // and a layer without a name (the library would pass it over).
  void scan(const std::string& text) {
    std::istringstream in(text);
    std::string codeLine, value, type;
    bool tables = false, layerNamed = false;
    int flags = 0;
    std::array<int, 4> face{0, 0, 0, 0};
    size_t lineNo = 0;
    auto endRecord = [&] {
      if (type == "VERTEX" && (flags & 128) && !(flags & 64) && !polylineFaces.empty())
        polylineFaces.back().push_back(face);
      if (type == "LAYER" && tables && !layerNamed) fail("a layer without a name");
    };
    while (fault.empty() && std::getline(in, codeLine)) {
      ++lineNo;
      if (!std::getline(in, value)) break;
      ++lineNo;
      if (!value.empty() && value.back() == '\r') value.pop_back();
      char* end = nullptr;
      const long code = std::strtol(codeLine.c_str(), &end, 10);
      while (end && (*end == ' ' || *end == '\r' || *end == '\t')) ++end;
      if (end == codeLine.c_str() || (end && *end) || code < 0 || code > 1071) {
        fail("a bad group code at line " + std::to_string(lineNo - 1));
        break;
      }
      if (code == 0) {
        endRecord();
        type = value;
        flags = 0;
        face = {0, 0, 0, 0};
        layerNamed = false;
        if (type == "POLYLINE") polylineFaces.emplace_back();
        if (type == "BLOCK") blockPaths.emplace_back();
        if (type == "ENDSEC") tables = false;
        continue;
      }
      // Every real value must be a finite number: the library reads "nan" and overflowing
      // exponents into values nothing downstream can use.
      const bool real = (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
                        (code >= 1010 && code <= 1059);
      if (real) {
        const double v = std::strtod(value.c_str(), nullptr);
        if (!std::isfinite(v)) {
          fail("a value that is not a finite number at line " + std::to_string(lineNo));
          break;
        }
      }
      if (code == 70) flags = std::atoi(value.c_str());
      if (code >= 71 && code <= 74) face[code - 71] = std::atoi(value.c_str());
      if (code == 2 && type == "SECTION" && value == "TABLES") tables = true;
      if (code == 2 && type == "LAYER" && !value.empty()) layerNamed = true;
      if (code == 1 && type == "BLOCK" && !blockPaths.empty()) blockPaths.back() = value;
    }
    endRecord();
  }

  void setVariableString(const std::string& key, const std::string& value, int) override {
    if (key == "$ACADVER") drawing.version = value;
  }

  void addLayer(const DL_LayerData& d) override {
    if (!fault.empty()) return;
    if (d.name.empty()) return fail("a layer without a name");
    // A layer that is off has its colour negated.
    const bool off = d.off || attributes.getColor() < 0;
    LayerInfo layer{d.name, d.flags, off, std::abs(attributes.getColor()), attributes.getLinetype()};
    drawing.layers.push_back(std::move(layer));
  }
  // The library hands a line type's dashes over while it reads the record and the line
  // type itself at the record's end: the dashes wait for it.
  void addLinetype(const DL_LinetypeData& d) override {
    if (!fault.empty()) return;
    drawing.lineTypes.push_back({d.name, d.description, std::move(m_dashes)});
    m_dashes.clear();
  }
  void addLinetypeDash(double length) override {
    if (!fault.empty()) return;
    if (!finite(length)) return;
    if (m_dashes.size() >= kMaxDashes) return fail("a line type with too many dashes");
    m_dashes.push_back(length);
  }

  void addBlock(const DL_BlockData& d) override {
    if (!fault.empty()) return;
    if (m_block) return fail("block \"" + d.name + "\" begins inside block \"" + m_block->name + "\"");
    if (d.name.empty()) return fail("a block without a name");
    if (!finite(d.bpx, d.bpy, d.bpz)) return;
    if (!m_names.insert(d.name).second) return fail("block \"" + d.name + "\" is defined twice");
    m_block = std::make_unique<BlockInfo>();
    m_block->name = d.name;
    m_block->flags = d.flags;
    m_block->base = {d.bpx, d.bpy, d.bpz};
    if (m_blockCount < blockPaths.size()) m_block->xrefPath = blockPaths[m_blockCount];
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
    if (!start(EntityKind::Arc) || !finite(d.cx, d.cy, d.cz) || !radius(d.radius)) return;
    m_entity.points = {{d.cx, d.cy, d.cz}};
    m_entity.radius = d.radius;
    if (!angle(d.angle1 * kDegree, m_entity.startAngle) || !angle(d.angle2 * kDegree, m_entity.endAngle)) return;
    finish();
  }
  void addCircle(const DL_CircleData& d) override {
    if (!start(EntityKind::Circle) || !finite(d.cx, d.cy, d.cz) || !radius(d.radius)) return;
    m_entity.points = {{d.cx, d.cy, d.cz}};
    m_entity.radius = d.radius;
    finish();
  }
  void addEllipse(const DL_EllipseData& d) override {
    if (!start(EntityKind::Ellipse) || !finite(d.cx, d.cy, d.cz) || !finite(d.mx, d.my, d.mz) || !finite(d.ratio)) return;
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
    m_entity.text = d.text;
    m_entity.height = d.height;
    // The library hands a text's angle over in radians already (an insert's in degrees).
    if (!angle(d.angle, m_entity.rotation)) return;
    finish();
  }
  void addInsert(const DL_InsertData& d) override {
    if (!start(EntityKind::Insert) || !finite(d.ipx, d.ipy, d.ipz) || !finite(d.sx, d.sy, d.sz)) return;
    if (d.name.empty()) return fail("an insert without a block name");
    m_entity.points = {{d.ipx, d.ipy, d.ipz}};
    m_entity.blockName = d.name;
    m_entity.scale = {d.sx, d.sy, d.sz};
    if (!angle(d.angle * kDegree, m_entity.rotation)) return;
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
  size_t m_blockCount = 0, m_polylineCount = 0;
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
    m_entity.layer = attributes.getLayer();
    m_entity.color = attributes.getColor();
    m_entity.lineType = attributes.getLinetype();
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

  template <class Data>
  void corners(EntityKind kind, const Data& d) {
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
          if (index > count) good = false;
          else face[used++] = index - 1;
        }
        if (good && used >= 3) m_entity.faces.push_back(face);
        else warnings.push_back("a polyface face on layer \"" + m_entity.layer + "\" points outside its vertices; skipped");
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
          warnings.push_back("an insert of block \"" + e.blockName + "\", which does not exist, in " + where + "; dropped");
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
        if (state[child] == 1) fail("block \"" + m_blocks[child].name + "\" inserts itself");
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

}  // namespace

DxfReadResult readDxfMemory(const char* data, std::size_t size) {
  DxfReadResult result;
  const std::string text(data, size);
  // A binary drawing file starts with its version, "AC10..".
  if (text.compare(0, 4, "AC10") == 0 || text.compare(0, 4, "AC20") == 0 || text.compare(0, 4, "AC15") == 0 ||
      text.compare(0, 4, "AC18") == 0 || text.compare(0, 4, "AC24") == 0 || text.compare(0, 4, "AC27") == 0 ||
      text.compare(0, 4, "AC32") == 0) {
    result.message = "The file is a DWG drawing, which cannot be read; save it as DXF.";
    return result;
  }
  if (text.compare(0, 22, "AutoCAD Binary DXF\r\n\x1a") == 0 || text.find('\0') != std::string::npos) {
    result.message = "The file is not a text DXF drawing.";
    return result;
  }
  Collector collector;
  collector.scan(text);
  if (!collector.fault.empty()) {
    result.message = "The DXF file is malformed: " + collector.fault + ".";
    return result;
  }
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

}  // namespace ondrix
