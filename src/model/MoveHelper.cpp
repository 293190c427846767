// The move helper: the base's answers for an element kind that adds nothing (no update of
// its own, no refusal, no snapping), and the moves of many picks or elements at once, with
// their groups expanded, each element's helper asked before and updated after the move.

#include "model/MoveHelper.h"

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "model/GroupHelper.h"
#include "model/SketchHelper.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/Pick.h"
#include "vospin/Picker.h"

#include <cmath>

MoveHelper::~MoveHelper() = default;

// Leaves the flag untouched, so a kind with this default does not clear what another helper set
// during the same update.
Err MoveHelper::afterMoveUpdate(ADocument*, const Pick&, ElementId, bool*) { return ErrSuccess; }

void MoveHelper::preMoveUpdate(ADocument*, const Arr<Pick*>&) {}

bool MoveHelper::shouldSuppressMove(const ControlledConstDocAccess& access,
                                    const Arr<Pick*>& picks) {
  // An element drawn in a sketch moves as the sketch's owner decides: the owner is asked
  // about the picks without its own whole-element picks.
  SketchHelper* sketch = m_pElement ? m_pElement->getSketchHelper() : nullptr;
  SketchOwner* owner = sketch ? sketch->getOwner(0) : nullptr;
  if (!owner) return false;
  // A copy, since the caller passes the same array on to other elements' helpers; the picks
  // themselves are shared.
  Arr<Pick*> reduced = picks;
  const Element* ownerElement = owner->getElement();
  if (ownerElement && ownerElement->id().isValid()) {
    // Walks backwards so that removing an entry does not shift one still to be visited.
    for (int i = reduced.size() - 1; i >= 0; --i) {
      const Pick* pick = reduced[i];
      // An empty tag path marks a whole-element pick; picks of parts of the owner stay in the list
      // and can still influence its answer.
      if (pick && pick->getTagPath().isEmpty() && pick->getElementId() == ownerElement->id())
        reduced.removeAt(i);
    }
  }
  MoveHelper* suppressing = owner->getSuppressingHelper();
  return suppressing && suppressing->shouldSuppressMove(access, reduced);
}

void MoveHelper::rotate(GLine*, double, Arr<Atom>*) {}

void MoveHelper::rotatePick(GLine*, double, const Pick&, Arr<Atom>*) {}

void MoveHelper::rotateWithIds(GLine* axis, double angle, const Arr<ElementId>& ids,
                               Arr<Atom>* atoms) {
  // The ids as whole-element picks: a helper that keeps its element where it is among
  // them keeps it here too, as a rotation of picks does.
  OwnerArr<Pick> made;
  // Borrowed pointers: `made` owns the picks and deletes them on return, so an override of
  // shouldSuppressMove must not keep them.
  Arr<Pick*> picks;
  for (ElementId id : ids) {
    made.append(new Pick(id));
    picks.append(made.last());
  }
  // A helper bound to no element passes an empty access; the default shouldSuppressMove then
  // answers false before using it.
  ControlledConstDocAccess access =
      m_pElement ? ControlledConstDocAccess(m_pElement->getControlledDocAccess())
                 : ControlledConstDocAccess();
  if (!shouldSuppressMove(access, picks)) rotate(axis, angle, atoms);
}

void MoveHelper::mirror(const Plane&, const Arr<ElementId>&, Arr<Atom>*) {}

void MoveHelper::addMoveParents(const Pick&, Arr<Atom>*) {}

Err MoveHelper::getSnapRefsAndFilter(const Pick*, const double*, OwnerArr<SegInPlaneRef>*,
                                     Owner<SnapMoveFilter>*) const {
  return ErrNotSupported;
}

Err MoveHelper::getSpecialAllowedDir(const Pick*, double*, bool*) const { return ErrNotSupported; }

Err MoveHelper::getActualMoveDir(const Pick*, double*) const { return ErrNotSupported; }

bool MoveHelper::doesCustomSnapping(const Pick*, Owner<PickFilter>*) { return false; }

