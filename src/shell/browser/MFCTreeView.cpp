// The project browser's tree and its drag of a view onto a drawing sheet.

#include "shell/browser/MFCTreeView.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "canvas/ModScope.h"
#include "family/FamilyBase.h"
#include "frame/MessageBox.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/DocumentExchange.h"
#include "model/ElemTable.h"
#include "model/JournalGates.h"
#include "model/Register.h"
#include "params/ParamId.h"
#include "params/Symbol.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellCommands.h"
#include "shell/application/ShellExtensions.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/browser/ProjectTreeHost.h"
#include "shell/document/MFCDoc.h"
#include "shell/journaling/WindowJournal.h"
#include "shell/view/CView.h"
#include "shell/view/CmdUIAction.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewer.h"
#include "views/Viewport.h"
#include "views/WindowState.h"
#include "vospin/Pick.h"

#include <cwctype>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace {

// A path begins and ends with this separator as well as parting its labels with it: a view "Level
// 1" under the root "Floor Plans" is ">>Floor Plans>>Level 1>>". `getHandleFromItemPath` refuses a
// path that lacks the leading or the closing one.
const std::wstring_view kSeparator = L">>";

// Whether a viewport of any sheet of the document shows the view.
bool isOnASheet(ADocument* doc, ElementId viewId) {
  for (ElementId drawingId : doc->getAllDBDrawings()) {
    auto* drawing = dynamic_cast<DBDrawing*>(doc->getElement(drawingId));
    // A drawing without a drafting viewport is no sheet, so a view shown there still counts as
    // free to be placed.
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
    // The sheet's own view is the one its drafting viewport shows, so windows are told apart by
    // that id rather than by the drawing's.
    if (drafting && drafting->getDBViewId() == sheetView) return window;
  }
  return nullptr;
}

// Searches depth first and returns the first match in tree order. A folder is never the answer,
// even when its id equals the one sought, but its children are searched like the others.
MFCTreeView::Item* findById(const std::vector<Owner<MFCTreeView::Item>>& items, ElementId id) {
  for (const Owner<MFCTreeView::Item>& item : items) {
    if (item->kind != MFCTreeView::kFolderItem && item->id == id) return item.get();
    if (MFCTreeView::Item* found = findById(item->children, id)) return found;
  }
  return nullptr;
}

// An item's label as its path names it: the label while no sibling carries it, else the
// label, a blank, marks and its occurrence among the siblings of that label ("Unnamed #2"),
// with as many marks as it takes for no sibling to carry the name itself. Root items, whose
// siblings the item does not know, are named by their labels.
std::wstring pathLabel(const MFCTreeView::Item* item) {
  const std::wstring& label = item->label.wstr();
  if (!item->parent) return label;
  const std::vector<Owner<MFCTreeView::Item>>& siblings = item->parent->children;
  // `count` ends as the number of siblings with this label and `occurrence` as the item's place
  // among them, counted from 1 in sibling order. The path therefore depends on that order.
  int count = 0, occurrence = 0;
  for (const Owner<MFCTreeView::Item>& sibling : siblings)
    if (sibling->label.wstr() == label) {
      ++count;
      if (sibling.get() == item) occurrence = count;
    }
  if (count < 2) return label;
  const std::wstring number = std::to_wstring(occurrence);
  // With siblings "Unnamed", "Unnamed" and "Unnamed #2", the second one cannot be called "Unnamed
  // #2", since that is the third one's own label; one more mark makes it "Unnamed ##2".
  std::wstring marks = L"#";
  auto carried = [&](const std::wstring& name) {
    for (const Owner<MFCTreeView::Item>& sibling : siblings)
      if (sibling->label.wstr() == name) return true;
    return false;
  };
  while (carried(label + L" " + marks + number)) marks += L"#";
  return label + L" " + marks + number;
}

// The occurrence a path label names ("Unnamed #2" is 2 of "Unnamed"); 0 when it names none.
int occurrenceOf(std::wstring_view label, std::wstring_view* stem) {
  // Reads the label from its end: digits first, then marks, then one blank. For "Unnamed ##12",
  // `digits` stops at 10 and `marks` at 8, the blank is at 7, the stem is "Unnamed" and the answer
  // 12.
  size_t digits = label.size();
  while (digits > 0 && std::iswdigit(label[digits - 1])) --digits;
  size_t marks = digits;
  while (marks > 0 && label[marks - 1] == L'#') --marks;
  // Without digits, marks or the blank the label names no occurrence. `marks < 2` also guarantees
  // a stem of at least one character and keeps the index `marks - 1` from running below zero.
  if (digits == label.size() || marks == digits || marks < 2 || label[marks - 1] != L' ') return 0;
  int n = 0;
  // The bound ends the loop once `n` has reached a million, so a long run of digits cannot
  // overflow it: the largest value possible is 9999999.
  for (size_t i = digits; i < label.size() && n < 1000000; ++i) n = n * 10 + (label[i] - L'0');
  *stem = label.substr(0, marks - 1);
  return n;
}

} // namespace

MFCTreeView::MFCTreeView(MFCDoc* doc) : m_pDocument(doc) {
  DBG_ASSERT_MSG(doc, "a project browser without its document");
  onCommand(
      kCopyCommand, [this](unsigned) { onCopy(); }, [this](CCmdUI& ui) { onUpdateCopy(ui); });
  onCommand(
      kDeleteCommand, [this](unsigned) { onDelete(); }, [this](CCmdUI& ui) { onUpdateDelete(ui); });
  onCommand(
      kRenameCommand, [this](unsigned) { onRename(); }, [this](CCmdUI& ui) { onUpdateRename(ui); });
  // Unload runs the same handler as Delete, which goes by the kind of the selected item; the two
  // commands differ in when they are enabled.
  onCommand(
      kUnloadFamilyCommand, [this](unsigned) { onDelete(); },
      [this](CCmdUI& ui) { onUpdateUnloadFamily(ui); });
  onCommand(
      kButtonDeleteCommand, [this](unsigned) { onButtonDelete(); },
      [this](CCmdUI& ui) { onUpdateButtonDelete(ui); });
}

MFCTreeView::Item* MFCTreeView::addItem(Item* parent, const AString& label, int kind,
                                        ElementId id) {
  Owner<Item> item(new Item);
  item->label = label;
  item->kind = kind;
  item->id = id;
  item->image = getItemImageIdx(kind);
  item->parent = parent;
  std::vector<Owner<Item>>& siblings = parent ? parent->children : m_roots;
  // The items live on the heap, so the pointer returned stays good when the vector grows. It ends
  // when `OnUpdate` clears the roots, which frees the whole tree.
  siblings.push_back(std::move(item));
  return siblings.back().get();
}

int MFCTreeView::getItemImageIdx(int kind) {
  // The folders' bitmaps, in the order the image list holds them: all views, floor plans,
  // ceiling plans, 3D views, elevations, sections, schedules, sheets.
  constexpr int kFirstImageKind = 1, kLastImageKind = 8;
  // Kind 1 gives image 0 and kind 8 gives image 7; any other kind has no image and gives -1.
  return kind >= kFirstImageKind && kind <= kLastImageKind ? kind - kFirstImageKind : -1;
}

