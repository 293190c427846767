/// \file CategoryInfoRows.h
/// The constant rows of the category facts table and of the parameter sources every model
/// category shares.
#pragma once

#include "params/CategoryInfo.h"

#include <cstdint>
#include <span>

struct ParamSourceRow {
  int32_t paramId;
  FieldSourceType source;
  ParamDataType dataType;
  int32_t nameId;
  int32_t sampleTextId;
  bool readOnly;
  bool unique;
};

struct CategoryInfoRow {
  int32_t id;
  ObjectType objectType;
  bool scheduleable;
  bool legendable;
  bool familyBased;
  bool okForInplaceFamily;
  TagType tagType;
  int32_t tagCategoryId;
  bool hasAttr;
  const wchar_t* owningDiscipline;
  const wchar_t* buildingSystem;
  std::span<const ParamSourceRow> sources;
};

/// "Comments" and "Mark".
std::span<const ParamSourceRow> instanceParamSourceRows();
/// "Type" and "Family" (the first two rows), then the seven every type has.
std::span<const ParamSourceRow> typeParamSourceRows();
/// The 37 rows, in ascending category id.
std::span<const CategoryInfoRow> categoryInfoRows();
