#include "vospin/LineStyleTable.h"

#include "tarnel/ADDTable.h"
#include "vospin/StyleTableRules.h"

IMPLEMENT_SERIAL(LineStyleTable, AObject)

ADDTable LineStyleTable::describe() {
  return ADDTable(1).field<&LineStyleTable::m_styles>("m_styles");
}

Err LineStyleTable::addLineStyle(const LineStyle& style, LineStyleId wanted, LineStyleId* id) {
  int holder = indexOfName(style.getName());
  vospin_detail::Admission a = vospin_detail::admitEntry(
      m_pIdSource, style.getName(), wanted, indexOf(wanted) >= 0,
      holder >= 0 ? m_styles[holder].getId() : LineStyleId());
  if (a.err == ErrSuccess) {
    m_styles.append(style);
    m_styles.last().setId(a.id);
  }
  if (id) *id = a.id;
  return a.err;
}

bool LineStyleTable::getLineStyle(LineStyleId id, LineStyle* style) const {
  int i = indexOf(id);
  if (i >= 0) {
    if (style) *style = m_styles[i];
    return true;
  }
  if (!vospin_detail::mayHaveDefault(id)) return false;
  return findDefData(id, style);
}

bool LineStyleTable::getName(LineStyleId id, AString* name) const {
  LineStyle style;
  if (!getLineStyle(id, &style)) return false;
  if (name) *name = style.getName();
  return true;
}

LineStyleId LineStyleTable::getIndex(const AString& name) const {
  int i = indexOfName(name);
  return i >= 0 ? m_styles[i].getId() : LineStyleId();
}

Arr<AString> LineStyleTable::getAllLineStyles() const {
  Arr<AString> names;
  names.reserve(m_styles.size());
  for (const LineStyle& s : m_styles) names.append(s.getName());
  return names;
}

Arr<LineStyleId> LineStyleTable::getIds() const {
  Arr<LineStyleId> ids;
  ids.reserve(m_styles.size());
  for (const LineStyle& s : m_styles) ids.append(s.getId());
  return ids;
}

bool LineStyleTable::findDefData(LineStyleId id, LineStyle* style) const {
  if (!m_findDefData) return false;
  LineStyle found;
  if (!m_findDefData(m_pUnits, id, &found)) return false;
  found.setId(id);
  if (style) *style = found;
  return true;
}

void LineStyleTable::assign(const LineStyleTable& other) {
  if (&other == this) return;
  m_styles = other.m_styles;
  m_findDefData = other.m_findDefData;
  m_pUnits = other.m_pUnits;
}

int LineStyleTable::indexOf(LineStyleId id) const {
  if (!id.isValid()) return -1;
  for (int i = 0; i < m_styles.size(); ++i)
    if (m_styles[i].getId() == id) return i;
  return -1;
}

int LineStyleTable::indexOfName(const AString& name) const {
  for (int i = 0; i < m_styles.size(); ++i)
    if (m_styles[i].getName().compareNoCase(name) == 0) return i;
  return -1;
}
