/// \file GroupMembership.h
/// The base of the records saying which group an element belongs to, kept and stored in the
/// element's membership array; the concrete memberships belong to the group kinds.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelClosure.h"
#include "tarnel/QelSet.h"

class ADocument;
class DependencySets;
class Element;

class GroupMembership : public AObject {
  DECLARE_SERIAL(GroupMembership)
public:
  ~GroupMembership() override;

  ElementId getGroupId() const { return m_groupId; }
  /// No pre-touch: the membership's element pre-touches itself.
  void setGroupId(ElementId id) { m_groupId = id; }

  /// Whether the group is a deletion parent of its member.
  virtual bool isDeletionParentOfMember() const = 0;
  /// Adds the members of other groups that correspond to `member` in this group. Given a
  /// deletion test and a flag, a group kind may set the flag to say that the member cannot
  /// survive. The base adds nothing.
  virtual void addCorrespMembersInOtherGroups(Element* member, qel::Set<ElementId>* ids,
                                              const qel::Closure1<ElementId, bool>* isDeleted,
                                              bool* mustGo) const;
  /// The base adds nothing.
  virtual void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                  qel::Set<ElementId>* referenced);
  /// The base changes nothing.
  virtual void updateForDeletion(ElementId member, const qel::Closure1<ElementId, bool>& isDeleted,
                                 ADocument* doc);

protected:
  GroupMembership() = default;
  explicit GroupMembership(ElementId groupId) : m_groupId(groupId) {}

private:
  ElementId m_groupId;
};