int MFCTreeView::getStateImageIndex(ElementId colour, ElementId lineStyle) {
  // The swatches in the order the state image list holds them; index 0 is no state image.
  static const std::pair<int, int> kSwatches[] = {{-50, -10}, {-53, -10}, {-59, -10}, {-52, -10},
                                                  {-50, -12}, {-53, -12}, {-59, -12}, {-52, -12},
                                                  {-57, -12}, {-54, -10}, {-54, -12}};
  // The answer is the place in the table plus one: colour -53 with line style -12 is the sixth
  // entry, at index 5, and gives 6. Both values have to match.
  for (size_t i = 0; i < std::size(kSwatches); ++i)
    if (kSwatches[i].first == colour.asInt() && kSwatches[i].second == lineStyle.asInt())
      return static_cast<int>(i) + 1;
  return -1;
}

AString MFCTreeView::getItemPathFromHandle(const Item* item) {
  // Built from the item up to its root, each label put in front of what is there already. A null
  // item leaves the bare separator, a path that `getHandleFromItemPath` resolves to null.
  std::wstring path(kSeparator);
  for (const Item* at = item; at; at = at->parent)
    path = std::wstring(kSeparator) + pathLabel(at) + path;
  return AString(path);
}

// Walks down one level per label and returns null as soon as a label finds no item or more than
// one. `several` is set in the second case alone, so that the caller can tell the two apart.
MFCTreeView::Item* MFCTreeView::getHandleFromItemPath(const AString& path, bool* several) const {
  if (several) *several = false;
  std::wstring_view rest = path.view();
  if (rest.substr(0, kSeparator.size()) != kSeparator) return nullptr;
  rest.remove_prefix(kSeparator.size());
  const std::vector<Owner<Item>>* level = &m_roots;
  Item* found = nullptr;
  while (!rest.empty()) {
    size_t end = rest.find(kSeparator);
    // An empty label or a missing closing separator makes the path invalid. The label is thus
    // never empty below, which its `back()` needs.
    if (end == 0 || end == std::wstring_view::npos) return nullptr;
    std::wstring_view label = rest.substr(0, end);
    rest.remove_prefix(end + kSeparator.size());
    found = nullptr;
    // Siblings' labels mostly differ at their ends ("View 17", "View 18"): the length and
    // the last character turn most of them away before their whole texts are compared.
    const wchar_t last = label.back();
    // The loop goes on after a match, because a second sibling with the same label makes the path
    // ambiguous.
    for (const Owner<Item>& item : *level) {
      const std::wstring_view candidate = item->label.view();
      if (candidate.size() == label.size() && candidate.back() == last && candidate == label) {
        // Two siblings of the label: the path does not say which.
        if (found) {
          if (several) *several = true;
          return nullptr;
        }
        found = item.get();
      }
    }
    std::wstring_view stem;
    // A sibling's own label goes before the reading as an occurrence, matching `pathLabel`, which
    // adds marks until no sibling carries the name. With two siblings "Unnamed" and none labelled
    // "Unnamed #2", `n` is 2 and the second of them is found.
    if (const int n = found ? 0 : occurrenceOf(label, &stem); n > 0) {
      int seen = 0;
      Item* nth = nullptr;
      // Runs through all siblings instead of stopping at the one sought, since `seen` has to tell
      // afterwards whether the label is shared at all. A number beyond the last occurrence leaves
      // `nth` null.
      for (const Owner<Item>& item : *level)
        if (item->label.view() == stem && ++seen == n) nth = item.get();
      // A label that one sibling alone carries has no occurrences.
      if (seen >= 2) found = nth;
    }
    if (!found) return nullptr;
    level = &found->children;
  }
  return found;
}

MFCTreeView::Item* MFCTreeView::getHandleFromElemId(ElementId id) const {
  return id.isValid() ? findById(m_roots, id) : nullptr;
}

DBView* MFCTreeView::viewOf(const Item* item) const {
  ADocument* doc = m_pDocument->getADocument();
  // Folders, viewports, families and types give null here even when their id is valid, so callers
  // can pass any item, or none, and test the result alone.
  if (!doc || !item || item->kind != kViewItem || !item->id.isValid()) return nullptr;
  return dynamic_cast<DBView*>(doc->getElement(item->id));
}

bool MFCTreeView::isOkToDrag(const Item* item) const {
  if (m_pDocument->isInMerge()) return false;
  DBView* view = viewOf(item);
  // A sheet is itself a view, of type `VT_Drafting`, and cannot be dragged onto another. The
  // search through all sheets comes last, after the cheaper tests.
  if (!view || view->getViewType() == VT_Drafting) return false;
  return !isOnASheet(m_pDocument->getADocument(), view->id());
}

bool MFCTreeView::dropSelectionToTarget(const unsigned short* path) {
  std::wstring text;
  // Copies 16-bit units one by one up to the terminating zero. A null pointer counts as empty
  // text, which no item's path matches.
  for (const unsigned short* at = path; at && *at; ++at) text.push_back(static_cast<wchar_t>(*at));
  return dropSelectionToTarget(AString(text));
}

bool MFCTreeView::dropSelectionToTarget(const AString& path) {
  // The event is recorded before the path is looked up, and its scope lasts until the return, so
  // the opening of the sheet and the placing happen inside it.
  WindowEventScope event(JournalBrowser::recordItemAction(L"DropSelectionTo", path));
  if (!getHandleFromItemPath(path)) {
    // Called for its report, not for its result: it repeats the lookup to say whether no item or
    // several have the path.
    itemOfReplayedPath(path, L"DropSelectionTo");
    return false;
  }
  return dropSelection(path);
}

bool MFCTreeView::dropSelection(const AString& path) {
  DBView* sheet = viewOf(getHandleFromItemPath(path));
  // This may be null. The test below asks `isOkToDrag` before it reaches `dragged->getViewer()`,
  // and that is false for an item without a view; the order of the conditions matters.
  DBView* dragged = viewOf(m_pSelected);
  // Only a view that may be dragged lands, and only on a sheet: anything else would leave
  // the placing half done.
  if (!sheet || sheet->getViewType() != VT_Drafting || !isOkToDrag(m_pSelected) ||
      !dragged->getViewer()) {
    dbgWarn(__LINE__, __FILE__, "Only a view that is on no sheet can be dropped on a sheet.",
            "nothing is placed");
    return false;
  }
  sheet->onOpenDBView(true);
  // Opening the sheet makes its window the active one; the headless shell opens the window
  // itself when none shows the sheet yet.
  MFCView* window = findSheetWindow(m_pDocument, sheet->id());
  if (!window) {
    // The view has to be reserved before the window is made, because the reservation is for the
    // next window. The cast below relies on `addView` returning the window it was given.
    m_pDocument->getADocument()->setDBViewIdForNextWindow(sheet->id());
    window = static_cast<MFCView*>(m_pDocument->addView(Owner<CView>(new MFCView(m_pDocument))));
  }
  // Makes the sheet's window the active one first, since the canvas that places the view is asked
  // for as the active one on the next line.
  activateChildFrame(window);
  Canvas* canvas = getActiveMFCViewCanvas();
  return canvas && canvas->placeDBView(dragged->id());
}

bool MFCTreeView::dropSelectionOnWindow(CView* window) {
  auto* graphic = dynamic_cast<MFCView*>(window);
  DBDrawing* drawing = graphic ? graphic->getCanvas()->getDBDrawing() : nullptr;
  Viewport* drafting = drawing ? drawing->getDraftingViewport() : nullptr;
  // A window is turned into the path of its sheet's item, so a drop on a window is recorded and
  // carried out just like a drop in the tree. A sheet that has no item in the tree takes no drop.
  Item* target = drafting ? getHandleFromElemId(drafting->getDBViewId()) : nullptr;
  if (!target) return false;
  return dropSelectionToTarget(getItemPathFromHandle(target));
}

// --- rebuilding, selection and the user's actions ---------------------------------------------

