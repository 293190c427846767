/*
 * Stores the group id of a membership and supplies the do-nothing defaults of its virtual
 * operations, so a group kind overrides just those that concern it.
 */
#include "model/GroupMembership.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(GroupMembership, AObject)

ADDTable GroupMembership::describe() {
  return ADDTable(1).field<&GroupMembership::m_groupId>("m_groupId");
}

GroupMembership::~GroupMembership() = default;

// The flag is not written either, so a caller must initialise it before the call.
void GroupMembership::addCorrespMembersInOtherGroups(Element*, qel::Set<ElementId>*,
                                                     const qel::Closure1<ElementId, bool>*,
                                                     bool*) const {}

void GroupMembership::addDeletionParents(qel::Set<ElementId>*, DependencySets*,
                                         qel::Set<ElementId>*) {}

void GroupMembership::updateForDeletion(ElementId, const qel::Closure1<ElementId, bool>&,
                                        ADocument*) {}
