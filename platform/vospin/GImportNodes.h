/// \file GImportNodes.h
/// Graphics nodes that imported drawings need beside lines and arcs: elliptical arcs,
/// texts, points and triangle meshes.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/VecMath.h"
#include "vospin/GCurve.h"
#include "vospin/GNode.h"
#include "vospin/GPoint.h"

#include <cstdint>
#include <vector>

/// An elliptical arc: centre + r1 cos a x + r2 sin a y for a from the start to the end angle.
class GEllipse : public GCurve {
  DECLARE_SERIAL(GEllipse)
public:
  GEllipse() = default;
  GEllipse(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, double r1, double r2,
           double start, double end)
      : m_center(center), m_xAxis(xAxis), m_yAxis(yAxis), m_radius1(r1), m_radius2(r2),
        m_startAngle(start), m_endAngle(end) {}

  double getRadius1() const { return m_radius1; }
  double getRadius2() const { return m_radius2; }
  double getStartAngle() const { return m_startAngle; }
  double getEndAngle() const { return m_endAngle; }
  Vec3 getCenter() const { return m_center; }

  Vec3 evaluate(double t) const override;
  void getEndParams(double* start, double* end) const override;
  Vec3 derivative(double t) const override;
  void flip() override;
  void transform(const Trf& trf) override;
  void boundCurve(double start, double end) override;
  int getDrawSegments() const override { return conicDrawSegments(m_startAngle, m_endAngle); }

private:
  GPoint m_center;
  GPoint m_xAxis = Vec3{1, 0, 0};
  GPoint m_yAxis = Vec3{0, 1, 0};
  double m_radius1 = 0.0;
  double m_radius2 = 0.0;
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
};

/// A line of text at a position, along a direction, with its font, colour and size.
class GText : public GNode {
  DECLARE_SERIAL(GText)
public:
  GText() = default;
  void exportTo(const Exporter& exporter) const override;

  AString m_contents;
  AString m_fontName;
  int32_t m_colorId = -1;
  int32_t m_fontId = -1; // in the document's font table
  double m_fontSize = 0.0;
  double m_height = 0.0;
  double m_viewScale = 1.0;
  int32_t m_style = 0;
  int32_t m_alignment = 0;
  GPoint m_position;
  GPoint m_direction = Vec3{1, 0, 0};
  GPoint m_up = Vec3{0, 1, 0};
};

/// A point marker.
class GPointNode : public GNode {
  DECLARE_SERIAL(GPointNode)
public:
  GPointNode() = default;
  explicit GPointNode(const Vec3& at) : m_at(at) {}
  Vec3 getPoint() const { return m_at; }
  void addToBox(Outline& box) const override;

  GPoint m_at;
  int32_t m_marker = 1;
};

/// Triangles over a list of vertices; each triangle's edges are visible or hidden.
class GPolyMesh : public GNode {
  DECLARE_SERIAL(GPolyMesh)
public:
  struct Triangle {
    int32_t v[3] = {0, 0, 0};
    uint8_t visible[3] = {1, 1, 1}; // the edge from v[i] to v[(i + 1) % 3]
    Vec3 normal;
  };
  GPolyMesh() = default;
  explicit GPolyMesh(std::vector<GPoint> vertices) : m_vertices(std::move(vertices)) {}

  int getVertexCount() const { return static_cast<int>(m_vertices.size()); }
  Vec3 getVertex(int i) const { return m_vertices[i]; }
  const std::vector<Triangle>& getTriangles() const { return m_triangles; }
  void addTriangle(const Triangle& t) { m_triangles.push_back(t); }
  void addToBox(Outline& box) const override;
  /// Exports the visible edges as lines.
  void exportTo(const Exporter& exporter) const override;

private:
  std::vector<GPoint> m_vertices;
  std::vector<Triangle> m_triangles; // not stored: imports regenerate them
};
