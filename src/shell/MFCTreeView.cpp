// The project browser's tree and its drag of a view onto a drawing sheet.

#include "shell/MFCTreeView.h"

#include "canvas/Canvas.h"
#include "canvas/ModScope.h"
#include "frame/MessageBox.h"
#include "journal/JournalMgr.h"
#include "model/Register.h"
#include "shell/MFCMainFrame.h"
#include "shell/ShellCommands.h"
#include "shell/WindowJournal.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/Pick.h"
#include "model/ADocument.h"
#include "shell/CView.h"
#include "shell/MFCChildFrame.h"
#include "shell/MFCDoc.h"
#include "tarnel/Debug.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"

#include <functional>
#include <memory>
#include <string>

namespace {

// Keeps the project browser's items and turns the user's actions on them into changes of the
// document. Items are addressed by label paths, which the journal records, so a replayed action
// finds its item again through getHandleFromItemPath. OnUpdate frees all items and has the filler
// build them anew, so item pointers do not outlive it and the selection is carried across by
// element id and kind. A drop opens the target sheet, activates its window and lets that window's
// canvas place the view. Message boxes and the rename itself are queued, to run after the tree's
// notification has returned.
const std::wstring_view kSeparator = L">>";

// Whether a viewport of any sheet of the document shows the view.
bool isOnASheet(ADocument* doc, ElementId viewId) {
  for (ElementId drawingId : doc->getAllDBDrawings()) {
    auto* drawing = dynamic_cast<DBDrawing*>(doc->getElement(drawingId));
    // Only a drawing with a drafting viewport counts as a sheet here.
    if (!drawing || !drawing->getDraftingViewport()) continue;
    for (int i = 0; i < drawing->getViewports().size(); ++i) {
      Viewport* viewport = drawing->getViewport(i);
      if (viewport && viewport->getDBViewId() == viewId) return true;
    }
  }
  return false;
}

// The open window of the document whose drawing is the sheet of `sheetView`.
MFCView* findSheetWindow(MFCDoc* shell, ElementId sheetView) {
  for (int i = 0; i < shell->getViewCount(); ++i) {
    auto* window = dynamic_cast<MFCView*>(shell->getView(i));
    DBDrawing* drawing = window ? window->getCanvas()->getDBDrawing() : nullptr;
    Viewport* drafting = drawing ? drawing->getDraftingViewport() : nullptr;
    // A sheet's window is known by its drafting viewport, whose view is the sheet view itself.
    if (drafting && drafting->getDBViewId() == sheetView) return window;
  }
  return nullptr;
}

// Searches depth first, each item before its children. A plain folder is never the answer whatever
// its id, but its children are still searched.
MFCTreeView::Item* findById(const std::vector<Owner<MFCTreeView::Item>>& items, ElementId id) {
  for (const Owner<MFCTreeView::Item>& item : items) {
    if (item->kind != MFCTreeView::kFolderItem && item->id == id) return item.get();
    if (MFCTreeView::Item* found = findById(item->children, id)) return found;
  }
  return nullptr;
}

} // namespace

MFCTreeView::MFCTreeView(MFCDoc* doc) : m_pDocument(doc) {
  DBG_ASSERT_MSG(doc, "a project browser without its document");
}

MFCTreeView::Item* MFCTreeView::addItem(Item* parent, const AString& label, int kind, ElementId id) {
  Owner<Item> item(new Item);
  item->label = label;
  item->kind = kind;
  item->id = id;
  item->parent = parent;
  // The lists hold Owners, so an item stays at its address when its list grows, and the parent
  // pointers and returned pointers stay good until the tree is rebuilt.
  std::vector<Owner<Item>>& siblings = parent ? parent->children : m_roots;
  siblings.push_back(std::move(item));
  return siblings.back().get();
}

AString MFCTreeView::getItemPathFromHandle(const Item* item) {
  std::wstring path(kSeparator);
  // The path grows from the item up to its root. For "Level 1" under "Views" it goes from ">>" to
  // ">>Level 1>>" to ">>Views>>Level 1>>". A null item gives ">>" alone, which names no item.
  for (const Item* at = item; at; at = at->parent)
    path = std::wstring(kSeparator) + at->label.wstr() + path;
  return AString(path);
}

