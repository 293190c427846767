// The regeneration driver. Nothing is recomputed while a transaction changes the model:
// each change marks its atoms touched, which puts one pending step per atom into the
// document's repository. regenerate then runs, in this order: the checks before it starts,
// the elements' pre-regeneration calls, the removal of steps that no longer apply, the
// dependency graph's update, propagation, the parents-first sort (a circle fails the
// regeneration with 38690 before anything changes), the classification of the elements it
// reaches, their preparation for undo with their old graphics set aside, the execution under
// a NoSteps guard, the post-regeneration checks and calls, and the views' update, with canvas
// redraws held back until the end.

#include "regen/RegenDriver.h"

#include "kelgar/Geometry.h"
#include "model/ADocWarnings.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/ControlledDocAccess.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "model/MessageIds.h"
#include "model/MoveHelper.h"
#include "regen/DelayedWaitCursor.h"
#include "regen/ElemDep.h"
#include "regen/FlatHashMap.h"
#include "regen/GeomStep.h"
#include "regen/Propagation.h"
#include "regen/RegenHelper.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/InTryBlockSwapper.h"
#include "tarnel/Persistence.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/DisplayInfo.h"
#include "vospin/GRep.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <unordered_set>

void warnIfInsideMakeConsistent();

namespace {

constexpr unsigned kSeriousError = 38567;
constexpr unsigned kContinueWithoutSave = 38573;
/// Journals older than this prepare a changed element's appearance only with its element.
constexpr const char* kAppearanceWithChangeVersion = "1.060";

RegenServices s_defaultServices;
RegenServices* s_services = &s_defaultServices;

const char* classNameOf(const Element* element) {
  return element ? element->GetRuntimeClass()->name() : "NULL";
}

/// Warns once when undo is off, the document is not loading, and a pending step belongs to
/// an element that is in the model proper.
void nonTransientCheck(ADocument* doc, const char* text) {
  if (doc->getUndoMgr()->isUndoEnabled() || doc->isLoading()) return;
  RegenStepRepository* repo = doc->getRegenStepRepository();
  if (!repo) return;
  std::unordered_set<ElementId> seen;
  for (RegenStep* step : repo->getStepArr()) {
    ElementId id = step->getResult().getElementId();
    if (!seen.insert(id).second) continue;
    const Element* element = doc->getElement(id);
    if (element && !element->isTransient()) {
      dbgWarn(__LINE__, __FILE__, text);
      return;
    }
  }
}

/// Removes every pending step for which `drop` answers true.
template <class F> void removeStepsIf(RegenStepRepository* repo, F&& drop) {
  Arr<RegenStep*> doomed;
  for (RegenStep* step : repo->getStepArr())
    if (drop(step)) doomed.append(step);
  for (int i = doomed.size() - 1; i >= 0; --i) repo->removeStep(doomed[i]);
}

/// Calls `fn` for every element of the document in id order that the filter accepts.
template <class F>
Err forEveryAcceptedElement(ADocument* doc, const ElementFilter* filter, F&& fn) {
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
    Element* element = it.getElement();
    if (!element || (filter && !(*filter)(element))) continue;
    if (Err err = fn(element); err != ErrSuccess) return err;
  }
  return ErrSuccess;
}

/// The same over the elements whose class declares its own pre- and post-regeneration
/// calls (the others do nothing in them), in the same order.
template <class F>
Err forEveryAcceptedElementWithRegenUpdates(ADocument* doc, const ElementFilter* filter, F&& fn) {
  const ElemTable& table = doc->getElemTable();
  for (ElementId id = table.firstWithRegenUpdates(); id.isValid();
       id = table.nextWithRegenUpdates(id)) {
    Element* element = table.getElement(id);
    if (!element || (filter && !(*filter)(element))) continue;
    if (Err err = fn(element); err != ErrSuccess) return err;
  }
  return ErrSuccess;
}

/// The ids as an ordered set, built from a sorted copy so that each goes in last.
qel::Set<ElementId> orderedSetOf(const Arr<ElementId>& ids) {
  std::vector<ElementId> sorted(ids.begin(), ids.end());
  std::sort(sorted.begin(), sorted.end());
  qel::Set<ElementId> set;
  for (ElementId id : sorted) set.impl().insert(set.impl().end(), id);
  return set;
}

