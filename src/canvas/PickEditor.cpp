// The picking tool's base: finding the candidates under the cursor in the canvas's view and
// ranking them, cycling the current one, pre-highlighting it, and turning presses, drags and
// releases into selection changes and into the drag tools it hands over to.

#include "canvas/PickEditor.h"

#include "canvas/Canvas.h"
#include "canvas/Selection.h"
#include "journal/JournalData.h"
#include "journal/JournalFile.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/Element.h"
#include "model/GroupHelper.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Debug.h"
#include "tarnel/Options.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/GView.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

// A change of the selection: its journaled number (one above the change), the candidate's
// class (or "(no element)") and the pick's depth. Recorded while a journal is written; at
// playback a different one stops the playback.
void recordSelection(int changeType, const char* className, double pickDepth) {
  JournalDataNamed<JournalDataSelection> value(L"Selection", L"1.006");
  value.changeType(changeType);
  value.className(AString(className));
  value.pickDepth(pickDepth);
  value.lookAhead(JournalData::MC_Compare);
}

// A click on a control, recorded and compared as a selection change is.
void recordControl(const char* className, double pickDepth) {
  JournalDataNamed<JournalDataControl> value(L"Control", L"1.006");
  value.className(AString(className));
  value.pickDepth(pickDepth);
  value.lookAhead(JournalData::MC_Compare);
}

// The picking editors alive, so that the view can tell them of changed elements.
std::set<PickEditor*>& liveEditors() {
  // Being local to the function, the set is built on first use, so it exists before the first
  // editor registers itself.
  static std::set<PickEditor*> editors;
  return editors;
}

// Categories that win a tie, in this order: windows, doors, walls, panels.
constexpr int kPriorityCategories[] = {-2000014, -2000023, -2000011, -2000170};

int categoryPriority(const Element* e) {
  if (!e) return -1;
  int id = e->getCategoryId().asInt();
  // The index in the table is the priority, so the lower number wins: -2000023 gives 1 and beats
  // -2000011, which gives 2. An id outside the table gives -1, which compareCandidates treats as
  // having no say.
  for (int i = 0; i < 4; ++i)
    if (kPriorityCategories[i] == id) return i;
  return -1;
}

bool samePosition(const double* a, const double* b) {
  // Exact comparison is meant here: it recognises a repeated mouse message, and the smallest real
  // movement must count as a move.
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

} // namespace

PickEditor::PickEditor(Selection* selection, PickFilter* filter)
    : m_pSelection(selection), m_pFilter(filter), m_pPreHilite(new Selection) {
  // Registration lets onElementsChanged reach this editor. The candidate list, the index m_candIdx
  // into it and the pre-highlight set are changed together: the highlight is taken off while the
  // old index still points at its pick, and put on again after the list or index has changed.
  liveEditors().insert(this);
  setTarget(GTarget::kGraphics, GTarget::kCurves, 0, 0);
}

void PickEditor::setTarget(unsigned t1, unsigned t2, unsigned t3, unsigned t4) {
  // The targets are kept twice: the combined mask tells the picker what to hit, and the list keeps
  // the order of the arguments, which candidateRank uses as priority. Zeros are left out of the
  // list, so they take up no rank.
  m_pickerTarget = t1 | t2 | t3 | t4;
  m_targets.clear();
  for (unsigned t : {t1, t2, t3, t4})
    if (t) m_targets.append(t);
}

int PickEditor::candidateRank(const GPick& hit, const Arr<unsigned>& targets, bool preferEndPoints,
                              bool preferVisibleRefs) {
  // The lowest rank wins, and the first target that takes the hit decides it. Targets are 16 apart
  // and the reference adjustments lie between -13 and +15. With references first, a visible edge
  // that is no special point gets 16 + 2 + 4 = 22, while a hit taken by a plain second target gets
  // 32.
  for (int i = 0; i < targets.size(); ++i) {
    unsigned t = targets[i];
    // A reference target takes curves as well.
    unsigned kinds = (t & GTarget::kReferences) ? (t | GTarget::kCurves) : t;
    if (!hit.isInTargetSet(kinds)) continue;
    int rank = 16 * (i + 1);
    if (t & GTarget::kReferences) {
      // For a hit that is neither edge nor on a node, a special point gets 16 - 8 + 4 = 12 when
      // end points are preferred and 28 when they are not, against 20 for an ordinary point.
      if (hit.isSpecPointPick()) rank += preferEndPoints ? -8 : 8;
      if (hit.m_leafIsEdge) rank += 2;
      rank += !hit.m_leafIsEdge && hit.hasHitFlag(GPickHitFlags::kOnNode) ? -4 : 4;
      if (hit.hasHitFlag(GPickHitFlags::kHidden)) rank += preferVisibleRefs ? 1 : -1;
    }
    return rank;
  }
  // Four targets reach at most 64 + 15 = 79, so a hit that fits none of them sorts behind those
  // that do.
  return 1000;
}

