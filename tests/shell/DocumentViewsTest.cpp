// Views, windows and modes as the document sees them: the view and sheet indexes, default
// and filtered views, canvases and shell forwarding with and without a shell document, the
// saved windows stored and reopened, and the reserved view of the next window.

#include "model/ADocument.h"
#include "support/DocumentFiles.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "model/TestElements.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "support/ShellProject.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgr.h"
#include "views/DBDrawing.h"
#include "views/DBDrawingInfo.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "vospin/GFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

/// A model view of a chosen kind.
class TestView : public DBView {
  DECLARE_SERIAL(TestView)
public:
  // Loading a stored document makes the view with this constructor. The kind it had is then
  // restored through the m_type field that describe() lists.
  TestView() = default;
  // Only the generating element is handed on, and the id before it stays invalid. A test can
  // therefore look a view up by the element that generated it.
  TestView(ADocument* doc, ElementId genElem, ViewType type = VT_ThreeD)
      : DBView(doc, ElementId(), genElem), m_type(type) {}
  ViewType getViewType() const override { return m_type; }

  ViewType m_type = VT_ThreeD;
};
IMPLEMENT_SERIAL(TestView, DBView)
ADDTable TestView::describe() { return ADDTable(1).field<&TestView::m_type>("m_type"); }

namespace {

class DocumentViewsTest : public DocumentTest {
protected:
  // The cast is unchecked and holds only as long as shellProject makes the base fixture's shell
  // document an MFCDoc.
  DocumentViewsTest()
      : DocumentTest(&shellProject), m_shell(static_cast<MFCDoc*>(DocumentTest::m_shell.get())) {}

  // Hides the base member of the same name, which keeps ownership. This is the same object under
  // its full type.
  MFCDoc* const m_shell;

  // The view is made in a transaction of its own, which has ended by the time the pointer is
  // returned.
  TestView* addView(ElementId genElem = ElementId(), ViewType type = VT_ThreeD) {
    beginTransaction();
    auto* view = new TestView(m_doc, genElem, type);
    endTransaction();
    return view;
  }
  /// Opens a window on the view, as the shell does.
  CView* openWindow(ElementId view) {
    // The view must be reserved before the window is made, because MFCView is given the document
    // but no view id.
    m_doc->setDBViewIdForNextWindow(view);
    return m_shell->addView(Owner<CView>(new MFCView(m_shell)));
  }
  // Builds a path and creates no file. The process id keeps parallel runs apart: "reopen" in
  // process 4711 gives zolmo-core-reopen-4711.zmo. Each test removes what it saved there.
  std::string tempFile(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("zolmo-core-" + std::string(name) + "-" + std::to_string(::getpid()) + ".zmo"))
        .string();
  }
};

TEST_F(DocumentViewsTest, NewViewsAndTheirSheetsAreFiledInTheIndexes) {
  TestView* view = addView();
  EXPECT_TRUE(m_doc->getAllDBViews().contains(view->id()));
  // The test makes no sheet itself; it comes with the view.
  ElementId sheet = getDBDrawingIdFromActiveDBViewId(m_doc, view->id());
  ASSERT_TRUE(sheet.isValid());
  EXPECT_TRUE(m_doc->getAllDBDrawings().contains(sheet));
  beginTransaction();
  m_doc->deleteElementAndChildren(view->id());
  endTransaction();
  EXPECT_FALSE(m_doc->getAllDBViews().contains(view->id()));
}

TEST_F(DocumentViewsTest, DeletingAViewNotInTheIndexStillRecordsTheIndex) {
  addView();
  // A copy, so that the comparison at the end is not made against the live index.
  qel::Set<ElementId> before = m_doc->getAllDBViews();
  beginTransaction();
  auto* undo = dynamic_cast<UndoMgr*>(m_doc->getUndoMgrForWrite());
  ASSERT_NE(undo, nullptr);
  // Open records have to be counted while the transaction is still open, so both counts are taken
  // before endTransaction.
  int records = undo->getOpenRecords().size();
  // No view has this id, so the set stays as it is, yet the call adds exactly one record.
  m_doc->deleteDBView(ElementId(987654));
  EXPECT_EQ(undo->getOpenRecords().size(), records + 1);
  endTransaction();
  EXPECT_EQ(m_doc->getAllDBViews(), before);
}

TEST_F(DocumentViewsTest, DefaultViewsAreFoundByTheirGeneratingElement) {
  TestElem* level = addElem();
  TestElem* other = addElem();
  TestView* view = addView(level->id());
  EXPECT_EQ(m_doc->getDefDBView(level->id()), view->id());
  EXPECT_EQ(m_doc->getDefDBView(other->id()), ElementId());
  // With true as the last argument the request reaches the shell at once, without running the
  // message queue.
  m_doc->gotoDefDBView(level->id(), false, true);
  ASSERT_EQ(m_shell->getGotoDBViewRequests().size(), 1);
  EXPECT_EQ(m_shell->getGotoDBViewRequests()[0].view, view->id());
  // Turns a crash report into a DbgCrashException that the test can catch. It has to exist before
  // the call that is expected to fail.
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(m_doc->gotoDefDBView(other->id(), false, true), DbgCrashException);
}

