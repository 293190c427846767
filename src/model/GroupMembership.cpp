#include "model/GroupMembership.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(GroupMembership, AObject)

ADDTable GroupMembership::describe() {
  return ADDTable(1).field<&GroupMembership::m_groupId>("m_groupId");
}

GroupMembership::~GroupMembership() = default;
