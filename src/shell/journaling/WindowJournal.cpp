// The browser's and the view windows' journal events. Both are recorded only at top level,
// so that what an event in progress causes (a window activated by a command, a browser
// rebuilt by an undo) is not recorded as a user action of its own; both replay through the
// windows' own entry points, which record them again into a journal being recorded.

#include "shell/journaling/WindowJournal.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "canvas/CanvasRender.h"
#include "journal/JournalFile.h"
#include "journal/JournalItem.h"
#include "journal/JournalMgr.h"
#include "journal/JournalOutput.h"
#include "journal/XJournal.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/browser/MFCTreeView.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Indexed by `JournalBrowser::Action`, so the order must follow the enum: "Close" sits at 7
// because Close is 7. The same texts go into the journal and are matched again on playback, so a
// changed spelling makes existing journals unplayable. Slot 0 belongs to Invalid and is skipped by
// the lookup.
const wchar_t* const kBrowserActions[10] = {
    L"",         L"SelChange",  L"LButtonDblClk", L"ToggleExpandedState", L"EditLabel",
    L"Activate", L"Deactivate", L"Close",         L"StateImgClick",       L"DropSelectionTo"};
// Indexed by `JournalView::Action`. The texts serve as script verbs and in the playback reports.
const wchar_t* const kViewActions[4] = {L"Activate", L"Close", L"Scroll", L"Size"};

// Depth 1 is the top level. A `WindowEventScope` holding an event raises it to at least 2, so
// whatever runs inside that scope gets no event of its own.
bool recordsWindowEvents() { return JournalMgr::isNowRecording() && journalEventDepth == 1; }

AString documentTitleOf(CanvasBase* canvas) {
  // A null canvas and a canvas without a view window both end up with the title "Untitled".
  CView* window = canvas ? getCView(canvas) : nullptr;
  return window ? window->getFrameDocumentTitle() : AString(L"Untitled");
}

// The file name of a document's path as its window titles show it; a title stays as it is.
AString titleOfDocumentPart(const AString& part) {
  const std::wstring& text = part.wstr();
  if (text.find_first_of(L"/\\") == std::wstring::npos) return part;
  // Both separators count: `C:\jobs/tower.x` gives `tower.x`. The result is what a window title
  // starts with, which is why `findCanvas` can compare it with titles.
  std::wstring name = text.substr(text.find_last_of(L"/\\") + 1);
  return AString(name);
}

// The view name " #n" ends with: the window's place among the windows of one title.
bool splitOccurrence(const std::wstring& name, std::wstring* base, size_t* occurrence) {
  // The last mark decides, so "Plan #2 #3" splits into "Plan #2" and 3. A name that ends right
  // after the mark has no number and is refused.
  const size_t mark = name.rfind(L" #");
  if (mark == std::wstring::npos || mark + 2 >= name.size()) return false;
  size_t n = 0;
  for (size_t i = mark + 2; i < name.size(); ++i) {
    // The bound is tested before the multiplication, so n never exceeds 1000009 and cannot
    // overflow, however many digits follow.
    if (name[i] < L'0' || name[i] > L'9' || n > 100000) return false;
    n = n * 10 + static_cast<size_t>(name[i] - L'0');
  }
  // Places count from 1, and `findCanvas` subtracts 1 to index its list; a zero let through would
  // wrap around. The outputs are written only after every check has passed.
  if (n == 0) return false;
  *base = name.substr(0, mark);
  *occurrence = n;
  return true;
}

} // namespace

// The event must be made before the scope, while the depth is still 1. The raised depth is kept in
// `m_depth` so that `end` gets the same level as `begin`; with no event the depth is left alone.
WindowEventScope::WindowEventScope(std::unique_ptr<JournalEvent> event)
    : m_event(std::move(event)) {
  if (!m_event) return;
  m_depth = ++journalEventDepth;
  m_event->begin(m_depth);
}

