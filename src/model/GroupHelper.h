/// \file GroupHelper.h
/// The group behaviour helper of group element kinds: the members of the group, and whether
/// they are deletion parents of it. The element base owns it and asks these two questions.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"

class GroupHelper {
public:
  virtual ~GroupHelper();

  /// Appends the ids of the group's members.
  virtual void getMemberIds(Arr<ElementId>* ids) const = 0;
  /// Whether deleting a member deletes the group.
  virtual bool areMembersTotalParents() const = 0;
  /// Whether moving (1), rotating (2) or mirroring (3) the group carries its members.
  virtual bool processMembersForMove(int /*moveType*/) const { return false; }
  /// Whether a cut refers to the group without copying it, as it does to a type.
  virtual bool retainGroupAsParentInCutting() const { return false; }
  /// Whether picking prefers the group to the other graphics under the cursor.
  virtual bool highPrioritySelectable() const { return false; }

protected:
  GroupHelper() = default;
};