namespace {

// What identifies an item across a rebuild: its element (or the module's data) and kind.
struct StoredItem {
  // Held by value, so it outlasts the items that a rebuild frees. Both parts are needed: a
  // folder's number may equal some element's id.
  ElementId id;
  int kind;
};

// Visits a parent before its children. `visit` returns true to end the walk; `stop` is shared by
// all levels of the recursion, so the callers' loops end too. It has to be false at the start.
void forEachItem(const std::vector<Owner<MFCTreeView::Item>>& items,
                 const std::function<bool(MFCTreeView::Item*)>& visit, bool* stop) {
  for (const Owner<MFCTreeView::Item>& item : items) {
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
  // The match returned is the first in tree order, or null. When an element has several items of
  // one kind, that is the topmost one.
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

// Goes through the prohibited characters rather than the name, so each is listed once, in the
// order of the constant and followed by a blank: "a?b:c?" gives ": ? ".
std::wstring prohibitedCharactersOf(const std::wstring& name) {
  std::wstring found;
  for (wchar_t c : kProhibitedInName)
    if (name.find(c) != std::wstring::npos) found += std::wstring(1, c) + L" ";
  return found;
}

struct DeferredMessage {
  unsigned id;
  AString argument;
};

void deferredMessageBox(void* argument) {
  // Takes over the object `postMessageBox` allocated, and frees it once the box has been closed.
  std::unique_ptr<DeferredMessage> message(static_cast<DeferredMessage*>(argument));
  MessageBoxIdScope named(message->id);
  AString text = AString::loadString(message->id);
  // Text is formatted only when there is an argument; otherwise it is shown as loaded, and a
  // percent sign in it has no effect.
  if (!message->argument.isEmpty()) text = AString::format(text.c_str(), message->argument.c_str());
  AfxMessageBox(text, MB_OK);
}

void postMessageBox(unsigned id, const AString& argument = AString()) {
  // Posted, not shown at once, because the callers in a label edit are still inside the tree's
  // notification. Ownership of the new object passes through the queue to `deferredMessageBox`.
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
  // An open browser is not enough: while its frame is inactive the answer is null.
  return frame && frame->isActive() ? frame->getTreeView() : nullptr;
}

void MFCTreeView::fill(bool shortUpdate) {
  // A filler set on the tree replaces the building module entirely, and the module's function is
  // not looked up.
  if (m_filler) {
    m_filler(*this, shortUpdate);
    return;
  }
  // The building module fills the tree through the host it finds by name; asking for the
  // host here keeps it in the program.
  if (!zolmoProjectTreeHost()) return;
  using Fn = void (*)(DBView*, MFCTreeView*, bool);
  // The function is found by name, so the type `Fn` has to match the module's own signature; the
  // cast checks nothing. Without the function nothing is added, and after the clearing in
  // `OnUpdate` the tree stays empty.
  if (auto fn = reinterpret_cast<Fn>(lookupDllFnc("Mauvel.dll", "updateProjectTree")))
    fn(getBrowserDBView(), this, shortUpdate);
}

bool MFCTreeView::isSheetItem(const Item* item) {
  // What makes a sheet is its place directly under the sheets folder, not its view type, so no
  // element has to be looked up. The viewport items below a sheet do not count.
  return item && item->kind == kViewItem && item->parent && item->parent->kind == kSheetsFolder;
}

// The next item in tree order that is a root or whose direct parent is expanded. For a collapsed
// item followed by a sibling that is the sibling, as the item's own children are passed over. Null
// after the last one.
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

MFCTreeView::Item* MFCTreeView::getHandleFromDataAndType(int data, int kind) const {
  // Unlike `getHandleFromElemId`, this matches folders as well, whose id is the module's data,
  // which is why the kind is compared too.
  return findItem(m_roots,
                  [&](const Item* at) { return at->id.asInt() == data && at->kind == kind; });
}

DBView* MFCTreeView::getBrowserDBView() const {
  ADocument* doc = getFrameDocument();
  // Null is the sign by which `OnUpdate` learns that the browser's view has gone, so both ways of
  // finding the view have to give it.
  if (!doc) return nullptr;
  // The canvas shows the view through its drawing: without the drawing, it shows none.
  if (m_canvas) return m_canvas->getDBDrawing() ? m_canvas->getDBView() : nullptr;
  return m_browserView.isValid() ? dynamic_cast<DBView*>(doc->getElement(m_browserView)) : nullptr;
}

namespace {

// The posted end of a browser whose view went: its frame closes, unless the document went
// first (and took its browser with it).
void closeBrowserOf(void* document) {
  auto* doc = static_cast<MFCDoc*>(document);
  MFCMainFrame* main = MFCMainFrame::get();
  if (main && MFCDoc::isLive(doc)) main->closeProjectBrowser(doc);
}

} // namespace

MFCTreeView::~MFCTreeView() {
  // The canvas asks its window for the document as it goes.
  m_canvas.reset();
}

ADocument* MFCTreeView::getFrameDocument() const {
  // Asks whether the document is still live before using the pointer, because the canvas calls
  // this while the browser is being torn down.
  return MFCDoc::isLive(m_pDocument) ? m_pDocument->getADocument() : nullptr;
}

AString MFCTreeView::getFrameDocumentTitle() const {
  return documentWindowTitle(MFCDoc::isLive(m_pDocument) ? m_pDocument : nullptr);
}

const WindowRect& MFCTreeView::getMainClientRect() const { return CView::getClientRect(); }

void MFCTreeView::getVisibleProjRect(double* leftBottom, double* rightTop) const {
  // A tree shows no part of the model, so both corners are the origin. Either pointer may be null.
  for (int i = 0; i < 3; ++i) {
    if (leftBottom) leftBottom[i] = 0;
    if (rightTop) rightTop[i] = 0;
  }
}

void MFCTreeView::destroyFrame() {
  // The flag lets the close be posted once however many updates follow, and from here on
  // `OnUpdate` fills nothing. The close waits in the queue because the frame owns this tree, and
  // the caller is still running in it.
  if (m_closing) return;
  m_closing = true;
  postQueuedFunction(&closeBrowserOf, m_pDocument);
}

void MFCTreeView::makeCanvas() {
  m_canvas.reset();
  ADocument* doc = getFrameDocument();
  if (!doc || !m_browserView.isValid() || !dynamic_cast<DBView*>(doc->getElement(m_browserView)))
    return;
  // The browser opens beside the windows the document opens: a view reserved for one of
  // them stays reserved for it.
  const ElementId reserved = doc->getDBViewIdForNextWindow();
  // The new canvas takes its view from this reservation, so it has to be set before the canvas is
  // made. With view 40 reserved and 12 the browser's, 12 is set, the canvas made, and 40 put back.
  // A reservation that already named the browser's view is not renewed.
  doc->setDBViewIdForNextWindow(m_browserView);
  m_canvas.reset(new CanvasBase(doc, this));
  if (reserved != m_browserView) doc->setDBViewIdForNextWindow(reserved);
}

void MFCTreeView::OnInitialUpdate() {
  ADocument* doc = getFrameDocument();
  UndoMgrInterface* undo = doc ? doc->getUndoMgrForWrite() : nullptr;
  // The canvas, the first fill and the cleaning of the view are no user actions, so undo is off
  // around them. The steps between have no early return, and undo is turned on again on each path.
  if (undo) undo->disableUndo(false);
  makeCanvas();
  // The state reserved for the next window is the browser's only when it names the
  // browser's drawing; one saved for a model window is left for that window.
  const WindowState* reserved = CanvasBase::getWindowStateForNextWindow();
  if (m_canvas && reserved && reserved->getDBDrawingId() == m_canvas->getDBDrawingId())
    m_canvas->restoreWindowState(this);
  // Comes after the canvas, because the fill hands the module the browser's view, which is read
  // through the canvas when there is one.
  OnUpdate();
  if (DBView* view = getBrowserDBView()) view->cleanDBView();
  if (undo) undo->enableUndo(false);
}

namespace {

// This command goes straight to the tree's own handlers and is not offered to the selected
// element.
constexpr unsigned kTreeHelpCommand = 57670;

} // namespace

bool MFCTreeView::OnCmdMsg(unsigned id, int code, void* extra) {
  // The selected element gets a command first, and the tree's own handlers get what it declines.
  // While the tree is refilled or closing the element is not asked. Kinds from `kViewItem` up are
  // those whose id names an element.
  if (id != kTreeHelpCommand && m_pSelected && !m_updating && !m_closing &&
      m_pSelected->kind >= kViewItem &&
      (code == CN_COMMAND || (code == CN_UPDATE_COMMAND_UI && extra))) {
    ADocument* doc = m_pDocument->getADocument();
    if (Element* element = doc ? doc->getElement(m_pSelected->id) : nullptr) {
      const Pick pick(element->id());
      if (code == CN_COMMAND) {
        if (element->onCommand(m_canvas.get(), &pick, static_cast<int>(id), nullptr, nullptr))
          return true;
      } else {
        // For an enabling query the element sees the frame's command state through this adapter.
        // An answer of true ends the routing, so the tree's own update handler no longer changes
        // it.
        CmdUIAction ui(static_cast<CCmdUI*>(extra));
        if (element->onUpdateCommand(m_canvas.get(), false, &pick, static_cast<int>(id), &ui))
          return true;
      }
    }
  }
  return CCmdTarget::OnCmdMsg(id, code, extra);
}

void MFCTreeView::OnUpdate() {
  // The browser's own view is gone (deleted, or its making undone), or the canvas's
  // drawing with it: the browser closes instead of being filled again, once the update has
  // run its course.
  if ((m_canvas || m_browserView.isValid()) && !m_closing && !getBrowserDBView()) {
    destroyFrame();
    return;
  }
  // Updates are disabled while this method itself refreshes the document's selection, further
  // down; an update set off by that does not start a second rebuild.
  if (!m_updatesEnabled || m_closing) return;
  // While this is set, a change of selection is taken over without being recorded, and a toggled
  // item is not refilled.
  m_updating = true;
  // Copies: the rebuild frees every item.
  std::vector<StoredItem> stored;
  // The item whose label is being edited is found again by its element, or the edit ends;
  // the drop highlight goes (the next move sets it again).
  const StoredItem edited{m_pEditedItem ? m_pEditedItem->id : ElementId(),
                          m_pEditedItem ? m_pEditedItem->kind : -1};
  // Both pointers have to go before the roots are cleared, since they point into the tree about to
  // be freed.
  m_pEditedItem = nullptr;
  m_pDropHighlight = nullptr;
  if (m_pSelected) {
    // Stored in order of preference: the item, the one after it, its parent, the one after the
    // parent. When a selected view has been deleted, the selection thus moves to its neighbour,
    // and to the folder if that went too.
    stored.push_back({m_pSelected->id, m_pSelected->kind});
    if (Item* next = nextVisibleAfter(m_pSelected)) stored.push_back({next->id, next->kind});
    if (Item* parent = m_pSelected->parent) {
      stored.push_back({parent->id, parent->kind});
      if (Item* next = nextVisibleAfter(parent)) stored.push_back({next->id, next->kind});
    }
  }
  m_pSelected = nullptr;
  // Frees every item, so pointers to items that callers still hold end here.
  m_roots.clear();
  fill(false);
  if (edited.kind >= 0)
    m_pEditedItem = findItem(
        m_roots, [&](const Item* at) { return at->id == edited.id && at->kind == edited.kind; });
  // The edited item has no successor in the new tree, so the edit is over; `onEndLabelEdit` then
  // ignores the text still to come.
  if (!m_pEditedItem) m_labelEditStarted = false;
  Item* selected = nullptr;
  for (const StoredItem& s : stored)
    if ((selected = findItem(m_roots,
                             [&](const Item* at) { return at->id == s.id && at->kind == s.kind; })))
      break;
  if (selected) {
    m_pSelected = selected;
    MFCMainFrame* main = MFCMainFrame::get();
    MFCDockableFrame* frame = main ? main->getProjectBrowserFrame() : nullptr;
    // The document's selection follows the tree only while the browser is active. Otherwise a
    // rebuild would take away what the user has selected in a model window.
    if (frame && frame->isActive() && frame->getTreeView() == this) {
      m_updatesEnabled = false;
      updateModScope();
      m_updatesEnabled = true;
    }
  } else if (!m_roots.empty()) {
    // None of the stored items survived. The first root is selected in the tree alone, and the
    // document's selection is left as it is.
    m_pSelected = m_roots.front().get();
  }
  m_updating = false;
}

void MFCTreeView::updateModScope() {
  ADocument* doc = m_pDocument->getADocument();
  ModScope* scope = doc ? doc->getModScope() : nullptr;
  if (!scope) return;
  const Item* item = m_pSelected;
  const bool element =
      item && (item->kind == kViewItem || item->kind == kViewportItem || item->kind == kTypeItem);
  // Folders and families clear the document's selection, as does an item whose element no longer
  // exists. The pick is allocated for the scope and is not deleted here.
  if (element && doc->getElement(item->id))
    scope->setSelected(new Pick(item->id), m_canvas ? m_canvas->getDBViewId() : ElementId(), true);
  else
    scope->clearSelected();
}

void MFCTreeView::onSelChanged(Item* item) {
  // Taken over even during a rebuild; the recording and the change of the document's selection are
  // left out then. A null item is recorded as the bare separator.
  m_pSelected = item;
  if (m_updating) return;
  WindowEventScope event(
      JournalBrowser::recordItemAction(L"SelChange", getItemPathFromHandle(item)));
  updateModScope();
}

void MFCTreeView::onItemExpanded(Item* item) {
  if (!item) return;
  // The state changes before the refill, so the module already finds the item in its new state
  // when it is asked for the short update.
  item->expanded = !item->expanded;
  if (m_updating) return;
  WindowEventScope event(
      JournalBrowser::recordItemAction(L"ToggleExpandedState", getItemPathFromHandle(item)));
  // Set around this one fill and lowered again, so that later updates are full ones.
  m_forceShortUpdate = true;
  fill(true);
  m_forceShortUpdate = false;
}

MFCTreeView::Item* MFCTreeView::itemOfReplayedPath(const AString& path,
                                                   const wchar_t* action) const {
  bool several = false;
  Item* item = getHandleFromItemPath(path, &several);
  // Null means that the mismatch has been reported already, so callers just return. The report
  // tells a path that fits no item from one that fits several.
  if (!item)
    JournalMgr::reportOutOfSequenceAndStopPlayback(
        AString(L"on Browser \"") + AString(action) +
            AString(several ? L"\" , several items have the path \""
                            : L"\" , no item has the path \"") +
            path + AString(L"\""),
        m_replayLine);
  return item;
}

void MFCTreeView::playbackSelectItem(const AString& path) {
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
  // An item with children is toggled first and recorded as such, then the double click follows as
  // a second event. A sheet is opened without being toggled, although its viewports are its
  // children.
  if (!isSheetItem(item) && !item->children.empty()) onItemExpanded(item);
  onLButtonDblClk(getItemPathFromHandle(item));
}

void MFCTreeView::onLButtonDblClk(const AString& path) {
  WindowEventScope event(JournalBrowser::recordItemAction(L"LButtonDblClk", path));
  Item* item = itemOfReplayedPath(path, L"LButtonDblClk");
  ADocument* doc = m_pDocument->getADocument();
  if (!item || !doc) return;
  // May be null when the element has gone; the casts below then give null and nothing opens.
  Element* element = doc->getElement(item->id);
  if (item->kind == kViewItem) {
    if (auto* view = dynamic_cast<DBView*>(element)) view->onOpenDBView(false);
  } else if (item->kind == kViewportItem) {
    // A viewport opens the sheet it lies on, not the view it shows: from the viewport to its
    // drawing, to the drawing's drafting viewport, to that one's view.
    auto* viewport = dynamic_cast<Viewport*>(element);
    DBDrawing* sheet = viewport ? viewport->getDBDrawing() : nullptr;
    Viewport* drafting = sheet ? sheet->getDraftingViewport() : nullptr;
    if (auto* view =
            drafting ? dynamic_cast<DBView*>(doc->getElement(drafting->getDBViewId())) : nullptr)
      view->onOpenDBView(false);
  } else if (item->kind == kTypeItem) {
    // Properties goes through the frames' routing (the browser's tree first while its
    // frame is active) as part of the double click: it is not a command of the user's to
    // record on its own, and the replayed double click runs it again.
    if (MFCMainFrame* main = MFCMainFrame::get()) routeCommandWithUpdate(*main, kPropertiesCommand);
  }
}

void MFCTreeView::onLClickStateImage(const AString& path) {
  WindowEventScope event(JournalBrowser::recordItemAction(L"StateImgClick", path));
  Item* item = itemOfReplayedPath(path, L"StateImgClick");
  // An item without a valid id leaves the click recorded but without effect.
  if (!item || !item->id.isValid()) return;
  using Fn = void (*)(DBView*, ElementId);
  if (auto fn = reinterpret_cast<Fn>(lookupDllFnc("Mauvel.dll", "processLClickStateImage")))
    fn(getBrowserDBView(), item->id);
}

// Works on the selected item. Returns 1 when the item has taken the new label and 0 when it keeps
// the old one; each refusal with a message posts it, so that the box opens after the notification
// has returned.
int MFCTreeView::endLabelEdit(const AString& text) {
  // Records the text as typed, before trimming and checking, so a refused name is recorded as
  // well.
  WindowEventScope event(JournalBrowser::recordItemAction(L"EditLabel", text));
  Item* item = m_pSelected;
  ADocument* doc = m_pDocument->getADocument();
  if (!item || !doc) return 0;
  const AString name = text.trimmed();
  if (name.isEmpty()) {
    postMessageBox(10849);
    return 0;
  }
  const std::wstring prohibited = prohibitedCharactersOf(name.wstr());
  if (!prohibited.empty()) {
    postMessageBox(10911, AString(prohibited));
    return 0;
  }
  if (item->kind == kTypeItem) return renameType(item, name);
  if (item->kind != kViewItem) return 0;
  auto* view = dynamic_cast<DBView*>(doc->getElement(item->id));
  if (!view) return 0;
  // An unchanged name ends here, before the duplicate test and without a transaction.
  if (view->getName() == name) return 0;
  if (view->isDuplicateName(doc, name, false)) {
    postMessageBox(10103);
    return 0;
  }
  // The label changes at once while the view itself is renamed later from the queue. In between,
  // the item shows a name the view does not have yet.
  item->label = name;
  postQueuedFunction(
      [](void* argument) {
        std::unique_ptr<DeferredRename> rename(static_cast<DeferredRename*>(argument));
        ADocument* doc = rename->shell->getADocument();
        auto* view = doc ? dynamic_cast<DBView*>(doc->getElement(rename->view)) : nullptr;
        if (!isLiveShellDocument(rename->shell, doc) || !view) return;
        // The naming flag and the name change inside one transaction, so a failed rename aborts
        // both together.
        doc->beginUndoTransaction(33170, ElementId(), false);
        doc->registerElementForUserChange(rename->view);
        view->setNamed(true);
        const Err err = view->renameView(rename->name, true);
        if (err == ErrSuccess) view->changeAppearance();
        doc->endOrAbortUndoTransaction(err == ErrSuccess ? EoaType::kEnd : EoaType::kAbort, 33170);
        // Runs after an abort too, when the item's label already holds the name that was refused.
        doc->updateAllViews(nullptr, 0, nullptr);
        if (err != ErrSuccess) postMessageBox(10010, rename->name);
      },
      new DeferredRename{m_pDocument, view->id(), name});
  return 1;
}

// --- editing -----------------------------------------------------------------------------------

namespace {

// The browser's own context menus: the items of each one's first sub-menu.
const std::map<int, std::vector<MenuItem>>& browserMenus() {
  // An empty entry is a separator, the same default `MenuItem` that `buildContextMenu` puts
  // between two groups.
  static const std::map<int, std::vector<MenuItem>> menus = {
      {MFCTreeView::kPopupMenu,
       {{MFCTreeView::kCopyCommand, AString(L"Cop&y"), {}},
        {MFCTreeView::kDeleteCommand, AString(L"&Delete"), {}},
        {MFCTreeView::kRenameCommand, AString(L"&Rename"), {}},
        {},
        {MFCTreeView::kPropertiesCommand, AString(L"&Properties..."), {}}}},
      {MFCTreeView::kViewportMenu,
       {{MFCTreeView::kDeleteCommand, AString(L"&Delete"), {}},
        {},
        {MFCTreeView::kPropertiesCommand, AString(L"&Properties..."), {}}}},
      {MFCTreeView::kUnloadFamilyMenu,
       {{MFCTreeView::kUnloadFamilyCommand, AString(L"&Unload"), {}}}},
  };
  return menus;
}

std::map<int, std::vector<MenuItem>>& elementMenus() {
  // Made at the first call, so `setElementMenu` may be called at any time, even while other static
  // objects are still being set up.
  static std::map<int, std::vector<MenuItem>> menus;
  return menus;
}

// Transaction names.
constexpr int kCloneViewTransaction = 33220;
// `endLabelEdit` passes the same number for renaming a view; here it serves the renaming of a
// sheet.
constexpr int kNameViewTransaction = 33170;
constexpr int kChangeTypeTransaction = 33047;
// Shared by the deletion of a viewport and of a type; views and families have numbers of their
// own.
constexpr int kDeleteSelectionTransaction = 10047;
constexpr int kDeleteViewTransaction = 33076;
constexpr int kUnloadFamilyTransaction = 10798;

// The sheet's name parameter.
constexpr int32_t kSheetNameParam = -1007400;

// Rests on the order of the kinds: those from `kViewItem` up carry an element's id. A new kind for
// folders has to be placed below it, as `OnCmdMsg` makes the same comparison.
bool isElementKind(int kind) { return kind >= MFCTreeView::kViewItem; }

void activateBrowserFrameAgain() {
  MFCMainFrame* main = MFCMainFrame::get();
  if (MFCDockableFrame* frame = main ? main->getProjectBrowserFrame() : nullptr)
    frame->activateFrame();
}

struct DeferredUpdate {
  MFCDoc* shell;
  ADocument* doc;
};

void postUpdateAllViews(MFCDoc* shell, ADocument* doc) {
  postQueuedFunction(
      [](void* argument) {
        std::unique_ptr<DeferredUpdate> update(static_cast<DeferredUpdate*>(argument));
        // The document may have closed since: only a live one updates.
        if (update->shell->getADocument() == update->doc &&
            MFCDoc::ofDocument(update->doc) == update->shell)
          update->doc->updateAllViews(nullptr, 0, nullptr);
      },
      new DeferredUpdate{shell, doc});
}

} // namespace

void MFCTreeView::setElementMenu(int resourceId, std::vector<MenuItem> items) {
  // Replaces an earlier table for the same id. An id that is also one of the browser's own menus
  // has no effect, because `buildContextMenu` looks there first.
  elementMenus()[resourceId] = std::move(items);
}

bool MFCTreeView::allowDocChanges() const {
  return m_pDocument->getADocument() && !m_pDocument->isInMerge();
}

void MFCTreeView::onUpdateCopy(CCmdUI& ui) const {
  DBView* view = allowDocChanges() ? viewOf(m_pSelected) : nullptr;
  ui.Enable(view && view->getViewType() != VT_Drafting);
}

bool MFCTreeView::isDeleteEnabled() const {
  // Families are left out, as they go by Unload, whose enabling does not look at the selection.
  // `onDelete` itself handles both.
  return allowDocChanges() && m_pSelected &&
         (m_pSelected->kind == kViewItem || m_pSelected->kind == kViewportItem ||
          m_pSelected->kind == kTypeItem);
}

void MFCTreeView::onUpdateDelete(CCmdUI& ui) const { ui.Enable(isDeleteEnabled()); }

bool MFCTreeView::isRenameAllowed(const Item* item, bool sheetsExcluded) const {
  if (!allowDocChanges() || !item) return false;
  if (item->kind == kTypeItem) return true;
  // A sheet may be renamed, but not in its label: the command passes false and gets the dialog,
  // the label edit passes true and is refused. A type is allowed either way.
  return item->kind == kViewItem && !(sheetsExcluded && isSheetItem(item));
}

void MFCTreeView::onUpdateRename(CCmdUI& ui) const {
  ui.Enable(isRenameAllowed(m_pSelected, false));
}

void MFCTreeView::onUpdateUnloadFamily(CCmdUI& ui) const { ui.Enable(allowDocChanges()); }

void MFCTreeView::onCopy() {
  DBView* view = viewOf(m_pSelected);
  ADocument* doc = m_pDocument->getADocument();
  if (!view || !doc || !allowDocChanges()) return;
  makeCopyOfDBView(view->id(), doc, true, true, 0, 0);
  doc->updateAllViews(nullptr, 0, nullptr);
}

// The id has to name a view with a camera that is no sheet, which the assertions check. With
// `ownTransaction` false this method neither opens nor ends a transaction; that is the caller's
// part.
ElementId MFCTreeView::makeCopyOfDBView(ElementId viewId, ADocument* doc, bool ownTransaction,
                                        bool openCopy, int firstNameId, int numberedNameId) {
  auto* view = doc ? dynamic_cast<DBView*>(doc->getElement(viewId)) : nullptr;
  DBG_ASSERT_MSG(view, "a copy of an element that is no view");
  DBG_ASSERT_MSG(view->getViewType() != VT_Drafting, "a copy of a drafting view");
  if (ownTransaction) doc->beginUndoTransaction(kCloneViewTransaction, ElementId(), false);
  // Starts as an abort and turns into an end only after the copy has been regenerated, so each
  // failure on the way undoes the whole copy.
  EoaType outcome = EoaType::kAbort;
  ElementId result;
  Viewer* camera = view->getViewer();
  DBG_ASSERT_MSG(camera, "a view without its camera");
  DocumentExchange* exchange = doc->getDocumentExchange();
  qel::Map<ElementId, ElementId> oldToNew;
  Arr<ElementId> request;
  // The camera is what gets copied; the new view is then read from the new camera, as `oldToNew`
  // is asked for the camera alone.
  request.append(camera->id());
  if (exchange && exchange->copyElementsInPlace(request, &oldToNew) == ErrSuccess) {
    if (const ElementId* newCamera = oldToNew.find(camera->id())) {
      auto* copied = dynamic_cast<Viewer*>(doc->getElement(*newCamera));
      DBG_ASSERT_MSG(copied && copied->getDBViewId().isValid(), "a pasted camera without its view");
      result = copied->getDBViewId();
      // The copy needs its own drawing and viewport to be shown in a window, and they are made
      // before the regeneration that decides the outcome.
      makeDefaultDBDrawingAndViewportForDBView(doc, result);
      if (doc->regenerate() == ErrSuccess) outcome = EoaType::kEnd;
    }
  }
  auto* copy = result.isValid() ? dynamic_cast<DBView*>(doc->getElement(result)) : nullptr;
  // A copy that is not marked as named keeps the name it has. The new name is worked out from the
  // original view, not from the copy.
  if (outcome == EoaType::kEnd && copy && copy->getNamed()) {
    AString name;
    view->getNameForCopy(doc, &name, firstNameId, numberedNameId);
    copy->renameView(name, false);
  }
  if (ownTransaction) {
    doc->endOrAbortUndoTransaction(outcome, kCloneViewTransaction);
    // An aborted copy is gone with its transaction: nothing to open, no id to hand out.
    if (outcome != EoaType::kEnd) return ElementId();
  }
  // Opened after the transaction has ended, so opening the window is no part of what an undo of
  // the copy takes back.
  if (openCopy && result.isValid()) doc->gotoDBView(result, false, false);
  return result;
}

void MFCTreeView::onDelete() {
  // A running label edit ends first (the tree takes the focus).
  m_labelEditStarted = false;
  m_pEditedItem = nullptr;
  Item* item = m_pSelected;
  ADocument* doc = m_pDocument->getADocument();
  if (!item || !doc || !allowDocChanges()) return;
  Element* element = isElementKind(item->kind) ? doc->getElement(item->id) : nullptr;
  if (!element) return;
  const Pick pick(item->id);
  const PickPredicate anything([](const Pick&) { return true; });
  bool changed = false;
  // A refusal is told in different ways: a view that cannot go gives a message, a viewport stays
  // without a word, and families and types ask about their instances in their own methods.
  switch (item->kind) {
  case kViewItem:
    if (!element->canDeletePick(pick, anything)) {
      postMessageBox(38577);
      return;
    }
    changed = onDeleteDBView(doc, item->id);
    break;
  case kViewportItem:
    if (element->canDeletePick(pick, anything)) changed = onDeleteViewport(doc, item->id);
    break;
  case kFamilyItem: changed = onDeleteFamily(doc, item->id); break;
  case kTypeItem: changed = onDeleteSymbol(doc, item->id); break;
  default: break;
  }
  // False means that nothing was done, or that the user said no: the browser is not activated and
  // no view is updated.
  if (!changed) return;
  // Deleting a view closes its windows, which can pass the activation to another frame; the
  // browser takes it back before the views are updated.
  activateBrowserFrameAgain();
  doc->updateAllViews(nullptr, 0, nullptr);
}

bool MFCTreeView::onDeleteViewport(ADocument* doc, ElementId id) {
  // Done while the viewport still exists, so no canvas is left with a deleted viewport as its
  // active one.
  if (auto* viewport = dynamic_cast<Viewport*>(doc->getElement(id)))
    viewport->deactivateViewportInAllCanvases(doc);
  doc->beginUndoTransaction(kDeleteSelectionTransaction, ElementId(), false);
  doc->deleteElementAndChildren(id);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, kDeleteSelectionTransaction);
  return true;
}

bool MFCTreeView::onDeleteDBView(ADocument* doc, ElementId id) {
  auto* view = dynamic_cast<DBView*>(doc->getElement(id));
  DBG_ASSERT_MSG(view, "a view item whose element is no view");
  const ElementId drawingId = getDBDrawingIDFromDBViewID(doc, id, false);
  auto* drawing =
      drawingId.isValid() ? dynamic_cast<DBDrawing*>(doc->getElement(drawingId)) : nullptr;
  // Checked before the transaction starts, so a view without a drawing leaves nothing to end.
  if (!drawing) return false;
  doc->beginUndoTransaction(kDeleteViewTransaction, ElementId(), false);
  const ViewType type = view->getViewType();
  // The generating element is reached through the view, so it has to be told before the view is
  // deleted.
  if (type == ViewType(1) || type == ViewType(2))
    if (Element* generator = view->getGenElement()) generator->changeAppearance();
  // The canvases go before the view does; none of them is left to paint a view that has been
  // deleted.
  drawing->closeAllCanvases();
  doc->deleteElementAndChildren(id);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, kDeleteViewTransaction);
  return true;
}

int MFCTreeView::countInstances(ADocument* doc, ElementId id, int kind) {
  int count = 0;
  ElemRecIterNoSymbols it(*doc);
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
    Element* element = it.getElement();
    // An element without a valid master symbol is no instance and is skipped.
    const ElementId master = element ? element->getMasterSymbolId() : ElementId();
    if (!master.isValid()) continue;
    // For a type the master symbol itself is compared, for a family the family of that symbol.
    // With three instances of one type and two of another in the same family, the family counts 5
    // and the first type 3.
    if (kind == kTypeItem) {
      if (master == id) ++count;
    } else if (auto* symbol = dynamic_cast<Symbol*>(doc->getElement(master))) {
      FamilyBase* family = symbol->getFamilyBase();
      if (family && family->id() == id) ++count;
    }
  }
  return count;
}

