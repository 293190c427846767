/*
 * Passes export calls on to a drawing and implements the drawing that records them as text. Calls
 * that carry an exporter find their target through its getDrawing, so an exporter's own drawing
 * wins over the current one; exportStartSave has no exporter and reaches only the current drawing.
 * The recorder keeps a stack of accumulated transforms: curves are stored with the top of that
 * stack applied, viewports as given. Without a drawing the free functions do nothing.
 */
#include "vospin/Exporter.h"

#include "tarnel/Debug.h"
#include "vospin/GCurve.h"

#include <cmath>
#include <cstdio>

namespace {
// Nine significant digits hide rounding noise, so that 0.1 + 0.2 is recorded as "0.3". The result
// always fits the buffer.
std::string num(double v) {
  if (std::fabs(v) < 5e-13) v = 0; // no "-0" in the record
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}
std::string vec(const Vec3& v) { return "(" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + ")"; }
std::string flag(bool b) { return b ? "true" : "false"; }
std::string id(ElementId e) { return std::to_string(e.asInt()); }

// Not owned: whoever makes a drawing current must keep it alive until another one, or null,
// replaces it.
ExportDrawing* s_current = nullptr;
} // namespace

ExportDrawing* getCurrentExportDrawing() { return s_current; }

// The caller has to put the returned drawing back for nested uses to unwind properly;
// ScopedExportDrawing does this in its destructor.
ExportDrawing* setCurrentExportDrawing(ExportDrawing* drawing) {
  ExportDrawing* previous = s_current;
  s_current = drawing;
  return previous;
}

void exportStartSave(int32_t units, const Vec3& direction, bool flag) {
  if (s_current) s_current->startSave(units, direction, flag);
}

void exportResetSave(bool notDrafting, bool startSave, const Exporter& exporter,
                     const Vec3& outlineMin, const Vec3& outlineMax, ElementId viewId) {
  if (ExportDrawing* drawing = exporter.getDrawing())
    drawing->resetSave(notDrafting, startSave, exporter, outlineMin, outlineMax, viewId);
}

void exportCreateViewport(const Exporter& exporter, const Vec3& sheetCentre, double height,
                          double width, const Vec3& viewCentre, const Vec3& target,
                          double modelHeight, ElementId viewId) {
  if (ExportDrawing* drawing = exporter.getDrawing())
    drawing->createViewport(exporter, sheetCentre, height, width, viewCentre, target, modelHeight,
                            viewId);
}

// The last parameter is not called flag as in the declaration, because that name would hide the
// helper flag() used in the body.
void ExportRecord::startSave(int32_t units, const Vec3& direction, bool startFlag) {
  log("exportStartSave", std::to_string(units) + ", " + vec(direction) + ", " + flag(startFlag));
}

void ExportRecord::resetSave(bool notDrafting, bool startSave, const Exporter& exporter,
                             const Vec3& outlineMin, const Vec3& outlineMax, ElementId viewId) {
  // The bracketed part is the exporter's set-up read at this moment; setters called on the
  // exporter later do not change the recorded text.
  log("exportResetSave", flag(notDrafting) + ", " + flag(startSave) + ", [view type " +
                             std::to_string(exporter.getViewType()) + ", projected " +
                             flag(exporter.isProjected()) + ", direction " +
                             vec(exporter.getProjDir()) + ", origin " +
                             vec(exporter.getProjOrig()) + ", solid " + flag(exporter.isSolid()) +
                             "], " + vec(outlineMin) + ", " + vec(outlineMax) + ", " + id(viewId));
}

void ExportRecord::createViewport(const Exporter&, const Vec3& sheetCentre, double height,
                                  double width, const Vec3& viewCentre, const Vec3& target,
                                  double modelHeight, ElementId viewId) {
  ExportedViewport out;
  out.m_sheetCentre = sheetCentre;
  out.m_height = height;
  out.m_width = width;
  out.m_viewCentre = viewCentre;
  out.m_target = target;
  out.m_modelHeight = modelHeight;
  out.m_viewId = viewId;
  // The points above are stored without the pushed transforms, so the depth is the only trace of
  // them in the entry.
  out.m_depth = getDepth();
  add(out);
  log("exportCreateViewport", vec(sheetCentre) + ", " + num(height) + ", " + num(width) + ", " +
                                  vec(viewCentre) + ", " + vec(target) + ", " + num(modelHeight) +
                                  ", " + id(viewId));
}

void ExportRecord::curve(const Exporter& exporter, const GCurve& curve) {
  double t0 = 0, t1 = 0;
  curve.getEndParams(&t0, &t1);
  Trf pushed = getPushedTrf();
  ExportedCurve out;
  out.m_category = exporter.getCurrentCategory();
  out.m_exportKind = exporter.getExportKind();
  // Whatever is not a GArc is logged as exportLine, and of either kind only the two end points are
  // kept.
  out.m_arc = dynamic_cast<const GArc*>(&curve) != nullptr;
  // With a move by (10, 0, 0) pushed, a line from (0, 0, 0) to (1, 0, 0) is recorded from (10, 0,
  // 0) to (11, 0, 0).
  out.m_start = pushed.transformPoint(curve.evaluate(t0));
  out.m_end = pushed.transformPoint(curve.evaluate(t1));
  out.m_depth = getDepth();
  log(out.m_arc ? "exportArc" : "exportLine", id(out.m_category) + ", " +
                                                  std::to_string(out.m_exportKind) + ", " +
                                                  vec(out.m_start) + ", " + vec(out.m_end));
  add(out);
}

std::vector<std::string> ExportRecord::getCallTexts() const {
  std::vector<std::string> out;
  for (const ExportCall& call : m_calls) out.push_back(call.text());
  return out;
}

std::vector<ExportCall> ExportRecord::callsNamed(const std::string& name) const {
  std::vector<ExportCall> out;
  for (const ExportCall& call : m_calls)
    if (call.m_name == name) out.push_back(call);
  return out;
}

void ExportRecord::push(const Trf& trf) {
  // Each entry holds the product of all pushes up to it, so a pop needs no inverse. Moves of 10
  // and then 5 along x leave entries of 10 and 15, and one pop brings back 10.
  m_pushed.push_back(m_pushed.empty() ? trf : m_pushed.back().compose(trf));
  ++m_pushCount;
  // Logs the origin of the new transform alone, not the accumulated one: in a push of 5 after 10
  // the text says 5.
  const Vec3 o = trf.transformPoint({0, 0, 0});
  log("exportPushTransform", "origin " + vec(o));
}

bool ExportRecord::pop() {
  // A refused pop is neither counted nor logged, which keeps the push count minus the pop count
  // equal to the depth.
  if (m_pushed.empty()) return false;
  m_pushed.pop_back();
  ++m_popCount;
  log("exportPopTransform", "");
  return true;
}

void Exporter::exportCurve(const GCurve& curve) const {
  if (ExportDrawing* drawing = getDrawing()) drawing->curve(*this, curve);
}

void exportPushTransform(const Exporter& exporter, const Trf& trf) {
  if (ExportDrawing* drawing = exporter.getDrawing()) drawing->pushTransform(exporter, trf);
}

void exportPopTransform(const Exporter& exporter) {
  ExportDrawing* drawing = exporter.getDrawing();
  if (!drawing) return;
  // The pop is done outside the assertion, so it happens whether or not the macro evaluates its
  // argument.
  bool popped = drawing->popTransform(exporter);
  DBG_ASSERT_MSG(popped, "an export transform popped that was never pushed");
}