// Undoes the constructor in reverse: the event ends while the depth is still raised, then the
// level is given back. The event itself is deleted last, as a member.
WindowEventScope::~WindowEventScope() {
  if (!m_event) return;
  m_event->end(m_depth);
  --journalEventDepth;
}

// --- JournalBrowser ----------------------------------------------------------------------------

JournalBrowser::JournalBrowser(JournalFile* file, const wchar_t* actionName,
                               const wchar_t* itemPath)
    : JournalEvent(file), m_action(actionOfName(AString(actionName))), m_actionName(actionName),
      m_itemPath(itemPath) {}

// The comparison is exact, including case.
JournalBrowser::Action JournalBrowser::actionOfName(const AString& name) {
  for (int i = 1; i < 10; ++i)
    if (name.wstr() == kBrowserActions[i]) return static_cast<Action>(i);
  // An unknown name does not fail here: the event is still made, and `play` stops the playback
  // when its turn comes.
  return Invalid;
}

std::unique_ptr<JournalBrowser> JournalBrowser::recordFrameAction(const wchar_t* action) {
  if (!recordsWindowEvents()) return nullptr;
  // A frame action has no item, but the written line has two arguments in every case, so a blank
  // fills the second.
  return std::make_unique<JournalBrowser>(JournalMgr::recordingFile(), action, L" ");
}

std::unique_ptr<JournalBrowser> JournalBrowser::recordItemAction(const wchar_t* action,
                                                                 const AString& itemPath) {
  if (!recordsWindowEvents()) return nullptr;
  return std::make_unique<JournalBrowser>(JournalMgr::recordingFile(), action, itemPath.c_str());
}

void JournalBrowser::write(JournalOutput& out) {
  // One statement over two text lines, joined by the script's " _" continuation. The path goes
  // through `vbQuote` because an item name or a new label may contain a quote.
  out.printf(L"QelJrn.Browser \"%s\" _\n        , \"%s\" \n", m_actionName.c_str(),
             vbQuote(m_itemPath).c_str());
  out.flush();
}

void JournalBrowser::play() {
  MFCMainFrame* main = MFCMainFrame::get();
  MFCDockableFrame* frame = main ? main->getProjectBrowserFrame() : nullptr;
  // Returns nothing, so `return stop(...)` both reports the reason with this event's line and
  // leaves `play`.
  auto stop = [&](const wchar_t* why) {
    JournalMgr::reportOutOfSequenceAndStopPlayback(
        AString(L"on Browser \"") + m_actionName + AString(L"\" , ") + AString(why), m_line);
  };
  if (m_action == Invalid) return stop(L"the action is not one the browser knows");
  if (m_action == Activate || m_action == Deactivate || m_action == Close) {
    // Only the frame's own actions insist on a frame; the tree actions below can do without one if
    // a tree view is active.
    if (!frame) return stop(L"there is no project browser");
    if (m_action == Activate)
      frame->activateFrame();
    else if (m_action == Deactivate)
      frame->deactivateFrame();
    else
      frame->OnClose();
    return;
  }
  // The active tree view takes precedence, and the project browser's tree is the fallback.
  MFCTreeView* tree = MFCTreeView::getActiveTreeView();
  if (!tree && frame) tree = frame->getTreeView();
  if (!tree) return stop(L"there is no project browser tree");
  // The tree's reports of a path that names no item, or several, name this line (the
  // action may take the tree down: it is not touched after).
  tree->setReplayLine(m_line);
  // Invalid and the three frame actions have already returned, so just the six tree actions arrive
  // here. For EditLabel the text passed on is the new label, not a path.
  switch (m_action) {
  case SelChange: tree->playbackSelectItem(m_itemPath); break;
  case LButtonDblClk: tree->onLButtonDblClk(m_itemPath); break;
  case ToggleExpandedState: tree->playbackExpandItem(m_itemPath); break;
  case EditLabel: tree->endLabelEdit(m_itemPath); break;
  case StateImgClick: tree->onLClickStateImage(m_itemPath); break;
  case DropSelectionTo: tree->dropSelectionToTarget(m_itemPath); break;
  default: break;
  }
}

