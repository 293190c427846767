/// \file LineStyle.h
/// A line pattern: a name and the dashes, dots and spaces that lines drawn with it repeat,
/// with lengths on the sheet in the document's length unit.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/StoredDomain.h"
#include "vospin/StyleIds.h"

#include <cstdint>

enum class LineSegmentType : int32_t { Dash = 0, Space = 1, Dot = 2, Unset = 3 };
template <>
struct StoredDomain<LineSegmentType>
    : StoredRange<int64_t(LineSegmentType::Dash), int64_t(LineSegmentType::Unset)> {};

class LineSegment {
  DECLARE_VALUE_CLASS(LineSegment)
public:
  LineSegment() = default;
  /// A dot has no length: whatever is given, it keeps 0.
  LineSegment(LineSegmentType type, double length)
      : m_type(type), m_length(type == LineSegmentType::Dot ? 0.0 : length) {}

  LineSegmentType getType() const { return m_type; }
  double getLength() const { return m_length; }

  friend bool operator==(const LineSegment&, const LineSegment&) = default;

private:
  LineSegmentType m_type = LineSegmentType::Unset;
  double m_length = 0.0;
};

class LineStyle {
  DECLARE_VALUE_CLASS(LineStyle)
public:
  LineStyle() = default;
  LineStyle(const AString& name, Arr<LineSegment> segments)
      : m_name(name), m_segments(std::move(segments)) {}

  /// The id the style is held under in its table; -1 for a style not (yet) in one.
  LineStyleId getId() const { return m_id; }
  void setId(LineStyleId id) { m_id = id; }
  const AString& getName() const { return m_name; }
  void setName(const AString& name) { m_name = name; }

  const Arr<LineSegment>& getSegments() const { return m_segments; }
  void setSegments(Arr<LineSegment> segments) { m_segments = std::move(segments); }
  void addSegment(LineSegmentType type, double length) {
    m_segments.append(LineSegment(type, length));
  }
  /// The pattern as drawing lengths: `pixels` the stroke and gap lengths in pixels
  /// (strokes at even places, a zero filling in where two strokes or two gaps meet),
  /// `pixelsPerUnit` pixels to a unit of length, strokes at least `minimumStroke` pixels,
  /// a dot `dotPixels` long; `lengths` the same in units of length. `offset` is not used.
  /// Either output may be null.
  void convertToStyleArr(double pixelsPerUnit, double minimumStroke, double offset, int dotPixels,
                         Arr<unsigned>* pixels, Arr<double>* lengths) const;

  friend bool operator==(const LineStyle&, const LineStyle&) = default;

private:
  LineStyleId m_id;
  AString m_name;
  Arr<LineSegment> m_segments;
};