/// Fills an ordered set of atoms in the order they come. Atoms order by kind first, and
/// the atoms of one kind mostly come in ascending order (the steps of a chain do): each
/// goes in just after the last one of its kind, in constant time when that is its place.
class OrderedAtomFiller {
public:
  explicit OrderedAtomFiller(qel::Set<Atom>* set) : m_set(set) {
    for (auto& last : m_lastOfKind) last = set->impl().end();
  }
  void insert(const Atom& atom) {
    auto& impl = m_set->impl();
    const int kind = static_cast<int>(atom.getType());
    if (kind < 0 || kind >= Atom::kNumAtomTypes) {
      impl.insert(atom);
      return;
    }
    auto& last = m_lastOfKind[static_cast<size_t>(kind)];
    last = impl.insert(last == impl.end() ? impl.end() : std::next(last), atom);
  }

private:
  qel::Set<Atom>* m_set;
  qel::Set<Atom>::Impl::iterator m_lastOfKind[Atom::kNumAtomTypes];
};

/// The position of each regenerated element, by id: a table indexed by id when the ids lie
/// close together (a chain's, a fan's, most edits'), a hash map when they are spread.
class ElementPositions {
public:
  /// For the elements of the steps.
  explicit ElementPositions(const Arr<RegenStep*>& steps) {
    int32_t low = INT32_MAX, high = INT32_MIN;
    for (const RegenStep* step : steps) {
      const int32_t id = step->getResult().getElementId().asInt();
      low = std::min(low, id);
      high = std::max(high, id);
    }
    if (low > high) return;
    const auto span = static_cast<uint64_t>(int64_t(high) - int64_t(low)) + 1;
    if (span <= 4 * static_cast<uint64_t>(steps.size()) + 1024) {
      m_low = low;
      m_dense.assign(static_cast<size_t>(span), -1);
    } else {
      m_sparse.reserve(static_cast<size_t>(steps.size()));
    }
  }
  /// The position of `id`, or -1.
  int find(ElementId id) const {
    if (!m_dense.empty()) {
      const int64_t i = int64_t(id.asInt()) - m_low;
      return i >= 0 && i < int64_t(m_dense.size()) ? m_dense[static_cast<size_t>(i)] : -1;
    }
    const int* at = m_sparse.find(id);
    return at ? *at - 1 : -1;
  }
  /// Gives `id`, the element of one of the steps, the position unless it has one already;
  /// whether it did.
  bool insert(ElementId id, int position) {
    if (!m_dense.empty()) {
      int& at = m_dense[static_cast<size_t>(int64_t(id.asInt()) - m_low)];
      if (at >= 0) return false;
      at = position;
      return true;
    }
    int& at = m_sparse[id]; // the position plus one; 0 while it has none
    if (at != 0) return false;
    at = position + 1;
    return true;
  }

private:
  int64_t m_low = 0;
  std::vector<int> m_dense;
  FlatHashMap<ElementId, int, ElementIdHash> m_sparse;
};

void warnAtomTwice(const Atom& atom, const Element* element) {
  std::string text = std::string("An atom was returned twice by getAllAtoms: ") +
                     Atom::getAtomTypeName(atom.getType()) + ", " + classNameOf(element);
  dbgWarn(__LINE__, __FILE__, text.c_str());
}

void warnAtomNotReturned(ADocument* doc, const Atom& atom) {
  std::string text = std::string("An atom wasn't returned by getAllAtoms: atom ") +
                     Atom::getAtomTypeName(atom.getType()) + ", class " +
                     classNameOf(doc->getElement(atom.getElementId()));
  dbgWarn(__LINE__, __FILE__, text.c_str());
}

