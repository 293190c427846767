#include "vospin/Exporter.h"

#include "tarnel/Debug.h"
#include "vospin/GCurve.h"

void ExportRecord::push(const Trf& trf) {
  m_pushed.push_back(m_pushed.empty() ? trf : m_pushed.back().compose(trf));
  ++m_pushCount;
}

bool ExportRecord::pop() {
  if (m_pushed.empty()) return false;
  m_pushed.pop_back();
  ++m_popCount;
  return true;
}

void Exporter::exportCurve(const GCurve& curve) const {
  if (!m_record) return;
  double t0 = 0, t1 = 0;
  curve.getEndParams(&t0, &t1);
  Trf pushed = m_record->getPushedTrf();
  ExportedCurve out;
  out.m_category = m_category;
  out.m_exportKind = m_exportKind;
  out.m_arc = dynamic_cast<const GArc*>(&curve) != nullptr;
  out.m_start = pushed.transformPoint(curve.evaluate(t0));
  out.m_end = pushed.transformPoint(curve.evaluate(t1));
  out.m_depth = m_record->getDepth();
  m_record->add(out);
}

void exportPushTransform(const Exporter& exporter, const Trf& trf) {
  if (ExportRecord* record = exporter.getRecord()) record->push(trf);
}

void exportPopTransform(const Exporter& exporter) {
  ExportRecord* record = exporter.getRecord();
  if (!record) return;
  bool popped = record->pop();
  DBG_ASSERT_MSG(popped, "an export transform popped that was never pushed");
}

void exportCreateViewport(const Exporter& exporter, const Vec3& sheetCentre, double height,
                          double width, const Vec3& viewCentre, const Vec3& target,
                          double modelHeight, ElementId viewId) {
  ExportRecord* record = exporter.getRecord();
  if (!record) return;
  ExportedViewport out;
  out.m_sheetCentre = sheetCentre;
  out.m_height = height;
  out.m_width = width;
  out.m_viewCentre = viewCentre;
  out.m_target = target;
  out.m_modelHeight = modelHeight;
  out.m_viewId = viewId;
  out.m_depth = record->getDepth();
  record->add(out);
}