TEST_F(DocumentViewsTest, AFilterFindsAViewAndMakesNone) {
  TestView* view = addView();
  int views = m_doc->getAllDBViews().size();
  GFilter none;
  // No view here has type 999. The answer is then an invalid id and the view count stays the same,
  // although the method's name speaks of creating.
  none.setViewTypes(Arr<int32_t>{999});
  EXPECT_EQ(m_doc->getOrCreateDBView(none), ElementId());
  EXPECT_EQ(m_doc->getAllDBViews().size(), views);
  GFilter threeD;
  threeD.setViewTypes(Arr<int32_t>{VT_ThreeD});
  EXPECT_EQ(m_doc->getOrCreateDBView(threeD), view->id());
}

TEST_F(DocumentViewsTest, GoingToAViewNowOrFromTheMessageLoop) {
  TestView* view = addView();
  // With false as the last argument the request waits in the queue: the shell sees none until
  // runQueuedFunctions has run the one queued function. The first argument arrives as the
  // request's flag.
  m_doc->gotoDBView(view->id(), true, false);
  EXPECT_TRUE(m_shell->getGotoDBViewRequests().isEmpty());
  EXPECT_EQ(runQueuedFunctions(), 1);
  ASSERT_EQ(m_shell->getGotoDBViewRequests().size(), 1);
  EXPECT_EQ(m_shell->getGotoDBViewRequests()[0].view, view->id());
  EXPECT_TRUE(m_shell->getGotoDBViewRequests()[0].flag);
  TestElem* notAView = addElem();
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(m_doc->gotoDBView(notAView->id(), false, true), DbgCrashException);
}

TEST_F(DocumentViewsTest, CanvasesAreTheWindowsInTheirOrder) {
  TestView* a = addView();
  TestView* b = addView();
  // The windows are opened in the reverse order of the views, so the expected list b, a can only
  // come from the window order.
  CView* wb = openWindow(b->id());
  CView* wa = openWindow(a->id());
  Arr<CanvasBase*> canvases;
  m_doc->getCanvases(canvases);
  EXPECT_EQ(canvases, (Arr<CanvasBase*>{wb->getCanvasBase(), wa->getCanvasBase()}));
  m_doc->onStylesChanged();
  EXPECT_EQ(static_cast<Canvas*>(wa->getCanvasBase())->getPenCacheClears(), 1);
  qel::Set<ElementId> open;
  m_doc->getOpenDBViews(open);
  // Sets are compared, so the order of the windows plays no part here.
  EXPECT_EQ(open, (qel::Set<ElementId>{a->id(), b->id()}));
  int updates = m_shell->getUpdateAllViewsCount();
  m_doc->updateAllViews(nullptr, 0, nullptr);
  EXPECT_EQ(m_shell->getUpdateAllViewsCount(), updates + 1);
}

TEST_F(DocumentViewsTest, ADocumentWithoutShellHasNoWindowsAndNoModes) {
  ADocument* doc = ADocument::createADocument(nullptr, UT_Metric);
  // Starts with one null entry, so an empty result shows that getCanvases clears the array even
  // when there is no shell to ask.
  Arr<CanvasBase*> canvases{nullptr};
  doc->getCanvases(canvases);
  EXPECT_TRUE(canvases.isEmpty());
  EXPECT_FALSE(doc->isInMerge());
  EXPECT_EQ(doc->merge(), nullptr);
  // Without a shell these three calls have nothing to forward to and must simply return.
  doc->updateToolbarAndMenu();
  doc->updateFrameCounts();
  doc->updateAllViews(nullptr, 0, nullptr);
  // As with MFC's SaveModified, a nonzero answer lets the caller go on; no question is asked.
  EXPECT_EQ(doc->saveModified(), 1);
  ADocument::destroyADocument(doc);

  // The same calls with a shell must each arrive exactly once, so the counters are compared with
  // their values from before.
  int toolbars = m_shell->getToolbarUpdates();
  int frames = m_shell->getFrameCountUpdates();
  m_doc->updateToolbarAndMenu();
  m_doc->updateFrameCounts();
  EXPECT_EQ(m_shell->getToolbarUpdates(), toolbars + 1);
  EXPECT_EQ(m_shell->getFrameCountUpdates(), frames + 1);
}

TEST_F(DocumentViewsTest, TheNextWindowsViewIsReserved) {
  TestView* view = addView();
  m_doc->setDBViewIdForNextWindow(view->id());
  EXPECT_EQ(m_doc->getViewDataTypeForNextWindow(), VDT_ModelView);
  // An invalid id takes the reservation back. Asking for the next window's data type is then an
  // error, not a default.
  m_doc->setDBViewIdForNextWindow(ElementId());
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(m_doc->getViewDataTypeForNextWindow(), DbgCrashException);
}

