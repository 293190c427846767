/// \file Category.h
/// The record of one category or subcategory: its parent, name, kind and flag word. Its own
/// id is the key a table holds it under.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/ElementId.h"
#include "tarnel/StoredDomain.h"

#include <cstdint>

/// The kind of a category; the values are single bits.
enum CategoryType : int32_t {
  CT_Model = 1,
  CT_Annotation = 2,
  CT_InternalObjectStyles = 4,
};
template <>
struct StoredDomain<CategoryType> : StoredValues<CT_Model, CT_Annotation, CT_InternalObjectStyles> {
};

/// The bits of a category's flag word.
enum CategoryFlag : int32_t {
  /// Not shown to users: lists the user picks from leave the category out.
  CF_NotShownToUsers = 4,
  /// Styles lines drawn inside annotation symbols (title blocks, section and callout heads)
  /// rather than elements of the model; kept with the category for the modules that draw them.
  CF_SymbolLines = 8,
  /// The user may not give the category another name, or delete it; set only by those who
  /// forbid it, so that categories of older documents stay the user's to change.
  CF_NoRename = 16,
  CF_NoDelete = 32,
  /// The category is switched off in the views.
  CF_Hidden = 64,
};

class Category : public AObject {
  DECLARE_SERIAL(Category)
public:
  Category() = default;
  /// `parentId` is -1 for a top-level category; `flags` is the flag word as given.
  Category(ElementId parentId, const AString& name, CategoryType type, int32_t flags)
      : m_parentId(parentId), m_name(name), m_categoryType(type), m_flags(flags) {}

  ElementId getParentId() const { return m_parentId; }
  bool isSubcategory() const { return m_parentId.isValid(); }
  const AString& getName() const { return m_name; }
  void setName(const AString& name) { m_name = name; }
  CategoryType getCategoryType() const { return m_categoryType; }
  int32_t getFlags() const { return m_flags; }
  void setFlags(int32_t flags) { m_flags = flags; }
  bool hasFlag(CategoryFlag flag) const { return (m_flags & flag) != 0; }
  bool isNotShownToUsers() const { return hasFlag(CF_NotShownToUsers); }
  bool getAllowRename() const { return !hasFlag(CF_NoRename); }
  void setAllowRename(bool allow) { setFlag(CF_NoRename, !allow); }
  bool getAllowDelete() const { return !hasFlag(CF_NoDelete); }
  void setAllowDelete(bool allow) { setFlag(CF_NoDelete, !allow); }
  bool isCategoryVisible() const { return !hasFlag(CF_Hidden); }
  void setCategoryVisible(bool visible) { setFlag(CF_Hidden, !visible); }
  void setVisibleToUser(bool visible) { setFlag(CF_NotShownToUsers, !visible); }
  void setFlag(CategoryFlag flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }

  friend bool operator==(const Category& a, const Category& b) {
    return a.m_parentId == b.m_parentId && a.m_name == b.m_name &&
           a.m_categoryType == b.m_categoryType && a.m_flags == b.m_flags;
  }

private:
  ElementId m_parentId;
  AString m_name;
  CategoryType m_categoryType = CT_Model;
  int32_t m_flags = 0;
};

/// Whether a category id names a user category, which is an element of the document (ids
/// of 0 or more); built-in categories have negative ids and -1 names none.
inline bool isCategoryElemId(ElementId id) { return id.asInt() >= 0; }
