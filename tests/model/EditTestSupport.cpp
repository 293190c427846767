/*
 * Backs the model tests with one process-wide callback tally, an element and a step whose
 * behaviour a test sets through public fields, and a fixture with undo on. Callbacks take a number
 * from the tally when built and note it again when destroyed, so the tally can be compared at the
 * end of a test. The fixture's constructor clears that shared state, which ties the counts to one
 * test at a time. DepElem keeps its dependencies in stored arrays and turns them into parents,
 * references and groups when deletion asks.
 */
#include "model/EditTestSupport.h"

#include "model/ElemTable.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <algorithm>

CallbackTally& CallbackTally::instance() {
  static CallbackTally tally;
  return tally;
}

// Counts repeats rather than presence: with 1, 2, 2 noted, number 2 gives 2, which exposes a
// double destruction.
int CallbackTally::destroyedCount(int number) const {
  return static_cast<int>(std::count(m_destroyed.begin(), m_destroyed.end(), number));
}

// The loop finds numbers missing or noted twice; the size check then finds numbers outside 1 to
// m_made. With two made, a log of 2, 1 passes, while 1, 2, 7 fails on its size. With none made and
// none noted the answer is true.
bool CallbackTally::eachDestroyedOnce() const {
  for (int n = 1; n <= m_made; ++n)
    if (destroyedCount(n) != 1) return false;
  return static_cast<int>(m_destroyed.size()) == m_made;
}

// Numbering starts at 1 again, so a callback that outlives the reset would note its old number in
// the new count.
void CallbackTally::reset() {
  m_made = 0;
  m_destroyed.clear();
}

int TallyCB::s_runs = 0;

// ---------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(DepElem, TestElem)
ADDTable DepElem::describe() {
  return ADDTable(1)
      .field<&DepElem::m_parentIds>("m_parentIds")
      .field<&DepElem::m_refIds>("m_refIds")
      .field<&DepElem::m_groupSpec>("m_groupSpec")
      .field<&DepElem::m_pOther>("m_pOther");
}

// Flattens the group into the integer array that addDeletionParents reads back. Required weight 2
// with members 70 (weight 1) and 71 (weight 2) appends 2, 2, 70, 1, 71, 2. The touch comes before
// the first append, so that the element is recorded without the new group.
void DepElem::addGroup(int required, std::initializer_list<std::pair<ElementId, int>> members) {
  preTouchElement();
  m_groupSpec.append(required);
  m_groupSpec.append(static_cast<int32_t>(members.size()));
  for (const auto& [id, weight] : members) {
    m_groupSpec.append(id.asInt());
    m_groupSpec.append(weight);
  }
}

void DepElem::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* sets,
                                 qel::Set<ElementId>* referenced) {
  if (parents)
    for (ElementId p : m_parentIds) parents->insert(p);
  if (referenced)
    for (ElementId r : m_refIds) referenced->insert(r);
  if (sets) {
    // Each pass takes a two-integer header and then its pairs, leaving i at the next header. The
    // bounds checks drop an incomplete header or pair at the end instead of reading past the
    // array.
    for (int i = 0; i + 1 < m_groupSpec.size();) {
      DependencyGroup group;
      group.m_requiredWeight = m_groupSpec[i];
      int count = m_groupSpec[i + 1];
      i += 2;
      for (int k = 0; k < count && i + 1 < m_groupSpec.size(); ++k, i += 2)
        group.m_memberWeights.insert(ElementId(m_groupSpec[i]), m_groupSpec[i + 1]);
      sets->m_groups.append(group);
    }
  }
  Element::addDeletionParents(parents, sets, referenced);
}

void DepElem::updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted, ADocument* doc) {
  ++m_deletionUpdates;
  if (m_crashInDeletionUpdate) dbgCrash(__LINE__, __FILE__, "a deletion update that fails");
  // Setting a family id, even an invalid one, touches the other element, so a deletion update can
  // be seen changing something besides its own element.
  if (m_alsoChange) m_alsoChange->setFamilyId(ElementId());
  Element::updateForDeletion(isDeleted, doc);
}

void DepElem::move(const double* const vector, Arr<Atom>* atoms) {
  if (m_moveTouches) {
    // As many kinds do: record and touch first, whatever the vector.
    preTouchElement();
    m_x += vector[0];
    markAtomTouched(AtomType::ElementParam, -1005000);
    getGeomStepsForWrite();
  }
  TestElem::move(vector, atoms);
}

Err DepElem::makeConsistentGivenSet(ADocument* doc, const qel::Set<ElementId>& ids) {
  ++m_consistentCalls;
  m_consistentCandidates = ids;
  if (m_consistentRecurses) {
    // Cleared before the nested call, so the recursion goes one level deep and the call count ends
    // at 2.
    m_consistentRecurses = false;
    makeConsistent(doc);
  }
  if (m_consistentThrows) throw std::runtime_error("makeConsistentGivenSet failed");
  return m_consistentResult;
}

IMPLEMENT_SERIAL(ParentGStep, GeomStep)
ADDTable ParentGStep::describe() {
  return ADDTable(1)
      .field<&ParentGStep::m_type>("m_type")
      .field<&ParentGStep::m_parent>("m_parent")
      .field<&ParentGStep::m_ignore>("m_ignore");
}

// ---------------------------------------------------------------------------------------

EditTest::EditTest() : EditTest(&headlessProject) {}

EditTest::EditTest(TestProjectMaker maker) : DocumentTest(maker) {
  CallbackTally::instance().reset();
  TallyCB::s_runs = 0;
  while (!undo()->isUndoEnabled()) undo()->enableUndo(false);
}

EditTest::~EditTest() {
  // Answer requests a test left in the message loop go now, while the document lives.
  if (m_finish) m_finish();
}

// Joins a transaction the test already has open, or else wraps the addition in one of its own,
// which then ends before the element is returned.
DepElem* EditTest::addDep(ElementId id) {
  bool own = !undo()->isInATransaction();
  if (own) beginTransaction();
  auto* elem = new DepElem(ControlledDocAccess(m_doc));
  m_doc->addElement(elem, id);
  if (own) endTransaction();
  return elem;
}

int EditTest::undoSteps() const { return undo()->getNumUndoItems(); }

Arr<ElementId> EditTest::allIds() const {
  Arr<ElementId> ids;
  // The predicate accepts each record, so transient elements and those of other families are
  // listed too.
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  for (m_doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
    ids.append(it.elementId());
  return ids;
}
