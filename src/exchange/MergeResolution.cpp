// Resolving a merge's conflicts: the merge tools and their clicks, Accept All and Reject
// All, the pick tool of merge mode, the colours of the merge display, the merge commands
// with their enabling, and Finish Merge and Quit Merge.
#include "exchange/ADocumentMerge.h"

#include "canvas/Canvas.h"
#include "canvas/Selection.h"
#include "exchange/ElementCorrespondence.h"
#include "exchange/GhostElement.h"
#include "exchange/MergePickEditor.h"
#include "frame/CmdTarget.h"
#include "frame/MessageBox.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/DocumentHistory.h"
#include "shell/document/MFCDoc.h"
#include "shell/document/MergeBookend.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgr.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/Pick.h"

#include <vector>

namespace {

// The tool commands double as values of m_currentTool, so a tool's command id is also its identity
// in getPickMode, applyToolToElement and onCmdUI.
constexpr int kProperties = 33288;
constexpr int kClear = 33289;
constexpr int kAccept = 33290;
constexpr int kReject = 33291;
constexpr int kDelete = 33358;
constexpr int kUndelete = 33359;
constexpr int kChoose = 33362;
constexpr int kAcceptAll = 1388;
constexpr int kRejectAll = 33326;
constexpr int kApply = 1390;
constexpr int kFinish = 1389;
constexpr int kQuit = 1391;
constexpr int kLegend = 1416;
constexpr int kModify = 32776;
constexpr int kUndoMenu = 57643;
constexpr int kUndoButton = 33032;

// Transaction names. onCmdUI recognises the start of the merge by finding kBeginMerge on the
// newest undo item.
constexpr int kResolve = 38643;
constexpr int kBeginMerge = 38639;
constexpr int kFinishMerge = 38640;
// Not a transaction name but the id of the question that finishMerge asks.
constexpr int kSaveAfterMerge = 38596;
constexpr long kFullUpdate = 1;

// The built-in colours and line styles of the merge display.
const ElementId kBlack(-49), kBlue(-50), kRed(-52), kGreen(-53), kDarkRed(-54), kGrey(-57);
const ElementId kDash(-12), kSolidMark(-10), kNone(-1);

bool isToolCommand(unsigned id) {
  switch (id) {
  case kClear:
  case kAccept:
  case kReject:
  case kDelete:
  case kUndelete:
  case kChoose: return true;
  default: return false;
  }
}

// Either document may be null and is then skipped.
void updateBoth(MFCDoc* a, MFCDoc* b) {
  if (a) a->updateAllViews(nullptr, kFullUpdate, nullptr);
  if (b) b->updateAllViews(nullptr, kFullUpdate, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Questions

void ADocumentMerge::assertReferenceFlags() const {
  DBG_ASSERT_MSG(m_otherDoc && m_otherDoc->isMergeReference() && m_activeDoc &&
                     !m_activeDoc->isMergeReference(),
                 "exactly the other document is the merge reference document");
}

// Translates an id of `doc` into the opposite document's numbering. The same number can belong to
// different elements in the two documents, so `doc` decides which map is used. An element without
// a partner gives an invalid id, which callers have to test for.
ElementId ADocumentMerge::getCorrespondingId(ADocument* doc, ElementId id) const {
  assertReferenceFlags();
  DBG_ASSERT_MSG(doc == activeModel() || doc == otherModel(),
                 "the document takes part in the merge");
  const ElementCorrespondence& c = getElementCorrespondence();
  return (isActive(doc) ? c.m_activeToOther : c.m_otherToActive).lookup(id, ElementId());
}

// The mode tells the pick editor which elements may light up: 1 needs an element with a paired
// ghost or such a ghost, 2 needs one without a pair, 3 takes any element and shows it alone, and 0
// puts no condition on the pair.
int ADocumentMerge::getPickMode() const {
  switch (m_currentTool) {
  case kProperties: return 3;
  case kDelete:
  case kUndelete: return 2;
  case kChoose: return 1;
  default: return 0;
  }
}

bool ADocumentMerge::isConflict(ADocument* doc, ElementId id) const {
  return state(isActive(doc)).isConflict(id);
}

// A paired ghost is judged by its local element in this document's state. An unpaired one has no
// local element, so its foreign element is looked up in the opposite state.
bool ADocumentMerge::isGhostOfConflict(ADocument* doc, ElementId id) const {
  const auto* ghost = dynamic_cast<const GhostElement*>(doc->getElement(id));
  if (!ghost) return false;
  if (ghost->isPaired()) return isConflict(doc, ghost->pairedId());
  return state(!isActive(doc)).isConflict(ghost->foreignId());
}

// Works in both directions. With the pair 900→100, asking for ghost 900 gives 100 and asking for
// 100 gives 900; an element without a pair gives an invalid id. The map is keyed by ghost, so the
// way from element to ghost is a linear search.
ElementId ADocumentMerge::getPairedGhostOrElement(ADocument* doc, ElementId id) const {
  const qel::Map<ElementId, ElementId>& paired = state(isActive(doc)).pairedGhosts();
  if (const ElementId* local = paired.find(id)) return *local;
  for (const auto& [ghost, local] : paired)
    if (local == id) return ghost;
  return ElementId();
}

bool ADocumentMerge::hasUnresolvedConflicts() const {
  return state(true).hasUnresolvedConflicts() || state(false).hasUnresolvedConflicts();
}

// True when either side has plain additions or changes, pending deletions, or decisions already
// taken. Unresolved conflicts do not count here; hasUnresolvedConflicts answers for them.
bool ADocumentMerge::hasChangesToApply() const {
  auto plain = [](const ConflictResolutionState& s) {
    return s.numPlainAdditions() > 0 || s.numPlainChanges() > 0;
  };
  auto decided = [](const ConflictResolutionState& s) {
    return !s.changedThereOnly().isEmpty() || !s.kept().isEmpty() || !s.discarded().isEmpty();
  };
  const ConflictResolutionState& a = state(true);
  const ConflictResolutionState& o = state(false);
  return plain(o) || a.hasPendingDeletions() || decided(a) || plain(a) || o.hasPendingDeletions() ||
         decided(o);
}

// Without a document the result keeps its default values and the file is not looked at.
ADocumentMerge::HistoryComparison ADocumentMerge::compareHistoryWithFile(MFCDoc* doc,
                                                                         const AString& path) {
  HistoryComparison result;
  if (!doc) return result;
  const MFCDoc::HistoryComparison found = doc->compareHistoryWithFile(path);
  result.sharesHistory = found.sharesHistory;
  result.hasNewEpisode = found.changedElsewhere;
  return result;
}

// ---------------------------------------------------------------------------------------
// Resolution

bool ADocumentMerge::resolve(int kind, bool side, ElementId id) {
  // The kinds are 0 accept, 1 reject, 2 choose, 3 delete and 4 undelete. The first half turns the
  // click into a side, an id on that side and `keep`, which says whether that side's change
  // survives. The returns of false all come before the first change to the state, so a refused
  // click leaves it as it was.
  bool keep = kind == 0;
  if (const auto* ghost = dynamic_cast<const GhostElement*>(model(side)->getElement(id))) {
    if (ghost->isPaired()) {
      if (kind == 3 || kind == 4) return false;
      id = ghost->pairedId();
      // Choosing the ghost means choosing the other version, so the local change is not kept.
      if (kind == 2) keep = false;
    } else {
      if (kind == 2) return false;
      // An unpaired ghost stands for a change made in the opposite document, so the decision moves
      // there and accept and reject trade meaning. Accept on ghost 900 in the active document,
      // standing for 500 in the other, becomes side false, id 500, keep false: the other
      // document's change is discarded.
      id = getCorrespondingId(model(side), id);
      side = !side;
      if (kind == 3)
        keep = false;
      else if (kind == 4)
        keep = true;
      else
        keep = !keep;
    }
  } else if (kind >= 2) {
    // Choose is for elements changed in both copies, delete and undelete for the remaining ones. A
    // tool that does not fit is refused.
    const bool both = state(side).isChangeChangeConflict(id);
    if (kind == 2) {
      if (!both) return false;
      keep = true;
    } else {
      if (both) return false;
      keep = kind == 4;
    }
  }
  if (!id.isValid()) return false;
  ConflictResolutionState& s = state(side);
  ConflictResolutionState& t = state(!side);
  // A decision is taken once. This also lets resolveAll pass ids that an earlier call has already
  // settled as part of a larger group.
  if (s.kept().contains(id) || s.discarded().contains(id)) return false;
  const ElementId partner = getCorrespondingId(model(side), id);
  if (const ElementId* there = s.changeChange().find(id)) {
    DBG_ASSERT_MSG(*there == partner,
                   "a change made in both copies pairs the element with its partner");
    // The two sides get opposite entries: keeping 100 here, with partner 500, records 100 as kept
    // and 500 as discarded there. Both entries are needed, since each document's part of the Apply
    // reads its own state.
    if (keep) {
      s.addKept(id);
      t.addDiscarded(partner);
    } else {
      t.addKept(partner);
      s.addDiscarded(id);
    }
    return true;
  }

  // A conflict that depends on groups, or a member of a conflict group: the whole closure
  // of groups and of the changes depending on them is resolved together.
  qel::Set<int> groups;
  qel::Set<ElementId> changes;
  std::vector<ElementId> elementWork;
  std::vector<int> groupWork;
  // Additions are searched before changes; null means the element is neither.
  auto groupsOf = [&s](ElementId x) -> const qel::Set<int>* {
    if (const qel::Set<int>* g = s.added().find(x)) return g;
    return s.changed().find(x);
  };
  if (const qel::Set<int>* g = groupsOf(id)) {
    // An addition or change that depends on no group is a plain one, with no conflict to resolve.
    if (g->isEmpty()) return false;
    changes.insert(id);
    elementWork.push_back(id);
  } else {
    // The element itself was neither added nor changed here, so the search starts from the
    // conflict group it belongs to.
    if (!s.isConflict(id)) return false;
    const int* group = s.groupOfElem().find(id);
    if (!group) return false;
    groups.insert(*group);
    groupWork.push_back(*group);
  }
  // Suppose change 10 depends on groups 1 and 2, and change 11 on groups 2 and 3. Starting from
  // 10, groups 1 and 2 are added, group 2 brings in 11, and 11 brings in group 3, so both changes
  // and the three groups get one answer. An item is queued only when its insertion is new, which
  // is what ends the loop even when the dependencies are circular.
  while (!elementWork.empty() || !groupWork.empty()) {
    if (!elementWork.empty()) {
      const ElementId x = elementWork.back();
      elementWork.pop_back();
      const qel::Set<int>* g = groupsOf(x);
      DBG_ASSERT_MSG(g, "an element of the closure is an addition or a change");
      for (int each : *g)
        if (groups.insert(each)) groupWork.push_back(each);
      continue;
    }
    const int g = groupWork.back();
    groupWork.pop_back();
    Arr<ElementId> depending;
    s.findChangesDependingOnGroup(s.added(), g, &depending);
    s.findChangesDependingOnGroup(s.changed(), g, &depending);
    for (ElementId x : depending)
      if (changes.insert(x)) elementWork.push_back(x);
  }
  // The state is changed only now that the closure is complete, because the search above reads the
  // same state.
  for (ElementId x : changes) keep ? s.addKept(x) : s.addDiscarded(x);
  for (int g : groups) keep ? s.keepGroup(g) : s.deleteGroup(g);
  return true;
}

bool ADocumentMerge::resolveAll(bool accept, bool side) {
  const int kind = accept ? 0 : 1;
  // The ids are copied out first, so that the loop does not walk maps of the state while resolve
  // is changing that state.
  Arr<ElementId> keys;
  for (const auto& [id, groups] : state(side).added()) keys.append(id);
  for (const auto& [id, groups] : state(side).changed()) keys.append(id);
  bool any = false;
  // resolve stands on the left of the ||, so it still runs for each id after one has succeeded.
  for (ElementId id : keys) any = resolve(kind, side, id) || any;
  return any;
}

// Accepting from one document means rejecting the opposite document's changes: Accept All in the
// active document accepts on side true and rejects on side false. A document outside the merge is
// ignored.
void ADocumentMerge::resolveAllFrom(ADocument* doc, bool accept) {
  if (doc != activeModel() && doc != otherModel()) return;
  const bool side = isActive(doc);
  beginUndoTransaction(kResolve);
  const bool first = resolveAll(accept, side);
  // Stored separately rather than joined by ||, which would skip the second side whenever the
  // first had resolved something.
  const bool second = resolveAll(!accept, !side);
  if (first || second) {
    updateBoth(m_activeDoc, m_otherDoc);
    endOrAbortUndoTransaction(false);
  } else {
    // Nothing was resolved, so the abort avoids an empty undo step.
    endOrAbortUndoTransaction(true);
  }
}

void ADocumentMerge::applyToolToElement(ADocument* doc, ElementId id) {
  assertReferenceFlags();
  DBG_ASSERT_MSG(doc == activeModel() || doc == otherModel(),
                 "the document takes part in the merge");
  const bool side = isActive(doc);
  // Showing properties changes no resolution, so this branch returns before a transaction is
  // opened.
  if (m_currentTool == kProperties) {
    const ConflictResolutionState& s = state(side);
    ADocument* target = doc;
    ElementId targetId = id;
    // For a ghost the dialog shows the real element in the opposite document. An unpaired ghost
    // maps there directly; a paired one goes through its local element, whose partner is the
    // version the ghost displays.
    if (s.addedGhosts().contains(id) || s.conflictGhostIds().contains(id)) {
      target = model(!side);
      targetId = getCorrespondingId(doc, id);
    } else if (const ElementId* local = s.pairedGhosts().find(id)) {
      target = model(!side);
      targetId = getCorrespondingId(doc, *local);
    }
    if (!targetId.isValid()) return;
    auto dialog = buildingModules::lookupDllFncAs<buildingModules::InvokeElemAttribDlgFn>(
        kBriskoDll, "invokeElemAttribDlg");
    if (!dialog) {
      dbgWarn(__LINE__, __FILE__, "invokeElemAttribDlg is missing",
              "the element's properties are not shown");
      return;
    }
    dialog(target, ElementId(), targetId);
    return;
  }
  // The numbers are the kinds that resolve() expects and must stay in step with it.
  int kind;
  switch (m_currentTool) {
  case kAccept: kind = 0; break;
  case kReject: kind = 1; break;
  case kChoose: kind = 2; break;
  case kDelete: kind = 3; break;
  case kUndelete: kind = 4; break;
  default:
    // The Clear tool has no resolution of its own: its click resolves nothing and leaves
    // no trace.
    return;
  }
  // Opened before resolve, which changes the state directly; a click that the tool refuses is
  // rolled back and leaves no undo step.
  beginUndoTransaction(kResolve);
  if (resolve(kind, side, id)) {
    updateBoth(m_activeDoc, m_otherDoc);
    endOrAbortUndoTransaction(false);
  } else {
    endOrAbortUndoTransaction(true);
  }
}

// ---------------------------------------------------------------------------------------
// The pick tool

MergePickSelections::MergePickSelections()
    : m_pSelection(new Selection), m_pPreSelection(new Selection) {}
MergePickSelections::~MergePickSelections() {
  m_pPreSelection.reset();
  m_pSelection.reset();
}

MergePickEditor::MergePickEditor(ADocumentMerge* merge, ADocument* doc)
    : PickEditor(MergePickSelections::m_pSelection.get(), nullptr), m_pMerge(merge), m_pDoc(doc) {}

// Bases are destroyed in the reverse of their declared order, so the PickEditor part goes before
// the selections it was given a pointer to.
MergePickEditor::~MergePickEditor() = default;

// The resolving tools act on the click itself, so they show no lasting selection; the properties
// tool does.
Selection* MergePickEditor::getSelectionToHilite(bool) {
  return m_pMerge->isPropertiesToolActive() ? MergePickSelections::m_pSelection.get() : nullptr;
}

// Builds the preview in the editor's own selection instead of altering the one the base class
// found. When the current tool does not fit the element, the result is an empty selection, not
// null.
Selection* MergePickEditor::getSelectionToPreHilite() {
  const int mode = m_pMerge->getPickMode();
  Selection* under = PickEditor::getSelectionToPreHilite();
  Selection* own = m_pPreSelection.get();
  own->clearSelected();
  if (!under || under->isEmpty()) return own;
  const ElementId e = under->getPick(0)->getElementId();
  const ElementId partner = m_pMerge->getPairedGhostOrElement(m_pDoc, e);
  if (mode == 1 || mode == 2) {
    // Mode 1 goes on only with a partner and mode 2 only without one, matching what resolve()
    // accepts for these tools.
    if ((mode == 1) != partner.isValid()) return own;
    if (!m_pMerge->isConflict(m_pDoc, e) && !m_pMerge->isGhostOfConflict(m_pDoc, e)) return own;
  }
  const ElementId view = getDBViewId();
  own->addSelected(e, view);
  // The properties tool concerns a single element, so its partner is not added, and the highlight
  // left by another tool is removed.
  if (mode == 3) {
    m_pMerge->setHighlightedElement(ElementId());
    return own;
  }
  if (partner.isValid()) {
    // getOverridingInfo compares against this element to draw it in the highlight colour.
    m_pMerge->setHighlightedElement(e);
    own->addSelected(partner, view);
  }
  return own;
}

// A click reaches the editor as a selection change. Without a pick there is no element to act on,
// as when the selection is cleared.
void MergePickEditor::onSelectionChanged(SelectionChange, const Pick* pick) {
  if (pick) m_pMerge->applyToolToElement(m_pDoc, pick->getElementId());
}

Editor* ADocumentMerge::newMergePickEditor(ADocument* doc) {
  if (doc != activeModel() && doc != otherModel()) return nullptr;
  return new MergePickEditor(this, doc);
}

// ---------------------------------------------------------------------------------------
// The display

StyleOverridingInfo* MergeStyleOverrider::getOverridingInfo(const AObject* viewObject,
                                                            ElementId elementId, bool highlight) {
  // Each answer is a newly allocated object.
  auto answer = [](ElementId colour, ElementId line, bool flag) {
    auto* info = new StyleOverridingInfo;
    info->m_colorId = colour;
    info->m_lineStyleId = line;
    info->m_perView = flag ? 1 : 0;
    return info;
  };
  // An object that is no view, or a view of a document outside the merge, leaves `doc` null and
  // gets an answer with neither colour nor line.
  const auto* view = dynamic_cast<const DBView*>(viewObject);
  ADocument* doc = nullptr;
  for (ADocument* candidate : {m_pMerge->activeModel(), m_pMerge->otherModel()})
    if (view && candidate && view->getControlledDocAccess().compare(candidate)) doc = candidate;
  if (!doc) return answer(kNone, kNone, false);
  const bool side = doc == m_pMerge->activeModel();
  const bool type7 = view->getViewType() == ViewType(7);
  // `id` is the element whose status decides the style: for a paired ghost its local element,
  // otherwise the element itself. elementId stays the one actually drawn and is used where the
  // ghost itself matters.
  ElementId id = elementId;
  const auto* ghostElement = dynamic_cast<const GhostElement*>(doc->getElement(elementId));
  const bool ghost = ghostElement != nullptr;
  bool paired = false;
  if (ghost && ghostElement->isPaired()) {
    id = ghostElement->pairedId();
    paired = true;
  }
  const bool unpaired = ghost && !paired;
  const ConflictResolutionState& s = m_pMerge->state(side);
  const ConflictResolutionState& t = m_pMerge->state(!side);
  const bool flag = type7 && s.changesPerView().contains(id);
  const bool cc = s.isChangeChangeConflict(id);
  int kind = 0, code = 0;
  if (unpaired) {
    // An unpaired ghost takes its status from the opposite state, where codes 2 and 4 have the
    // reverse sense. Code 2 there is treated as 4 here and gives blue with a solid line; code 4
    // there becomes 2 and gives grey with a dashed line.
    t.getElementStatus(m_pMerge->getCorrespondingId(doc, elementId), &kind, &code);
    if (code == 2)
      code = 4;
    else if (code == 4)
      code = 2;
  } else {
    s.getElementStatus(id, &kind, &code);
  }
  ElementId colour = kBlack, line = kNone;
  switch (code) {
  case 0:
    // Tested with elementId, because conflictGhostIds lists the ghosts themselves. What matches
    // neither test keeps black with no line style.
    if (paired)
      colour = kBlue;
    else if (s.conflictGhostIds().contains(elementId)) {
      colour = kGrey;
      line = kDash;
    }
    break;
  case 2:
    // An ordinary element is black and solid, a paired ghost grey and solid, an unpaired ghost
    // grey and dashed.
    colour = ghost ? kGrey : kBlack;
    line = unpaired ? kDash : kSolidMark;
    break;
  case 3:
    // The two reds trade places between the branches, so an element and its ghost differ in colour
    // while sharing the line style.
    if (cc || kind == 1) {
      colour = ghost ? kDarkRed : kRed;
      line = kSolidMark;
    } else {
      colour = ghost ? kRed : kDarkRed;
      line = kDash;
    }
    break;
  default: // 1 and 4
    if (ghost) {
      if (kind == 3 && code == 1) {
        colour = kGrey;
        line = kDash;
      } else {
        colour = kBlue;
        line = kSolidMark;
      }
    } else if (cc) {
      // Outside views of type 7, an element of kind 2 is grey for code 4 and black for code 1; in
      // the remaining cases it is blue.
      colour = !type7 && kind == 2 ? (code == 4 ? kGrey : kBlack) : kBlue;
      line = kSolidMark;
    } else if ((kind == 1 || kind == 2) && code == 1) {
      colour = kBlack;
      line = kSolidMark;
    } else {
      colour = kBlue;
      line = kDash;
    }
    break;
  }
  // Applied after the switch, so in a view of type 7 it overrides black from any of the cases when
  // the element has a paired ghost.
  if (type7 && !ghost && colour == kBlack && m_pMerge->getPairedGhostOrElement(doc, id).isValid()) {
    colour = kBlue;
    line = kSolidMark;
  }
  // Comes last so that it wins over each colour chosen above, while the line style is kept. The
  // test uses elementId, so of a pair only the half under the cursor turns green.
  if (highlight && cc && elementId == m_pMerge->getHighlightedElement()) colour = kGreen;
  return answer(colour, line, flag);
}

// ---------------------------------------------------------------------------------------
// Commands

bool ADocumentMerge::onCmdUI(unsigned id, CCmdUI* ui) {
  // Returning true means that the command's state has been settled here; false leaves it to other
  // handlers.
  switch (id) {
  case kProperties:
    ui->Enable(true);
    ui->SetCheck(m_currentTool == kProperties ? 1 : 0);
    return true;
  case kClear:
  case kAccept:
  case kReject:
  case kDelete:
  case kUndelete:
  case kChoose: {
    // When the last conflict is resolved the tools are disabled and lose their check mark, though
    // m_currentTool keeps its value.
    const bool on = hasUnresolvedConflicts();
    ui->Enable(on);
    ui->SetCheck(on && m_currentTool == static_cast<int>(id) ? 1 : 0);
    return true;
  }
  case kAcceptAll:
  case kRejectAll: ui->Enable(hasUnresolvedConflicts()); return true;
  case kApply: ui->Enable(hasChangesToApply()); return true;
  case kFinish:
    // Finishing is possible when the other copy adds no episodes, or when nothing is left to apply
    // or to resolve.
    ui->Enable(otherAddsNoEpisodes() || (!hasChangesToApply() && !hasUnresolvedConflicts()));
    return true;
  case kQuit:
  case kLegend: ui->Enable(true); return true;
  case kModify:
    ui->Enable(true);
    ui->SetCheck(1);
    return true;
  case kUndoMenu:
  case kUndoButton: {
    // The merge is one block of the active document from Begin Merge on: undoing the
    // start from inside would leave that block open for good. Quit Merge is the way back.
    ADocument* active = activeModel();
    const UndoMgrInterface* undo = active ? active->getUndoMgr() : nullptr;
    // Item 0 is the step that would be undone next. Later steps inside the merge can still be
    // undone, and for them the command passes on to the usual handling.
    if (undo && undo->getNumUndoItems() > 0 && undo->getUndoTransactionNameId(0) == kBeginMerge) {
      ui->Enable(false);
      return true;
    }
    return false;
  }
  default: return false;
  }
}

bool ADocumentMerge::onCmdMsg(unsigned id) {
  switch (id) {
  case kProperties:
  case kClear:
  case kAccept:
  case kReject:
  case kDelete:
  case kUndelete:
  case kChoose:
    assertReferenceFlags();
    // Picking a tool changes no element; it takes effect with the next click, through
    // applyToolToElement.
    m_currentTool = static_cast<int>(id);
    return true;
  case kAcceptAll:
  case kRejectAll: {
    assertReferenceFlags();
    // The document in the active canvas is the one whose changes are accepted or rejected. Without
    // a canvas the command is used up with no effect.
    Canvas* canvas = getActiveCanvas();
    if (canvas) resolveAllFrom(canvas->getADocument(), id == kAcceptAll);
    return true;
  }
  case kApply:
    assertReferenceFlags();
    applyCommand();
    return true;
  case kFinish:
    assertReferenceFlags();
    finishMerge();
    return true;
  case kQuit:
    assertReferenceFlags();
    quitMerge(); // the merge object is gone afterwards
    return true;
  case kLegend: return true;
  case kUndoMenu:
  case kUndoButton: {
    CCmdUI ui(id);
    // For the undo commands onCmdUI returns true only when it has disabled them, so a true here
    // swallows the command even if it arrives by a route that ignores the disabled state.
    if (onCmdUI(id, &ui)) return true; // refused: see onCmdUI
    return false;
  }
  default: (void)isToolCommand; return false;
  }
}

// ---------------------------------------------------------------------------------------
// Finish and quit

void ADocumentMerge::finishMerge() {
  // True when either side has something left from an earlier Apply: additions, changes, kept
  // groups or deletions.
  const bool applied = [this] {
    for (bool side : {true, false}) {
      const ConflictResolutionState& s = state(side);
      if (!s.appliedAdditions().isEmpty() || !s.appliedChanges().isEmpty() ||
          !s.appliedKeptGroups().isEmpty() || !s.deletedByApply().isEmpty())
        return true;
    }
    return false;
  }();
  // Without episodes of its own the other copy brings nothing, unless an Apply carried
  // something over (a copy whose user only deleted elements may bring none): only then is
  // finishing the same as quitting.
  if (otherAddsNoEpisodes() && !applied) {
    quitMerge();
    return;
  }
  // Asked before merge mode is left, but acted on only at the very end, when the merge has become
  // one finished step.
  const int answer = AfxMessageBox(static_cast<unsigned>(kSaveAfterMerge), MB_YESNO);
  // What is needed later is copied out of the members now; after the bookend's undo below, this
  // function reads no member any more.
  MFCDoc* doc = m_activeDoc;
  ADocument* active = activeModel();
  const bool saveAs = m_saveAs;
  // Leaving merge mode hands this object over to the bookend.
  auto* bookend = new MergeBookend(doc, nullptr);
  bookend->undo(true);
  active->beginUndoTransaction(kFinishMerge, ElementId(), false);
  // The undo manager takes over the bookend; if it is of another class, the bookend is deleted
  // here instead.
  if (auto* records = dynamic_cast<UndoMgr*>(active->getUndoMgrForWrite()))
    records->addUndoItem(Owner<UndoItem>(bookend));
  else
    delete bookend;
  active->endOrAbortUndoTransaction(EoaType::kEnd, kFinishMerge);
  UndoMgrInterface* undo = active->getUndoMgrForWrite();
  // Counted while the block is still open and after the Finish Merge transaction has ended, so
  // that joinLastTransactions receives the number of steps this block held.
  const int steps = undo->getNumBlockTransactions();
  undo->endOrAbortUndoTransactionBlock(EoaType::kEnd, false);
  // From Begin Merge to Finish Merge, the merge is one step of the active document.
  if (auto* records = dynamic_cast<UndoMgr*>(undo)) records->joinLastTransactions(steps);
  // Done whether or not the user wants to save, and before the save.
  active->getHistoryForWrite().markCurrentEpisodeUsed();
  if (answer == IDYES) {
    if (saveAs)
      doc->onFileSaveAs();
    else
      doc->onFileSave();
  }
}

void ADocumentMerge::quitMerge() {
  // The abort takes back what the active document's block has gathered since Begin Merge, Applies
  // included. Callers return right after this call, as no member may be used any more.
  ADocument* active = activeModel();
  // The Begin Merge bookend, undone last, leaves merge mode and deletes this object.
  active->getUndoMgrForWrite()->endOrAbortUndoTransactionBlock(EoaType::kAbort, false);
}
