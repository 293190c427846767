/// \file CategoryInfo.h
/// The facts of a built-in category (schedules, legends, families, tags, discipline and the
/// parameters it offers) and the description of one parameter a category offers.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

#include <cstdint>

/// Where the value of a category parameter lives.
enum FieldSourceType : int32_t {
  FST_Instance = 0, ///< on the element itself
  FST_Type = 1,     ///< on the element's type
};

/// The kind of data of a parameter source; it decides the definition made for it.
enum ParamDataType : int32_t {
  PDT_Text = 0,
  PDT_WebAddress = 1,
  PDT_Number = 2,
  PDT_Integer = 3,
  PDT_Length = 4,
  PDT_YesNo = 5,
  PDT_Currency = 6,
  PDT_Finish = 7,
  PDT_Material = 8,
};

enum ObjectType : int32_t {
  OT_Annotation = 2,
  OT_Model = 3,
};

/// How elements of a category are tagged.
enum TagType : int32_t {
  TT_None = 0,      ///< not tagged
  TT_OwnTags = 1,   ///< by a category of tags of its own ("Casework Tags")
  TT_Dedicated = 2, ///< by a dedicated tag or head category ("Door Tag", "Section Head")
};

/// One parameter a category offers. Sources are ordered by parameter id alone, so a set
/// holds at most one per parameter and keeps the first inserted.
class ParamSource {
public:
  /// Field source 0, parameter -1000000, text, everything else 0 or false.
  ParamSource() = default;
  /// The key form, for look-ups in a set.
  explicit ParamSource(ElementId paramId) : m_paramId(paramId) {}
  /// Note the order: the parameter id comes first.
  ParamSource(ElementId paramId, FieldSourceType source, ParamDataType dataType, int nameId,
              int sampleTextId, bool readOnly, bool unique)
      : m_fieldSource(source), m_paramId(paramId), m_dataType(dataType), m_nameId(nameId),
        m_sampleTextId(sampleTextId), m_readOnly(readOnly), m_unique(unique) {}

  FieldSourceType getFieldSourceType() const { return m_fieldSource; }
  ElementId getParamId() const { return m_paramId; }
  ParamDataType getParamDataType() const { return m_dataType; }
  /// The string id of the parameter's caption.
  int getResId() const { return m_nameId; }
  /// The string id of a sample value.
  int getSampleTextResId() const { return m_sampleTextId; }
  bool getReadOnly() const { return m_readOnly; }
  bool getUnique() const { return m_unique; }

  friend bool operator<(const ParamSource& a, const ParamSource& b) {
    return a.m_paramId < b.m_paramId;
  }

private:
  FieldSourceType m_fieldSource = FST_Instance;
  ElementId m_paramId = ElementId(-1000000);
  ParamDataType m_dataType = PDT_Text;
  int32_t m_nameId = 0;
  int32_t m_sampleTextId = 0;
  bool m_readOnly = false;
  bool m_unique = false;
};

using ParamSourceSet = qel::Set<ParamSource>;

/// The facts of one built-in category; ordered by category id alone.
class CategoryInfo {
public:
  CategoryInfo() = default;
  /// The key form, for look-ups in a set.
  explicit CategoryInfo(ElementId category) : m_categoryId(category) {}
  /// Note the order of the arguments, which is not that of the fields.
  CategoryInfo(ElementId category, ObjectType objectType, bool scheduleable, bool legendable,
               bool familyBased, TagType tagType, ElementId tagCategory, bool hasAttr,
               const AString& owningDiscipline, const AString& buildingSystem,
               const ParamSourceSet& params, bool okForInplaceFamily)
      : m_categoryId(category), m_objectType(objectType), m_scheduleable(scheduleable),
        m_legendable(legendable), m_familyBased(familyBased),
        m_okForInplaceFamily(okForInplaceFamily), m_tagType(tagType), m_tagCategoryId(tagCategory),
        m_owningDiscipline(owningDiscipline), m_buildingSystem(buildingSystem), m_hasAttr(hasAttr),
        m_params(params) {}

  ElementId getCategoryId() const { return m_categoryId; }
  ObjectType getObjectType() const { return m_objectType; }
  bool getScheduleable() const { return m_scheduleable; }
  bool getLegendable() const { return m_legendable; }
  bool getFamilyBased() const { return m_familyBased; }
  bool getOkForInplaceFamily() const { return m_okForInplaceFamily; }
  TagType getTagType() const { return m_tagType; }
  /// -1 when the category is not tagged.
  ElementId getTagCategoryId() const { return m_tagCategoryId; }
  /// A one-letter discipline code, or empty.
  AString getOwningDiscipline() const { return m_owningDiscipline; }
  AString getBuildingSystem() const { return m_buildingSystem; }
  /// Whether the shared type parameters apply to the category.
  bool hasAttr() const { return m_hasAttr; }
  /// The category's own parameter sources.
  const ParamSourceSet& getParams() const { return m_params; }

  friend bool operator<(const CategoryInfo& a, const CategoryInfo& b) {
    return a.m_categoryId < b.m_categoryId;
  }

private:
  ElementId m_categoryId;
  ObjectType m_objectType = ObjectType(0);
  bool m_scheduleable = false;
  bool m_legendable = false;
  bool m_familyBased = false;
  bool m_okForInplaceFamily = false;
  TagType m_tagType = TT_None;
  ElementId m_tagCategoryId;
  AString m_owningDiscipline;
  AString m_buildingSystem;
  bool m_hasAttr = false;
  ParamSourceSet m_params;
};