MFCTreeView::Item* MFCTreeView::getHandleFromItemPath(const AString& path) const {
  std::wstring_view rest = path.view();
  if (rest.substr(0, kSeparator.size()) != kSeparator) return nullptr;
  rest.remove_prefix(kSeparator.size());
  const std::vector<Owner<Item>>* level = &m_roots;
  Item* found = nullptr;
  while (!rest.empty()) {
    size_t end = rest.find(kSeparator);
    // Each label must be non-empty and closed by a separator, so ">>Views" and ">>Views>>>>" are
    // both refused.
    if (end == 0 || end == std::wstring_view::npos) return nullptr;
    std::wstring_view label = rest.substr(0, end);
    rest.remove_prefix(end + kSeparator.size());
    found = nullptr;
    // Among siblings with the same label the first one is taken.
    for (const Owner<Item>& item : *level)
      if (item->label.view() == label) {
        found = item.get();
        break;
      }
    if (!found) return nullptr;
    // The next label is looked for only among the children of the item just found.
    level = &found->children;
  }
  return found;
}

MFCTreeView::Item* MFCTreeView::getHandleFromElemId(ElementId id) const {
  return id.isValid() ? findById(m_roots, id) : nullptr;
}

DBView* MFCTreeView::viewOf(const Item* item) const {
  ADocument* doc = m_pDocument->getADocument();
  // Answers null for an item of another kind, an invalid id or an element that is gone, so callers
  // need a single null check.
  if (!doc || !item || item->kind != kViewItem || !item->id.isValid()) return nullptr;
  return dynamic_cast<DBView*>(doc->getElement(item->id));
}

bool MFCTreeView::isOkToDrag(const Item* item) const {
  if (m_pDocument->isInMerge()) return false;
  DBView* view = viewOf(item);
  if (!view || view->getViewType() == VT_Drafting) return false;
  return !isOnASheet(m_pDocument->getADocument(), view->id());
}

bool MFCTreeView::dropSelectionToTarget(const unsigned short* path) {
  std::wstring text;
  // Stops at the terminating zero. A null path gives an empty text, which getHandleFromItemPath
  // refuses as malformed.
  for (const unsigned short* at = path; at && *at; ++at) text.push_back(static_cast<wchar_t>(*at));
  return dropSelectionToTarget(AString(text));
}

bool MFCTreeView::dropSelectionToTarget(const AString& path) {
  WindowEventScope event(JournalBrowser::recordItemAction(L"DropSelectionTo", path));
  // The action is recorded before the path is checked. The second lookup is made for its
  // out-of-sequence report, and its result is not needed.
  if (!getHandleFromItemPath(path)) {
    itemOfReplayedPath(path, L"DropSelectionTo");
    return false;
  }
  return dropSelection(path);
}

bool MFCTreeView::dropSelection(const AString& path) {
  DBView* sheet = viewOf(getHandleFromItemPath(path));
  DBView* dragged = viewOf(m_pSelected);
  // Only a view that may be dragged lands, and only on a sheet: anything else would leave
  // the placing half done.
  if (!sheet || sheet->getViewType() != VT_Drafting || !isOkToDrag(m_pSelected) || !dragged->getViewer()) {
    dbgWarn(__LINE__, __FILE__, "Only a view that is on no sheet can be dropped on a sheet.", "nothing is placed");
    return false;
  }
  sheet->onOpenDBView(true);
  // Opening the sheet makes its window the active one; the headless shell opens the window
  // itself when none shows the sheet yet.
  MFCView* window = findSheetWindow(m_pDocument, sheet->id());
  if (!window) {
    // The id is set before the window is constructed, as it names the view for the next window.
    m_pDocument->getADocument()->setDBViewIdForNextWindow(sheet->id());
    window = static_cast<MFCView*>(m_pDocument->addView(Owner<CView>(new MFCView(m_pDocument))));
  }
  // Activation must come before the canvas is fetched, because the canvas asked for is that of the
  // active window.
  activateChildFrame(window);
  Canvas* canvas = getActiveMFCViewCanvas();
  return canvas && canvas->placeDBView(dragged->id());
}

bool MFCTreeView::dropSelectionOnWindow(CView* window) {
  auto* graphic = dynamic_cast<MFCView*>(window);
  DBDrawing* drawing = graphic ? graphic->getCanvas()->getDBDrawing() : nullptr;
  Viewport* drafting = drawing ? drawing->getDraftingViewport() : nullptr;
  // The window leads to its drawing, the drafting viewport, the sheet view's id and so to the item
  // in the tree. Going on by that item's path means the drop is recorded like any other.
  Item* target = drafting ? getHandleFromElemId(drafting->getDBViewId()) : nullptr;
  if (!target) return false;
  return dropSelectionToTarget(getItemPathFromHandle(target));
}

