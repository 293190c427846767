// Geometry steps and the element's lists of them: adding, moving and swapping steps,
// regenerating them (the BRep steps as one chain), and carrying references across a swap.

#include "regen/GeomStep.h"

#include "kelgar/Edge.h"
#include "kelgar/GeomTable.h"
#include "kelgar/Geometry.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "regen/GeomRef.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Debug.h"
#include "tarnel/QelMap.h"
#include "vospin/GEdge.h"
#include "vospin/GRep.h"

#include <algorithm>

// Keeps an element's geometry steps in five lists by kind and regenerates them into the element's
// geometry. Lists 2 to 5 read one after another form the BRep chain, so a step's predecessor is
// the one before it in its list or the last of an earlier non-empty list. Searches run over the
// lists by id, while changes go through getGListForWrite, which pre-touches the element before
// handing out a writable list. regenBRepGStep makes sure geometry exists and then calls regenStep,
// where the step generates and its loops are tested. When one step replaces another, the functions
// at the end match faces, edges and curves by history, so that references to the old step lead to
// the new one.
IMPLEMENT_SERIAL(GeomStep, GeomGenerator)

ADDTable GeomStep::describe() { return ADDTable(1).field<&GeomStep::m_pElem>("m_pElem"); }

void GeomStep::dump(ADumpContext& ctx) const {
  ctx << "GeomStep Id =" << getId() << " " << GetRuntimeClass()->name();
}

// ---------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(GeomStepList, AObject)

ADDTable GeomStepList::describe() {
  // The five lists are stored separately; an array under the old name m_gList is handed to
  // convertOldGList to be sorted into them. postRead puts slots and id counter in order.
  return ADDTable(2)
      .field<&GeomStepList::m_nonBRepGList>("m_nonBRepGList")
      .field<&GeomStepList::m_bRepFormGList>("m_bRepFormGList")
      .field<&GeomStepList::m_bRepAdjustGList>("m_bRepAdjustGList")
      .field<&GeomStepList::m_bRepCutOutGList>("m_bRepCutOutGList")
      .field<&GeomStepList::m_bRepTweakGList>("m_bRepTweakGList")
      .field<&GeomStepList::m_pElem>("m_pElem")
      .field<&GeomStepList::m_idCounter>("m_idCounter")
      .oldField<&GeomStepList::convertOldGList>("m_gList")
      .postRead<&GeomStepList::postRead>();
}

// Const and changing methods share this lookup, hence the const_cast. It does not pre-touch the
// element, so a caller that changes the list must have done so first or use getGListForWrite.
OwnerArr<GeomStep>& GeomStepList::listFor(GStepType type) const {
  auto* self = const_cast<GeomStepList*>(this);
  switch (type) {
  case GStepNonBRep: return self->m_nonBRepGList;
  case GStepBRepForm: return self->m_bRepFormGList;
  case GStepBRepAdjust: return self->m_bRepAdjustGList;
  case GStepBRepCutOut: return self->m_bRepCutOutGList;
  case GStepBRepTweak: return self->m_bRepTweakGList;
  }
  // Reached by any type outside 1 to 5, including the GStepType(0) that a failed
  // findGStepIdxAndList leaves behind; callers must check its result before asking for the list.
  dbgCrash(__LINE__, __FILE__, "Invalid type passed to GeomStepLiss::getGList");
}

const OwnerArr<GeomStep>& GeomStepList::getGList(GStepType type) const { return listFor(type); }

OwnerArr<GeomStep>& GeomStepList::getGListForWrite(GStepType type) {
  // The pre-touch has to come before the caller gets the reference, because undo needs the element
  // as it was before the change.
  preTouchElement();
  return listFor(type);
}

void GeomStepList::setIdCounter(int counter) {
  preTouchElement();
  m_idCounter = counter;
}

// A list that is not yet attached to an element has nothing to pre-touch, so this does nothing
// there; markStepAtomTouched behaves the same way.
void GeomStepList::preTouchElement() const {
  if (m_pElem) m_pElem->getControlledDocAccess().preTouchElement(m_pElem->id());
}

void GeomStepList::markStepAtomTouched(int stepId) const {
  if (m_pElem) m_pElem->markAtomTouched(AtomType::GeomStep, stepId);
}

