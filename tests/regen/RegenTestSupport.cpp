/*
 * Drives regeneration tests with elements whose behaviour comes from a static table of scripts
 * keyed by integer element id. Steps, atoms, helper, references and the pre-update result are
 * looked up there at each call, so a script can be filled in or changed while its element exists.
 * Runs and finishes append to one shared log, whose order shows the order of execution. The
 * fixture resets this static state and then creates a document.
 */
#include "RegenTestSupport.h"

#include "model/ADocWarnings.h"
#include "model/AppInfo.h"
#include "model/ControlledDocAccess.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/ADDTable.h"
#include "tarnel/InTryBlockSwapper.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"

#include <stdexcept>

std::map<int, ElemScript> RegenElem::s_scripts;
std::vector<std::string> RegenElem::s_log;
int RegenElem::s_parentQueries = 0;
int RegenElem::s_postUpdates = 0;
qel::Set<ElementId> RegenElem::s_postUpdateIds;

IMPLEMENT_SERIAL(RegenElem, Element)
ADDTable RegenElem::describe() { return ADDTable(1).field<&RegenElem::m_value>("m_value"); }

namespace {

/// A test element's own step: logs when it runs, answers what it was told.
class LogStep : public RegenStep {
public:
  // Keeps its own copy of the told step, so later edits to the script do not reach a step already
  // created.
  LogStep(ElementId element, const ToldStep& told)
      : RegenStep(kStepAtom, element, told.index), m_told(told) {}
  Err executeOrGetParents(const ControlledConstDocAccess&, Arr<Atom>* parents) override {
    // A non-null list makes this a query for parents: nothing is logged or thrown.
    if (parents) {
      for (const Atom& p : m_told.parents) parents->append(p);
      return ErrSuccess;
    }
    // Element 12 with other data 3 logs "12:3". The entry is written before the throw below, so a
    // step that gives up still shows as run.
    RegenElem::s_log.push_back(
        std::to_string(getResult().getElementId().asInt()) + ":" +
        std::to_string(getResult().getOtherData()) +
        (m_told.noteGuarded && InTryBlockSwapper::sInTryBlock ? " guarded" : ""));
    if (m_told.throws) throw std::runtime_error("a step gave up");
    return m_told.result;
  }

private:
  ToldStep m_told;
};

// Null means the element has no script; callers then fall back to plain behaviour.
const ElemScript* scriptOf(const Element* e) {
  auto found = RegenElem::s_scripts.find(e->id().asInt());
  return found == RegenElem::s_scripts.end() ? nullptr : &found->second;
}

} // namespace

void RegenElem::getDetermRegenSteps(Arr<RegenStep*>* steps) const {
  if (const ElemScript* s = scriptOf(this))
    for (const ToldStep& told : s->steps) steps->append(new LogStep(id(), told));
  Element::getDetermRegenSteps(steps);
}

void RegenElem::getAllAtoms(Arr<Atom>* atoms) const {
  if (const ElemScript* s = scriptOf(this)) {
    // With listsSteps off, the steps are still created by getDetermRegenSteps but their atoms are
    // not reported here.
    if (s->listsSteps)
      for (const ToldStep& told : s->steps) atoms->append(Atom(kStepAtom, id(), told.index));
    for (const Atom& atom : s->extraAtoms) atoms->append(atom);
  }
  Element::getAllAtoms(atoms);
}

Err RegenElem::finishOrGetParents(Arr<Atom>* parents) {
  if (parents) return ErrSuccess;
  s_log.push_back("F" + std::to_string(id().asInt()));
  const ElemScript* s = scriptOf(this);
  // The line runs from the origin to x = m_value, so the drawing shows which value the finish saw.
  if (s && s->drawsAtFinish) {
    auto* rep = new GRep;
    rep->addNode(Owner<GNode>(new GLine({0, 0, 0}, {m_value, 0, 0})));
    getControlledDocAccess().addGRep(id(), rep);
  }
  return ErrSuccess;
}

const RegenHelper* RegenElem::getRegenHelper() const {
  const ElemScript* s = scriptOf(this);
  return s ? s->helper.get() : nullptr;
}

RegenHelper* RegenElem::getRegenHelper() {
  const ElemScript* s = scriptOf(this);
  return s ? s->helper.get() : nullptr;
}

void RegenElem::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* sets,
                                   qel::Set<ElementId>* referenced) {
  // Counted before the script look-up, so queries to unscripted elements count too.
  ++s_parentQueries;
  Element::addDeletionParents(parents, sets, referenced);
  if (const ElemScript* s = scriptOf(this))
    for (ElementId r : s->refs)
      if (referenced) referenced->insert(r);
}

Err RegenElem::preRegenUpdate(ADocument*) {
  const ElemScript* s = scriptOf(this);
  return s ? s->preResult : ErrSuccess;
}

void RegenElem::postRegenUpdate(ADocument*, Err, const qel::Set<ElementId>& ids) {
  ++s_postUpdates;
  // Only the ids of the latest call remain; the counter covers all calls.
  s_postUpdateIds = ids;
}

void RegenElem::setValue(double value) {
  preTouchElement();
  m_value = value;
  markAtomTouched(AtomType::ElementParam, 1);
}

RegenDocTest::RegenDocTest() {
  RegenElem::s_scripts.clear();
  RegenElem::s_log.clear();
  RegenElem::s_parentQueries = 0;
  RegenElem::s_postUpdates = 0;
  RegenElem::s_postUpdateIds.clear();
  m_doc = ADocument::createADocument(nullptr, UT_Metric);
  getOrCreateAppInfo<ADocWarnings>(m_doc, AIT_ADocWarnings);
}

RegenDocTest::~RegenDocTest() {
  // The document goes first because its elements hand out raw pointers to helpers that the scripts
  // hold.
  ADocument::destroyADocument(m_doc);
  RegenElem::s_scripts.clear();
}

RegenElem* RegenDocTest::add() {
  // Inside a caller's open transaction, ending it is left to the caller.
  bool own = !m_doc->getUndoMgr()->isInATransaction();
  if (own) begin();
  auto* e = new RegenElem(ControlledDocAccess(m_doc));
  m_doc->addElement(e);
  if (own) end();
  return e;
}

void RegenDocTest::begin() {
  // Repeats until the manager reports undo enabled, since one call may not be enough.
  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  while (!undo->isUndoEnabled()) undo->enableUndo(false);
  m_doc->beginUndoTransaction(1, ElementId(), false);
}

int RegenDocTest::end() { return m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 1); }

int RegenDocTest::numSteps() { return m_doc->getRegenStepRepository()->getNumSteps(); }

bool RegenDocTest::pending(const Atom& atom) {
  return m_doc->getRegenStepRepository()->hasStep(atom, ControlledConstDocAccess(m_doc));
}