// --- rebuilding, selection and the user's actions ---------------------------------------------

namespace {

// What identifies an item across a rebuild: its element (or the module's data) and kind.
struct StoredItem {
  ElementId id;
  int kind;
};

void forEachItem(const std::vector<Owner<MFCTreeView::Item>>& items,
                 const std::function<bool(MFCTreeView::Item*)>& visit, bool* stop) {
  for (const Owner<MFCTreeView::Item>& item : items) {
    // The flag is shared by the whole recursion, so a stop deep in one branch also ends the loops
    // of the levels above.
    if (*stop) return;
    if (visit(item.get())) {
      *stop = true;
      return;
    }
    forEachItem(item->children, visit, stop);
  }
}

MFCTreeView::Item* findItem(const std::vector<Owner<MFCTreeView::Item>>& roots,
                            const std::function<bool(const MFCTreeView::Item*)>& match) {
  MFCTreeView::Item* found = nullptr;
  bool stop = false;
  forEachItem(
      roots,
      [&](MFCTreeView::Item* item) {
        if (!match(item)) return false;
        found = item;
        return true;
      },
      &stop);
  return found;
}

// Characters a name may not hold.
const std::wstring kProhibitedInName = L"\\:{}[]|;<>?`~";

std::wstring prohibitedCharactersOf(const std::wstring& name) {
  std::wstring found;
  // Each offending character is listed once, in the order of the constant and followed by a space:
  // "a?b:c?" gives ": ? ".
  for (wchar_t c : kProhibitedInName)
    if (name.find(c) != std::wstring::npos) found += std::wstring(1, c) + L" ";
  return found;
}

struct DeferredMessage {
  unsigned id;
  AString argument;
};

void deferredMessageBox(void* argument) {
  // Takes back ownership of the message that postMessageBox allocated, so it is freed however this
  // function ends.
  std::unique_ptr<DeferredMessage> message(static_cast<DeferredMessage*>(argument));
  MessageBoxIdScope named(message->id);
  AString text = AString::loadString(message->id);
  // The text is treated as a format only when there is an argument to put into it.
  if (!message->argument.isEmpty()) text = AString::format(text.c_str(), message->argument.c_str());
  AfxMessageBox(text, MB_OK);
}

void postMessageBox(unsigned id, const AString& argument = AString()) {
  // The message goes through the queue as a bare pointer, and deferredMessageBox frees it.
  postQueuedFunction(&deferredMessageBox, new DeferredMessage{id, argument});
}

// The rename runs after the tree's notification has returned; by then the view (or the
// document) may have gone with a close or an undo, so it is named by ids, not pointers.
struct DeferredRename {
  MFCDoc* shell;
  ElementId view;
  AString name;
};

bool isLiveShellDocument(MFCDoc* shell, ADocument* doc) {
  return doc && MFCDoc::ofDocument(doc) == shell;
}

} // namespace

MFCTreeView* MFCTreeView::getActiveTreeView() {
  MFCMainFrame* main = MFCMainFrame::get();
  MFCDockableFrame* frame = main ? main->getProjectBrowserFrame() : nullptr;
  // The browser must be the active frame; one that is merely open gives null.
  return frame && frame->isActive() ? frame->getTreeView() : nullptr;
}

void MFCTreeView::fill(bool shortUpdate) {
  if (m_filler) m_filler(*this, shortUpdate);
}

bool MFCTreeView::isSheetItem(const Item* item) {
  // Sheets share their kind with other views and are told apart only by their parent folder.
  return item && item->kind == kViewItem && item->parent && item->parent->kind == kSheetsFolder;
}

// Walks the tree in order and answers the first item past `item` that qualifies. For an expanded
// item that is its first child; for a collapsed one its direct children are passed over. Null when
// nothing qualifies.
MFCTreeView::Item* MFCTreeView::nextVisibleAfter(const Item* item) const {
  bool passed = false;
  return findItem(m_roots, [&](const Item* at) {
    if (at == item) {
      passed = true;
      return false;
    }
    return passed && (!at->parent || at->parent->expanded);
  });
}