/// The atom check for any lists: each atom with the number of its first appearance in one
/// table, the warnings in the order the atoms come.
void checkAtomConsistencyOfAnyAtoms(ADocument* doc, const Arr<ElementId>& regenerated,
                                    const Arr<RegenStep*>& sorted) {
  AtomIndexMap gathered;
  gathered.reserve(static_cast<size_t>(regenerated.size()) * 6);
  int seen = 0;
  for (ElementId id : regenerated) {
    const Element* element = doc->getElement(id);
    if (!element) continue;
    Arr<Atom> atoms;
    element->getAllAtoms(&atoms);
    for (const Atom& atom : atoms) {
      if (atom.getElementId() != id) {
        std::string text =
            std::string("Element ") + classNameOf(element) +
            " returned another element's atom: " + Atom::getAtomTypeName(atom.getType()) + ", " +
            classNameOf(doc->getElement(atom.getElementId()));
        dbgWarn(__LINE__, __FILE__, text.c_str());
      }
      if (gathered.findOrInsert(atom, seen) == seen)
        ++seen;
      else
        warnAtomTwice(atom, element);
    }
  }
  for (RegenStep* step : sorted) {
    const Atom& atom = step->getResult();
    if (step->isADontTouchStep() || atom.getType() == AtomType::Appearance ||
        gathered.find(atom) >= 0)
      continue;
    warnAtomNotReturned(doc, atom);
  }
}

/// Developer warnings on what the regenerated elements report as their atoms: another
/// element's atom, an atom met a second time, and each sorted step whose atom no element
/// reported, in the order they are met. `positions` has the place of each element in
/// `regenerated`. While every element lists only its own atoms, an atom can come again only
/// within its own element's list: each list is checked on its own and kept sorted in one
/// flat array, and each step looks in its element's list. An element that lists another's
/// atom sends the whole check through one table of every atom.
void checkAtomConsistency(ADocument* doc, const Arr<ElementId>& regenerated,
                          const Arr<RegenStep*>& sorted, const ElementPositions& positions) {
  Arr<Atom> atoms;
  atoms.reserve(regenerated.size() * 6);
  std::vector<Atom>& all = atoms.vec();
  std::vector<uint32_t> start(static_cast<size_t>(regenerated.size()) + 1, 0);
  // Told once the whole gathering has kept to the elements' own atoms.
  std::vector<std::pair<Atom, const Element*>> twice;
  for (int i = 0; i < regenerated.size(); ++i) {
    const ElementId id = regenerated[i];
    const auto first = static_cast<uint32_t>(all.size());
    start[static_cast<size_t>(i)] = first;
    const Element* element = doc->getElement(id);
    if (!element) continue;
    element->getAllAtoms(&atoms);
    const auto own = all.begin() + first;
    for (auto it = own; it != all.end(); ++it)
      if (it->getElementId() != id) return checkAtomConsistencyOfAnyAtoms(doc, regenerated, sorted);
    std::sort(own, all.end());
    if (std::adjacent_find(own, all.end()) == all.end()) continue;
    // Rare: each second appearance is told in the order the element lists its atoms.
    Arr<Atom> listed;
    element->getAllAtoms(&listed);
    for (auto it = listed.begin(); it != listed.end(); ++it)
      if (std::find(listed.begin(), it, *it) != it) twice.emplace_back(*it, element);
  }
  start.back() = static_cast<uint32_t>(all.size());
  for (const auto& [atom, element] : twice) warnAtomTwice(atom, element);
  for (const RegenStep* step : sorted) {
    const Atom& atom = step->getResult();
    if (step->isADontTouchStep() || atom.getType() == AtomType::Appearance) continue;
    const int at = positions.find(atom.getElementId());
    if (at >= 0 && std::binary_search(all.begin() + start[static_cast<size_t>(at)],
                                      all.begin() + start[static_cast<size_t>(at) + 1], atom))
      continue;
    warnAtomNotReturned(doc, atom);
  }
}

/// Adds the atom's step to the repository; a step the repository refuses because it would
/// close a circle is reported and goes in unchecked, so that the sort names the circle.
void addTouchedStep(ADocument* doc, RegenStep* step) {
  RegenStepRepository* repo = doc->getRegenStepRepository();
  DBG_ASSERT_MSG(repo, "the document has its step repository");
  ControlledConstDocAccess access(doc);
  Atom atom = step->getResult();
  // The circle check needs the step again after a refusal: it is rebuilt the same way.
  bool userChanged = step->isUserChanged();
  if (repo->addStep(step, access) != ErrFailure || repo->hasStep(atom, access)) return;
  dbgWarn(__LINE__, __FILE__, "A touched atom's step closes a circle of dependencies",
          Atom::getAtomTypeName(atom.getType()));
  RegenStep* again = nullptr;
  if (const Element* element = doc->getElement(atom.getElementId())) {
    Arr<RegenStep*> steps;
    element->getDetermRegenSteps(&steps);
    for (RegenStep* s : steps) {
      if (!again && s->getResult().compare(atom) == 0)
        again = s;
      else
        delete s;
    }
  }
  if (!again) again = new DoNothingStep(atom);
  again->setUserChanged(userChanged);
  repo->addStepUnchecked(again, access);
}