namespace {
void dumpPick(ADumpContext& ctx, const Pick& pick) {
  ctx << "Pick: element " << pick.getElementId() << " path";
  for (int tag : pick.getTagPath()) ctx << " " << tag;
  ctx << "\n";
}
void dumpGPick(ADumpContext& ctx, const GPick& hit) {
  ctx << "GPick: element " << hit.m_elementId << " kinds " << hit.m_targetKinds << " flags "
      << hit.m_hitFlags << " control " << hit.m_controlCommand << "\n";
}
} // namespace

void PickEditor::dump(ADumpContext& ctx) const {
  ctx << "PickEditor:\n";
  ctx << "target " << m_pickerTarget << "\n";
  ctx << "Candidates:\n";
  for (int i = 0; i < m_candidates.size(); ++i) {
    ctx << "candidate[" << i << "]:\n";
    dumpPick(ctx, m_candidates[i].pick);
    dumpGPick(ctx, m_candidates[i].raw);
  }
  if (m_pSelection) {
    ctx << "Selection:\n";
    for (int i = 0; i < m_pSelection->getSize(); ++i) {
      ctx << "pick[" << i << "]:\n";
      dumpPick(ctx, *m_pSelection->getPick(i));
    }
  }
}

// onElementsChanged walks the raw pointers of the set, so an editor must leave it before it is
// gone.
PickEditor::~PickEditor() { liveEditors().erase(this); }

Selection* PickEditor::getSelectionToPreHilite() { return m_pPreHilite.get(); }

const PickEditor::Cand* PickEditor::currentCand() const {
  // An index of -1 means that there is no current candidate. The pointer returned leads into the
  // list and ends with the next change of it.
  if (m_candIdx < 0 || m_candIdx >= m_candidates.size()) return nullptr;
  return &m_candidates[m_candIdx];
}

const Pick* PickEditor::getCurrentCandidate() const {
  const Cand* current = currentCand();
  // A control counts as no candidate here, which keeps it out of the selection; doControlHandling
  // looks at the raw hit instead.
  return current && !current->raw.isControl() ? &current->pick : nullptr;
}

bool PickEditor::currentCandidateIsControl() const {
  const Cand* current = currentCand();
  return current && current->raw.isControl();
}

void PickEditor::getCandidates(Arr<const Pick*>* out, bool withoutControls) const {
  out->clear();
  // The pointers lead into the candidate list, so the caller must use them before the list is
  // rebuilt.
  for (const Cand& c : m_candidates)
    if (!withoutControls || !c.raw.isControl()) out->append(&c.pick);
}

void PickEditor::invalidateMousePosition() {
  // The next move is handled even at the same point, and the next press picks again. The old list
  // stays until then, but is no longer trusted.
  m_positionKnown = false;
  m_dragArmed = false;
  m_candidatesValid = false;
}

void PickEditor::clearCandidates() {
  m_candidates.clear();
  m_candIdx = -1;
}

void PickEditor::onElementsChanged(const Arr<ElementId>& ids) {
  for (PickEditor* editor : liveEditors()) {
    // Going backwards keeps the indices still to be visited correct while entries are removed.
    for (int i = editor->m_candidates.size() - 1; i >= 0; --i) {
      if (!ids.contains(editor->m_candidates[i].pick.getElementId())) continue;
      Selection* pre = editor->m_pPreHilite.get();
      // The highlight must go before the candidate does, since the comparison needs its pick.
      if (!pre->isEmpty() && pre->getPick(0)->equalTo(editor->m_candidates[i].pick))
        pre->clearSelected();
      editor->m_candidates.removeAt(i);
      // The index follows its candidate: with 3 current, removing entry 1 makes it 2. If the
      // current one itself goes, none is current, rather than a neighbour the user did not point
      // at.
      if (editor->m_candIdx == i)
        editor->m_candIdx = -1;
      else if (editor->m_candIdx > i)
        --editor->m_candIdx;
    }
  }
}

