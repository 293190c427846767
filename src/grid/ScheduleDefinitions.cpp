// The document's schedule definitions: stored, checked when read, changed only through
// the undo barrier, and carried along when views are deleted or merged.

#include "grid/ScheduleDefinitions.h"

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"

#include <cmath>
#include <string>

IMPLEMENT_VALUE_CLASS(ScheduleFieldGroup)

ADDTable ScheduleFieldGroup::describe() {
  return ADDTable(1)
      .field<&ScheduleFieldGroup::m_firstField>("m_firstField")
      .field<&ScheduleFieldGroup::m_lastField>("m_lastField")
      .field<&ScheduleFieldGroup::m_caption>("m_caption");
}

IMPLEMENT_VALUE_CLASS(ScheduleDefinition)

ADDTable ScheduleDefinition::describe() {
  return ADDTable(1)
      .field<&ScheduleDefinition::m_viewId>("m_viewId")
      .field<&ScheduleDefinition::m_categoryId>("m_categoryId")
      .field<&ScheduleDefinition::m_paramIds>("m_paramIds")
      .field<&ScheduleDefinition::m_widths>("m_widths")
      .field<&ScheduleDefinition::m_groups>("m_groups");
}

bool ScheduleDefinition::isConsistent() const {
  if (m_widths.size() != m_paramIds.size()) return false;
  // NaN fails every comparison, so w <= 0.0 alone would let it through; isfinite stops NaN and
  // infinity alike.
  for (double w : m_widths)
    if (!std::isfinite(w) || w <= 0.0) return false;
  // With four fields, a group 0 to 1 moves this to 2, so a next group 2 to 3 passes and one of 1
  // to 2 fails. Gaps between groups are allowed. A definition without fields can hold no group, as
  // even a last field of 0 is past the end.
  int after = 0; // the first field a further group may start at
  for (const ScheduleFieldGroup& g : m_groups) {
    if (g.m_firstField < after || g.m_lastField < g.m_firstField ||
        g.m_lastField >= m_paramIds.size())
      return false;
    after = g.m_lastField + 1;
  }
  return true;
}

IMPLEMENT_SERIAL(ScheduleDefinitions, AppInfo)

ADDTable ScheduleDefinitions::describe() {
  return ADDTable(1)
      .field<&ScheduleDefinitions::m_definitions>("m_definitions")
      .postRead<&ScheduleDefinitions::postRead>();
}

ScheduleDefinitions::ScheduleDefinitions(ADocument* doc) : AppInfo(doc) {}

ScheduleDefinitions::~ScheduleDefinitions() = default;

// A linear search; set and postRead keep view ids unique, so the first match is the only one. The
// index holds until the array next changes.
int ScheduleDefinitions::indexOf(ElementId view) const {
  for (int i = 0; i < m_definitions.size(); ++i)
    if (m_definitions[i].m_viewId == view) return i;
  return -1;
}

// The pointer leads into m_definitions, so it must not be kept across a set or remove.
const ScheduleDefinition* ScheduleDefinitions::find(ElementId view) const {
  int i = indexOf(view);
  return i < 0 ? nullptr : &m_definitions[i];
}

bool ScheduleDefinitions::set(const ScheduleDefinition& definition) {
  // A definition without a valid view id is refused as well, since the id is the key it is found
  // by.
  if (!definition.isConsistent() || !definition.m_viewId.isValid()) return false;
  int i = indexOf(definition.m_viewId);
  // Storing an equal definition again counts as success but skips the undo record.
  if (i >= 0 && m_definitions[i] == definition) return true;
  // Has to come before the assignment or append, so that undo records the array as it was.
  preTouchAppInfo();
  if (i >= 0)
    m_definitions[i] = definition;
  else
    m_definitions.append(definition);
  return true;
}

void ScheduleDefinitions::remove(ElementId view) {
  int i = indexOf(view);
  if (i < 0) return;
  preTouchAppInfo();
  m_definitions.removeAt(i);
}

Err ScheduleDefinitions::onElementDeletion(const Arr<ElementId>& deleted, ADocument*) {
  if (m_definitions.isEmpty()) return ErrSuccess;
  // Ids that are no schedule views pass through remove without effect, so the whole deleted list
  // can be handed over unfiltered.
  for (ElementId id : deleted) remove(id);
  return ErrSuccess;
}

void ScheduleDefinitions::mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo* other,
                                        const qel::Set<ElementId>& notTaken,
                                        const qel::Map<Identifier, Identifier>& idMap) {
  const auto* theirs = downcastAppInfo<ScheduleDefinitions>(other);
  if (!theirs) return;
  // An id the map does not know is kept as it is, so a category or parameter that was not copied
  // still refers to the same number.
  auto mapped = [&idMap](ElementId id) {
    const Identifier* to = idMap.find(id);
    return to ? ElementId(*to) : id;
  };
  for (const ScheduleDefinition& definition : theirs->m_definitions) {
    const Identifier* view = idMap.find(definition.m_viewId);
    // The view must have a copy here, must not be listed as not taken, and its copy must have no
    // definition yet. As find also sees what earlier turns of this loop stored, the first
    // definition for a copy wins.
    if (!view || notTaken.contains(definition.m_viewId) || find(ElementId(*view))) continue;
    // The other document's definition stays untouched; only this copy gets its ids translated
    // before set stores it.
    ScheduleDefinition copy = definition;
    copy.m_viewId = ElementId(*view);
    copy.m_categoryId = mapped(copy.m_categoryId);
    for (ElementId& param : copy.m_paramIds) param = mapped(param);
    set(copy);
  }
}

void ScheduleDefinitions::postRead(uint32_t) {
  for (int i = 0; i < m_definitions.size(); ++i) {
    const ScheduleDefinition& d = m_definitions[i];
    if (!d.isConsistent())
      throw Archive::Exception("the schedule definition of view " +
                               std::to_string(d.m_viewId.asInt()) +
                               " does not agree with its fields");
    // Each definition is compared with the ones before it, which covers every pair once and
    // reports a duplicate at its second occurrence.
    for (int j = 0; j < i; ++j)
      if (m_definitions[j].m_viewId == d.m_viewId)
        throw Archive::Exception("two schedule definitions for view " +
                                 std::to_string(d.m_viewId.asInt()));
  }
}