namespace {

// Asks before deleting instances with them; true to go on.
bool confirmInstances(unsigned messageId, int count) {
  // Without instances there is nothing to warn about, and the deletion goes ahead unasked.
  if (count == 0) return true;
  MessageBoxIdScope named(messageId);
  const AString text = AString::format(AString::loadString(messageId).c_str(),
                                       AString::format(L"%d", count).c_str());
  // Any answer but Yes keeps the element.
  return AfxMessageBox(text, MB_YESNO) == IDYES;
}

bool deleteAndRegenerate(ADocument* doc, ElementId id, int transaction) {
  doc->beginUndoTransaction(transaction, ElementId(), false);
  doc->deleteElementAndChildren(id);
  const Err err = doc->regenerate();
  // A failed regeneration aborts, which brings back the element and all that went with it.
  doc->endOrAbortUndoTransaction(err == ErrSuccess ? EoaType::kEnd : EoaType::kAbort, transaction);
  // True after an abort as well, so `onDelete` still updates the views; in the callers, false
  // stands for the user's refusal.
  return true;
}

} // namespace

bool MFCTreeView::onDeleteSymbol(ADocument* doc, ElementId id) {
  // The question comes before any transaction is opened, so a No leaves no trace in the undo list.
  if (!confirmInstances(10800, countInstances(doc, id, kTypeItem))) return false;
  return deleteAndRegenerate(doc, id, kDeleteSelectionTransaction);
}