int PickEditor::compareCandidates(const Cand& a, const Cand& b) const {
  DBView* view = getCanvas()->getDBView();
  ADocument* doc = getCanvas()->getADocument();
  auto under = [&](const Cand& c) {
    int v = view->getElementVisibility(c.pick.getElementId());
    return v == 3 || v == 4;
  };
  // The tests run from strongest to weakest and the first that differs decides; a negative result
  // puts `a` first. Elements with visibility 3 or 4 in the view come after the others, whatever
  // the later tests would say.
  if (under(a) != under(b)) return under(a) ? 1 : -1;
  const Element* ea = doc->getElement(a.pick.getElementId());
  const Element* eb = doc->getElement(b.pick.getElementId());
  // A high-priority selectable group comes first, unless a control or a missing element
  // is in the comparison.
  if (!a.raw.isControl() && !b.raw.isControl() && ea && eb) {
    auto high = [](const Element* e) {
      const GroupHelper* group = e->getGroupHelper();
      return group && group->highPrioritySelectable();
    };
    if (high(ea) != high(eb)) return high(ea) ? -1 : 1;
  }
  int ra = candidateRank(a.raw, m_targets, m_preferEndPoints, m_preferVisibleRefs);
  int rb = candidateRank(b.raw, m_targets, m_preferEndPoints, m_preferVisibleRefs);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (int g = Picker::compareGeometrically(a.raw, b.raw)) return g;
  int ca = categoryPriority(ea), cb = categoryPriority(eb);
  // The category decides only when both are in the priority table; otherwise the comparison goes
  // on.
  if (ca >= 0 && cb >= 0 && ca != cb) return ca < cb ? -1 : 1;
  if (m_pSelection) {
    // An already selected pick wins a remaining tie, so that a click on overlapping elements tends
    // to stay with what is held.
    bool ha = m_pSelection->contains(a.pick), hb = m_pSelection->contains(b.pick);
    if (ha != hb) return ha ? -1 : 1;
  }
  // The opposite of the selection's order: higher ids and longer paths first.
  if (a.pick.getElementId() != b.pick.getElementId())
    return a.pick.getElementId().asInt() > b.pick.getElementId().asInt() ? -1 : 1;
  const Arr<int>& pa = a.pick.getTagPath();
  const Arr<int>& pb = b.pick.getTagPath();
  if (pa.size() != pb.size()) return pa.size() > pb.size() ? -1 : 1;
  for (int i = 0; i < pa.size(); ++i)
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  // Only picks with the same element and the same path get this far.
  return 0;
}

