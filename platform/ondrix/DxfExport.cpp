// The export's drawing: curves collected by layer while views are exported, written through
// the library's writer in the 2000 structure (handles, subclass markers), its strings in
// Windows-1252, which the header names, with escapes for the characters it lacks. What the
// library lacks is written with its group calls: the header of the R14 version, the block
// records (the library's own add a layout-less record that strict readers remove), external
// reference blocks (its block writer ignores block flags) and an objects section whose
// dictionaries name their owners.

#include "ondrix/DxfExport.h"

#include "ondrix/DxfText.h"
#include "tarnel/Trf.h"
#include "tarnel/VecMath.h"
#include "vospin/Category.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ExportDrawing.h"
#include "vospin/Exporter.h"
#include "vospin/GCurve.h"
#include "vospin/StyleSettings.h"

#include <dxflib/dl_attributes.h>
#include <dxflib/dl_dxf.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

// The ends are already in drawing coordinates: the transforms pushed at the time of the call are
// applied before a line is collected, so writing needs no transform.
struct Line {
  std::string layer;
  Vec3 a, b;
};
struct Arc {
  std::string layer;
  Vec3 centre;
  // The start lies within the first turn, while the end may pass 360, since only the start is
  // brought into that range and the sweep is kept.
  double radius, start, end; // degrees
};
struct Text {
  std::string layer;
  Vec3 at;
  double angle, height; // degrees
  std::string contents;
};
struct XRef {
  std::string name, path;
};

// Layer names may not hold these characters.
std::string layerName(std::string name) {
  // One character replaces one, so different names can meet on one layer: "A/B" and "A:B" both
  // become "A_B". The cast to unsigned char keeps bytes from 128 up; as negative plain chars they
  // would count as control characters.
  for (char& c : name)
    if (std::string("<>/\\\":;?*|=`,").find(c) != std::string::npos ||
        static_cast<unsigned char>(c) < 32)
      c = '_';
  // An empty name falls back to "0", the layer that the written table holds in any case.
  return name.empty() ? "0" : name;
}

