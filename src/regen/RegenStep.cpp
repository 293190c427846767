#include "regen/RegenStep.h"

#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "regen/GeomStep.h"
#include "tarnel/Debug.h"

#include <algorithm>

void RegenStep::getParents(const ControlledConstDocAccess& access, Arr<Atom>* out) {
  DBG_ASSERT(out);
  executeOrGetParents(access, out);
}

Element* RegenStep::getResultElement(const ControlledConstDocAccess& access) const {
  Element* element = access.getElement(m_result.getElementId());
  DBG_ASSERT(element);
  return element;
}

Err DoNothingStep::executeOrGetParents(const ControlledConstDocAccess&, Arr<Atom>* parentsOrNull) {
  if (parentsOrNull)
    for (const Atom& parent : m_parents) parentsOrNull->append(parent);
  return ErrSuccess;
}

namespace {

const GeomStep& findGeomStep(const Element& element, int stepId) {
  const GeomStep* step = element.getGeomSteps().findGStep(stepId);
  DBG_ASSERT(step);
  return *step;
}

} // namespace

// Geometry generation comes with the geometry steps' own regeneration; until then a
// geometry step has nothing to rebuild, and its regeneration step succeeds doing nothing.

Err NonBRepGStepRegenStep::executeOrGetParents(const ControlledConstDocAccess& access,
                                               Arr<Atom>* parentsOrNull) {
  Element* element = getResultElement(access);
  const GeomStep& step = findGeomStep(*element, getResult().getOtherData());
  if (parentsOrNull) step.getParents(parentsOrNull, element->id());
  return ErrSuccess;
}

Err BRepGStepRegenStep::executeOrGetParents(const ControlledConstDocAccess& access,
                                            Arr<Atom>* parentsOrNull) {
  Element* element = getResultElement(access);
  int stepId = getResult().getOtherData();
  const GeomStep& step = findGeomStep(*element, stepId);
  if (parentsOrNull) {
    // Each BRep step works on what the step before it in the chain made.
    int before = element->getGeomSteps().parentGStep(stepId);
    if (before != -1) parentsOrNull->append(Atom(AtomType::GeomStep, element->id(), before));
    step.getParents(parentsOrNull, element->id());
  }
  return ErrSuccess;
}

Err FinishRegenStep::executeOrGetParents(const ControlledConstDocAccess& access,
                                         Arr<Atom>* parentsOrNull) {
  Element* element = getResultElement(access);
  if (!parentsOrNull) return element->finishOrGetParents(nullptr);
  element->finishOrGetParents(parentsOrNull);
  // The finish comes after every other fact of the element.
  int first = parentsOrNull->size();
  element->getAllAtoms(parentsOrNull);
  DBG_ASSERT(parentsOrNull->size() > first && parentsOrNull->last() == getResult());
  std::vector<Atom>& atoms = parentsOrNull->vec();
  atoms.erase(std::remove(atoms.begin() + first, atoms.end(), getResult()), atoms.end());
  return ErrSuccess;
}

Err RegenAtomicElementStep::executeOrGetParents(const ControlledConstDocAccess& access,
                                                Arr<Atom>* parentsOrNull) {
  Element* element = getResultElement(access);
  if (!parentsOrNull) return element->regenAtomic();
  element->getParentsAtomic(parentsOrNull);
  return ErrSuccess;
}