void markAtomFixedExpanding(ADocument* doc, const Atom& atom, qel::Set<Atom>* expanded) {
  RegenStepRepository* repo = doc->getRegenStepRepository();
  DBG_ASSERT_MSG(repo, "the document has its step repository");
  repo->addStep(new FixedAtomStep(atom), ControlledConstDocAccess(doc)); // refused when pending
  const Element* element = doc->getElement(atom.getElementId());
  if (!element || !expanded->insert(atom)) return;
  Arr<RegenStep*> steps;
  element->getDetermRegenSteps(&steps);
  Arr<Atom> parents;
  for (RegenStep* step : steps) {
    if (parents.isEmpty() && step->getResult().compare(atom) == 0)
      step->getParents(ControlledConstDocAccess(doc), &parents);
    delete step;
  }
  for (const Atom& parent : parents) markAtomFixedExpanding(doc, parent, expanded);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Services of the layers above

bool RegenServices::journalPlayingIsOlderThan(const char*) const { return false; }
void RegenServices::showElementsAboutToRegenerate(ADocument*, const Arr<ElementId>&) {}
void RegenServices::updateTempElements(ADocument*, ElementId) {}

void RegenServices::postSeriousError(ADocument* doc) {
  doc->clearDocFailureInfo();
  doc->postError(false, false, kSeriousError, qel::Set<ElementId>(), 0, nullptr, nullptr,
                 kContinueWithoutSave);
}

Err RegenServices::postFailure(ADocument* doc, unsigned messageId, const qel::Set<ElementId>& ids) {
  return doc->postError(false, false, messageId, ids, 0, nullptr, nullptr, 0);
}

RegenServices& RegenServices::get() { return *s_services; }

RegenServices* RegenServices::install(RegenServices* services) {
  RegenServices* previous = s_services;
  s_services = services ? services : &s_defaultServices;
  return previous;
}

// ---------------------------------------------------------------------------------------
// Touching and fixing atoms

void RegenDriver::markAtomTouched(ADocument* doc, const Atom& atom) {
  RegenStepRepository* repo = doc->getRegenStepRepository();
  if (!repo || repo->isNoSteps()) return; // steps are executing
  ControlledConstDocAccess access(doc);
  if (repo->hasStep(atom, access)) return;
  const Element* element = doc->getElement(atom.getElementId());
  if (!element) {
    dbgWarn(__LINE__, __FILE__, "Marking atom of nonexistent element");
    return;
  }
  Arr<RegenStep*> steps;
  element->getDetermRegenSteps(&steps);
  RegenStep* own = nullptr;
  for (RegenStep* step : steps) {
    if (step->getResult().compare(atom) != 0) {
      delete step;
      continue;
    }
    DBG_ASSERT_MSG(!own, "two deterministic steps for one atom");
    own = step;
  }
  if (own) {
    own->setUserChanged(false);
    addTouchedStep(doc, own);
  } else {
    // A fact its element does not compute (a parameter value, say) changed by itself.
    addTouchedStep(doc, new DoNothingStep(atom));
  }
}

void RegenDriver::markAtomFixed(ADocument* doc, const Atom& atom) {
  qel::Set<Atom> expanded;
  markAtomFixedExpanding(doc, atom, &expanded);
}

Err addDetermStepsToRegen(Element* element, ADocument* doc) {
  RegenStepRepository* repo = doc->getRegenStepRepository();
  ControlledConstDocAccess access(doc);
  Arr<RegenStep*> steps;
  element->getDetermRegenSteps(&steps);
  for (RegenStep* step : steps) {
    step->setUserChanged(false);
    repo->addStepUnchecked(step, access); // one for an atom that has a step is dropped
  }
  return ErrSuccess;
}

Err markAllAtomsTouched(Element* element, ADocument* doc) {
  addDetermStepsToRegen(element, doc);
  RegenStepRepository* repo = doc->getRegenStepRepository();
  ControlledConstDocAccess access(doc);
  Arr<Atom> atoms;
  element->getAllAtoms(&atoms);
  for (const Atom& atom : atoms)
    if (!repo->hasStep(atom, access)) repo->addStepUnchecked(new DoNothingStep(atom), access);
  return ErrSuccess;
}

Err markAllAtomsTouched(ADocument* doc, bool determOnly, bool allElements) {
  // Imported drawings are not regenerated this way.
  const ARuntimeClass* importSymbol = ARuntimeClass::Find("ImportSymbol");
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
    Element* element = it.getElement();
    if (!element) {
      dbgWarn(__LINE__, __FILE__, "iterating over non-existent element");
      continue;
    }
    if (!allElements && element->isInNonOwnerFamily()) continue;
    if (importSymbol && element->IsKindOf(importSymbol)) continue;
    if (determOnly)
      addDetermStepsToRegen(element, doc);
    else
      markAllAtomsTouched(element, doc);
  }
  return ErrSuccess;
}