// Collects what the exporter draws and writes it in one go. Drawing calls put finished,
// transformed and encoded records into the lists; write only reads them, so a save that failed can
// be repeated with the same content.
class DxfDrawing : public ExportDrawing {
public:
  void startSave(int32_t, const Vec3&, bool) override { clear(); }
  void resetSave(bool, bool, const Exporter&, const Vec3&, const Vec3&, ElementId) override {}
  void createViewport(const Exporter&, const Vec3&, double, double, const Vec3&, const Vec3&,
                      double, ElementId) override {}
  void pushTransform(const Exporter&, const Trf& trf) override {
    // Each entry is the whole transform down to the drawing, not just its own step, so the top
    // entry alone places a point and a pop brings back the outer one.
    m_stack.push_back(m_stack.empty() ? trf : m_stack.back().compose(trf));
  }
  bool popTransform(const Exporter&) override {
    if (m_stack.empty()) return false;
    m_stack.pop_back();
    return true;
  }
  void curve(const Exporter& exporter, const GCurve& curve) override {
    const std::string layer = layerOf(exporter);
    const Trf trf = m_stack.empty() ? Trf() : m_stack.back();
    if (const auto* line = dynamic_cast<const GLine*>(&curve)) {
      // A straight line stays straight under the transform, so moving its two ends is enough.
      add(layer, trf.transformPoint(line->getStart()), trf.transformPoint(line->getEnd()));
      return;
    }
    if (const auto* arc = dynamic_cast<const GArc*>(&curve)) {
      // An arc in a plane parallel to the drawing's stays an arc; any other is drawn in
      // short lines.
      const Vec3 x = trf.transformVector(arc->getXAxis());
      const Vec3 y = trf.transformVector(arc->getYAxis());
      const Vec3 n = vecCross(x, y);
      // Only a conformal transform keeps a circle a circle; an uneven scale would make it an
      // ellipse, which goes the way of the short lines below.
      if (trf.isConformal() && std::fabs(n.x) < 1e-9 && std::fabs(n.y) < 1e-9 && n.z != 0) {
        // The arc's angles count from its own x axis, so the direction of that axis in the drawing
        // is added to them: with the axis turned to 90 degrees, an arc from 0 to 90 is written
        // from 90 to 180.
        const double turn = std::atan2(x.y, x.x);
        // The length of the transformed x axis carries the scale: radius 2 under a scale of 3
        // becomes 6.
        const double radius = arc->getRadius() * vecLength(x);
        // A clockwise arc (its normal along -z) at angle t lies at turn - t in the drawing:
        // it is the counter-clockwise arc between the same ends, taken from its end.
        const bool clockwise = n.z < 0;
        // With turn 0, a clockwise arc from 0 to 90 degrees gives start -90 and end 0; the shift
        // of -360 below then makes it 270 to 360.
        const double start = clockwise ? turn - arc->getEndAngle() : turn + arc->getStartAngle();
        const double end = clockwise ? turn - arc->getStartAngle() : turn + arc->getEndAngle();
        // Written from within the first turn, its sweep kept.
        const double shift = std::floor(start / (2 * M_PI)) * 360;
        m_arcs.push_back({layer, trf.transformPoint(arc->getCenter()), radius,
                          start * 180 / M_PI - shift, end * 180 / M_PI - shift});
        m_layers.insert(layer);
        return;
      }
    }
    double t0 = 0, t1 = 0;
    curve.getEndParams(&t0, &t1);
    // The steps are equal in the curve's parameter, not in length. Each piece starts where the
    // last one ended, so the chain has no gaps unless add drops a piece with a coordinate that is
    // not finite.
    const int pieces = 24;
    Vec3 previous = trf.transformPoint(curve.evaluate(t0));
    for (int i = 1; i <= pieces; ++i) {
      const Vec3 next = trf.transformPoint(curve.evaluate(t0 + (t1 - t0) * i / pieces));
      add(layer, previous, next);
      previous = next;
    }
  }

  void text(const Exporter& exporter, const AString& contents, const Vec3& position,
            const Vec3& direction, double height) override {
    const Trf trf = m_stack.empty() ? Trf() : m_stack.back();
    const Vec3 at = trf.transformPoint(position);
    const Vec3 along = trf.transformVector(direction);
    // One infinite or NaN term makes the whole sum not finite, so a single test covers the
    // position and the height.
    if (!std::isfinite(at.x + at.y + at.z + height) || contents.isEmpty()) return;
    const std::string layer = layerOf(exporter);
    // The angle comes from the direction's x and y alone. A height grows with the transform's
    // stretch along y (2 under a scale of 3 gives 6); zero or a negative height becomes 1,
    // unscaled.
    m_texts.push_back({layer, at, std::atan2(along.y, along.x) * 180 / M_PI,
                       height > 0 ? height * vecLength(trf.transformVector(Vec3{0, 1, 0})) : 1.0,
                       ondrix::encodeAnsi1252(contents.astr())});
    m_layers.insert(layer);
  }
  void addXRef(const std::string& name, const std::string& path) {
    m_xrefs.push_back({ondrix::encodeAnsi1252(name), ondrix::encodeAnsi1252(path)});
  }
  // The transform stack goes too, so pushes left open by a broken-off view do not displace the
  // next one.
  void clear() {
    m_lines.clear();
    m_arcs.clear();
    m_texts.clear();
    m_xrefs.clear();
    m_layers.clear();
    m_stack.clear();
  }
  bool write(const std::string& file, InterfaceFileType type, double scale) const;

private:
  std::string layerOf(const Exporter& exporter) {
    const StyleSettings* settings = exporter.getStyleSettings();
    const CategoryTableInterface* table = settings ? settings->getCategoryTable() : nullptr;
    // Without settings, table or category the curve still gets a layer, "0", instead of being
    // lost.
    const Category* category = table ? table->getCategory(exporter.getCurrentCategory()) : nullptr;
    if (!category) return "0";
    AString name = category->getName(), sub;
    if (category->isSubcategory())
      if (const Category* parent = table->getCategory(category->getParentId())) {
        // The map is keyed by category and subcategory, so a subcategory's own name moves to the
        // second place and its parent's takes the first. If the parent is not found, the own name
        // stays in first place with an empty second.
        sub = name;
        name = parent->getName();
      }
    const String3Map& map = getExportLayerMap();
    AString layer;
    if (!map.lookup(name, sub, &layer))
      defaultLayerName(name, sub, ExportLayerForExport, &map, &layer);
    if (isInheritLayerFromCategory(layer)) layer = extractLayerInheritedFromCat(layer);
    // Forbidden characters are replaced before the encoding, so the replacement cannot damage the
    // escapes that the encoding puts in.
    return ondrix::encodeAnsi1252(layerName(layer.astr()));
  }
  void add(const std::string& layer, const Vec3& a, const Vec3& b) {
    if (!std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z)) return;
    m_lines.push_back({layer, a, b});
    m_layers.insert(layer);
  }

  std::vector<Line> m_lines;
  std::vector<Arc> m_arcs;
  std::vector<Text> m_texts;
  std::vector<XRef> m_xrefs;
  // Filled along with the lists, so the layer table can be written before the entities that use
  // it; as a set it lists a shared layer once.
  std::set<std::string> m_layers;
  std::vector<Trf> m_stack;
};