void PickEditor::updateCandidates(MouseEvent* e) {
  Canvas* canvas = getCanvas();
  // A null event just empties the list. With an event the view is picked again, sorted and freed
  // of duplicates, and then a current candidate is chosen.
  bool hadCurrent = currentCand() != nullptr;
  // An index above 0 means that the current candidate was chosen by cycling, or was kept from such
  // a choice below, so the new list should hold on to it.
  bool manual = hadCurrent && m_candIdx >= 1;
  // Copied, because clearing the list destroys the pick that is searched for afterwards.
  Pick old = hadCurrent ? currentCand()->pick : Pick();
  // This reads the old list, so it has to come before clearCandidates.
  if (hadCurrent) preHiliteCandidate(m_candIdx, false);
  clearCandidates();
  if (e) m_candidatesValid = true;
  // Without an event, a change of canvas makes the list invalid; on the same canvas the flag keeps
  // its value.
  if (canvas != m_pCandidatesCanvas) m_candidatesValid = e != nullptr;
  m_pCandidatesCanvas = canvas;
  bool stabilized = false;
  if (m_candidatesValid && e) {
    DBView* view = canvas->getDBView();
    DBG_ASSERT_MSG(view, "picking needs a view");
    view->cleanDBView();
    // The event's third view vector points from the model towards the viewer, as the
    // picker's ray does.
    const double* dir = e->orientation[2];
    Vec3 toViewer{dir[0], dir[1], dir[2]};
    // An event whose orientation was not filled in has a zero vector, which gives no ray; the z
    // axis stands in.
    if (vecIsZero(toViewer)) toViewer = {0, 0, 1};
    Picker picker({e->position[0], e->position[1], e->position[2]}, toViewer,
                  canvas->getModelPickEps());
    picker.setTarget(static_cast<int32_t>(m_pickerTarget));
    OwnerArr<Pick> picks;
    Arr<GPick> raw;
    view->pickElements(&picker, m_pFilter, &picks, &raw);
    // The picks belong to the local array, so they are copied. A pick without a matching raw hit
    // gets an empty one.
    for (int i = 0; i < picks.size(); ++i)
      m_candidates.append(Cand{*picks[i], i < raw.size() ? raw[i] : GPick()});
    // A bubble sort: candidates that compare equal keep the view's order.
    for (int n = m_candidates.size(); n > 1; --n)
      for (int i = 0; i + 1 < n; ++i)
        if (compareCandidates(m_candidates[i], m_candidates[i + 1]) > 0)
          std::swap(m_candidates[i], m_candidates[i + 1]);
    // Equal picks can come from hits of different rank and so need not be neighbours; every pair
    // is compared. Since the list is sorted, the better-ranked one is kept.
    for (int i = 0; i < m_candidates.size(); ++i)
      for (int j = m_candidates.size() - 1; j > i; --j)
        if (m_candidates[j].pick.equalTo(m_candidates[i].pick)) m_candidates.removeAt(j);
    if (manual) {
      for (int i = 0; i < m_candidates.size(); ++i) {
        if (m_candidates[i].pick.equalTo(old)) {
          // The kept candidate moves to the end and becomes current there. With B chosen from A,
          // B, C, the next move gives A, C, B with index 2, so further cycling begins at A and
          // passes the others before B comes round again.
          std::swap(m_candidates[i], m_candidates.last());
          stabilized = true;
          break;
        }
      }
      // The chosen pick is no longer hit, so the choice falls back to the best candidate. As this
      // move changes the outcome, it is put in the journal.
      if (!stabilized) e->journal(false);
    }
  }
  if (!m_candidates.isEmpty()) {
    // Having the focus lets the canvas receive the keys that cycle the candidates.
    canvas->setFocus();
    m_candIdx = stabilized ? m_candidates.size() - 1 : 0;
  }
  if (currentCand()) preHiliteCandidate(m_candIdx, true);
}

void PickEditor::preHiliteCandidate(int index, bool on) {
  // Callers pass m_candIdx without a test, so -1 must be accepted and do nothing.
  if (index < 0 || index >= m_candidates.size()) return;
  const Cand& c = m_candidates[index];
  // With pre-highlighting of elements switched off, controls still light up.
  if (!m_preHiliteElements && !c.raw.m_onControl) return;
  DBView* view = getCanvas()->getDBView();
  if (!view || !view->getGRep(c.pick.getElementId(), true)) return;
  // The set gets a copy of its own, because the candidate list may be rebuilt while the highlight
  // is shown.
  if (on)
    m_pPreHilite->addSelected(new Pick(c.pick), view->id());
  else
    m_pPreHilite->removeSelected(const_cast<Pick*>(&c.pick), view->id());
  dynamicRedrawRequest();
}

void PickEditor::recordCandidatesComment() const {
  // With index 1, element 120 with path 3, 5 and element 88 without one, the text is "Candidates
  // (curIdx = 1): 120-3-5 88 ".
  std::string text = "Candidates (curIdx = " + std::to_string(m_candIdx) + "): ";
  for (const Cand& c : m_candidates) {
    text += std::to_string(c.pick.getElementId().asInt());
    for (int tag : c.pick.getTagPath()) text += "-" + std::to_string(tag);
    text += " ";
  }
  JournalFile::recordComment(AString(text));
}