bool MFCTreeView::onDeleteFamily(ADocument* doc, ElementId id) {
  if (!confirmInstances(10799, countInstances(doc, id, kFamilyItem))) return false;
  return deleteAndRegenerate(doc, id, kUnloadFamilyTransaction);
}

// --- renames -------------------------------------------------------------------------------------

void MFCTreeView::onRename() {
  Item* item = m_pSelected;
  if (!item || !isRenameAllowed(item, false)) return;
  if (isSheetItem(item)) {
    renameSheet(item);
    return;
  }
  // In a replay nobody types into the label, so no edit is started.
  if (!JournalGates::isPlaying()) onBeginLabelEdit(item);
}

bool MFCTreeView::onBeginLabelEdit(Item* item) {
  // No edit starts while a context menu is up; `doContextMenu` lowers that flag before it runs the
  // chosen command, so Rename from the menu still works.
  if (!isRenameAllowed(item, true) || m_contextMenuUp) return false;
  m_labelEditStarted = true;
  m_pEditedItem = item;
  return true;
}

int MFCTreeView::onEndLabelEdit(const AString* text, bool editHadFocus) {
  // Without a running edit the text is dropped. That covers a second end of the same edit and an
  // edit that `onDelete` or a rebuild has ended.
  if (!m_labelEditStarted) return 0;
  m_labelEditStarted = false;
  m_pEditedItem = nullptr;
  // A null text is a cancelled edit, and an edit that did not have the focus is treated the same
  // way.
  if (!editHadFocus || !text) return 0;
  return endLabelEdit(*text);
}