// --- JournalView -------------------------------------------------------------------------------

JournalView::JournalView(JournalFile* file, Action action) : JournalEvent(file), m_action(action) {}

// Only the canvas pointer is stored. Its document and view names are worked out in `write`, so the
// canvas must still exist when the event is written.
std::unique_ptr<JournalView> JournalView::record(Action action, CanvasBase* canvas) {
  if (!recordsWindowEvents() || !canvas) return nullptr;
  auto event = std::make_unique<JournalView>(JournalMgr::recordingFile(), action);
  event->m_pCanvas = canvas;
  return event;
}

std::unique_ptr<JournalView> JournalView::recordScroll(CanvasBase* canvas, int code, int position,
                                                       int dx, int dy) {
  if (!recordsWindowEvents() || !canvas) return nullptr;
  auto event = std::make_unique<JournalView>(JournalMgr::recordingFile(), Scroll);
  event->m_pCanvas = canvas;
  // Scroll and Size share five slots: 0 and 1 hold the scroll code and position, 2 the size type,
  // 3 and 4 the pair of distances or dimensions. `write`, `play` and the script verbs rely on this
  // layout.
  event->setValues(code, position, 0, dx, dy);
  return event;
}

std::unique_ptr<JournalView> JournalView::recordSize(CanvasBase* canvas, int sizeType, int cx,
                                                     int cy) {
  if (!recordsWindowEvents() || !canvas) return nullptr;
  auto event = std::make_unique<JournalView>(JournalMgr::recordingFile(), Size);
  event->m_pCanvas = canvas;
  event->setValues(0, 0, sizeType, cx, cy);
  return event;
}

// A document with a path and a reference index gives its variable, so index 3 becomes
// `QelDoc0003`. An empty path is never looked up; it leads to the quoted title, as does a path
// without an index.
AString JournalView::documentVariable(CanvasBase* canvas) {
  MFCDoc* shell = canvas ? MFCDoc::ofDocument(canvas->getADocument()) : nullptr;
  const AString path = shell ? shell->GetPathName() : AString();
  const int index = path.isEmpty() ? -1 : JournalMgr::getDocumentReferenceIndex(path, false);
  if (index >= 0) return AString::format(L"QelDoc%04d", index);
  // Quoted like the view name: a quote in a title must not end the literal.
  return vbLiteral(documentTitleOf(canvas));
}

AString JournalView::viewName(CanvasBase* canvas) {
  if (!canvas) return AString();
  AString name = canvas->getCanvasPieceOfTitle();
  // Windows of one title (two views of one name, two windows of one view) are told apart
  // by their place among the windows of that title.
  const std::vector<CanvasBase*> alike = canvasesOfWindowsTitled(canvas->getCanvasTitleForUI());
  // With two windows of one title, the second is written as "Level 1 #2". `findCanvas` counts in
  // the list from the same function, so both must keep using it. A canvas that is not in the list
  // keeps its plain name.
  if (alike.size() > 1)
    for (size_t i = 0; i < alike.size(); ++i)
      if (alike[i] == canvas) name = AString(name.wstr() + L" #" + std::to_wstring(i + 1));
  return name;
}