EditorResult PickEditor::processMouseMove(MouseEvent* e) {
  // A repeated message at the same point must not pick again, as that would reorder the candidates
  // under a resting cursor.
  if (m_positionKnown && samePosition(e->position, m_lastPos)) return 0;
  // The candidates are renewed before onMouseMove, so a derived tool sees those at the new
  // position.
  updateCandidates(e);
  EditorResult result = onMouseMove(e);
  for (int i = 0; i < 3; ++i) m_lastPos[i] = e->position[i];
  double tolerance = getModelPickEps();
  // Holding Control doubles the distance needed to start a drag: with a pick tolerance of 0.2 a
  // drag starts beyond 0.1, and beyond 0.2 with Control.
  if (!(e->flags & MEF_Control)) tolerance /= 2;
  Vec3 press{m_pressPos[0], m_pressPos[1], m_pressPos[2]};
  Vec3 at{e->position[0], e->position[1], e->position[2]};
  if (m_dragArmed && vecDist(press, at) > tolerance) {
    // Set even when no drag may follow: updateSelection then no longer takes the release for a
    // click.
    m_moved = true;
    if ((e->flags & MEF_LButton) && canDragSelection()) {
      // The drag begins at the press, not at the point where the tolerance was passed.
      for (int i = 0; i < 3; ++i) m_lastPos[i] = m_pressPos[i];
      e->journal(false);
      onDrag(e, m_pressPos);
      m_pSelectedPick.reset();
      // Disarmed, so that one press starts at most one drag.
      m_dragArmed = false;
    }
  }
  m_positionKnown = true;
  return result;
}

EditorResult PickEditor::processLButtonDown(MouseEvent* e) {
  for (int i = 0; i < 3; ++i) m_lastPos[i] = e->position[i];
  // A valid list from this canvas is kept, so the click takes the candidate the user cycled to;
  // picking again could change the choice.
  if (!currentCand() || !m_candidatesValid || m_pCandidatesCanvas != getCanvas())
    updateCandidates(e);
  m_moved = false;
  for (int i = 0; i < 3; ++i) m_pressPos[i] = e->position[i];
  m_dragArmed = true;
  recordCandidatesComment();
  // A click on a control ends here and leaves the selection as it is.
  if (doControlHandling(0, e)) return 0;
  preHiliteCandidate(m_candIdx, false);
  updateSelection(e);
  m_pSelectedPick.reset();
  // Filled after updateSelection, which resets it on a change. It holds the pressed pick only if
  // that pick is now selected.
  if (const Pick* current = getCurrentCandidate();
      current && m_pSelection && m_pSelection->contains(*current))
    m_pSelectedPick.reset(new Pick(*current));
  return onLButtonDown(e);
}

EditorResult PickEditor::processLButtonDblClk(MouseEvent* e) {
  if (doControlHandling(1, e)) return 0;
  // Off a control, the default handler passes the event on to processLButtonDown, so it is treated
  // as a full press.
  return onLButtonDblClk(e);
}