void MFCTreeView::OnUpdate() {
  if (!m_updatesEnabled || m_closing) return;
  // While this is set, selection and expansion notices caused by the rebuild still change the
  // items but are not recorded as user actions.
  m_updating = true;
  // Copies: the rebuild frees every item.
  std::vector<StoredItem> stored;
  if (m_pSelected) {
    // Candidates are stored in order of preference, at most four of them, and the first that
    // exists again after the rebuild wins.
    stored.push_back({m_pSelected->id, m_pSelected->kind});
    if (Item* next = nextVisibleAfter(m_pSelected)) stored.push_back({next->id, next->kind});
    if (Item* parent = m_pSelected->parent) {
      stored.push_back({parent->id, parent->kind});
      if (Item* next = nextVisibleAfter(parent)) stored.push_back({next->id, next->kind});
    }
  }
  // Cleared before the items are freed, so the filler never sees a selection that points to a
  // freed item.
  m_pSelected = nullptr;
  m_roots.clear();
  fill(false);
  Item* selected = nullptr;
  for (const StoredItem& s : stored)
    if ((selected = findItem(m_roots, [&](const Item* at) { return at->id == s.id && at->kind == s.kind; })))
      break;
  if (selected) {
    m_pSelected = selected;
    MFCMainFrame* main = MFCMainFrame::get();
    MFCDockableFrame* frame = main ? main->getProjectBrowserFrame() : nullptr;
    if (frame && frame->isActive() && frame->getTreeView() == this) {
      // Updates are off while the document's selection is set, so that a document update arising
      // from it cannot start another rebuild here.
      m_updatesEnabled = false;
      updateModScope();
      m_updatesEnabled = true;
    }
  } else if (!m_roots.empty()) {
    // Falling back to the first root changes only the tree's selection; the document's is left
    // alone.
    m_pSelected = m_roots.front().get();
  }
  m_updating = false;
}

void MFCTreeView::updateModScope() {
  ADocument* doc = m_pDocument->getADocument();
  ModScope* scope = doc ? doc->getModScope() : nullptr;
  if (!scope) return;
  const Item* item = m_pSelected;
  // Folders and families do not become the document's selection; selecting one clears it.
  const bool element = item && (item->kind == kViewItem || item->kind == kViewportItem || item->kind == kTypeItem);
  // The element is looked up because it may be gone although its item is still in the tree.
  if (element && doc->getElement(item->id))
    scope->setSelected(new Pick(item->id), ElementId(), true);
  else
    scope->clearSelected();
}

void MFCTreeView::onSelChanged(Item* item) {
  // The selection follows the tree even during a rebuild; only the recording and the document's
  // selection wait for a real user action.
  m_pSelected = item;
  if (m_updating) return;
  WindowEventScope event(JournalBrowser::recordItemAction(L"SelChange", getItemPathFromHandle(item)));
  updateModScope();
}

void MFCTreeView::onItemExpanded(Item* item) {
  if (!item) return;
  item->expanded = !item->expanded;
  if (m_updating) return;
  WindowEventScope event(JournalBrowser::recordItemAction(L"ToggleExpandedState", getItemPathFromHandle(item)));
  // The flag is up only during this fill, so isShortUpdate answers true just for code that the
  // filler runs.
  m_forceShortUpdate = true;
  fill(true);
  m_forceShortUpdate = false;
}

MFCTreeView::Item* MFCTreeView::itemOfReplayedPath(const AString& path, const wchar_t* action) const {
  Item* item = getHandleFromItemPath(path);
  if (!item)
    JournalMgr::reportOutOfSequenceAndStopPlayback(AString(L"on Browser \"") + AString(action) +
                                                   AString(L"\" , no item has the path \"") + path + AString(L"\""));
  return item;
}

void MFCTreeView::playbackSelectItem(const AString& path) {
  // A replayed selection runs the user's own path from here on, recording included.
  if (Item* item = itemOfReplayedPath(path, L"SelChange")) onSelChanged(item);
}

void MFCTreeView::playbackExpandItem(const AString& path) {
  Item* item = itemOfReplayedPath(path, L"ToggleExpandedState");
  if (!item) return;
  // The ancestors open quietly; only the item's own toggle is what the user did.
  for (Item* at = item->parent; at; at = at->parent) at->expanded = true;
  onItemExpanded(item);
}

void MFCTreeView::onUserDoubleClick(Item* item) {
  if (!item) return;
  // A sheet with viewports under it keeps its expansion state; other items with children are
  // toggled first and then opened.
  if (!isSheetItem(item) && !item->children.empty()) onItemExpanded(item);
  onLButtonDblClk(getItemPathFromHandle(item));
}

