/*
 * Keeps styles and sub-styles in one flat array, in the order they were added, and finds them by
 * scanning it. A sub-style is tied to its style by name alone, so addStyle needs the style to be
 * there first. The name lookups ignore case and share that order.
 */
#include "vospin/ObjectStyles.h"

#include "tarnel/ADDTable.h"
#include "tarnel/IdentifierSource.h"
#include "vospin/PenWidthTable.h"

IMPLEMENT_VALUE_CLASS(ObjectStyle)

ADDTable ObjectStyle::describe() {
  return ADDTable(1)
      .field<&ObjectStyle::m_id>("m_id")
      .field<&ObjectStyle::m_name>("m_name")
      .field<&ObjectStyle::m_subName>("m_subName")
      .field<&ObjectStyle::m_penNumber>("m_penNumber", 0, PenWidthTable::kPenCount)
      .field<&ObjectStyle::m_colorId>("m_colorId")
      .field<&ObjectStyle::m_lineStyleId>("m_lineStyleId")
      .field<&ObjectStyle::m_materialId>("m_materialId")
      .field<&ObjectStyle::m_categoryType>("m_categoryType")
      .field<&ObjectStyle::m_flags>("m_flags");
}

IMPLEMENT_SERIAL(ObjectStyles, AObject)

ADDTable ObjectStyles::describe() { return ADDTable(1).field<&ObjectStyles::m_styles>("m_styles"); }

Err ObjectStyles::addStyle(const ObjectStyle& style, ObjectStyleId* id) {
  // Every exit goes through here, so `id` is written on failure too: -1, or the clashing id for
  // ErrDuplicate.
  auto result = [id](Err err, ObjectStyleId given) {
    if (id) *id = given;
    return err;
  };
  if (style.getName().isEmpty()) return result(ErrEmptyName, ObjectStyleId());
  if (style.isSubStyle() && indexOf(style.getName(), AString()) < 0)
    return result(ErrNotFound, ObjectStyleId());
  if (indexOf(style.getName(), style.getSubName()) >= 0)
    return result(ErrNameInUse, ObjectStyleId());
  ObjectStyleId given = style.getId();
  if (given.isValid()) {
    for (const ObjectStyle& s : m_styles)
      if (s.getId() == given) return result(ErrDuplicate, given);
  } else {
    // Reached after the name checks, so a style refused for its name uses up no id from the
    // source.
    if (!m_pIdSource) return result(ErrFailure, ObjectStyleId());
    given = ObjectStyleId(m_pIdSource->next().asInt());
  }
  m_styles.append(style);
  // The id goes on the stored copy; the caller's `style` keeps its own.
  m_styles.last().setId(given);
  return result(ErrSuccess, given);
}

Arr<AString> ObjectStyles::getStyleNames() const {
  Arr<AString> names;
  for (const ObjectStyle& s : m_styles)
    if (!s.isSubStyle()) names.append(s.getName());
  return names;
}

Arr<AString> ObjectStyles::getSubStyleNames(const AString& name) const {
  Arr<AString> names;
  for (const ObjectStyle& s : m_styles)
    if (s.isSubStyle() && s.getName().compareNoCase(name) == 0) names.append(s.getSubName());
  return names;
}

// The pointer leads into m_styles, so don't hold it across addStyle or assign.
const ObjectStyle* ObjectStyles::getStyle(const AString& name, const AString& subName) const {
  int i = indexOf(name, subName);
  return i >= 0 ? &m_styles[i] : nullptr;
}

void ObjectStyles::assign(const ObjectStyles& other) {
  if (&other != this) m_styles = other.m_styles;
}

// An empty `subName` matches only the top-level entry, since both parts must agree.
int ObjectStyles::indexOf(const AString& name, const AString& subName) const {
  for (int i = 0; i < m_styles.size(); ++i)
    if (m_styles[i].getName().compareNoCase(name) == 0 &&
        m_styles[i].getSubName().compareNoCase(subName) == 0)
      return i;
  return -1;
}
