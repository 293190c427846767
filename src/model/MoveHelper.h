/// \file MoveHelper.h
/// The move, rotate and mirror helper that element kinds create on first request: bound to
/// its element, it rotates and mirrors it, updates it around a move, may refuse to move
/// with a set of picks and may snap the move vector itself. The element base owns it.
#pragma once

#include "regen/Atom.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"

class ADocument;
class AObject;
class ControlledConstDocAccess;
class Element;
class GLine;
class Pick;
class PickFilter;
class Plane;
class SegInPlaneRef;
class SnapMoveFilter;

class MoveHelper {
public:
  /// 1 move, 2 rotate, 3 mirror.
  enum MoveType : int { MT_Move = 1, MT_Rotate = 2, MT_Mirror = 3 };

  virtual ~MoveHelper();

  virtual Err afterMoveUpdate(ADocument* doc, const Pick& pick, ElementId view, bool* flag);
  virtual void preMoveUpdate(ADocument* doc, const Arr<Pick*>& picks);
  /// Whether the element stays where it is when it is among the moved picks. By default an
  /// element drawn in a sketch asks the sketch owner's suppressing helper, with the picks
  /// less the owner's own whole-element picks; any other element moves.
  virtual bool shouldSuppressMove(const ControlledConstDocAccess& access, const Arr<Pick*>& picks);
  virtual void rotate(GLine* axis, double angle, Arr<Atom>* atoms);
  virtual void rotatePick(GLine* axis, double angle, const Pick& pick, Arr<Atom>* atoms);
  /// Rotates the element unless it suppresses a move of `ids` as whole-element picks.
  virtual void rotateWithIds(GLine* axis, double angle, const Arr<ElementId>& ids,
                             Arr<Atom>* atoms);
  virtual void mirror(const Plane& plane, const Arr<ElementId>& ids, Arr<Atom>* atoms);
  virtual void addMoveParents(const Pick& pick, Arr<Atom>* atoms);
  virtual Err getSnapRefsAndFilter(const Pick* pick, const double* point,
                                   OwnerArr<SegInPlaneRef>* refs,
                                   Owner<SnapMoveFilter>* filter) const;
  virtual Err getSpecialAllowedDir(const Pick* pick, double* dir, bool* flag) const;
  virtual Err getActualMoveDir(const Pick* pick, double* dir) const;
  /// True when the helper snaps the move vector itself (getCustomSnappedMoveVec).
  virtual bool doesCustomSnapping(const Pick* pick, Owner<PickFilter>* filter);
  virtual void getCustomSnappedMoveVec(const Pick* pick, const double* moveVec, double tolerance,
                                       const OwnerArr<Pick>& picks, bool oneAxis,
                                       const double* reference, double* out);
  virtual bool getConstrainingGeom(const Pick* pick, Owner<AObject>* geom, double* value,
                                   bool* flag);

  // --- applying a change to picks: groups expanded, locked and suppressed elements skipped --
  /// False when an element of the picks is locked and no helper of it suppresses the move.
  static bool canMovePicks(ADocument* doc, MoveType type, const Arr<Pick*>& picks);
  static void preMoveUpdateElements(ADocument* doc, MoveType type, const Arr<Pick*>& picks);
  static void movePicks(ADocument* doc, const Arr<Pick*>& picks, double* vector, Arr<Atom>* atoms);
  static void rotatePicks(ADocument* doc, const Arr<Pick*>& picks, GLine* axis, double angle,
                          Arr<Atom>* atoms);
  static void rotateElements(ADocument* doc, const Arr<ElementId>& ids, GLine* axis, double angle,
                             Arr<Atom>* atoms);
  static void mirrorElements(ADocument* doc, const Arr<ElementId>& ids, const Plane& plane,
                             Arr<Atom>* atoms);
  /// The first error a helper answers, or 0; the flag is shared by all helpers.
  static Err afterMoveUpdateElements(ADocument* doc, MoveType type, const Arr<Pick*>& picks,
                                     ElementId view, bool* flag);

protected:
  explicit MoveHelper(Element* element = nullptr) : m_pElement(element) {}
  MoveHelper(const MoveHelper&) = default;
  MoveHelper& operator=(const MoveHelper&) = default;

  Element* getElement() { return m_pElement; }
  const Element* getElement() const { return m_pElement; }

private:
  Element* m_pElement;
};

/// Appends the members of the picked groups that carry them for `type` (each once, and
/// none already picked); `made` owns the new picks. An `out` that is not empty must be `in`
/// itself (without dropping groups): else "size assumption is wrong" and nothing is done.
void expandGroupsInPickArray(ADocument* doc, const Arr<Pick*>& in, MoveHelper::MoveType type,
                             Arr<Pick*>* out, OwnerArr<Pick>* made, bool registerUserChange,
                             bool dropGroups);
void expandGroupsInIdArray(ADocument* doc, const Arr<ElementId>& in, MoveHelper::MoveType type,
                           Arr<ElementId>* out, bool registerUserChange);
/// Snaps a move vector along up to two directions to lists of lengths (either direction may
/// be null; a given direction needs its list).
void findSnappedMoveVecSimple(const double* moveVec, double tolerance, bool oneAxis,
                              const double* reference, double* out, const double* dir1,
                              const Arr<double>* lengths1, const double* dir2,
                              const Arr<double>* lengths2);