// `several` must not be null: it is cleared first and set only when the full title is ambiguous.
CanvasBase* JournalView::findCanvas(const AString& documentPart, const AString& viewName,
                                    size_t* several) {
  *several = 0;
  const std::wstring document = titleOfDocumentPart(documentPart).wstr() + L" - ";
  const std::wstring wanted = document + viewName.wstr();
  const std::vector<CanvasBase*> windows = canvasesOfWindowsTitled(AString(wanted));
  // The exact title is tried before any place is split off, so a view really named "Level 1 #2" is
  // found under its own name.
  if (windows.size() == 1) return windows.front();
  if (windows.size() > 1) {
    *several = windows.size();
    return nullptr;
  }
  std::wstring base;
  size_t occurrence = 0;
  // For "Level 1 #2" in `tower.x`, no window has that full title, so the windows titled "tower.x -
  // Level 1" are listed and the one at index 1 is taken. A place beyond the end of the list falls
  // through to the search below.
  if (splitOccurrence(viewName.wstr(), &base, &occurrence)) {
    const std::vector<CanvasBase*> alike = canvasesOfWindowsTitled(AString(document + base));
    if (occurrence <= alike.size()) return alike[occurrence - 1];
  }
  // A canvas shown in no window of its own.
  for (Canvas* canvas : CanvasIdentity::liveCanvases()) {
    // The first canvas with the title wins here; duplicates are not counted, and `several` stays
    // 0.
    CanvasBase* found = canvas;
    if (found->getCanvasTitleForUI().wstr() == wanted) return found;
  }
  return nullptr;
}

// The result starts as the unchanged name, and at most one rule rewrites it. The rules are tried
// in order, so a name containing "Schedule" never reaches the " : " rule.
void JournalView::convertOldViewName(const AString& name, AString& result) {
  result = name;
  if (!JournalMgr::filePlayingIsOlderThan(AString(L"1.020"))) return;
  const std::wstring& text = name.wstr();
  size_t at;
  if (text.find(L"Schedule") != std::wstring::npos) {
    result = AString::format(AString::loadString(10681).c_str(), name.c_str());
  } else if ((at = text.find(L" Elevation")) != std::wstring::npos) {
    // "North Elevation" passes "North" to the format; the word itself and anything after it are
    // dropped.
    result =
        AString::format(AString::loadString(10087).c_str(), AString(text.substr(0, at)).c_str());
  } else if (text.rfind(L"Section ", 0) == 0) {
    // Searching backwards from position 0 tests for a prefix. "Section " is 8 characters long, so
    // "Section 3" passes "3".
    result = AString::format(AString::loadString(10077).c_str(), AString(text.substr(8)).c_str());
  } else if ((at = text.find(L" : ")) != std::wstring::npos) {
    // "Floor Plan : Level 1" becomes "Floor Plan: Level 1".
    result = AString::format(L"%s: %s", AString(text.substr(0, at)).c_str(),
                             AString(text.substr(at + 3)).c_str());
  }
}

void JournalView::write(JournalOutput& out) {
  switch (m_action) {
  case Activate:
  case Close:
    m_documentPart = documentVariable(m_pCanvas);
    m_viewName = viewName(m_pCanvas);
    // The document part gets no quotes here, because `documentVariable` returns either a bare
    // variable name or a literal already quoted. A line may read `QelJrn.Activate QelDoc0003 ,
    // "Level 1 #2"`.
    out.printf(m_action == Activate ? L"QelJrn.Activate %s , \"%s\"\n"
                                    : L"QelJrn.Close %s , \"%s\"\n",
               m_documentPart.c_str(), vbQuote(m_viewName).c_str());
    break;
  case Scroll:
    out.printf(L"QelJrn.Scroll %8d , %8d , %6d , %6d\n", m_values[0], m_values[1], m_values[3],
               m_values[4]);
    break;
  case Size:
    out.printf(L"QelJrn.Size %8d , %6d , %6d\n", m_values[2], m_values[3], m_values[4]);
    break;
  }
  out.flush();
}