bool DxfDrawing::write(const std::string& file, InterfaceFileType type, double scale) const {
  DL_Dxf dxf;
  std::unique_ptr<DL_WriterA> dw(dxf.out(file.c_str(), DL_Codes::AC1015));
  // Nothing is collected or changed up to here, so the caller may try again with the same drawing.
  if (!dw || dw->openFailed()) return false;
  // The header: the version asked for (R14 keeps the 2000 structure, which it shares).
  dw->dxfString(999, "zolmo");
  dw->sectionHeader();
  dw->dxfString(9, "$ACADVER");
  dw->dxfString(1, type == IFT_DxfR14 ? "AC1014" : "AC1015");
  dw->dxfString(9, "$DWGCODEPAGE");
  dw->dxfString(3, "ANSI_1252");
  dw->dxfString(9, "$HANDSEED");
  dw->dxfHex(5, 0xFFFF);
  dw->dxfString(9, "$DIMSCALE");
  dw->dxfReal(40, scale > 0 && std::isfinite(scale) ? scale : 1.0);
  dw->sectionEnd();

  dw->sectionTables();
  dxf.writeVPort(*dw);
  // The count must match the records that follow, here the three line types.
  dw->tableLinetypes(3);
  dxf.writeLinetype(*dw, DL_LinetypeData("BYBLOCK", "BYBLOCK", 0, 0, 0.0));
  dxf.writeLinetype(*dw, DL_LinetypeData("BYLAYER", "BYLAYER", 0, 0, 0.0));
  dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
  dw->tableEnd();
  std::set<std::string> layers = m_layers;
  // Layer "0" is needed even when no curve lies on it: the reference blocks and their inserts are
  // put there.
  layers.insert("0");
  dw->tableLayers(static_cast<int>(layers.size()));
  for (const std::string& layer : layers)
    dxf.writeLayer(*dw, DL_LayerData(layer, 0), DL_Attributes("", 7, -1, 100, "CONTINUOUS"));
  dw->tableEnd();
  dw->tableStyle(1);
  dxf.writeStyle(*dw, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
  dw->tableEnd();
  dxf.writeView(*dw);
  dxf.writeUcs(*dw);
  dw->tableAppid(1);
  dxf.writeAppid(*dw, "ACAD");
  dw->tableEnd();
  dxf.writeDimStyle(*dw, 1, 1, 1, 1, 1);

  // Block records: the two layouts under the handles the library's layout blocks use, then
  // one per external reference.
  std::vector<unsigned long> xrefRecords;
  dw->dxfString(0, "TABLE");
  dw->dxfString(2, "BLOCK_RECORD");
  // The table's own handle; each record below names it as its owner in group 330.
  dw->dxfHex(5, 1);
  dw->dxfString(100, "AcDbSymbolTable");
  // The two layouts plus the references: three references give 5.
  dw->dxfInt(70, static_cast<int>(2 + m_xrefs.size()));
  for (auto [handle, name, layout] :
       {std::tuple{0x1F, "*Model_Space", 0x22}, std::tuple{0x1B, "*Paper_Space", 0x1E}}) {
    dw->dxfString(0, "BLOCK_RECORD");
    dw->dxfHex(5, handle);
    dw->dxfHex(330, 1);
    dw->dxfString(100, "AcDbSymbolTableRecord");
    dw->dxfString(100, "AcDbBlockTableRecord");
    dw->dxfString(2, name);
    dw->dxfHex(340, layout);
  }
  for (const XRef& xref : m_xrefs) {
    dw->dxfString(0, "BLOCK_RECORD");
    // Writes the next free handle and returns it. It is kept, in the order of m_xrefs, because the
    // block written later must name this record as its owner.
    xrefRecords.push_back(dw->handle());
    dw->dxfHex(330, 1);
    dw->dxfString(100, "AcDbSymbolTableRecord");
    dw->dxfString(100, "AcDbBlockTableRecord");
    dw->dxfString(2, xref.name);
  }
  dw->tableEnd();
  dw->sectionEnd();

  dw->sectionBlocks();
  dxf.writeBlock(*dw, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
  dxf.writeEndBlock(*dw, "*Model_Space");
  dxf.writeBlock(*dw, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
  dxf.writeEndBlock(*dw, "*Paper_Space");
  for (size_t i = 0; i < m_xrefs.size(); ++i) {
    // An external reference: flags 4, the referenced file as its path.
    dw->dxfString(0, "BLOCK");
    dw->handle();
    dw->dxfHex(330, static_cast<int>(xrefRecords[i]));
    dw->dxfString(100, "AcDbEntity");
    dw->dxfString(8, "0");
    dw->dxfString(100, "AcDbBlockBegin");
    dw->dxfString(2, m_xrefs[i].name);
    dw->dxfInt(70, 4);
    dw->dxfReal(10, 0.0);
    dw->dxfReal(20, 0.0);
    dw->dxfReal(30, 0.0);
    dw->dxfString(3, m_xrefs[i].name);
    dw->dxfString(1, m_xrefs[i].path);
    dw->dxfString(0, "ENDBLK");
    dw->handle();
    dw->dxfHex(330, static_cast<int>(xrefRecords[i]));
    dw->dxfString(100, "AcDbEntity");
    dw->dxfString(8, "0");
    dw->dxfString(100, "AcDbBlockEnd");
  }
  dw->sectionEnd();

  dw->sectionEntities();
  // Colour 256 and line type BYLAYER leave the look of an entity to its layer.
  for (const Line& l : m_lines)
    dxf.writeLine(*dw, DL_LineData(l.a.x, l.a.y, l.a.z, l.b.x, l.b.y, l.b.z),
                  DL_Attributes(l.layer, 256, -1, -1, "BYLAYER"));
  for (const Arc& a : m_arcs)
    dxf.writeArc(*dw, DL_ArcData(a.centre.x, a.centre.y, a.centre.z, a.radius, a.start, a.end),
                 DL_Attributes(a.layer, 256, -1, -1, "BYLAYER"));
  // The library takes a text's angle in radians but an arc's in degrees, hence the conversion here
  // and none above.
  for (const Text& t : m_texts)
    dxf.writeText(*dw,
                  DL_TextData(t.at.x, t.at.y, t.at.z, t.at.x, t.at.y, t.at.z, t.height, 1.0, 0, 0,
                              0, t.contents, "Standard", t.angle * M_PI / 180),
                  DL_Attributes(t.layer, 256, -1, -1, "BYLAYER"));
  for (const XRef& xref : m_xrefs)
    dxf.writeInsert(*dw, DL_InsertData(xref.name, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0),
                    DL_Attributes("0", 256, -1, -1, "BYLAYER"));
  dw->sectionEnd();

  // The objects: a root dictionary and its group dictionary, each naming its owner.
  dw->sectionObjects();
  dw->dxfString(0, "DICTIONARY");
  const unsigned long root = dw->handle();
  dw->dxfString(330, "0");
  dw->dxfString(100, "AcDbDictionary");
  dw->dxfInt(281, 1);
  dw->dxfString(3, "ACAD_GROUP");
  // This only looks at the next handle without using it up. The handle call for the group
  // dictionary must be the next one, or the entry would point to another object.
  dw->dxfHex(350, static_cast<int>(dw->getNextHandle()));
  dw->dxfString(0, "DICTIONARY");
  dw->handle();
  dw->dxfHex(330, static_cast<int>(root));
  dw->dxfString(100, "AcDbDictionary");
  dw->dxfInt(281, 1);
  dw->sectionEnd();
  dw->dxfEOF();
  dw->close();
  return true;
}

// Owned here from exportInit to exportFinish; the current export drawing is only a pointer to it.
std::unique_ptr<DxfDrawing> s_drawing;
std::string s_message;
int s_initSeam = 0;
int s_saveFailures = 0;

} // namespace

Err exportInit(InterfaceFileType type) {
  s_message.clear();
  if (s_initSeam != 0) return static_cast<Err>(s_initSeam);
  // Refused before the drawing is replaced, so an earlier drawing stays current.
  if (type == IFT_DwgR14 || type == IFT_Dwg2000) {
    s_message = "DWG drawings cannot be written; export as DXF";
    return ErrFailure;
  }
  s_drawing.reset(new DxfDrawing);
  setCurrentExportDrawing(s_drawing.get());
  return ErrSuccess;
}

int exportEndSave(const AString& fileName, InterfaceFileType type, bool, double scale) {
  if (!s_drawing) return kExportFailed;
  // Each simulated failure uses up one count and leaves the drawing as it is, just as a real
  // failure does.
  if (s_saveFailures > 0) {
    --s_saveFailures;
    return kExportCannotCreate;
  }
  // The content is dropped only after a successful write; after a failure the caller can save
  // again, for instance under another name.
  if (!s_drawing->write(fileName.astr(), type, scale)) return kExportCannotCreate;
  s_drawing->clear();
  return kExportSaved;
}

void exportAbortSave() {
  if (s_drawing) s_drawing->clear();
}

void exportCreateAndInsertXRef(const AString& fileName, const AString& referenceName, int) {
  // The order turns round: the reference name becomes the block's name, the file name its path.
  if (s_drawing) s_drawing->addXRef(referenceName.astr(), fileName.astr());
}

void exportFinish() {
  // The pointer is withdrawn before the drawing is destroyed, and only if it still points to this
  // one, so another current drawing is left alone.
  if (getCurrentExportDrawing() == s_drawing.get()) setCurrentExportDrawing(nullptr);
  s_drawing.reset();
}

const std::string& exportLastMessage() { return s_message; }
void setExportInitResultForTest(int result) { s_initSeam = result; }
void setExportSaveFailuresForTest(int count) { s_saveFailures = count; }

String3Map& getExportLayerMap() {
  // Built at the first call and shared by all callers. Layers are looked up as each curve is
  // drawn, so a change affects later curves but not those already collected.
  static String3Map map;
  return map;
}
