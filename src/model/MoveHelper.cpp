#include "model/MoveHelper.h"

#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "tarnel/Debug.h"
#include "vospin/Picker.h"

MoveHelper::~MoveHelper() = default;

Err MoveHelper::afterMoveUpdate(ADocument*, const Pick&, ElementId, bool*) { return ErrSuccess; }

void MoveHelper::preMoveUpdate(ADocument*, const Arr<Pick*>&) {}

bool MoveHelper::shouldSuppressMove(const ControlledConstDocAccess&, const Arr<Pick*>&) { return false; }

void MoveHelper::rotate(GLine*, double, Arr<Atom>*) {}

void MoveHelper::rotatePick(GLine*, double, const Pick&, Arr<Atom>*) {}

void MoveHelper::rotateWithIds(GLine* axis, double angle, const Arr<ElementId>& ids, Arr<Atom>* atoms) {
  if (m_pElement && ids.find(m_pElement->id()) >= 0) rotate(axis, angle, atoms);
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

void MoveHelper::getCustomSnappedMoveVec(const Pick*, const double*, double, const OwnerArr<Pick>&, bool,
                                         const double*, double*) {
  DBG_ASSERT_MSG(false, "must be overriden");
}

bool MoveHelper::getConstrainingGeom(const Pick*, Owner<AObject>*, double*, bool*) { return false; }