// Each step holds its own copy of the pointer, and regenStep asserts that it matches the element
// being regenerated, so list and steps must change together.
void GeomStepList::setElemPtr(Element* element) {
  m_pElem = element;
  for (int t = GStepNonBRep; t <= GStepBRepTweak; ++t)
    for (GeomStep* step : listFor(GStepType(t))) step->setElemPtr(element);
}

GeomStep* GeomStepList::findGStepForWrite(int id) const {
  GeomStep* step = findStep(id);
  // A miss leaves the element untouched, since there is no step for the caller to change.
  if (step) preTouchElement();
  return step;
}

GeomStep* GeomStepList::findStep(int id) const {
  int index = -1;
  GStepType type = GStepType(0);
  if (findGStepIdxAndList(id, &index, &type) != ErrSuccess) return nullptr;
  return listFor(type)[index];
}

Err GeomStepList::findGStepIdxAndList(int id, int* index, GStepType* type) const {
  for (int t = GStepNonBRep; t <= GStepBRepTweak; ++t) {
    const OwnerArr<GeomStep>& list = listFor(GStepType(t));
    for (int i = 0; i < list.size(); ++i) {
      // Slots are dereferenced without a null test throughout the list code; postRead removes
      // empty slots after loading to make that hold.
      if (list[i]->getId() == id) {
        *index = i;
        *type = GStepType(t);
        return ErrSuccess;
      }
    }
  }
  *index = -1;
  *type = GStepType(0);
  return ErrNotFound;
}

// With list 2 holding id 4, list 3 empty and list 4 holding 7 and 9, the parent of 9 is 7, the
// parent of 7 is 4 because the empty list is skipped, and 4 has none and gives -1.
int GeomStepList::parentGStep(int id) const {
  int index = -1;
  GStepType type = GStepType(0);
  if (findGStepIdxAndList(id, &index, &type) != ErrSuccess || type == GStepNonBRep) {
    dbgWarn(__LINE__, __FILE__,
            "This function should not be called with an invalid id or a non-brep geom step id.");
    return -1;
  }
  if (index > 0) return listFor(type)[index - 1]->getId();
  // The first of its list builds on the last step of the nearest earlier non-empty list.
  for (int t = type - 1; t >= GStepBRepForm; --t) {
    const OwnerArr<GeomStep>& list = listFor(GStepType(t));
    if (!list.isEmpty()) return list.last()->getId();
  }
  return -1;
}

// regenBRepGStep compares against this id to tell whether missing geometry is expected for the
// step it runs.
int GeomStepList::firstBRepGStep() const {
  for (int t = GStepBRepForm; t <= GStepBRepTweak; ++t) {
    const OwnerArr<GeomStep>& list = listFor(GStepType(t));
    if (!list.isEmpty()) return list[0]->getId();
  }
  return -1;
}

int GeomStepList::lastBRepGStep() const {
  for (int t = GStepBRepTweak; t >= GStepBRepForm; --t) {
    const OwnerArr<GeomStep>& list = listFor(GStepType(t));
    if (!list.isEmpty()) return list.last()->getId();
  }
  return -1;
}

int GeomStepList::lastBRepGStepFromType(GStepType type) const {
  if (type < GStepBRepForm) return -1;
  // A type above 5 is clamped to the last list. With steps only in lists 2 and 4, asking for type
  // 3 gives the last step of list 2.
  for (int t = std::min<int>(type, GStepBRepTweak); t >= GStepBRepForm; --t) {
    const OwnerArr<GeomStep>& list = listFor(GStepType(t));
    if (!list.isEmpty()) return list.last()->getId();
  }
  return -1;
}

void GeomStepList::addGStep(GeomStep* step) {
  DBG_ASSERT_MSG(step, "a geometry step is added");
  // Ownership is taken at once, so the caller must not delete the step afterwards.
  Owner<GeomStep> owned(step);
  int id = m_idCounter;
  // With the counter at 7 the step becomes 7 and the counter 8. The counter is not lowered when a
  // step is removed, which keeps ids unique.
  setIdCounter(id + 1);
  step->setId(id);
  step->setElemPtr(m_pElem);
  getGListForWrite(step->getGStepType()).append(std::move(owned));
  markStepAtomTouched(id);
}

