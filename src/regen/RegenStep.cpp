/*
 * Each step works in two modes through one method, chosen by whether a parents array is passed:
 * with an array it only reports the atoms its result depends on, with null it recomputes that
 * result in the model. The reported parents are what the repository's ordering walk follows, so
 * execution can then come in an order where every input is ready. Geometry steps report their
 * chain or their own inputs, and the finish step gathers all other atoms of its element, which
 * places it last. While a step executes it can also see the elements and atoms of the whole
 * regeneration, through pointers held only for that call.
 */
#include "regen/RegenStep.h"

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "regen/GeomStep.h"
#include "tarnel/Debug.h"
#include "vospin/BBoxComputer.h"
#include "vospin/GRep.h"

#include <algorithm>

// The array is required because null would switch the shared method to its other mode and execute
// the step, changing the model during what should be a query.
void RegenStep::getParents(const ControlledConstDocAccess& access, Arr<Atom>* out) {
  DBG_ASSERT_MSG(out, "the parents' list is given");
  executeOrGetParents(access, out);
}

void RegenStep::getNonPropagatingParentSteps(const ADocument&, Arr<RegenStep*>*) {}

Err RegenStep::executeWithRegeneratingElems(const ControlledConstDocAccess& access,
                                            const Arr<ElementId>& elems,
                                            const qel::Set<Atom>& atoms) {
  // The destructor resets both pointers on every way out, an exception included. They point at the
  // caller's containers and must not outlive this call.
  struct Clear {
    RegenStep* step;
    ~Clear() {
      step->m_regeneratingElems = nullptr;
      step->m_regeneratingAtoms = nullptr;
    }
  } clear{this};
  m_regeneratingElems = &elems;
  m_regeneratingAtoms = &atoms;
  return executeOrGetParents(access, nullptr);
}

const Arr<ElementId>& RegenStep::getRegeneratingElems() const {
  DBG_ASSERT_MSG(m_regeneratingElems, "the step has its regenerating elements");
  return *m_regeneratingElems;
}

const qel::Set<Atom>& RegenStep::getRegeneratingAtoms() const {
  DBG_ASSERT_MSG(m_regeneratingAtoms, "the step has its regenerating atoms");
  return *m_regeneratingAtoms;
}

// Null slots are skipped, so an array with gaps is allowed; a count of 0 answers false.
bool RegenStep::isAtomResultOfSteps(const Atom& atom, RegenStep* const* steps, int count) {
  for (int i = 0; i < count; ++i)
    if (steps[i] && steps[i]->getResult().compare(atom) == 0) return true;
  return false;
}

bool RegenStep::isAtomResultOfSteps(const Atom& atom, const Arr<RegenStep*>* steps) {
  return steps && isAtomResultOfSteps(atom, steps->vec().data(), steps->size());
}

RegenStep* createAppearanceOnlyRegenStep(ElementId id, const Arr<Atom>& parents) {
  auto* step = new DoNothingStep(AtomType::Appearance, id, -1);
  // The parents are copied first, so the caller's list does not gain the finish atom. That atom
  // makes the ordering walk put this step after a pending finish of the same element.
  Arr<Atom> all = parents;
  all.append(Atom(AtomType::Finish, id, -1));
  step->setParents(all);
  return step;
}

Element* RegenStep::getResultElement(const ControlledConstDocAccess& access) const {
  Element* element = access.getElement(m_result.getElementId());
  DBG_ASSERT_MSG(element, "the step's result element exists");
  return element;
}

Err DoNothingStep::executeOrGetParents(const ControlledConstDocAccess&, Arr<Atom>* parentsOrNull) {
  if (parentsOrNull)
    for (const Atom& parent : m_parents) parentsOrNull->append(parent);
  return ErrSuccess;
}

namespace {

// Asserts that the step exists, so callers can use the reference without a null check.
const GeomStep& findGeomStep(const Element& element, int stepId) {
  const GeomStep* step = element.getGeomSteps().findGStep(stepId);
  DBG_ASSERT_MSG(step, "the element has a geometry step");
  return *step;
}

/// The failure of a BRep step that could not rebuild its geometry.
constexpr unsigned kGeometryNotRebuilt = 10193;

} // namespace

Err NonBRepGStepRegenStep::executeOrGetParents(const ControlledConstDocAccess& access,
                                               Arr<Atom>* parentsOrNull) {
  Element* element = getResultElement(access);
  const GeomStep& step = findGeomStep(*element, getResult().getOtherData());
  if (parentsOrNull) {
    step.getParents(parentsOrNull, element->id());
    return ErrSuccess;
  }
  // Write access is taken only here, after the parents branch has returned, so asking for parents
  // never opens the geometry step for change.
  Err err = element->getGeomSteps().findGStepForWrite(step.getId())->regenStep(element, false);
  if (err != ErrSuccess)
    dbgWarn(__LINE__, __FILE__, "No geom steps should fail so that they can't be displayed");
  return err;
}