Err regenEverything(ADocument* doc, bool determOnly, bool allElements) {
  markAllAtomsTouched(doc, determOnly, allElements);
  return doc->regenerate(nullptr);
}

// ---------------------------------------------------------------------------------------
// regenerate

/// The state one regeneration carries from phase to phase.
class RegenDriver::Run {
  /// Holds the views' updates back from the moment the changed elements' graphics are set
  /// aside, and lets them go again on every way out of the regeneration, exceptions included.
  class HeldViewUpdates {
  public:
    explicit HeldViewUpdates(ADocument* doc) : m_doc(doc), m_uncaught(std::uncaught_exceptions()) {}
    // Letting the updates go may redraw, and a redraw may throw: on the ordinary way out its
    // exception passes on; while another one unwinds, the first one stands.
    ~HeldViewUpdates() noexcept(false) {
      if (!m_held) return;
      if (std::uncaught_exceptions() <= m_uncaught) {
        m_doc->setViewUpdatesEnabled(m_enabled);
        return;
      }
      try {
        m_doc->setViewUpdatesEnabled(m_enabled);
      } catch (...) {
      }
    }
    HeldViewUpdates(const HeldViewUpdates&) = delete;
    HeldViewUpdates& operator=(const HeldViewUpdates&) = delete;

    void hold(bool enabledBefore) {
      m_enabled = enabledBefore;
      m_held = true;
    }

  private:
    ADocument* m_doc;
    int m_uncaught;
    bool m_enabled = true;
    bool m_held = false;
  };

public:
  Run(ADocument* doc, const ElementFilter* filter, UndoMgrInterface* undo,
      RegenStepRepository* repo)
      : m_doc(doc), m_filter(filter), m_undo(undo), m_repo(repo), m_access(doc),
        m_userChanging(doc->isUserChanging()), m_notTheUser(doc, false), m_views(doc) {}

  Err regenerate();

private:
  void prepare();
  void propagateAndSort();
  void classify();
  void setAsideOldGraphics();
  void execute();
  void postChecks();
  void finish();
  void putBackOldGraphics();

  ADocument* m_doc;
  const ElementFilter* m_filter;
  UndoMgrInterface* m_undo;
  RegenStepRepository* m_repo;
  ControlledConstDocAccess m_access;
  DelayedWaitCursor m_cursor;
  const bool m_userChanging;
  UserChangeSetter m_notTheUser;
  // Exceptions of the steps are caught and reported: the call is a guarded one.
  InTryBlockSwapper m_guarded{true};
  Err m_result = ErrSuccess;
  const ElemDep* m_graph = nullptr;

  Arr<RegenStep*> m_sorted;
  qel::Set<Atom> m_executing;
  Arr<ElementId> m_changed;
  Arr<ElementId> m_appearanceOnly;
  Arr<ElementId> m_regenerated;
  // Set aside from the changed elements; given to the views, or put back on a failure.
  Arr<DisplayInfo> m_oldGraphics;
  bool m_oldGraphicsTaken = false;
  // Last, so that the views are let go before the old graphics are destroyed.
  HeldViewUpdates m_views;
};