void GeomStepList::removeGStepByIdx(int index, GStepType type) {
  const OwnerArr<GeomStep>& list = listFor(type);
  if (index < 0 || index >= list.size()) return;
  bool bRep = type != GStepNonBRep;
  if (bRep) {
    // The parent must be looked up before the removal, because parentGStep finds the step through
    // the list. The bRep test keeps non-BRep ids away from it, as they would raise its warning.
    int parent = parentGStep(list[index]->getId());
    if (parent != -1) markStepAtomTouched(parent);
  }
  getGListForWrite(type).removeAt(index);
  if (bRep) {
    // Asked after the removal, so this is the new head of the chain. In a chain 4, 7, 9, removing
    // 4 marks 7; removing 7 marks 4, here and as the parent.
    int first = firstBRepGStep();
    if (first != -1) markStepAtomTouched(first);
  }
}

void GeomStepList::removeGStep(int id) {
  for (int t = GStepNonBRep; t <= GStepBRepTweak; ++t) {
    const OwnerArr<GeomStep>& list = listFor(GStepType(t));
    for (int i = 0; i < list.size(); ++i) {
      if (list[i]->getId() == id) {
        removeGStepByIdx(i, GStepType(t));
        // The removal has shifted the indices of this list, so its scan ends here; the remaining
        // lists are still searched.
        break;
      }
    }
  }
}

void GeomStepList::convertOldGList(OwnerArr<GeomStep>& steps) {
  // Older lists kept every step in one array; each goes to the list of its kind, keeping
  // the order the steps had there.
  while (!steps.isEmpty()) {
    // Taking from the front keeps the relative order within each kind. Empty slots are dropped,
    // and nothing is pre-touched, since this runs as part of reading.
    Owner<GeomStep> step = steps.takeAt(0);
    if (step) listFor(step->getGStepType()).append(std::move(step));
  }
}

void GeomStepList::postRead(uint32_t) {
  // A damaged stream may hold empty slots; nothing here expects one.
  int maxId = 0;
  for (int t = GStepNonBRep; t <= GStepBRepTweak; ++t) {
    std::vector<Owner<GeomStep>>& slots = listFor(GStepType(t)).slots();
    // Empty slots must go before the next loop, which reads the id of every remaining slot. Stored
    // ids 3 and 8 with a counter of 1 raise it to 9, while a counter of 12 stays.
    std::erase_if(slots, [](const Owner<GeomStep>& s) { return !s; });
    for (const Owner<GeomStep>& step : slots) maxId = std::max(maxId, step->getId());
  }
  // Ids must never be handed out twice: a counter not above every stored id (a list of an
  // older layout, or a damaged one) is raised past them.
  if (m_idCounter <= maxId) m_idCounter = maxId + 1;
}

void GeomStepList::moveGStep(GStepType type, int id, int position) {
  int from = findGStepIdxInList(id, type);
  DBG_ASSERT_MSG(from >= 0, "the step to move is in the list");
  std::vector<Owner<GeomStep>>& slots = getGListForWrite(type).slots();
  DBG_ASSERT_MSG(position >= 0 && position <= static_cast<int>(slots.size()),
                 "the new position is within the list");
  // The step leaves an empty slot, goes in at `position`, and the empty slot goes.
  Owner<GeomStep> step = std::move(slots[static_cast<size_t>(from)]);
  slots.insert(slots.begin() + position, std::move(step));
  // Inserting behind the empty slot leaves it at `from`; inserting at or before it pushes it one
  // further. For A, B, C, moving A to 3 gives _, B, C, A with the gap at 0; moving C to 0 gives C,
  // A, B, _ with the gap at 3.
  int empty = position > from ? from : from + 1;
  slots.erase(slots.begin() + empty);
}

void GeomStepList::swapGSteps(GStepType type, int index1, int index2) {
  int size = getGList(type).size();
  // The indices are checked against the read-only list first, so the element is pre-touched only
  // for a valid swap.
  DBG_ASSERT_MSG(index1 != index2 && index1 >= 0 && index2 >= 0 && index1 < size && index2 < size,
                 "two different steps of the list are swapped");
  std::vector<Owner<GeomStep>>& slots = getGListForWrite(type).slots();
  std::swap(slots[static_cast<size_t>(index1)], slots[static_cast<size_t>(index2)]);
}