Err BRepGStepRegenStep::executeOrGetParents(const ControlledConstDocAccess& access,
                                            Arr<Atom>* parentsOrNull) {
  Element* element = getResultElement(access);
  int stepId = getResult().getOtherData();
  const GeomStep& step = findGeomStep(*element, stepId);
  if (parentsOrNull) {
    // Reporting parents must succeed without regenerating anything, as the failure path below
    // calls this same method again to learn them.
    appendParents(*element, step, parentsOrNull);
    return ErrSuccess;
  }
  Err err = element->getGeomStepsForWrite().regenBRepGStep(stepId);
  if (err == ErrSuccess) return ErrSuccess;
  // The failure names the element and every element the step builds on.
  qel::Set<ElementId> ids{element->id()};
  Arr<Atom> parents;
  executeOrGetParents(access, &parents);
  for (const Atom& parent : parents) ids.insert(parent.getElementId());
  // A parent that names no particular element puts the default id into the set; it is taken out so
  // that the failure lists only real elements.
  ids.erase(ElementId());
  // The step's result is whatever posting the error answers, not the code that the geometry
  // returned.
  return access.postError(false, false, kGeometryNotRebuilt, ids, 0, nullptr, nullptr, 0);
}

void BRepGStepRegenStep::appendParents(const Element& element, const GeomStep& step,
                                       Arr<Atom>* out) {
  // Each BRep step works on what the step before it in the chain made.
  int before = element.getGeomSteps().parentGStep(step.getId());
  // -1 means the step is the first in its chain and has no predecessor. With a chain 3, 7, step 7
  // gets {GeomStep, element, 3} as its first parent and step 3 gets none from here.
  if (before != -1) {
    out->append(Atom(AtomType::GeomStep, element.id(), before));
    const GeomStep* previous = element.getGeomSteps().findGStep(before);
    if (!step.canHeal() && previous && previous->canHeal())
      dbgWarn(__LINE__, __FILE__, "non-healing gstep depends on a healing one");
  }
  step.getParents(out, element.id());
}

void BRepGStepRegenStep::getNonPropagatingParentSteps(const ADocument& doc, Arr<RegenStep*>* out) {
  const Element* element = doc.getElement(getResult().getElementId());
  // A missing element or geometry step yields no extra steps here, whereas executing or asking for
  // parents asserts that both exist.
  if (!element) return;
  int stepId = getResult().getOtherData();
  const GeomStep* step = element->getGeomSteps().findGStep(stepId);
  if (!step || step->canHeal()) return;
  int before = element->getGeomSteps().parentGStep(stepId);
  // For a chain 3, 7 where 7 cannot heal, this appends a new step whose result is {GeomStep,
  // element, 3}.
  if (before != -1) out->append(new BRepGStepRegenStep(element->id(), before));
}

Err FinishRegenStep::executeOrGetParents(const ControlledConstDocAccess& access,
                                         Arr<Atom>* parentsOrNull) {
  Element* element = getResultElement(access);
  if (!parentsOrNull) {
    // This must come before the finish call, and only when the element has no BRep step at all.
    if (element->getGeomSteps().lastBRepGStep() == -1) element->clearNonNonBRepGeomSteps();
    Err result = element->finishOrGetParents(nullptr);
    // A failed finish returns before the graphics are touched, so their element id and box are set
    // only after success.
    if (result != ErrSuccess) return result;
    // The finished graphics name their element and know their box, whoever made them.
    if (GRep* graphics = element->getGRep()) {
      graphics->setElementId(element->id());
      graphics->setBBox(BBoxComputer());
    }
    return ErrSuccess;
  }
  appendParents(*element, parentsOrNull);
  return ErrSuccess;
}

void FinishRegenStep::appendParents(Element& element, Arr<Atom>* out) {
  element.finishOrGetParents(out);
  // The finish comes after every other fact of the element.
  const Atom result(AtomType::Finish, element.id(), -1);
  // Marks where the element's own atoms begin, so the removal below leaves what the finish itself
  // reported untouched.
  int first = out->size();
  element.getAllAtoms(out);
  DBG_ASSERT_MSG(out->size() > first && out->last() == result,
                 "the finish step's last parent is its result");
  std::vector<Atom>& atoms = out->vec();
  // Without this the step would be its own parent and the ordering walk would report a circle. If
  // the finish reports 2 atoms and the element then adds {GeomStep 3}, {GeomStep 7} and its
  // finish, the search starts at index 2 and the list shrinks from 5 to 4.
  atoms.erase(std::remove(atoms.begin() + first, atoms.end(), result), atoms.end());
}

Err RegenAtomicElementStep::executeOrGetParents(const ControlledConstDocAccess& access,
                                                Arr<Atom>* parentsOrNull) {
  Element* element = getResultElement(access);
  // The element does the whole work in one call and its result is passed on unchanged; no failure
  // is posted here.
  if (!parentsOrNull) return element->regenAtomic();
  element->getParentsAtomic(parentsOrNull);
  return ErrSuccess;
}
