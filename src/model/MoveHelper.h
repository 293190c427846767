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
  /// Whether the element stays where it is when it is among the moved picks.
  virtual bool shouldSuppressMove(const ControlledConstDocAccess& access, const Arr<Pick*>& picks);
  virtual void rotate(GLine* axis, double angle, Arr<Atom>* atoms);
  virtual void rotatePick(GLine* axis, double angle, const Pick& pick, Arr<Atom>* atoms);
  /// Rotates the element when its id is among `ids`.
  virtual void rotateWithIds(GLine* axis, double angle, const Arr<ElementId>& ids, Arr<Atom>* atoms);
  virtual void mirror(const Plane& plane, const Arr<ElementId>& ids, Arr<Atom>* atoms);
  virtual void addMoveParents(const Pick& pick, Arr<Atom>* atoms);
  virtual Err getSnapRefsAndFilter(const Pick* pick, const double* point,
                                   OwnerArr<SegInPlaneRef>* refs, Owner<SnapMoveFilter>* filter) const;
  virtual Err getSpecialAllowedDir(const Pick* pick, double* dir, bool* flag) const;
  virtual Err getActualMoveDir(const Pick* pick, double* dir) const;
  /// True when the helper snaps the move vector itself (getCustomSnappedMoveVec).
  virtual bool doesCustomSnapping(const Pick* pick, Owner<PickFilter>* filter);
  virtual void getCustomSnappedMoveVec(const Pick* pick, const double* moveVec, double tolerance,
                                       const OwnerArr<Pick>& picks, bool oneAxis,
                                       const double* reference, double* out);
  virtual bool getConstrainingGeom(const Pick* pick, Owner<AObject>* geom, double* value, bool* flag);

protected:
  explicit MoveHelper(Element* element = nullptr) : m_pElement(element) {}
  MoveHelper(const MoveHelper&) = default;
  MoveHelper& operator=(const MoveHelper&) = default;

  Element* getElement() { return m_pElement; }
  const Element* getElement() const { return m_pElement; }

private:
  Element* m_pElement;
};