bool PickEditor::doControlHandling(int clickType, MouseEvent* e) {
  if (m_candidates.isEmpty() || m_candIdx < 0 || !m_candidates[m_candIdx].raw.m_onControl)
    return false;
  // A copy, because the command below may change elements and so remove entries from the list.
  Cand cand = m_candidates[m_candIdx];
  ADocument* doc = getADocument();
  {
    // The journal compares the control clicked with the recorded one.
    const Element* element = doc->getElement(cand.pick.getElementId());
    recordControl(element ? element->GetRuntimeClass()->m_lpszClassName : "(no element)",
                  static_cast<double>(cand.pick.getTagPath().size()));
  }
  // With double click to browse on, a single click on a browsing control does nothing.
  if (clickType == 0 && cand.raw.m_browse && Options::instance().getBool("Double click to browse"))
    return true;
  // The return value says that the click was consumed, not that the command succeeded. From here
  // on the highlight is off and the remembered position is dropped, since the command may change
  // what lies under the cursor.
  preHiliteCandidate(m_candIdx, false);
  invalidateMousePosition();
  int command = cand.raw.m_controlCommand;
  // Command -2 is carried out by the module's move editor, and its transaction is named 38527
  // instead.
  int name = command == -2 ? 38527 : command;
  // Commands 32970 and 33008 run without a transaction opened here.
  bool transaction = command != 32970 && command != 33008;
  if (transaction) doc->beginUndoTransaction(name, cand.pick.getElementId(), false);
  Editor* editor = nullptr;
  Err error = ErrSuccess;
  bool handled = false;
  if (command == -2) {
    // Kept in a member because the editor made below receives a plain pointer to it and goes on
    // after this call returns.
    m_pMoveSelection.reset(new Selection);
    m_pMoveSelection->addSelected(new Pick(cand.pick), getDBViewId());
    using NewMoveElementsEditorFn = Editor* (*)(ADocument*, const double*, int, Selection*);
    if (auto fn = buildingModules::lookupDllFncAs<NewMoveElementsEditorFn>(
            "Mauvel.dll", "newMoveElementsEditor")) {
      editor = fn(doc, m_lastPos, command, m_pMoveSelection.get());
      handled = editor != nullptr;
    }
  } else if (Element* element = doc->getElement(cand.pick.getElementId())) {
    handled = element->onCommand(getCanvasInterface(), &cand.pick, command, &editor, &error);
  }
  // Asked after the command has run, since it may have closed the transaction itself.
  bool open = transaction && doc->getUndoMgr()->isInATransaction();
  if (!handled) {
    dbgWarn(__LINE__, __FILE__,
            "Control action not handled. Please, file as a bug against the owner of the element");
    if (open) doc->endOrAbortUndoTransaction(EoaType::kAbort, name);
    delete editor;
    return true;
  }
  if (editor && error == ErrSuccess) {
    // The transaction stays open while the sub-editor works. The remembered name lets
    // processChildFinished or processAbortEditor close it.
    if (open) m_pendingCommand = name;
    linkSubEditor(editor);
    return true;
  }
  updateCandidates(e);
  if (open)
    doc->endOrAbortUndoTransaction(error == ErrSuccess ? EoaType::kEnd : EoaType::kAbort, name);
  // An editor is left here only when the command gave one together with an error; it was not
  // linked, so it is deleted.
  delete editor;
  return true;
}

EditorResult PickEditor::processLButtonUp(MouseEvent* e) {
  recordCandidatesComment();
  // The release must act on the candidate that was pressed, so the selection changes first.
  // Picking afterwards ranks the list by the new selection.
  updateSelection(e);
  updateCandidates(e);
  m_pSelectedPick.reset();
  m_dragArmed = false;
  return onLButtonUp(e);
}

EditorResult PickEditor::processRButtonDown(MouseEvent* e) {
  if (m_rightButtonSelects) {
    // Without the Control flag, selection mode 1 treats a right press as a plain one: an
    // unselected candidate replaces the selection, and a selected one leaves it whole for the
    // context menu. On empty space the selection is kept.
    e->flags &= ~unsigned(MEF_Control);
    if (getCurrentCandidate()) updateSelection(e);
  }
  m_dragArmed = false;
  return onRButtonDown(e);
}

EditorResult PickEditor::processChar(unsigned ch, bool shift, bool ctrl) {
  recordCandidatesComment();
  // Without a current candidate this empties the list, so a Tab then finds nothing to cycle and
  // goes on to onChar.
  if (!currentCand()) updateCandidates(nullptr);
  if (m_candidates.size() > 1 && ch == 9 && !ctrl) {
    preHiliteCandidate(m_candIdx, false);
    int n = m_candidates.size();
    // Adding n - 1 steps back without going below zero: with three candidates, Shift+Tab goes from
    // 0 to 2 and Tab from 2 to 0.
    m_candIdx = shift ? (m_candIdx + n - 1) % n : (m_candIdx + 1) % n;
    preHiliteCandidate(m_candIdx, true);
    return onChar(9, shift, false);
  }
  return onChar(ch, shift, ctrl);
}

