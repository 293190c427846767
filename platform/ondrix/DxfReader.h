/// \file DxfReader.h
/// Reading drawing exchange files into plain records: layers, line types, blocks and the
/// entities of the model space and of each block. The reader checks what the library
/// hands over, so that what it returns is always safe to build from: blocks balanced and in
/// dependency order, every insert naming a block that exists, every value finite, every
/// angle within one turn and every polyface index inside its vertices.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ondrix {

struct Point3 {
  double x = 0, y = 0, z = 0;
};

/// MText is a note read as its plain content: its point and rotation are in world
/// coordinates, unlike a text's.
enum class EntityKind {
  Line,
  Arc,
  Circle,
  Ellipse,
  Polyline,
  Polyface,
  Text,
  Insert,
  Point,
  Solid,
  Face3D,
  Hatch,
  MText
};

/// One piece of a hatch's boundary, in the hatch's object coordinates: a line from `a` to
/// `b`, or a counter-clockwise circular or elliptical arc about `centre` (the ellipse's
/// major axis `majorAxis` relative to it, its minor axis `ratio` times as long) from
/// `startAngle` to `endAngle`, radians in [0, 2π).
struct HatchEdge {
  enum Type { Line = 1, Arc = 2, Ellipse = 3 };
  Type type = Line;
  Point3 a, b;
  Point3 centre;
  double radius = 0;
  Point3 majorAxis;
  double ratio = 1;
  double startAngle = 0, endAngle = 0;
};

/// A hatch's boundary loops with the pieces of each, and its pattern.
struct HatchInfo {
  std::vector<std::vector<HatchEdge>> loops;
  std::string pattern;
  bool solidFill = false;
  int families = 0;     // pattern line families (none for a solid fill)
  double spacing = 1;   // between the lines of the first family
  double angle = 0;     // radians
  double elevation = 0; // the boundary's height in object coordinates
};

/// One entity as read: its attributes and the geometry of its kind. Angles are radians
/// in [0, 2π); every string is UTF-8.
struct EntityInfo {
  EntityKind kind = EntityKind::Line;
  std::string layer;
  int color = 256; // 256: by layer, 0: by block, otherwise an index of the colour table
  std::string lineType;
  double thickness = 0;
  Point3 extrusion{0, 0, 1};
  /// Line: its two ends; arc, circle, ellipse, text, insert, point: the centre or insertion
  /// point first; polyline: its vertices; polyface: its vertices; solid, 3D face: corners.
  std::vector<Point3> points;
  std::vector<double> bulges; // polyline: one per vertex
  bool closed = false;
  double radius = 0;     // arc, circle
  Point3 majorAxis;      // ellipse: the end of its major axis, relative to the centre
  double ratio = 1;      // ellipse: minor over major
  double startAngle = 0; // arc, ellipse
  double endAngle = 0;   // arc, ellipse
  std::string text;      // text
  double height = 0;     // text
  double rotation = 0;   // text, insert
  std::string blockName; // insert
  Point3 scale{1, 1, 1}; // insert
  /// Polyface faces: zero-based vertex indices, -1 where a face has fewer than four.
  std::vector<std::array<int, 4>> faces;
  HatchInfo hatch; // hatch
};

struct LayerInfo {
  std::string name;
  int flags = 0;
  bool off = false;
  int color = 7;
  std::string lineType;
};

struct LineTypeInfo {
  std::string name;
  std::string description;
  std::vector<double> dashes;
};

struct BlockInfo {
  std::string name;
  int flags = 0; // 4: an external reference
  Point3 base;
  std::string xrefPath;
  std::vector<EntityInfo> entities;
};

struct DxfDrawing {
  std::string version; // $ACADVER, as written
  std::vector<LayerInfo> layers;
  std::vector<LineTypeInfo> lineTypes;
  /// Every block after each block it inserts.
  std::vector<BlockInfo> blocks;
  std::vector<EntityInfo> entities; // the model space
};

struct DxfReadResult {
  bool ok = false;
  std::string message;               // why the file was refused
  std::vector<std::string> warnings; // what was dropped from an accepted file
  /// The kinds of entity the file holds that are not read (SPLINE, DIMENSION, ...), each
  /// with how many there are, in the order first met.
  std::vector<std::pair<std::string, int>> notImported;
  DxfDrawing drawing;
};

/// Reads a file; refuses one that cannot be opened, a binary drawing file and a malformed
/// one, with a message.
DxfReadResult readDxfFile(const std::string& path);
/// Reads a file's bytes.
DxfReadResult readDxfMemory(const char* data, std::size_t size);

/// Brings an angle in radians within [0, 2π); false for a non-finite one.
bool normaliseAngle(double& radians);

} // namespace ondrix