bool MFCTreeView::isNameUniqueAmongSiblings(const Item* item, const AString& name) const {
  const std::vector<Owner<Item>>& siblings = item->parent ? item->parent->children : m_roots;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() != item) continue;
    // The item's direct neighbours are compared, ignoring case. For the first sibling `i - 1`
    // wraps round to the largest `size_t`, which the size test turns away just as it does `i + 1`
    // for the last.
    for (size_t j : {i - 1, i + 1})
      if (j < siblings.size() && siblings[j]->label.compareNoCase(name) == 0) return false;
  }
  return true;
}

// Unlike a view, a type is renamed at once, inside the notification, so the return value already
// tells whether the new name held.
int MFCTreeView::renameType(Item* item, const AString& name) {
  ADocument* doc = m_pDocument->getADocument();
  auto* type = dynamic_cast<Symbol*>(doc->getElement(item->id));
  if (!type) return 0;
  if (!isNameUniqueAmongSiblings(item, name)) {
    postMessageBox(10010, name);
    return 0;
  }
  AString current;
  if (type->getName(&current) == name) return 0;
  doc->beginUndoTransaction(kChangeTypeTransaction, item->id, false);
  type->reName(name);
  // After an abort the type has its old name again, and 0 leaves the item's label as it was.
  if (doc->regenerate() != ErrSuccess) {
    doc->endOrAbortUndoTransaction(EoaType::kAbort, kChangeTypeTransaction);
    return 0;
  }
  doc->endOrAbortUndoTransaction(EoaType::kEnd, kChangeTypeTransaction);
  item->label = name;
  // The update is posted because it may rebuild the tree and free this item while the label edit
  // that called is still returning.
  postUpdateAllViews(m_pDocument, doc);
  return 1;
}