void MFCTreeView::onLButtonDblClk(const AString& path) {
  // Works from a path rather than an item, so the user's double click and its replay share this
  // code.
  WindowEventScope event(JournalBrowser::recordItemAction(L"LButtonDblClk", path));
  Item* item = itemOfReplayedPath(path, L"LButtonDblClk");
  ADocument* doc = m_pDocument->getADocument();
  if (!item || !doc) return;
  Element* element = doc->getElement(item->id);
  if (item->kind == kViewItem) {
    if (auto* view = dynamic_cast<DBView*>(element)) view->onOpenDBView(false);
  } else if (item->kind == kViewportItem) {
    auto* viewport = dynamic_cast<Viewport*>(element);
    // A viewport opens the sheet it stands on, not the view it shows: from the viewport to its
    // sheet, to that sheet's drafting viewport, to the sheet view. A missing link anywhere opens
    // nothing.
    DBDrawing* sheet = viewport ? viewport->getDBDrawing() : nullptr;
    Viewport* drafting = sheet ? sheet->getDraftingViewport() : nullptr;
    if (auto* view = drafting ? dynamic_cast<DBView*>(doc->getElement(drafting->getDBViewId())) : nullptr)
      view->onOpenDBView(false);
  } else if (item->kind == kTypeItem) {
    // For a type the main frame is sent a command, as if from a menu, and handles it before this
    // call returns.
    if (MFCMainFrame* main = MFCMainFrame::get()) main->SendMessage(WM_COMMAND, MAKEWPARAM(32779, 0), 0);
  }
}

void MFCTreeView::onLClickStateImage(const AString& path) {
  WindowEventScope event(JournalBrowser::recordItemAction(L"StateImgClick", path));
  Item* item = itemOfReplayedPath(path, L"StateImgClick");
  if (!item || !item->id.isValid()) return;
  using Fn = void (*)(DBView*, ElementId);
  // The function is looked up by name at each click, and a click does nothing when it is not
  // found.
  if (auto fn = reinterpret_cast<Fn>(lookupDllFnc("Mauvel.dll", "processLClickStateImage"))) fn(nullptr, item->id);
}

int MFCTreeView::endLabelEdit(const AString& text) {
  WindowEventScope event(JournalBrowser::recordItemAction(L"EditLabel", text));
  Item* item = m_pSelected;
  ADocument* doc = m_pDocument->getADocument();
  if (!item || !doc) return 0;
  const AString name = text.trimmed();
  // The text is checked before the item's kind, so an empty or prohibited name brings its message
  // even when the selected item could not be renamed.
  if (name.isEmpty()) {
    postMessageBox(10849);
    return 0;
  }
  const std::wstring prohibited = prohibitedCharactersOf(name.wstr());
  if (!prohibited.empty()) {
    postMessageBox(10911, AString(prohibited));
    return 0;
  }
  if (item->kind != kViewItem) return 0;
  auto* view = dynamic_cast<DBView*>(doc->getElement(item->id));
  if (!view) return 0;
  // An unchanged name is refused without a message, and before the duplicate check could find the
  // view's own name.
  if (view->getName() == name) return 0;
  if (view->isDuplicateName(doc, name, false)) {
    postMessageBox(10103);
    return 0;
  }
  // The label changes at once, while the view keeps its old name until the queued function runs.
  item->label = name;
  postQueuedFunction(
      [](void* argument) {
        // The function captures nothing, since the queue takes a plain function and one pointer;
        // all it needs comes in the DeferredRename, which it frees.
        std::unique_ptr<DeferredRename> rename(static_cast<DeferredRename*>(argument));
        ADocument* doc = rename->shell->getADocument();
        auto* view = doc ? dynamic_cast<DBView*>(doc->getElement(rename->view)) : nullptr;
        if (!isLiveShellDocument(rename->shell, doc) || !view) return;
        doc->beginUndoTransaction(33170, ElementId(), false);
        // The view is registered for the change before setNamed and renameView touch it.
        doc->registerElementForUserChange(rename->view);
        view->setNamed(true);
        const Err err = view->renameView(rename->name, true);
        if (err == ErrSuccess) view->changeAppearance();
        // Setting the named mark and renaming share one transaction, so a failed rename aborts
        // both.
        doc->endOrAbortUndoTransaction(err == ErrSuccess ? EoaType::kEnd : EoaType::kAbort, 33170);
        doc->updateAllViews(nullptr, 0, nullptr);
        if (err != ErrSuccess) postMessageBox(10010, rename->name);
      },
      new DeferredRename{m_pDocument, view->id(), name});
  return 1;
}
