/// \file GroupMembership.h
/// The base of the records saying which group an element belongs to, kept and stored in the
/// element's membership array; the concrete memberships belong to the group kinds.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"

class GroupMembership : public AObject {
  DECLARE_SERIAL(GroupMembership)
public:
  ~GroupMembership() override;

  ElementId getGroupId() const { return m_groupId; }
  /// No pre-touch: the membership's element pre-touches itself.
  void setGroupId(ElementId id) { m_groupId = id; }

  /// Whether the group is a deletion parent of its member.
  virtual bool isDeletionParentOfMember() const = 0;

protected:
  GroupMembership() = default;
  explicit GroupMembership(ElementId groupId) : m_groupId(groupId) {}

private:
  ElementId m_groupId;
};