void MoveHelper::getCustomSnappedMoveVec(const Pick*, const double*, double, const OwnerArr<Pick>&,
                                         bool, const double*, double*) {
  // A kind that answers true from doesCustomSnapping has to override this as well: the base writes
  // nothing to the output vector.
  DBG_ASSERT_MSG(false, "must be overriden");
}

bool MoveHelper::getConstrainingGeom(const Pick*, Owner<AObject>*, double*, bool*) { return false; }

// --- applying a change to picks ------------------------------------------------------------------

namespace {

// Compares by value rather than by pointer, so a newly made pick matches an older one of the same
// thing.
bool holdsEqual(const Arr<Pick*>& picks, const Pick& pick) {
  for (const Pick* held : picks)
    if (held && held->equalTo(pick)) return true;
  return false;
}

bool isRegisteredForUserChange(ADocument* doc, ElementId id) {
  const UndoMgrInterface* undo = doc->getUndoMgr();
  return undo && undo->isElementRegisteredForUserChange(id);
}

// Whether the element's own helper keeps it where it is.
bool suppressed(ADocument* doc, Element* element, const Arr<Pick*>& picks) {
  MoveHelper* helper = element->getMoveHelper();
  return helper && helper->shouldSuppressMove(ControlledConstDocAccess(doc), picks);
}

} // namespace

void expandGroupsInPickArray(ADocument* doc, const Arr<Pick*>& in, MoveHelper::MoveType type,
                             Arr<Pick*>* out, OwnerArr<Pick>* made, bool registerUserChange,
                             bool dropGroups) {
  // An output that is the input itself and already filled skips both branches: it holds the picks
  // and only needs the members added.
  if (out->isEmpty()) {
    *out = in;
  } else if (out != &in || dropGroups) {
    dbgWarn(__LINE__, __FILE__, "size assumption is wrong");
    return;
  }
  // Indexed because `out` may be `in`, which grows inside the loop. In that case appended members
  // are visited too, and a member that is itself a group is expanded in turn; with a separate
  // output only the groups originally picked are.
  for (int i = 0; i < in.size(); ++i) {
    const Pick* pick = in[i];
    Element* group = pick ? doc->getElement(pick->getElementId()) : nullptr;
    const GroupHelper* helper = group ? group->getGroupHelper() : nullptr;
    if (!helper || !helper->processMembersForMove(type)) continue;
    bool registered = registerUserChange && isRegisteredForUserChange(doc, group->id());
    Arr<ElementId> members;
    helper->getMemberIds(&members);
    for (ElementId member : members) {
      // The input is tested as well because dropGroups may already have taken a pick out of the
      // output. With groups A and B picked and A a member of B, A is dropped first and B's
      // expansion does not bring it back.
      auto* memberPick = new Pick(member);
      // Tested against the output, so that a member of two groups comes in once.
      if (!holdsEqual(*out, *memberPick) && !holdsEqual(in, *memberPick)) {
        // Ownership goes to `made` while `out` only borrows, so `made` has to outlive every use of
        // `out`.
        made->append(memberPick);
        out->append(memberPick);
        if (registered) doc->registerElementForUserChange(member);
      } else {
        delete memberPick;
      }
    }
    // The group goes only after its members are in. It is searched for by value, since earlier
    // removals make positions in the output differ from those in the input.
    if (dropGroups) {
      for (int j = 0; j < out->size(); ++j) {
        if ((*out)[j]->equalTo(*pick)) {
          out->removeAt(j);
          break;
        }
      }
    }
  }
}

void expandGroupsInIdArray(ADocument* doc, const Arr<ElementId>& in, MoveHelper::MoveType type,
                           Arr<ElementId>* out, bool registerUserChange) {
  // Unlike the pick version, this overwrites whatever a separate output held. Nothing is removed
  // later, so testing the output alone also covers the input ids.
  if (out != &in) *out = in;
  for (int i = 0; i < in.size(); ++i) {
    Element* group = doc->getElement(in[i]);
    const GroupHelper* helper = group ? group->getGroupHelper() : nullptr;
    if (!helper || !helper->processMembersForMove(type)) continue;
    bool registered = registerUserChange && isRegisteredForUserChange(doc, group->id());
    Arr<ElementId> members;
    helper->getMemberIds(&members);
    for (ElementId member : members) {
      if (out->contains(member)) continue;
      out->append(member);
      if (registered) doc->registerElementForUserChange(member);
    }
  }
}