// Searches one list only, so an id filed under another kind gives -1, which moveGStep treats as a
// broken invariant.
int GeomStepList::findGStepIdxInList(int id, GStepType type) const {
  const OwnerArr<GeomStep>& list = listFor(type);
  for (int i = 0; i < list.size(); ++i)
    if (list[i]->getId() == id) return i;
  return -1;
}

Err GeomStepList::regenBRepGStep(int id) {
  preTouchElement();
  DBG_ASSERT_MSG(m_pElem, "the step list belongs to an element");
  if (!m_pElem->getGeometry()) {
    // Regenerating out of order only warns: the geometry is created all the same and the step then
    // runs on it.
    if (id != firstBRepGStep())
      dbgWarn(__LINE__, __FILE__, "Creating new geometry not for the first gstep!");
    m_pElem->clearNonNonBRepGeomSteps();
    // The chain builds into one new geometry under the element's base graphics, within
    // the tessellation tolerance of the document's length unit.
    ControlledDocAccess access = m_pElem->getControlledDocAccess();
    // Existing graphics are reused and only given new geometry; a base GRep is created and
    // registered with the document only when the element has none.
    GRep* grep = access.getGRepId(m_pElem->id());
    if (!grep) {
      grep = m_pElem->createBaseGRep();
      access.addGRep(m_pElem->id(), grep);
    }
    grep->setGeometry(Owner<GNode>(new Geometry(TessEpsCntrl(m_pElem->getDocUnitsType()))));
  } else if (id == firstBRepGStep()) {
    dbgWarn(__LINE__, __FILE__, "Not creating geometry for the first gstep");
  }
  int index = -1;
  GStepType type = GStepType(0);
  if (findGStepIdxAndList(id, &index, &type) != ErrSuccess)
    dbgCrash(__LINE__, __FILE__, "regenerating a geometry step the list does not hold");
  return listFor(type)[index]->regenStep(m_pElem, true);
}

// Credits the geometry to this step, generates, tests the new loops, cleans up and guesses edge
// visibility. A failure skips the remaining loop tests, the face cleanup and the visibility guess,
// but the current generator is still reset.
Err GeomStep::regenStep(Element* element, bool isBRep) {
  DBG_ASSERT_MSG(element == m_pElem, "a step regenerates for its own element");
  // Set before generating so that what the step makes is credited to it. An element may have no
  // geometry yet, and then there is nothing to set.
  if (Geometry* geometry = element->getGeometry()) geometry->setCurrentGenerator(this);
  Arr<EdgeLoop*> newLoops;
  Err result = generateGeometry(element, &newLoops);
  Geometry* geometry = element->getGeometry(); // the step may have made it
  if (result == ErrSuccess) {
    for (int i = 0; i < newLoops.size(); ++i) {
      EdgeLoop* loop = newLoops[i];
      if (!loop) continue;
      DBG_ASSERT_MSG(geometry, "the element has geometry to regenerate");
      if (!loop->isLoopOk(geometry->getTessEps(), !removeDegenFacesOnCompletion(), true)) {
        // The posting decides: any answer but ErrSuccess fails the step, while ErrSuccess allows
        // the loop to be removed.
        if (postLoopIntersectError(element) != ErrSuccess) {
          result = ErrFailure;
          break;
        }
        // The loops associated with a removed one go with it, and they may stand later in
        // the list: those entries are dropped so that nothing reads a deleted loop.
        Arr<EdgeLoop*> removed;
        geometry->removeLoopAndAssocLoops(loop, &removed);
        for (EdgeLoop* gone : removed)
          for (int j = i + 1; j < newLoops.size(); ++j)
            if (newLoops[j] == gone) newLoops[j] = nullptr;
      }
      if (loop && !loop->loopsWithinOrientOk()) {
        // The answer is not looked at here: wrong orientation fails the step whatever the posting
        // returns, unlike a failed isLoopOk.
        postLoopIntersectError(element);
        result = ErrFailure;
        break;
      }
    }
  }
  if (geometry) {
    // This must precede the reset below, since the removal works on the faces of the current
    // generator.
    if (result == ErrSuccess && removeDegenFacesOnCompletion()) {
      DBG_ASSERT_MSG(isBRep, "only a solid's step regenerates here");
      geometry->removeDegenFacesMadeByCurGenerator();
    }
    // Done on failure too, so that later geometry is not credited to this step.
    geometry->setCurrentGenerator(nullptr);
  }
  // Edges live in the geometry: without one the step made none, and the table may still
  // name the nodes of a geometry that is gone.
  if (result == ErrSuccess && guessEdgeVisibility() && geometry) {
    for (const EdgeHistEntry& entry : getEdgeHists()) {
      auto* edge = dynamic_cast<GEdge*>(element->getGeometryFromId(entry.getTag()));
      // Only type 0 is replaced, so a visibility type set earlier is kept. Tags that name no
      // geometry, or something other than an edge, give null from the cast and are passed over.
      if (edge && edge->getVisibilityType() == 0)
        edge->setVisibilityType(guessEdgeVisibleTypeFromFaces(edge->getFace(0), edge->getFace(1)));
    }
  }
  return result;
}