void JournalView::play() {
  // These lines name no window, so they act on whichever view is active, and the preceding events
  // must have activated the right one. Without an active view they are skipped and the playback
  // goes on.
  if (m_action == Scroll || m_action == Size) {
    MFCView* view = getActiveMFCView();
    if (!view) return;
    if (m_action == Scroll)
      view->scroll(m_values[0], m_values[1], m_values[3], m_values[4]);
    else
      view->resize(m_values[2], m_values[3], m_values[4], true);
    return;
  }
  AString name;
  // Conversion must come before the search, since `findCanvas` compares with the titles windows
  // have now.
  convertOldViewName(m_viewName, name);
  size_t several = 0;
  CanvasBase* canvas = findCanvas(m_documentPart, name, &several);
  // A count above 1 means the name was ambiguous rather than missing, and the report says which.
  if (!canvas) {
    JournalMgr::reportOutOfSequenceAndStopPlayback(
        several > 1
            ? AString::format(L"on %s , window for %s %s names %d windows", kViewActions[m_action],
                              m_documentPart.c_str(), name.c_str(), static_cast<int>(several))
            : AString::format(L"on %s , window for %s %s does not exist", kViewActions[m_action],
                              m_documentPart.c_str(), name.c_str()),
        m_line);
    return;
  }
  if (m_action == Activate) {
    canvas->activateCanvas();
    // Brought to the top, the frame becomes the active one, as the framework's activation
    // of a child frame makes it.
    activateChildFrame(getCView(canvas));
  } else
    closeChildFrame(getCView(canvas));
}

// The static's initializer runs on the first call only, so later calls register nothing twice.
void registerWindowJournal() {
  static const bool registered = [] {
    XJournal::addVerb(AString(L"Browser"), [](XJournal& x, const XJournal::Args& args) {
      const AString action = x.textArg(args, 0);
      const AString path = x.textArg(args, 1);
      x.addOpen(new JournalBrowser(&x.file(), action.c_str(), path.c_str()));
      return JournalValue();
    });
    // The action is captured by value because the handler is called long after the loop variable
    // is gone.
    for (int action : {JournalView::Activate, JournalView::Close})
      XJournal::addVerb(
          AString(kViewActions[action]), [action](XJournal& x, const XJournal::Args& args) {
            auto* event = new JournalView(&x.file(), static_cast<JournalView::Action>(action));
            // The event has no canvas when it comes from a script; `play` finds one by these two
            // names.
            event->setWindowName(x.textArg(args, 0), x.textArg(args, 1));
            x.addOpen(event);
            return JournalValue();
          });
    // The old form of Activate: one text, the document part and the view name joined by
    // " - "; it plays as soon as it is read.
    XJournal::addVerb(AString(L"ViewActivate"), [](XJournal& x, const XJournal::Args& args) {
      const AString text = x.textArg(args, 0);
      // The first separator splits the text, so "tower.x - Level 1 - Copy" gives `tower.x` and
      // "Level 1 - Copy". A separator at position 0 would leave the document part empty.
      const size_t at = text.wstr().find(L" - ");
      if (at == std::wstring::npos || at == 0)
        x.fail(AString(L"QelJrn.ViewActivate \"") + text +
               AString(L"\" names no document and view"));
      auto* event = new JournalView(&x.file(), JournalView::Activate);
      event->setWindowName(AString(text.wstr().substr(0, at)), AString(text.wstr().substr(at + 3)));
      x.addOpen(event);
      x.closeCurrent();
      return JournalValue();
    });
    XJournal::addVerb(AString(L"Scroll"), [](XJournal& x, const XJournal::Args& args) {
      auto* event = new JournalView(&x.file(), JournalView::Scroll);
      // The line's four numbers go to slots 0, 1, 3 and 4, in the order `write` printed them; the
      // 0 fills the size type's slot.
      event->setValues(x.intArg(args, 0), x.intArg(args, 1), 0, x.intArg(args, 2),
                       x.intArg(args, 3));
      x.addOpen(event);
      return JournalValue();
    });
    XJournal::addVerb(AString(L"Size"), [](XJournal& x, const XJournal::Args& args) {
      auto* event = new JournalView(&x.file(), JournalView::Size);
      // The three numbers go to slots 2, 3 and 4, matching what `write` prints for a size.
      event->setValues(0, 0, x.intArg(args, 0), x.intArg(args, 1), x.intArg(args, 2));
      x.addOpen(event);
      return JournalValue();
    });
    return true;
  }();
  (void)registered;
}