Err RegenDriver::Run::regenerate() {
  try {
    prepare();
    if (m_result == ErrSuccess) propagateAndSort();
    if (m_result == ErrSuccess) {
      classify();
      setAsideOldGraphics();
      RegenStepRepository::NoSteps noSteps(m_repo);
      execute();
      postChecks();
    }
    finish();
  } catch (...) {
    if (DebugModeTable::isSet(debugMode::kPassExceptions)) throw;
    m_doc->clearRegenSteps();
    s_services->postSeriousError(m_doc);
    m_result = ErrFailure;
  }
  putBackOldGraphics();
  return m_result;
}

// The elements' pre-regeneration calls, the removal of steps whose fact went or that the
// element's helper vetoes, and the dependency graph brought up to date.
void RegenDriver::Run::prepare() {
  m_result = forEveryAcceptedElementWithRegenUpdates(
      m_doc, m_filter, [this](Element* e) { return e->preRegenUpdate(m_doc); });
  removeStepsIf(m_repo, [&](RegenStep* step) {
    const Atom& atom = step->getResult();
    if (!atom.stillValid(*m_doc)) return true;
    const Element* element = m_doc->getElement(atom.getElementId());
    const RegenHelper* helper = element ? element->getRegenHelper() : nullptr;
    return helper && !helper->shouldRegen(atom);
  });
  m_graph = getUpdatedElemDep(m_doc);
}

// The touched steps carried to everything that depends on them, then sorted parents first;
// a circle fails the regeneration before anything changes.
void RegenDriver::Run::propagateAndSort() {
  qel::Set<ElementId> constrained;
  propagateSteps(m_repo, m_doc, m_graph, true, &constrained, nullptr, m_filter, &m_cursor);
  nonTransientCheck(m_doc, "Non-transient element propagated to outside undo");
  m_cursor.tick();
  if (m_filter)
    removeStepsIf(m_repo, [&](RegenStep* step) {
      Element* element = m_doc->getElement(step->getResult().getElementId());
      return !(*m_filter)(element);
    });

  Arr<Atom> circle;
  if (m_repo->sortSteps(&m_sorted, m_access, &circle)) {
    qel::Set<ElementId> ids;
    for (const Atom& atom : circle)
      if (atom.getElementId().isValid()) ids.insert(atom.getElementId());
    s_services->postFailure(m_doc, msg::kCircularDependencies, ids);
    m_result = ErrFailure;
  }
}

// Which elements the sorted steps reach, each once in the order of its first step: those
// whose appearance alone changes, and the others; each is prepared for undo.
void RegenDriver::Run::classify() {
  const bool oldJournal = s_services->journalPlayingIsOlderThan(kAppearanceWithChangeVersion);
  // The elements met so far, each with its place among the regenerated ones; the ordered
  // sets of them are made only for the calls that take them.
  ElementPositions met(m_sorted);
  OrderedAtomFiller executing(&m_executing);
  for (RegenStep* step : m_sorted) {
    if (step->isADontTouchStep()) continue;
    const Atom& atom = step->getResult();
    ElementId id = atom.getElementId();
    DBG_ASSERT_MSG(id.isValid(), "only elements with ids regenerate");
    executing.insert(atom);
    if (!met.insert(id, m_regenerated.size())) continue;
    if (atom.getType() == AtomType::Appearance) {
      m_appearanceOnly.append(id);
      m_undo->preTouchAppearance(id);
    } else {
      m_changed.append(id);
      if (!oldJournal) m_undo->preTouchAppearance(id);
    }
    m_regenerated.append(id);
  }

  checkAtomConsistency(m_doc, m_regenerated, m_sorted, met);
  if (DebugModeTable::isSet(debugMode::kShowRegenerating))
    s_services->showElementsAboutToRegenerate(m_doc, m_changed);
}

// The views' updates are held back, and the changed elements' graphics taken from their
// records, to go to the views afterwards.
void RegenDriver::Run::setAsideOldGraphics() {
  m_views.hold(m_doc->disableViewUpdates());
  m_oldGraphicsTaken = true;
  for (ElementId id : m_changed) {
    ElemRec& record = m_doc->getElemRecForWrite(id);
    Owner<GRep> old;
    if (record.getGRep()) {
      m_undo->preTouchElement(id);
      old.reset(record.relinquishGRep());
      // An element whose BRep chain does not start over keeps working on its own solid;
      // the old graphics keep an untouched copy of it.
      Element* element = m_doc->getElement(id);
      int first = element ? element->getGeomSteps().firstBRepGStep() : -1;
      auto* solid = dynamic_cast<Geometry*>(old->getGeometry());
      if (first >= 0 && solid && !m_executing.contains(Atom(AtomType::GeomStep, id, first))) {
        Owner<GNode> own = old->takeGeometry();
        old->setGeometry(copyObjectAs<GNode>(*own));
        GRep* fresh = element->createBaseGRep();
        fresh->setGeometry(std::move(own));
        record.setGRep(fresh);
      }
    }
    m_oldGraphics.append(DisplayInfo(std::move(old), id));
  }
  for (ElementId id : m_appearanceOnly) m_oldGraphics.append(DisplayInfo(Owner<GRep>(), id));
}