// Virtual, so a derived step can choose its own answer and thereby whether regenStep goes on after
// a failed loop test.
Err GeomStep::postLoopIntersectError(Element* element) {
  qel::Set<ElementId> ids{element->id()};
  return element->getControlledDocAccess().postError(false, false, 10193, ids, 0, nullptr, nullptr,
                                                     0);
}

const GeomTable* GeomStep::getGeomTable() const {
  DBG_ASSERT_MSG(m_pElem, "the step belongs to an element");
  return &m_pElem->getGeomTable();
}

GeomTable* GeomStep::getGeomTableForWrite() {
  DBG_ASSERT_MSG(m_pElem, "the step belongs to an element");
  return m_pElem->getGeomTableForWrite();
}

Element* GeomStep::getOtherElement(ElementId id) const {
  DBG_ASSERT_MSG(m_pElem, "the step belongs to an element");
  return m_pElem->getControlledDocAccess().getElement(id);
}

// The search comes first so that a known history keeps its tag and existing references to it stay
// valid; null stands for the geometry that is not there yet.
int getOrAddTagForFaceHist(GeomGenerator* generator, const FaceHist& hist) {
  int tag = -1;
  if (generator->findFaceHist(hist, &tag)) return tag;
  return generator->updateForFace(nullptr, hist);
}

int getOrAddTagForEdgeHist(GeomGenerator* generator, const EdgeHist& hist) {
  int tag = -1;
  if (generator->findEdgeHist(hist, &tag)) return tag;
  return generator->updateForEdge(nullptr, hist);
}

int getOrAddTagForCurveHist(GeomGenerator* generator, const CurveHist& hist) {
  // Curves are found by index rather than by tag, so a known one needs a second call to turn its
  // index into the id.
  int index = generator->getCurveIdx(hist);
  if (index != -1) return generator->getIdForCurveIdx(index);
  return generator->updateForCurve(nullptr, hist);
}

// If the old step has a face with tag 5 and the new step knows the same history as tag 12, the old
// element's reference 5 maps to the new element's 12. Only references with NoPoint are entered.
// The new step may gain tags on the way, so it is changed by this call.
void addRefsToMapFromGStepSwap(ElementId oldElement, const GeomStep* oldStep, ElementId newElement,
                               GeomStep* newStep, qel::Map<GeomRef, GeomRef>* map) {
  DBG_ASSERT_MSG(oldStep && map, "the swapped step and the reference map are given");
  auto target = [&](int tag) {
    return newStep ? GeomRef(newElement, tag, GeomRef::NoPoint)
                   : GeomRef(ElementId(), -1, GeomRef::NoPoint);
  };
  // Copies: the tag functions may add histories to the new step while the old one is read.
  Arr<FaceHistEntry> faces = oldStep->getFaceHists();
  for (const FaceHistEntry& e : faces)
    map->set(GeomRef(oldElement, e.getTag(), GeomRef::NoPoint),
             target(newStep ? getOrAddTagForFaceHist(newStep, e.getHist()) : -1));
  Arr<EdgeHistEntry> edges = oldStep->getEdgeHists();
  for (const EdgeHistEntry& e : edges)
    map->set(GeomRef(oldElement, e.getTag(), GeomRef::NoPoint),
             target(newStep ? getOrAddTagForEdgeHist(newStep, e.getHist()) : -1));
  Arr<CurveHistEntry> curves = oldStep->getCurveHists();
  for (const CurveHistEntry& e : curves)
    map->set(GeomRef(oldElement, e.getTag(), GeomRef::NoPoint),
             target(newStep ? getOrAddTagForCurveHist(newStep, e.getHist()) : -1));
}