bool MoveHelper::canMovePicks(ADocument* doc, MoveType, const Arr<Pick*>& picks) {
  Arr<Pick*> expanded;
  OwnerArr<Pick> made;
  // Registers nothing, because this is only a question and must not alter the document.
  expandGroupsInPickArray(doc, picks, MT_Move, &expanded, &made, false, false);
  for (const Pick* pick : expanded) {
    Element* element = doc->getElement(pick->getElementId());
    // One locked member is enough to refuse the whole set, unless its helper suppresses the move:
    // movePicks would leave that element in place anyway.
    if (element && element->isLocked() && !suppressed(doc, element, expanded)) return false;
  }
  return true;
}

void MoveHelper::preMoveUpdateElements(ADocument* doc, MoveType type, const Arr<Pick*>& picks) {
  Arr<Pick*> expanded;
  OwnerArr<Pick> made;
  // Members are registered for user change here, before anything moves; the other methods expand
  // the groups again without registering.
  expandGroupsInPickArray(doc, picks, type, &expanded, &made, true, false);
  for (const Pick* pick : expanded) {
    // Only whole-element picks get the update. Each helper receives the full expanded list, which
    // lives no longer than this call.
    if (!pick->getTagPath().isEmpty() || !pick->getElementId().isValid()) continue;
    Element* element = doc->getElement(pick->getElementId());
    if (MoveHelper* helper = element ? element->getMoveHelper() : nullptr)
      helper->preMoveUpdate(doc, expanded);
  }
}

void MoveHelper::movePicks(ADocument* doc, const Arr<Pick*>& picks, double* vector,
                           Arr<Atom>* atoms) {
  Arr<Pick*> expanded;
  OwnerArr<Pick> made;
  expandGroupsInPickArray(doc, picks, MT_Move, &expanded, &made, false, false);
  for (const Pick* pick : expanded) {
    // Looked up afresh for every pick, since moving one element may remove another.
    Element* element = doc->getElement(pick->getElementId());
    // A pick whose element went away is skipped.
    if (!element || element->isLocked() || suppressed(doc, element, expanded)) continue;
    // Goes through the element, not its helper, so an element without a helper moves too;
    // rotatePicks skips such elements.
    element->movePick(vector, *pick, atoms);
  }
}

void MoveHelper::rotatePicks(ADocument* doc, const Arr<Pick*>& picks, GLine* axis, double angle,
                             Arr<Atom>* atoms) {
  Arr<Pick*> expanded;
  OwnerArr<Pick> made;
  expandGroupsInPickArray(doc, picks, MT_Rotate, &expanded, &made, false, false);
  for (const Pick* pick : expanded) {
    Element* element = doc->getElement(pick->getElementId());
    MoveHelper* helper = element ? element->getMoveHelper() : nullptr;
    if (!helper || element->isLocked() || suppressed(doc, element, expanded)) continue;
    helper->rotatePick(axis, angle, *pick, atoms);
  }
}

void MoveHelper::rotateElements(ADocument* doc, const Arr<ElementId>& ids, GLine* axis,
                                double angle, Arr<Atom>* atoms) {
  Arr<ElementId> expanded;
  expandGroupsInIdArray(doc, ids, MT_Rotate, &expanded, false);
  for (ElementId id : expanded) {
    Element* element = doc->getElement(id);
    MoveHelper* helper = element ? element->getMoveHelper() : nullptr;
    // Suppression is not tested here because rotateWithIds does that itself; an override of it
    // takes over that duty.
    if (helper && !element->isLocked()) helper->rotateWithIds(axis, angle, expanded, atoms);
  }
}