void MFCTreeView::renameSheet(Item* item) {
  ADocument* doc = m_pDocument->getADocument();
  auto* sheet = dynamic_cast<DBView*>(doc->getElement(item->id));
  DBG_ASSERT_MSG(sheet, "a sheet item whose element is no view");
  AString shownNumber, shownName;
  sheet->getParamAString(ElementId(builtInParam::kSheetNumber), &shownNumber);
  sheet->getParamAString(ElementId(kSheetNameParam), &shownName);
  ShellDialogData data;
  data.sheetNumber = shownNumber;
  data.sheetName = shownName;
  if (runShellDialog(ShellDialog::SheetTitle, data) != IDOK) return;
  const AString number = data.sheetNumber.trimmed(), name = data.sheetName.trimmed();
  // Compared after trimming, so blanks typed around the old texts are no change and open no
  // transaction.
  if (number == shownNumber && name == shownName) return;
  if (number.isEmpty() || name.isEmpty()) {
    postMessageBox(10850);
    return;
  }
  // Number and name are checked as one string, so a single message lists the characters of both.
  const std::wstring prohibited = prohibitedCharactersOf(name.wstr() + number.wstr());
  if (!prohibited.empty()) {
    postMessageBox(10911, AString(prohibited));
    return;
  }
  const ElementId id = item->id;
  doc->beginUndoTransaction(kNameViewTransaction, ElementId(), false);
  doc->registerElementForUserChange(id);
  sheet->setNamed(true);
  const Err nameErr = sheet->setParamAString(ElementId(kSheetNameParam), name);
  const Err numberErr = sheet->setParamAString(ElementId(builtInParam::kSheetNumber), number);
  // Read after both parameters are set, so the duplicate test sees the new title. All of it lies
  // in the transaction, and an abort restores the old number and name.
  const AString title = sheet->getTitle();
  if (nameErr == ErrSuccess && numberErr == ErrSuccess &&
      !sheet->isDuplicateName(doc, title, false)) {
    if (doc->regenerate() == ErrSuccess) {
      sheet->changeAppearance();
      doc->endOrAbortUndoTransaction(EoaType::kEnd, kNameViewTransaction);
      // Set before the views are updated, as that may rebuild the tree and free the item.
      item->label = title;
      doc->updateAllViews(nullptr, 0, nullptr);
    } else {
      doc->endOrAbortUndoTransaction(EoaType::kAbort, kNameViewTransaction);
    }
    return;
  }
  doc->endOrAbortUndoTransaction(EoaType::kAbort, kNameViewTransaction);
  // The number's error decides the message first. A bad name and a duplicate title share the
  // general one, which quotes the new title.
  if (numberErr == ErrEmptyName)
    postMessageBox(10939);
  else if (numberErr == ErrNameInUse)
    postMessageBox(10940);
  else
    postMessageBox(10010, title);
}

