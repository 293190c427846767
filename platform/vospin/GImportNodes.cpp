/*
 * Gives imported graphics their stored fields, bounds and export. Ellipses share the conic
 * arithmetic of arcs but keep two separate radii, and inherit the sampled box and ray test of
 * curves. Texts go to the exporter's drawing, while meshes are broken down into single lines.
 */
#include "vospin/GImportNodes.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Outline.h"
#include "tarnel/Trf.h"
#include "vospin/Exporter.h"

IMPLEMENT_SERIAL(GEllipse, GCurve)

ADDTable GEllipse::describe() {
  return ADDTable(1)
      .field<&GEllipse::m_center>("m_center")
      .field<&GEllipse::m_xAxis>("m_xAxis")
      .field<&GEllipse::m_yAxis>("m_yAxis")
      .field<&GEllipse::m_radius1>("m_radius1")
      .field<&GEllipse::m_radius2>("m_radius2")
      .field<&GEllipse::m_startAngle>("m_startAngle")
      .field<&GEllipse::m_endAngle>("m_endAngle");
}

// The parameter is not the angle seen from the centre unless the radii agree: with radii 2 and 1,
// 45 degrees gives the point (1.41, 0.71), which is seen at about 26.6 degrees.
Vec3 GEllipse::evaluate(double t) const {
  return conic_frame::point(m_center, m_xAxis, m_yAxis, m_radius1, m_radius2, t);
}

void GEllipse::getEndParams(double* start, double* end) const {
  if (start) *start = m_startAngle;
  if (end) *end = m_endAngle;
}

Vec3 GEllipse::derivative(double t) const {
  return conic_frame::derivative(m_xAxis, m_yAxis, m_radius1, m_radius2, t);
}

void GEllipse::flip() { conic_frame::flip(m_yAxis, m_startAngle, m_endAngle); }

void GEllipse::transform(const Trf& trf) {
  conic_frame::transform(trf, m_center, m_xAxis, m_yAxis, m_radius1, m_radius2);
}

void GEllipse::boundCurve(double start, double end) {
  m_startAngle = start;
  m_endAngle = end;
}

IMPLEMENT_SERIAL(GText, GNode)

ADDTable GText::describe() {
  return ADDTable(1)
      .field<&GText::m_contents>("m_contents")
      .field<&GText::m_fontName>("m_fontName")
      .field<&GText::m_colorId>("m_colorId")
      .field<&GText::m_fontId>("m_fontId")
      .field<&GText::m_fontSize>("m_fontSize")
      .field<&GText::m_height>("m_height")
      .field<&GText::m_viewScale>("m_viewScale")
      .field<&GText::m_style>("m_style")
      .field<&GText::m_alignment>("m_alignment")
      .field<&GText::m_position>("m_position")
      .field<&GText::m_direction>("m_direction")
      .field<&GText::m_up>("m_up");
}

void GText::exportTo(const Exporter& exporter) const {
  // An exporter without a drawing gets nothing from a text.
  if (ExportDrawing* drawing = exporter.getDrawing())
    drawing->text(exporter, m_contents, m_position, m_direction, m_height);
}

IMPLEMENT_SERIAL(GPointNode, GNode)

ADDTable GPointNode::describe() {
  return ADDTable(1).field<&GPointNode::m_at>("m_at").field<&GPointNode::m_marker>("m_marker");
}

void GPointNode::addToBox(Outline& box) const { box.addPoint(m_at); }

IMPLEMENT_SERIAL(GPolyMesh, GNode)

ADDTable GPolyMesh::describe() { return ADDTable(1).field<&GPolyMesh::m_vertices>("m_vertices"); }

void GPolyMesh::addToBox(Outline& box) const {
  for (const GPoint& v : m_vertices) box.addPoint(v);
}

void GPolyMesh::exportTo(const Exporter& exporter) const {
  for (const Triangle& t : m_triangles)
    for (int i = 0; i < 3; ++i)
      if (t.visible[i])
        exporter.exportCurve(GLine(m_vertices[t.v[i]], m_vertices[t.v[(i + 1) % 3]]));
}