void MoveHelper::mirrorElements(ADocument* doc, const Arr<ElementId>& ids, const Plane& plane,
                                Arr<Atom>* atoms) {
  Arr<ElementId> expanded;
  expandGroupsInIdArray(doc, ids, MT_Mirror, &expanded, false);
  for (ElementId id : expanded) {
    Element* element = doc->getElement(id);
    MoveHelper* helper = element ? element->getMoveHelper() : nullptr;
    // The base mirror does nothing, so a kind has to override it to be mirrored. The expanded ids
    // tell it what is mirrored along with it.
    if (helper && !element->isLocked()) helper->mirror(plane, expanded, atoms);
  }
}

Err MoveHelper::afterMoveUpdateElements(ADocument* doc, MoveType type, const Arr<Pick*>& picks,
                                        ElementId view, bool* flag) {
  Arr<Pick*> expanded;
  OwnerArr<Pick> made;
  expandGroupsInPickArray(doc, picks, type, &expanded, &made, false, false);
  // One local flag goes through all helpers, so each sees what earlier ones left in it, and
  // callers may pass a null `flag`.
  bool local = false;
  Err first = ErrSuccess;
  for (const Pick* pick : expanded) {
    Element* element = doc->getElement(pick->getElementId());
    MoveHelper* helper = element ? element->getMoveHelper() : nullptr;
    if (!helper) continue;
    Err err = helper->afterMoveUpdate(doc, *pick, view, &local);
    // Later helpers still run after a failure, so every element gets its update; answers of
    // success, 5 and 7 return 5.
    if (first == ErrSuccess) first = err;
  }
  if (flag) *flag = local;
  return first;
}

// Projects `m` on each direction, adjusts each length on its own and adds the results up. The
// directions should be of unit length and perpendicular, or the sum does not reproduce the vector.
// With m (5.02, 3, 0), r (4, 0.5, 0), t 0.1, x with lengths {5, 10} and y with {3}, the result is
// (5, 3, 0); with oneAxis it is (5, 2.5, 0).
void findSnappedMoveVecSimple(const double* m, double t, bool oneAxis, const double* r, double* out,
                              const double* dir1, const Arr<double>* lengths1, const double* dir2,
                              const Arr<double>* lengths2) {
  struct Dir {
    const double* d;
    const Arr<double>* lengths;
    bool free;
  };
  Dir dirs[2];
  int n = 0;
  if (dir1) dirs[n++] = {dir1, lengths1, false};
  if (dir2) dirs[n++] = {dir2, lengths2, false};
  auto dot = [](const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  if (oneAxis && n == 2) {
    int best = 0;
    // Only the direction along which `r` reaches further keeps its lengths. The small margin makes
    // a tie go to the first direction, whatever the rounding.
    if (std::fabs(dot(r, dirs[1].d)) > std::fabs(dot(r, dirs[0].d)) + 1e-9) best = 1;
    dirs[1 - best].free = true;
  }
  // Cleared before `m` and `r` are read, so `out` must not be the same array as either. With no
  // direction given it stays zero.
  out[0] = out[1] = out[2] = 0.0;
  for (int i = 0; i < n; ++i) {
    const Dir& dir = dirs[i];
    double p = dot(m, dir.d), rd = dot(r, dir.d), c = p;
    // A freed direction, or one along which `r` is shorter than the tolerance, ignores the lengths
    // and takes the projection less that of `r`: 3 - 0.5 = 2.5 for y in the example.
    if (dir.free || std::fabs(rd) < t) {
      c = p - rd;
    } else if (dir.lengths) {
      for (double length : *dir.lengths) {
        // The first length within tolerance wins, not the nearest, so list order matters: 5.02
        // with {4.95, 5} and t 0.1 gives 4.95. Without a match the projection stays as it is.
        if (std::fabs(length - p) < t) {
          c = length;
          break;
        }
      }
    }
    for (int k = 0; k < 3; ++k) out[k] += c * dir.d[k];
  }
}