void PickEditor::updateSelection(MouseEvent* e) {
  if (!m_pSelection) return;
  bool down = (e->flags & MEF_LButton) ||
              (m_rightButtonSelects && (e->flags & (MEF_LButton | MEF_RButton)));
  bool press =
      e->kind == MEK_LButtonDown || e->kind == MEK_RButtonDown || e->kind == MEK_LButtonDblClk;
  // A press counts as down even if its flags lack the button, so the other branch handles
  // releases.
  down = down || press;
  // Mode 0 adds to the selection without a key, mode 1 adds while Control is held, and other modes
  // replace.
  bool additive = m_selectionMode == 0 || (m_selectionMode == 1 && (e->flags & MEF_Control));
  const Pick* candidate = getCurrentCandidate();
  ElementId view = getDBViewId();
  SelectionChange change = SC_Unchanged;
  Owner<Pick> changed;
  if (down) {
    if (candidate) {
      // A press on a pick already held changes nothing, so that a selection of several can be
      // dragged; what a click on it means is settled at the release.
      bool held = m_pSelection->contains(*candidate);
      if (additive && !held) {
        m_pSelection->addSelected(new Pick(*candidate), view);
        change = SC_Added;
      } else if (!additive && m_pSelection->isEmpty()) {
        m_pSelection->addSelected(new Pick(*candidate), view);
        change = SC_Added;
      } else if (!additive && !held) {
        m_pSelection->setSelected(new Pick(*candidate), view, true);
        change = SC_Reset;
      }
    } else if (!additive && !m_pSelection->isEmpty()) {
      m_pSelection->clearSelected();
      change = SC_Cleared;
    }
  } else if (!m_moved && candidate && m_pSelection->contains(*candidate)) {
    // Without this test the release of an adding click would at once remove the pick that its own
    // press had added.
    bool justAdded = m_pPickJustAdded && m_pPickJustAdded->equalTo(*candidate);
    if (additive && !justAdded) {
      Pick copy(*candidate);
      m_pSelection->removeSelected(&copy, view);
      change = SC_Removed;
    } else if (!additive && m_pSelection->getSize() > 1) {
      m_pSelection->setSelected(new Pick(*candidate), view, true);
      change = SC_Reset;
    }
  }
  // Copied before the callback, which may cause the candidate list to change.
  if (candidate) changed.reset(new Pick(*candidate));
  // The journal compares the change with the recorded one: its name, one above the change.
  const Element* element =
      candidate ? getADocument()->getElement(candidate->getElementId()) : nullptr;
  // Recorded for an unchanged selection too, so playback also notices a change where there was
  // none.
  recordSelection(int(change) + 1,
                  element ? element->GetRuntimeClass()->m_lpszClassName : "(no element)",
                  static_cast<double>(candidate ? candidate->getTagPath().size() : 0));
  // Only a press updates this memory; the release has to find what its own press did.
  if (press) {
    if (change == SC_Added || change == SC_Reset)
      m_pPickJustAdded.reset(changed ? new Pick(*changed) : nullptr);
    else
      m_pPickJustAdded.reset();
  }
  if (change != SC_Unchanged) {
    dynamicRedrawRequest();
    onSelectionChanged(change, change == SC_Cleared ? nullptr : changed.get());
    m_pSelectedPick.reset();
  }
}

EditorResult PickEditor::processChildFinished(int code) {
  // A pending command means that the sub-editor was started with a transaction left open. That
  // ending is dealt with here and the tool goes on; other endings go to onChildFinished.
  if (m_pendingCommand != -1) {
    ADocument* doc = getADocument();
    // Result -2 undoes the sub-editor's work and other results keep it. The sub-editor may already
    // have closed the transaction, hence the test.
    if (doc->getUndoMgr()->isInATransaction())
      doc->endOrAbortUndoTransaction(code == -2 ? EoaType::kAbort : EoaType::kEnd,
                                     m_pendingCommand);
    m_pendingCommand = -1;
    // The old candidates may no longer match the model, so they are dropped until the next mouse
    // event.
    updateCandidates(nullptr);
    return 0;
  }
  return onChildFinished(code);
}

EditorResult PickEditor::processMouseLeave() {
  JournalFile::recordComment(AString(L"MouseLeave: event not journaled"));
  clearCandidates();
  // The set is emptied directly, as preHiliteCandidate needs a canvas and the editor may not have
  // one yet.
  m_pPreHilite->clearSelected();
  // Coming back at the very same point must count as a move.
  m_positionKnown = false;
  if (getCanvas()) dynamicRedrawRequest();
  return 0;
}

EditorResult PickEditor::processKillFocus() {
  JournalFile::recordComment(AString(L"KillFocus: event not journaled"));
  clearCandidates();
  m_pPreHilite->clearSelected();
  if (getCanvas()) dynamicRedrawRequest();
  return onKillFocus();
}