void MFCTreeView::startRenameForNewSymbol(ElementId id) {
  // The new type has to be in the tree already; when it is not, or the id belongs to another kind
  // of item, nothing happens.
  Item* item = getHandleFromElemId(id);
  if (!item || item->kind != kTypeItem) return;
  m_updating = true;
  // Assigned directly instead of through `onSelChanged`, so no selection event is recorded; the
  // document's selection is brought up to date separately below.
  m_pSelected = item;
  m_updating = false;
  updateModScope();
  if (!JournalGates::isPlaying()) onBeginLabelEdit(item);
}

// --- the context menu ------------------------------------------------------------------------------

CMenu MFCTreeView::buildContextMenu(const Item* item) const {
  if (!item || !isElementKind(item->kind)) return CMenu();
  ADocument* doc = m_pDocument->getADocument();
  Element* element = doc ? doc->getElement(item->id) : nullptr;
  DBG_ASSERT_MSG(element, "a browser item whose element is gone");
  std::vector<int> resources;
  // A viewport does not contribute a menu of its own, and an element that answers 0 has none; the
  // browser's group alone is shown then.
  if (item->kind != kViewportItem)
    if (int own = element->onContextMenu()) resources.push_back(own);
  resources.push_back(item->kind == kFamilyItem     ? kUnloadFamilyMenu
                      : item->kind == kViewportItem ? kViewportMenu
                                                    : kPopupMenu);
  std::vector<MenuItem> items;
  for (int resource : resources) {
    const std::vector<MenuItem>* group = nullptr;
    if (auto it = browserMenus().find(resource); it != browserMenus().end())
      group = &it->second;
    else if (auto own = elementMenus().find(resource); own != elementMenus().end())
      group = &own->second;
    // The element's own menus are the building module's; one this program has no table
    // of is left out rather than stopping the program.
    if (!group) continue;
    // Separates two groups but does not lead the menu. An element's group of two entries in front
    // of the browser's five gives eight.
    if (!items.empty()) items.push_back(MenuItem());
    items.insert(items.end(), group->begin(), group->end());
  }
  return CMenu(std::move(items));
}

void MFCTreeView::doContextMenu(Item* item, unsigned chosen) {
  // Folders have an empty menu, and the method ends there. The commands act on the selected item,
  // so `item` has to be selected before the call.
  const CMenu menu = buildContextMenu(item);
  if (menu.items().empty()) return;
  DBG_ASSERT_MSG(MFCMainFrame::get(), "a context menu without the main window");
  m_contextMenuUp = true;
  // A choice of 0 is a menu left without choosing. A command that the menu does not offer is
  // dropped too.
  const bool offered = chosen != 0 && menu.findCommand(chosen);
  m_contextMenuUp = false;
  if (!offered) return;
  CCmdUI ui(chosen);
  // The command is first asked for its state, along the same route it would run, and is run only
  // if it is still enabled after that.
  OnCmdMsg(chosen, CN_UPDATE_COMMAND_UI, &ui);
  if (ui.m_bEnabled) OnCmdMsg(chosen, CN_COMMAND, nullptr);
}

// --- dragging a view ---------------------------------------------------------------------------------

bool MFCTreeView::onBeginDrag(Item* item) {
  if (!isOkToDrag(item)) return false;
  // The drop acts on the selection, and so does its replay: dragging another item selects
  // it as the user's selection does (recorded), or the replay would drop the view selected
  // before.
  if (item != m_pSelected) onSelChanged(item);
  m_dragging = true;
  m_dragCursor = kDragNoCursor;
  m_pDropHighlight = nullptr;
  return true;
}

MFCTreeView::Item* MFCTreeView::getTarget(Item* item) const {
  // In the tree a view can land on a sheet's own item alone; the folder and the viewports under a
  // sheet take no drop.
  return isSheetItem(item) ? item : nullptr;
}

MFCTreeView::Item* MFCTreeView::isOkToDrop(CView* window) const {
  auto* graphic = dynamic_cast<MFCView*>(window);
  // A window of another document is refused, because its sheet has no item in this tree to name in
  // the recorded path.
  if (!graphic || graphic->GetDocument() != m_pDocument) return nullptr;
  DBDrawing* drawing = graphic->getCanvas()->getDBDrawing();
  Viewport* drafting = drawing ? drawing->getDraftingViewport() : nullptr;
  Item* item = drafting ? getHandleFromElemId(drafting->getDBViewId()) : nullptr;
  return isSheetItem(item) ? item : nullptr;
}

void MFCTreeView::onDragMove(Item* item, CView* window) {
  if (!m_dragging) return;
  // The item under the pointer is asked before the window, in the same order as `onDragEnd`, so
  // the cursor shown agrees with the drop that follows.
  if (Item* target = getTarget(item)) {
    m_dragCursor = kDragCopyCursor;
    m_pDropHighlight = target;
  } else if (isOkToDrop(window)) {
    m_dragCursor = kDragCopyCursor;
  } else {
    m_dragCursor = kDragNoCursor;
    m_pDropHighlight = nullptr;
  }
}

bool MFCTreeView::onDragEnd(Item* item, CView* window) {
  if (!m_dragging) return false;
  // The drag is over before the drop runs, so moves that arrive while the sheet opens are ignored.
  m_dragging = false;
  m_pDropHighlight = nullptr;
  m_dragCursor = 0;
  // The target is worked out anew from the item and window given, not taken from the highlight,
  // which a rebuild of the tree may have cleared.
  Item* target = getTarget(item);
  if (!target) target = isOkToDrop(window);
  // A drop on nothing records nothing.
  return target && dropSelectionToTarget(getItemPathFromHandle(target));
}