TEST_F(DocumentViewsTest, StoringKeepsTheWindowsOfOrdinaryViews) {
  TestView* a = addView();
  TestView* hidden = addView(ElementId(), VT_FamilyTypes);
  openWindow(a->id());
  openWindow(hidden->id());
  std::string path = tempFile("windows");
  ASSERT_TRUE(m_shell->OnSaveDocument(AString(path))) << m_shell->getLastError();
  std::filesystem::remove(path);
  // The states are read from the document that was saved, not from the file, which can therefore
  // be removed first. Two windows are open but only one state is kept: the VT_FamilyTypes view's
  // window is left out.
  auto* sheets = getAppInfoAs<DBDrawingInfo>(m_doc, AIT_DBDrawingInfo);
  ASSERT_EQ(sheets->getOpenWindowStates().size(), 1);
  // A saved window names the sheet of its view, not the view itself.
  EXPECT_EQ(sheets->getOpenWindowStates()[0]->getDBDrawingId(),
            getDBDrawingIdFromActiveDBViewId(m_doc, a->id()));
}

TEST_F(DocumentViewsTest, SavedWindowsReopenLastToFirst) {
  TestView* views[3] = {addView(), addView(), addView()};
  for (TestView* v : views) openWindow(v->id());
  std::string path = tempFile("reopen");
  ASSERT_TRUE(m_shell->OnSaveDocument(AString(path))) << m_shell->getLastError();

  MFCDoc opened;
  // The first load: the window the shell opens itself shows the first saved view.
  ASSERT_TRUE(opened.OnOpenDocument(AString(path))) << opened.getLastError();
  const Arr<GotoDBViewRequest>& first = opened.getGotoDBViewRequests();
  ASSERT_EQ(first.size(), 2);
  // Of the saved windows 0, 1, 2, view 0 is reserved for the shell's own window, which leaves
  // requests for 2 and then 1.
  EXPECT_EQ(first[0].view, views[2]->id());
  EXPECT_EQ(first[1].view, views[1]->id());
  EXPECT_EQ(opened.getADocument()->getDBViewIdForNextWindow(), views[0]->id());
  auto* sheets = getAppInfoAs<DBDrawingInfo>(opened.getADocument(), AIT_DBDrawingInfo);
  // The saved states are used up by opening.
  EXPECT_TRUE(sheets->getOpenWindowStates().isEmpty());

  // A later load opens all of them.
  ASSERT_TRUE(opened.OnOpenDocument(AString(path))) << opened.getLastError();
  std::filesystem::remove(path);
  const Arr<GotoDBViewRequest>& all = opened.getGotoDBViewRequests();
  // The shell's list goes on growing over both loads: 2 requests from the first and 3 from the
  // second make 5, so the second load's start at index 2.
  ASSERT_EQ(all.size(), 5);
  EXPECT_EQ(all[2].view, views[2]->id());
  EXPECT_EQ(all[3].view, views[1]->id());
  EXPECT_EQ(all[4].view, views[0]->id());
}

TEST_F(DocumentViewsTest, ASavedWindowOfAMissingSheetIsSkipped) {
  // Ids far from everything else, so that the stored sheet id can be found in the file.
  m_doc->identifierSource().setLast(7340000);
  TestView* kept = addView();
  TestView* lost = addView();
  openWindow(kept->id());
  openWindow(lost->id());
  ElementId lostSheet = getDBDrawingIdFromActiveDBViewId(m_doc, lost->id());
  std::string path = tempFile("missing");
  ASSERT_TRUE(m_shell->OnSaveDocument(AString(path))) << m_shell->getLastError();
  // The last mention of the sheet's id is the saved window's: point it at no element.
  // The document stream of the container, written back as a file of the flat form.
  std::string bytes = MFCDoc::readDocumentContents(path).getBuffer();
  bytes = asUnpackedDocument(bytes);
  // The replacement id lies far above the few ids handed out after 7340000, so no element has it.
  int32_t from = lostSheet.asInt(), to = 7349999;
  size_t at = bytes.rfind(std::string(reinterpret_cast<const char*>(&from), 4));
  ASSERT_NE(at, std::string::npos);
  // Four bytes replace four bytes, so nothing behind them moves.
  std::memcpy(&bytes[at], &to, 4);
  // Resealing has to follow the patch, since it must cover the changed bytes.
  resealDocument(bytes);
  {
    // The inner scope closes the stream, so the whole file is written before it is opened again.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Must be in place before the load, which is when the warning is given.
  ScopedWarnCapture warnings;
  MFCDoc opened;
  ASSERT_TRUE(opened.OnOpenDocument(AString(path))) << opened.getLastError();
  std::filesystem::remove(path);
  // The kept view was saved first and is reserved for the shell's own window. The lost one would
  // have been the only request, and skipping it leaves none.
  EXPECT_TRUE(opened.getGotoDBViewRequests().isEmpty());
  EXPECT_EQ(opened.getADocument()->getDBViewIdForNextWindow(), kept->id());
  bool warned = false;
  // Other warnings may be reported as well; one that mentions the missing sheet is enough.
  for (const std::string& r : warnings.reports())
    warned = warned || r.find("missing drawing sheet") != std::string::npos;
  EXPECT_TRUE(warned);
}

} // namespace