// The sorted steps in order; the first failure stops them.
void RegenDriver::Run::execute() {
  for (RegenStep* step : m_sorted) {
    m_cursor.tick();
    UserChangeSetter user(m_doc, m_userChanging && step->isUserChanged());
    const Element* element = m_doc->getElement(step->getResult().getElementId());
    if (element && element->isDummy()) continue;
    Err err = step->executeWithRegeneratingElems(m_access, m_changed, m_executing);
    if (err != ErrSuccess) {
      m_result = err;
      return;
    }
  }
}

// After a whole, unfiltered run, each changed element's helper checks the result, in
// ascending id order.
void RegenDriver::Run::postChecks() {
  if (m_filter || m_result != ErrSuccess) return;
  std::vector<ElementId> ascending(m_changed.begin(), m_changed.end());
  std::sort(ascending.begin(), ascending.end());
  std::optional<qel::Set<ElementId>> changedSet;
  for (ElementId id : ascending) {
    Element* element = m_doc->getElement(id);
    RegenHelper* helper = element ? element->getRegenHelper() : nullptr;
    if (!helper) continue;
    if (!changedSet) changedSet = orderedSetOf(m_changed);
    if (helper->postRegenCheck(m_doc, *changedSet) != ErrSuccess) {
      m_result = ErrFailure;
      return;
    }
  }
}

// The elements' post-regeneration calls, the steps dropped, and unless the run failed, the
// views told with the old graphics and the building module's stairs updated.
void RegenDriver::Run::finish() {
  if (m_result != ErrFailure) {
    std::optional<qel::Set<ElementId>> regeneratedSet;
    forEveryAcceptedElementWithRegenUpdates(m_doc, m_filter, [&](Element* e) {
      if (!regeneratedSet) regeneratedSet = orderedSetOf(m_regenerated);
      e->postRegenUpdate(m_doc, m_result, *regeneratedSet);
      return ErrSuccess;
    });
  }
  m_doc->clearRegenSteps();
  if (m_result == ErrFailure) return;
  if (!m_filter) m_doc->updateDBViews(m_regenerated, Arr<ElementId>(), &m_oldGraphics);
  m_oldGraphicsTaken = false;
  std::optional<int> stairs = buildingModules::updateStairsAfterRegenerate(m_doc);
  if (!stairs)
    dbgWarn(__LINE__, __FILE__, "building module function not found",
            "updateStairsAfterRegenerate");
  // A step's failure stands: the module's answer does not turn it into success.
  else if (m_result == ErrSuccess)
    m_result = static_cast<Err>(*stairs);
}

// A failed regeneration gives each element whose record was left without graphics the
// graphics it had.
void RegenDriver::Run::putBackOldGraphics() {
  if (!m_oldGraphicsTaken) return;
  for (DisplayInfo& info : m_oldGraphics) {
    Owner<GRep> grep = info.takeGRep();
    if (!grep || !m_doc->isElementValid(info.getElementId())) continue;
    ElemRec& record = m_doc->getElemRecForWrite(info.getElementId());
    if (!record.getGRep()) record.setGRep(grep.release());
  }
}

Err RegenDriver::regenerate(ADocument* doc, const ElementFilter* filter) {
  UndoMgrInterface* undo = doc->getUndoMgrForWrite();
  undo->callingRegen();
  nonTransientCheck(doc, "Non-transient element touched outside undo");
  warnIfInsideMakeConsistent();
  RegenStepRepository* repo = doc->getRegenStepRepository();
  if (!repo || repo->getNumSteps() == 0) return ErrSuccess;
  if (ADocWarnings* warnings = ControlledDocAccess(doc).getDocWarnings())
    warnings->removeInvalidWarnings(ControlledDocAccess(doc));
  else
    dbgWarn(__LINE__, __FILE__, "Document does not have warning info.");
  return Run(doc, filter, undo, repo).regenerate();
}

