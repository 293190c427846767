/// \file ProjectStyleRows.h
/// The constant tables a new project's styles come from: the built-in category rows, the
/// default pens, colours, line patterns and render styles.
#pragma once

#include "tarnel/ElementId.h"
#include "vospin/Category.h"
#include "vospin/LineStyle.h"

#include <cstdint>
#include <span>

/// One built-in category: its name, its default graphic style, its flag word, its kind and
/// where it sits. The order of the rows decides the ids of a new project's style elements.
struct BuiltInCategoryRow {
  int32_t nameId;
  int32_t pen;
  int32_t colorId;
  int32_t materialId;  ///< -1 none
  int32_t lineStyleId; ///< -1 none, -10 the solid line
  int32_t flag;        ///< the Category's flag word
  CategoryType type;
  int32_t id;
  int32_t parentId; ///< -1 for a top-level category
};

/// The 132 rows; each subcategory follows its parent.
std::span<const BuiltInCategoryRow> builtInCategoryRows();
/// The row of a built-in category, or null.
const BuiltInCategoryRow* findBuiltInCategoryRow(ElementId id);

/// Ids that named built-in categories once and must never be defined again.
std::span<const int32_t> obsoleteBuiltInCategoryIds();
bool isObsoleteBuiltInCategoryId(ElementId id);

/// The drawing scales model pens have widths for (paper length over model length).
std::span<const double> defaultPenScales();
/// One pen's widths in inches: one per default scale, and its annotation width.
struct DefaultPenRow {
  double model[6];
  double annotation;
};
/// Pens 1 to 16, in order.
std::span<const DefaultPenRow> defaultPenRows();

struct DefaultColorRow {
  int32_t nameId;
  uint32_t color; ///< 0x00BBGGRR
  int32_t colorId;
};
std::span<const DefaultColorRow> defaultColorRows();

struct DefaultLineSegment {
  LineSegmentType type;
  double inches; ///< 0 for a dot
};
struct DefaultLineStyleRow {
  int32_t nameId;
  int32_t segmentCount;
  DefaultLineSegment segments[8];
  int32_t lineStyleId;
};
std::span<const DefaultLineStyleRow> defaultLineStyleRows();

struct DefaultMaterialRow {
  int32_t nameId;
  int32_t colorId;
  float transparency;
  bool glow;
  float smoothness;
  int32_t shininess;
  int32_t textureNameId; ///< 0: no text
  int32_t materialId;
};
std::span<const DefaultMaterialRow> defaultMaterialRows();