void PickEditor::processAbortEditor() {
  if (m_pSelection) m_pSelection->clearSelected();
  if (getCanvas()) {
    dynamicRedrawRequest();
    // Has to run before the candidates are cleared, because it looks up the pick by index.
    preHiliteCandidate(m_candIdx, false);
  }
  clearCandidates();
  // The document is reached through the canvas, so the transaction can be aborted only while there
  // is one.
  if (m_pendingCommand != -1 && getCanvas()) {
    ADocument* doc = getADocument();
    if (doc->getUndoMgr()->isInATransaction())
      doc->endOrAbortUndoTransaction(EoaType::kAbort, m_pendingCommand);
    m_pendingCommand = -1;
  }
  onAbortEditor();
}

const Pick* PickEditor::commandTarget() const {
  // What is under the cursor goes before the selection. With several picks selected and nothing
  // pointed at there is no single target, and the command goes to the tool itself.
  if (const Pick* current = getCurrentCandidate()) return current;
  if (m_pSelection && m_pSelection->getSize() == 1) return m_pSelection->getPick(0);
  return nullptr;
}

bool PickEditor::processCommand(int id) {
  if (getCanvas()) preHiliteCandidate(m_candIdx, false);
  if (!m_elementCommands) return onCommand(id);
  ADocument* doc = getADocument();
  const Pick* target = commandTarget();
  if (!target) {
    // A transaction that is already open belongs to someone else: the command joins it and leaves
    // it open.
    bool own = !doc->getUndoMgr()->isInATransaction();
    if (own) doc->beginUndoTransaction(id, ElementId(), false);
    bool handled = onCommand(id);
    // Asked again, because onCommand may have ended the transaction itself.
    if (own && doc->getUndoMgr()->isInATransaction())
      doc->endOrAbortUndoTransaction(EoaType::kEnd, id);
    return handled;
  }
  // A copy, since the target points into the candidates or the selection, and the command may
  // change both.
  Pick pick(*target);
  doc->beginUndoTransaction(id, pick.getElementId(), false);
  Element* element = doc->getElement(pick.getElementId());
  Editor* editor = nullptr;
  Err error = ErrSuccess;
  bool open = doc->getUndoMgr()->isInATransaction();
  if (element && element->onCommand(getCanvasInterface(), &pick, id, &editor, &error)) {
    if (editor && error == ErrSuccess) {
      // As with a control, the transaction stays open for the sub-editor and is closed when it
      // ends.
      if (open) m_pendingCommand = id;
      linkSubEditor(editor);
    } else {
      if (open)
        doc->endOrAbortUndoTransaction(error == ErrSuccess ? EoaType::kEnd : EoaType::kAbort, id);
      delete editor;
    }
    return true;
  }
  // The element declined the command. An editor it may have made is dropped, and the tool's own
  // handler gets its turn within the same transaction.
  delete editor;
  bool handled = onCommand(id);
  if (open && doc->getUndoMgr()->isInATransaction())
    doc->endOrAbortUndoTransaction(EoaType::kEnd, id);
  return handled;
}

bool PickEditor::processUpdateCommand(int id, ActionUI* ui) {
  if (!m_elementCommands) return onUpdateCommand(id, ui);
  const Pick* target = commandTarget();
  if (!target) return onUpdateCommand(id, ui);
  Element* element = getADocument()->getElement(target->getElementId());
  if (!element) {
    dbgWarn(__LINE__, __FILE__, "Attempt to route update command message to non-existing element");
    return onUpdateCommand(id, ui);
  }
  // Tells the element whether it is in the selection at all, as the target may be just the
  // candidate under the cursor.
  bool whole = m_pSelection && m_pSelection->contains(target->getElementId());
  // The element answers first; the tool decides only if the element does not.
  if (element->onUpdateCommand(getCanvasInterface(), whole, target, id, ui)) return true;
  return onUpdateCommand(id, ui);
}

void PickEditor::processContextMenu(Arr<int>* menus) {
  if (m_elementCommands) {
    if (const Pick* target = commandTarget())
      if (Element* element = getADocument()->getElement(target->getElementId()))
        if (int menu = element->onContextMenu()) menus->append(menu);
  }
  if (int menu = onContextMenu()) menus->append(menu);
}