Err RegenDriver::regenerateAndUpdateTempElements(ADocument* doc, ElementId viewId) {
  Err result = doc->regenerate(nullptr);
  if (result != ErrFailure) s_services->updateTempElements(doc, viewId);
  return result;
}

// ---------------------------------------------------------------------------------------
// What a change would reach

Err RegenDriver::getAffectedAtoms(ADocument* doc, Arr<Atom>* atoms, Arr<ElementId>* elements,
                                  Arr<ElementId>* constrainedElements) {
  Arr<Atom> own;
  Arr<Atom>* list = atoms ? atoms : (elements ? &own : nullptr);
  RegenStepRepository* repo = doc->getRegenStepRepository();
  DBG_ASSERT_MSG(repo, "the document has its step repository");
  removeStepsIf(repo, [doc](RegenStep* step) { return !step->getResult().stillValid(*doc); });
  // The transaction's own pending steps stay; only what propagation adds goes again.
  const int pending = repo->getNumSteps();
  qel::Set<ElementId> constrained;
  qel::Set<ElementId> targets;
  Err result = propagateSteps(repo, doc, getUpdatedElemDep(doc), false, &constrained, &targets,
                              nullptr, nullptr);
  if (list)
    for (RegenStep* step : repo->getStepArr()) list->append(step->getResult());
  if (constrainedElements) {
    constrainedElements->clear();
    for (ElementId id : targets) constrainedElements->append(id);
  }
  if (elements) {
    qel::Set<ElementId> ids;
    for (const Atom& atom : *list) ids.insert(atom.getElementId());
    elements->clear();
    for (ElementId id : ids) elements->append(id);
  }
  while (repo->getNumSteps() > pending) repo->removeStep(repo->getStepArr().last());
  return result;
}

Err RegenDriver::getAffectedAtomsForMove(ADocument* doc, const Arr<Pick*>& picks, Arr<Atom>* atoms,
                                         Arr<ElementId>* elements,
                                         Arr<ElementId>* constrainedElements) {
  RegenStepRepositorySwapper swapper(doc, nullptr);
  // The atoms a move of the picked elements by nothing would change: groups bring their
  // members, locked elements and those whose helper keeps them in place stay out.
  Arr<Atom> moved;
  double zero[3] = {0, 0, 0};
  Arr<Pick*> given;
  for (Pick* pick : picks)
    if (pick) given.append(pick);
  MoveHelper::movePicks(doc, given, zero, &moved);
  for (const Atom& atom : moved) doc->markAtomTouched(atom);
  getAffectedAtoms(doc, atoms, elements, constrainedElements);
  return ErrSuccess;
}

// ---------------------------------------------------------------------------------------
// Debug output

void RegenDriver::debugSteps(const ADocument* doc, ADumpContext& ctx, bool sorted) {
  char line[256];
  std::snprintf(line, sizeof line, "Type %25sElmtId\tElement Type%8sOtherData\n", "", "");
  ctx << line;
  std::snprintf(line, sizeof line, "____ %25s______\t____________%8s_________\n", "", "");
  ctx << line;
  auto* self = const_cast<ADocument*>(doc);
  RegenStepRepository* repo = self->getRegenStepRepository();
  if (!repo) return;
  Arr<RegenStep*> steps;
  if (sorted) {
    repo->sortSteps(&steps, ControlledConstDocAccess(self), nullptr);
  } else {
    for (RegenStep* step : repo->getStepArr()) steps.append(step);
  }
  for (RegenStep* step : steps) {
    const Atom& atom = step->getResult();
    // A step of no element (a wildcard, say) prints no class.
    const Element* element = doc->getElement(atom.getElementId());
    std::snprintf(line, sizeof line, "%-5d%-25s%-8d\t%-20s%d\n", static_cast<int>(atom.getType()),
                  Atom::getAtomTypeName(atom.getType()), atom.getElementId().asInt(),
                  element ? element->GetRuntimeClass()->name() : "", atom.getOtherData());
    ctx << line;
  }
}
