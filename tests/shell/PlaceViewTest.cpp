// Placing views on a sheet shown in a headless window: detail numbers, the refusal of a view
// already on a sheet, the placing given up when the building module has no placing editor,
// and end to end by mouse events: place a view, drag its title, undo and redo each.

#include "CanvasFixture.h"

#include "canvas/DragEditors.h"
#include "canvas/ModScope.h"
#include "canvas/PickEditor.h"
#include "frame/AnswerSource.h"
#include "model/BuildingModules.h"
#include "model/Register.h"
#include "os/DynamicModule.h"
#include "params/Symbol.h"
#include "params/SymbolIdMgr.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellCommands.h"
#include "shell/application/ShellExtensions.h"
#include "shell/application/ShellJournal.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/browser/MFCTreeView.h"
#include "shell/journaling/WindowJournal.h"
#include "support/JournalTestKit.h"
#include "support/PlaceViewTool.h"
#include "support/TestMainFrame.h"
#include "views/DBDrawing.h"
#include "views/GViewport.h"
#include "views/SimpleDragEditorFactory.h"
#include "views/ViewTestKit.h"
#include "views/Viewport.h"
#include "vospin/GCurve.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

constexpr int kMove = 38527;

// The title tag of the building module: a short line along the baseline, 0.05 high.
int drawTag(const ControlledDocAccess&, ElementId, const double*, double, bool, const DBView*,
            ElementId, const ParamPredicate&, GGroup* group) {
  group->addNode(Owner<GNode>(new GLine({0, 0, 0}, {0.1, 0, 0})));
  return 0;
}
void tagBox(const ControlledDocAccess&, ElementId, double* minimum, double* maximum) {
  for (int i = 0; i < 3; ++i) minimum[i] = 0.0;
  maximum[0] = 0.1;
  maximum[1] = 0.05;
  maximum[2] = 0.0;
}

/// The program's own modules, with the title tag drawn as the test wants it.
class TagModules : public ModuleLoader {
public:
  ModuleHandle load(const std::string& path, std::string& failure) override {
    return systemModuleLoader().load(path, failure);
  }
  void* symbol(ModuleHandle module, const char* name) override {
    std::string n(name);
    if (n == "addAnnotationFamilyToGGroupExported") return reinterpret_cast<void*>(&drawTag);
    if (n == "getFamilyBBox") return reinterpret_cast<void*>(&tagBox);
    return systemModuleLoader().symbol(module, name);
  }
};

/// A modify tool: it selects and drags what it pressed on.
class ModifyTool : public PickEditor {
public:
  explicit ModifyTool(ADocument* doc) : PickEditor(doc->getModScope(), nullptr) {}
  int statusPrompt() override { return 0; }
  void onDrag(MouseEvent*, double*) override {
    const Pick* current = pSelectedPick();
    if (!current) return;
    getADocument()->beginUndoTransaction(kMove, current->getElementId(), false);
    getADocument()->registerElementForUserChange(current->getElementId());
    setPendingCommand(kMove);
    linkSubEditor(newSimpleDragEditor(*current, true));
  }
};

class PlaceViewTest : public CanvasFixture {
protected:
  PlaceViewTest() : m_scoped(m_modules) {
    registerTesting::resetDllFncResolution();
    registerCanvasEditors();
    begin();
    // Any type stands for the title tag's type: the module draws every tag alike.
    auto* tag = new ViewportAttributes(ControlledDocAccess(m_doc), ElementId(),
                                       ViewportAttributes::SL_No, false, false);
    m_doc->addSymbol(tag);
    m_type = new ViewportAttributes(ControlledDocAccess(m_doc), tag->id(),
                                    ViewportAttributes::SL_Yes, true, false);
    m_doc->addSymbol(m_type);
    getSymbolIdMgrForWrite(m_doc)->setDefViewportAttrId(m_type->id());
    m_plan = new VTView(m_doc, ViewType(1));
    m_section = new VTView(m_doc, ViewType(1));
    m_sheet = new VTView(m_doc, VT_Drafting);
    end();
    begin();
    auto* e = new VTElem(ControlledDocAccess(m_doc));
    m_doc->addElement(e);
    giveLineGraphics(e, {0, 10, 0}, {8, 10, 6});
    // The sheet: one unit of the sheet a unit of its projection, x right, y up.
    double origin[3] = {0, 0, 0}, right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
    m_doc->registerElementForUserChange(m_sheet->id());
    m_doc->registerElementForUserChange(m_sheet->getViewerId());
    m_sheet->setViewFrameInfo(1.0, origin, nullptr, right, up);
    end();
    m_sheetWindow = openWindow(m_sheet->id(), 800, 600);
    m_sheetCanvas = m_sheetWindow->getCanvas();
    m_sheetCanvas->updateModelToProjTransformInfo();
    // A thousand pixels a unit of the sheet, the sheet's origin 100 pixels in from the left
    // and 1500 pixels up from the bottom.
    m_sheetCanvas->setProjToPageScale(1000.0 / m_sheetCanvas->modelToProjScale());
    double pan[3] = {-900, -1500, 0};
    m_sheetCanvas->setProjToPageOrigin(pan);
    setPlaceViewEditor(&PlaceViewTool::make);
  }
  ~PlaceViewTest() override {
    getDocEditMgr()->abortEditors(nullptr);
    setSimpleDragEditorFactory(nullptr);
    setPlaceViewEditor(nullptr);
    registerTesting::resetDllFncResolution();
  }

  void begin() { m_doc->beginUndoTransaction(33041, ElementId(), false); }
  void end() {
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  DBDrawing* sheetDrawing() const { return m_sheetCanvas->getDBDrawing(); }
  UndoMgrInterface* undo() { return m_doc->getUndoMgrForWrite(); }
  Viewport* viewportOf(ElementId viewId) {
    auto* view = dynamic_cast<DBView*>(m_doc->getElement(viewId));
    return view ? dynamic_cast<Viewport*>(m_doc->getElement(view->getSheetViewportId())) : nullptr;
  }
  /// Mouse events at a point of the sheet.
  void at(int kind, unsigned keys, double x, double y) {
    double model[3] = {x, y, 0}, page[3];
    m_sheetCanvas->modelToPage(model, page);
    m_sheetWindow->processMouse(kind, keys, int(std::lround(page[0])), int(std::lround(-page[1])));
  }
  /// Places the view and finishes the placing with a click at (x, y).
  Viewport* placeAt(VTView* view, double x, double y) {
    EXPECT_TRUE(m_sheetCanvas->placeDBView(view->id()));
    at(MEK_MouseMove, 0, x, y);
    at(MEK_LButtonDown, 0x1, x, y);
    at(MEK_LButtonUp, 0, x, y);
    EXPECT_FALSE(undo()->isInATransaction());
    return viewportOf(view->id());
  }

  TagModules m_modules;
  ScopedModuleLoader m_scoped;
  ViewportAttributes* m_type = nullptr;
  VTView* m_plan = nullptr;
  VTView* m_section = nullptr;
  VTView* m_sheet = nullptr;
  MFCView* m_sheetWindow = nullptr;
  Canvas* m_sheetCanvas = nullptr;
};

TEST_F(PlaceViewTest, PlacedViewsAreNumberedByTheViewportsBeforeThem) {
  Viewport* first = placeAt(m_plan, 1, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getDetailNumber().astr(), "1") << "the base viewport counts";
  EXPECT_EQ(first->getSymbolId(), m_type->id()) << "the document's default viewport type";
  EXPECT_EQ(first->getSpecificDBViewId(), m_sheet->id()) << "an annotation of the sheet's view";
  EXPECT_EQ(sheetDrawing()->getViewports().size(), 2);
  Viewport* second = placeAt(m_section, 2, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getDetailNumber().astr(), "2");
  double offset[3];
  second->getOffset(offset);
  EXPECT_NEAR(offset[0], 2.0, 1e-3) << "where the placing editor left it";

  // After the first is removed, the next view still counts the viewports there are.
  begin();
  m_doc->deleteElementsAndChildren(Arr<ElementId>{first->id()});
  end();
  VTView* third = nullptr;
  begin();
  third = new VTView(m_doc, ViewType(1));
  end();
  Viewport* placed = placeAt(third, 3, 1);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->getDetailNumber().astr(), "2");
}

TEST_F(PlaceViewTest, AViewAlreadyOnASheetIsNotPlacedAgain) {
  placeAt(m_plan, 1, 1);
  int items = undo()->getNumUndoItems();
  int made = PlaceViewTool::s_made;
  int viewports = sheetDrawing()->getViewports().size();
  EXPECT_FALSE(m_sheetCanvas->placeDBView(m_plan->id()));
  EXPECT_FALSE(undo()->isInATransaction()) << "no transaction";
  EXPECT_EQ(undo()->getNumUndoItems(), items);
  EXPECT_EQ(sheetDrawing()->getViewports().size(), viewports);
  EXPECT_EQ(PlaceViewTool::s_made, made);
  bool told = false;
  for (const std::string& w : warnings())
    if (w.find("That view is currently in another Drawing Sheet.") != std::string::npos)
      told = true;
  EXPECT_TRUE(told);
}

TEST_F(PlaceViewTest, WithoutAPlacingEditorThePlacingIsGivenUp) {
  setPlaceViewEditor(nullptr);
  // An abort puts back the objects it recorded: the view is found by its id afterwards.
  const ElementId planId = m_plan->id();
  int items = undo()->getNumUndoItems();
  EXPECT_FALSE(m_sheetCanvas->placeDBView(planId));
  EXPECT_FALSE(undo()->isInATransaction()) << "the transaction is not left open";
  EXPECT_EQ(undo()->getNumUndoItems(), items);
  EXPECT_EQ(sheetDrawing()->getViewports().size(), 1) << "the viewport went with the transaction";
  EXPECT_EQ(viewportOf(planId), nullptr);
  EXPECT_EQ(getDocTailEditor(), nullptr);
  bool told = false;
  for (const std::string& w : warnings())
    if (w.find("no editor to place the view") != std::string::npos) told = true;
  EXPECT_TRUE(told);
  // Escape during the placing gives it up the same way.
  setPlaceViewEditor(&PlaceViewTool::make);
  EXPECT_TRUE(m_sheetCanvas->placeDBView(planId));
  EXPECT_TRUE(undo()->isInATransaction());
  getDocEditMgr()->abortEditors(m_sheetCanvas);
  EXPECT_FALSE(undo()->isInATransaction());
  EXPECT_EQ(sheetDrawing()->getViewports().size(), 1);
}

TEST_F(PlaceViewTest, PlaceAViewAndDragItsTitleByMouseEachUndoneAndRedone) {
  const ElementId planId = m_plan->id(), drawingId = sheetDrawing()->id();
  Viewport* viewport = placeAt(m_plan, 1, 1);
  ASSERT_NE(viewport, nullptr);
  const ElementId viewportId = viewport->id();
  // The box on the sheet, and the title 0.02 below the view's lower left corner.
  m_sheet->cleanDBView();
  GRep* rep = m_sheet->getGRep(viewportId, false);
  ASSERT_NE(rep, nullptr);
  ASSERT_EQ(rep->getNodeCount(), 2);
  auto* box = dynamic_cast<GViewportBox*>(rep->getNode(1));
  ASSERT_NE(box, nullptr);
  Outline outline = box->computeBoxOutline();
  EXPECT_NEAR(outline.minAt(0), 0.99, 1e-3);
  EXPECT_NEAR(outline.maxAt(1), 1.31, 1e-3);
  auto* title = dynamic_cast<GViewportLabel*>(rep->getNode(0));
  ASSERT_NE(title, nullptr);
  EXPECT_NEAR(title->getTitleTrf().getOrigin().y, 1 - 0.07, 1e-3);

  // Press on the title's tag, drag it by (0.2, -0.1), release.
  auto* tool = new ModifyTool(m_doc);
  startEditor(&m_shell, tool, 32776);
  const double ty = title->getTitleTrf().getOrigin().y,
               tx = title->getTitleTrf().getOrigin().x + 0.05;
  at(MEK_MouseMove, 0, tx, ty);
  ASSERT_NE(tool->getCurrentCandidate(), nullptr);
  EXPECT_EQ(tool->getCurrentCandidate()->getElementId(), viewportId);
  at(MEK_LButtonDown, 0x1, tx, ty);
  at(MEK_MouseMove, 0x1, tx + 0.1, ty - 0.05);
  at(MEK_MouseMove, 0x1, tx + 0.2, ty - 0.1);
  at(MEK_LButtonUp, 0, tx + 0.2, ty - 0.1);
  EXPECT_FALSE(undo()->isInATransaction());
  getDocEditMgr()->abortEditors(m_sheetCanvas);

  auto live = [&] { return dynamic_cast<Viewport*>(m_doc->getElement(viewportId)); };
  auto labelOffset = [&] {
    double l[3] = {0, 0, 0};
    live()->getLabelOffset(l);
    return Vec3{l[0], l[1], l[2]};
  };
  auto offsetOf = [&] {
    double o[3] = {0, 0, 0};
    live()->getOffset(o);
    return Vec3{o[0], o[1], o[2]};
  };
  ASSERT_NE(live(), nullptr);
  const Vec3 placedAt = offsetOf();
  EXPECT_NEAR(labelOffset().x, 0.1, 1e-3) << "the first move only starts the drag";
  EXPECT_NEAR(labelOffset().y, -0.05, 1e-3);
  EXPECT_EQ(offsetOf(), placedAt) << "the title moves alone";

  undo()->undoTransactions(1);
  EXPECT_EQ(labelOffset(), (Vec3{0, 0, 0}));
  undo()->undoTransactions(1);
  EXPECT_EQ(live(), nullptr) << "the placing undone";
  EXPECT_EQ(static_cast<DBDrawing*>(m_doc->getElement(drawingId))->getViewports().size(), 1);
  EXPECT_EQ(static_cast<DBView*>(m_doc->getElement(planId))->getSheetViewportId(), ElementId());
  undo()->redoTransactions(1);
  ASSERT_NE(live(), nullptr);
  EXPECT_EQ(offsetOf(), placedAt);
  EXPECT_EQ(static_cast<DBView*>(m_doc->getElement(planId))->getSheetViewportId(), viewportId);
  undo()->redoTransactions(1);
  EXPECT_NEAR(labelOffset().x, 0.1, 1e-3);
  EXPECT_TRUE(warnings().empty()) << warnings().front();
}

/// The project browser over the fixture's document: the views under "Views", the sheets
/// under "Sheets".
class BrowserDropTest : public PlaceViewTest {
protected:
  BrowserDropTest() : m_browser(&m_shell) {
    m_views = m_browser.addItem(nullptr, AString("Views"), MFCTreeView::kFolderItem, ElementId());
    m_planItem =
        m_browser.addItem(m_views, AString("Level 1"), MFCTreeView::kViewItem, m_plan->id());
    m_sectionItem =
        m_browser.addItem(m_views, AString("Section 1"), MFCTreeView::kViewItem, m_section->id());
    m_sheets = m_browser.addItem(nullptr, AString("Sheets"), MFCTreeView::kFolderItem, ElementId());
    m_sheetItem =
        m_browser.addItem(m_sheets, AString("A101"), MFCTreeView::kViewItem, m_sheet->id());
  }

  MFCTreeView m_browser;
  MFCTreeView::Item* m_views = nullptr;
  MFCTreeView::Item* m_planItem = nullptr;
  MFCTreeView::Item* m_sectionItem = nullptr;
  MFCTreeView::Item* m_sheets = nullptr;
  MFCTreeView::Item* m_sheetItem = nullptr;
};

TEST_F(BrowserDropTest, ItemsAreAddressedByTheirLabelsPaths) {
  EXPECT_EQ(MFCTreeView::getItemPathFromHandle(m_views).astr(), ">>Views>>");
  EXPECT_EQ(MFCTreeView::getItemPathFromHandle(m_sectionItem).astr(), ">>Views>>Section 1>>");
  EXPECT_EQ(m_browser.getHandleFromItemPath(AString(">>Sheets>>A101>>")), m_sheetItem);
  EXPECT_EQ(m_browser.getHandleFromElemId(m_plan->id()), m_planItem);
  // A journal may carry any text: what names no item answers null.
  for (const char* path : {"", ">>", ">>Sheets>>A101", "Sheets>>A101>>", ">>>>", ">>Sheets>>a101>>",
                           ">>Sheets>>A101>>B>>"})
    EXPECT_EQ(m_browser.getHandleFromItemPath(AString(path)), nullptr) << path;
}

TEST_F(BrowserDropTest, DroppingAViewOnASheetPlacesItInTheSheetsWindow) {
  ASSERT_TRUE(m_browser.isOkToDrag(m_planItem));
  // Another window is the active one when the drag starts.
  setActiveCView(m_window);
  m_browser.selectItem(m_planItem);
  const std::u16string path = u">>Sheets>>A101>>";
  EXPECT_TRUE(
      m_browser.dropSelectionToTarget(reinterpret_cast<const unsigned short*>(path.c_str())));
  EXPECT_EQ(getActiveMFCView(), m_sheetWindow) << "the sheet's window is the active one";
  ASSERT_FALSE(m_shell.getGotoDBViewRequests().isEmpty());
  EXPECT_EQ(m_shell.getGotoDBViewRequests().last().view, m_sheet->id()) << "the sheet was opened";
  EXPECT_TRUE(undo()->isInATransaction()) << "the placing editor runs";
  at(MEK_MouseMove, 0, 1, 1);
  at(MEK_LButtonDown, 0x1, 1, 1);
  at(MEK_LButtonUp, 0, 1, 1);
  EXPECT_FALSE(undo()->isInATransaction());
  ASSERT_NE(viewportOf(m_plan->id()), nullptr);
  EXPECT_EQ(sheetDrawing()->getViewports().size(), 2);
  // Now on a sheet, the view may not be dragged again.
  EXPECT_FALSE(m_browser.isOkToDrag(m_planItem));

  // Dropped on the sheet's open window, the section lands there too.
  m_browser.selectItem(m_sectionItem);
  setActiveCView(m_window);
  EXPECT_TRUE(m_browser.dropSelectionOnWindow(m_sheetWindow));
  getDocEditMgr()->abortEditors(m_sheetCanvas);
}

TEST_F(BrowserDropTest, DropOnASheetWithoutAWindowOpensOne) {
  begin();
  auto* other = new VTView(m_doc, VT_Drafting);
  end();
  MFCTreeView::Item* item =
      m_browser.addItem(m_sheets, AString("A102"), MFCTreeView::kViewItem, other->id());
  m_browser.selectItem(m_sectionItem);
  const int windows = m_shell.getViewCount();
  EXPECT_TRUE(m_browser.dropSelectionToTarget(MFCTreeView::getItemPathFromHandle(item)));
  EXPECT_EQ(m_shell.getViewCount(), windows + 1);
  MFCView* active = getActiveMFCView();
  ASSERT_NE(active, nullptr);
  EXPECT_NE(active, m_sheetWindow);
  EXPECT_EQ(active->getCanvas()->getBaseDBViewId(), other->id());
  EXPECT_EQ(active->getCanvas()->getDBDrawing()->getViewports().size(), 2);
  getDocEditMgr()->abortEditors(active->getCanvas());
  EXPECT_FALSE(undo()->isInATransaction());
}

TEST_F(BrowserDropTest, DragsAndDropsThatCannotPlaceAViewAreRefusedWithNothingChanged) {
  placeAt(m_plan, 1, 1);
  struct Case {
    const char* what;
    MFCTreeView::Item* dragged;
    const char* target;
  };
  const Case cases[] = {
      {"a folder", m_views, ">>Sheets>>A101>>"},
      {"a sheet", m_sheetItem, ">>Sheets>>A101>>"},
      {"a view already on a sheet", m_planItem, ">>Sheets>>A101>>"},
      {"nothing selected", nullptr, ">>Sheets>>A101>>"},
      {"onto a view that is not a sheet", m_sectionItem, ">>Views>>Level 1>>"},
      {"onto a folder", m_sectionItem, ">>Sheets>>"},
      {"onto a path that names no item", m_sectionItem, ">>Sheets>>Z999>>"},
  };
  const int items = undo()->getNumUndoItems();
  const int viewports = sheetDrawing()->getViewports().size();
  for (const Case& c : cases) {
    if (c.target == std::string(">>Sheets>>A101>>")) {
      EXPECT_FALSE(m_browser.isOkToDrag(c.dragged)) << c.what;
    }
    m_browser.selectItem(c.dragged);
    EXPECT_FALSE(m_browser.dropSelectionToTarget(AString(c.target))) << c.what;
    EXPECT_FALSE(undo()->isInATransaction()) << c.what;
    EXPECT_EQ(undo()->getNumUndoItems(), items) << c.what;
    EXPECT_EQ(sheetDrawing()->getViewports().size(), viewports) << c.what;
  }
  EXPECT_TRUE(m_browser.isOkToDrag(m_sectionItem)) << "the section may still go on a sheet";
  EXPECT_FALSE(m_browser.dropSelectionOnWindow(m_window)) << "a window that shows no sheet";
}

/// The browser and the view windows in the journal: the browser's frame is the main frame's,
/// and what the user does is recorded.
class BrowserJournalTest : public BrowserDropTest {
protected:
  BrowserJournalTest() {
    registerShellJournal();
    // The sheet's window gets a title of its own: journal lines name windows by title.
    begin();
    m_doc->registerElementForUserChange(m_sheet->id());
    m_sheet->setName(AString(L"A101"));
    end();
    m_rows = {{nullptr, "Views", MFCTreeView::kFolderItem, ElementId(), true},
              {">>Views>>", "Level 1", MFCTreeView::kViewItem, m_plan->id(), false},
              {">>Views>>", "Section 1", MFCTreeView::kViewItem, m_section->id(), false},
              {nullptr, "Sheets", MFCTreeView::kSheetsFolder, ElementId(), true},
              {">>Sheets>>", "A101", MFCTreeView::kViewItem, m_sheet->id(), false}};
    m_frame = std::make_unique<MFCDockableFrame>(Owner<MFCTreeView>(new MFCTreeView(&m_shell)));
    tree().setFiller([this](MFCTreeView& t, bool shortUpdate) { m_browserFiller(t, shortUpdate); });
    // As the building module fills it: an element's item follows a rename of its element
    // (its name when first filled gives the row's label), and the items of elements that
    // have gone are left out.
    m_browserFiller = [this](MFCTreeView& t, bool shortUpdate) {
      if (shortUpdate) return;
      for (const Row& row : m_rows) {
        MFCTreeView::Item* parent =
            row.parent ? t.getHandleFromItemPath(AString(row.parent)) : nullptr;
        if (row.parent && !parent) continue;
        AString label(row.label);
        if (row.id.isValid()) {
          Element* element = m_doc->getElement(row.id);
          if (!element) continue;
          AString now;
          if (auto* view = dynamic_cast<DBView*>(element))
            now = view->getTitle();
          else
            element->getName(&now);
          auto seen = m_firstNames.try_emplace(row.id.asInt(), now).first;
          if (seen->second != now) label = now;
        }
        t.addItem(parent, label, row.kind, row.id)->expanded = row.expanded;
      }
    };
    tree().OnUpdate();
    testMainFrame().setProjectBrowserFrame(m_frame.get());
  }
  ~BrowserJournalTest() override { testMainFrame().forgetProjectBrowserFrame(m_frame.get()); }

  struct Row {
    const char* parent;
    const char* label;
    int kind;
    ElementId id;
    bool expanded;
  };
  MFCTreeView& tree() { return *m_frame->getTreeView(); }
  MFCTreeView::Item* item(const char* path) { return tree().getHandleFromItemPath(AString(path)); }
  std::string selectedPath() {
    return MFCTreeView::getItemPathFromHandle(tree().getSelectedItem()).astr();
  }

  ScopedJournalMgr m_journal;
  std::vector<Row> m_rows;
  std::unique_ptr<MFCDockableFrame> m_frame;
  std::function<void(MFCTreeView&, bool)> m_browserFiller;
  std::map<int, AString> m_firstNames;
};

TEST_F(BrowserJournalTest, BrowserAndViewLinesAreWrittenByteForByte) {
  setActiveCView(m_window);
  m_journal.startRecording();
  tree().onSelChanged(item(">>Views>>Section 1>>"));
  m_frame->activateFrame();
  m_frame->activateFrame(); // no change: nothing recorded
  m_window->scroll(1, 20, -3, 4);
  m_window->resize(0, 640, 480);
  activateChildFrame(m_sheetWindow);
  {
    // Inside an event in progress nothing of the windows is recorded.
    WindowEventScope outer(JournalView::recordSize(m_canvas, 0, 1, 1));
    m_window->scroll(1, 1, 1, 1);
    activateChildFrame(m_window);
    tree().onSelChanged(item(">>Views>>Level 1>>"));
  }
  const std::string text = m_journal.stopRecording();
  const std::string activate = "QelJrn.Activate \"Untitled\" , \"" +
                               m_sheetCanvas->getCanvasPieceOfTitle().astr() + "\"\r\n";
  // Every line of a scope is indented by two blanks; the continuation by eight more.
  for (const std::string& line :
       {std::string("QelJrn.Browser \"SelChange\" _\r\n          , \">>Views>>Section 1>>\" \r\n"),
        std::string("QelJrn.Browser \"Activate\" _\r\n          , \" \" \r\n"),
        std::string("QelJrn.Scroll        1 ,       20 ,     -3 ,      4\r\n"),
        std::string("QelJrn.Size        0 ,    640 ,    480\r\n"), activate})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
  EXPECT_EQ(text.find("Level 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("QelJrn.Scroll        1 ,        1"), std::string::npos) << text;
  int width = 0, height = 0;
  m_window->getClientSize(&width, &height);
  EXPECT_EQ(width, 640);
}

TEST_F(BrowserJournalTest, ADocumentTitleWithAQuoteStaysInsideItsLiteral) {
  m_shell.SetPathName(AString(L"/tmp/a \"b\".qel"));
  EXPECT_EQ(JournalView::documentVariable(m_canvas).astr(), "\"a \"\"b\"\".qel\"");
}

TEST_F(BrowserJournalTest, OldViewNamesAreConvertedOnlyForOldJournals) {
  struct Case {
    const char* recorded;
    const char* old;
  };
  const Case cases[] = {{"Section 1", "Section: 1"},
                        {"North Elevation", "Elevation: North"},
                        {"Door Schedule", "Schedule: Door Schedule"},
                        {"Level 1 : 2", "Level 1: 2"},
                        {"Level 1", "Level 1"}};
  for (const char* version : {"1.019", "1.020"}) {
    std::vector<std::string> got;
    m_journal.onTestEvent([&](int) {
      for (const Case& c : cases) {
        AString out;
        JournalView::convertOldViewName(AString(c.recorded), out);
        got.push_back(out.astr());
      }
    });
    auto r = m_journal.play({std::string("QelJrn.Version \"0.500 (alpha)\" , \"") + version + "\"",
                             "  QelJrn.TestEvent 1", "  QelJrn.Return", "QelJrn.Return"});
    ASSERT_TRUE(r.finished) << r.message.astr();
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], std::string(version) == "1.019" ? cases[i].old : cases[i].recorded)
          << version;
  }
}

TEST_F(BrowserJournalTest, BadBrowserAndViewLinesStopThePlaybackWithTheReport) {
  const std::string v = "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"";
  struct Case {
    std::string line;
    const char* report;
  };
  const Case cases[] = {
      {"  QelJrn.Browser \"SelChange\" , \">>Views>>Nope>>\"",
       "no item has the path \">>Views>>Nope>>\""},
      {"  QelJrn.Browser \"Explode\" , \" \"", "not one the browser knows"},
      {"  QelJrn.Activate \"Untitled\" , \"Gone\"",
       "on Activate , window for Untitled Gone does not exist"},
      {"  QelJrn.Close \"Other.qel\" , \"Level 1\"",
       "on Close , window for Other.qel Level 1 does not exist"},
  };
  ADocument* before = m_doc;
  for (const Case& c : cases) {
    auto r = m_journal.play({v, c.line, "  QelJrn.Return", "QelJrn.Return"});
    EXPECT_FALSE(r.finished) << c.line;
    EXPECT_NE(r.message.astr().find(c.report), std::string::npos) << r.message.astr();
  }
  testMainFrame().forgetProjectBrowserFrame(m_frame.get());
  auto r = m_journal.play(
      {v, "  QelJrn.Browser \"SelChange\" , \">>Views>>\"", "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_NE(r.message.astr().find("there is no project browser"), std::string::npos)
      << r.message.astr();
  EXPECT_EQ(m_shell.getADocument(), before);
  // Scroll and Size without an active window are skipped.
  setActiveCView(nullptr);
  auto quiet = m_journal.play({v, "  QelJrn.Scroll 1 , 1 , 1 , 1", "  QelJrn.Return",
                               "  QelJrn.Size 0 , 1 , 1", "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_TRUE(quiet.finished) << quiet.message.astr();
}

// The old form names the window in one text, "<document> - <view>", and plays at once.
TEST_F(BrowserJournalTest, AnOldViewActivateLineBringsThatWindowToTheTop) {
  const std::string v = "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"";
  setActiveCView(m_sheetWindow);
  const std::string view = m_canvas->getCanvasPieceOfTitle().astr();
  std::vector<CView*> active;
  auto r = m_journal.play({v, "  QelJrn.ViewActivate \"Untitled - " + view + "\"", "QelJrn.Return"},
                          [&](int) { active.push_back(getActiveCView()); });
  ASSERT_TRUE(r.finished) << r.message.astr();
  ASSERT_EQ(active.size(), 3u);
  EXPECT_EQ(active[1], m_sheetWindow);
  EXPECT_EQ(active[2], m_window) << "played as soon as read, before the journal's next line";
  for (const char* bad :
       {"  QelJrn.ViewActivate \"Untitled\"", "  QelJrn.ViewActivate \" - Level 1\""}) {
    auto stopped = m_journal.play({v, bad, "QelJrn.Return"});
    EXPECT_FALSE(stopped.finished) << bad;
    EXPECT_NE(stopped.message.astr().find("names no document and view"), std::string::npos)
        << stopped.message.astr();
  }
  auto gone = m_journal.play({v, "  QelJrn.ViewActivate \"Untitled - Gone\"", "QelJrn.Return"});
  EXPECT_NE(gone.message.astr().find("on Activate , window for Untitled Gone does not exist"),
            std::string::npos)
      << gone.message.astr();
}

TEST_F(BrowserJournalTest, ReplayedBrowserLinesReachTheTree) {
  const std::string v = "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"";
  m_frame->activateFrame();
  auto r = m_journal.play(
      {v, "  QelJrn.Browser \"SelChange\" , \">>Views>>Section 1>>\"", "  QelJrn.Return",
       "  QelJrn.Browser \"ToggleExpandedState\" , \">>Views>>Level 1>>\"", "  QelJrn.Return",
       "  QelJrn.Browser \"Deactivate\" , \" \"", "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_TRUE(r.finished) << r.message.astr();
  EXPECT_EQ(selectedPath(), ">>Views>>Section 1>>");
  EXPECT_TRUE(item(">>Views>>Level 1>>")->expanded);
  EXPECT_FALSE(m_frame->isActive());
  EXPECT_TRUE(m_doc->getModScope()->isEmpty()) << "deactivating clears the document's selection";
}

// Two views of one name ("Unnamed") stand side by side in the browser: a recorded selection
// of the second replays onto it, and a path naming the label alone stops at its line.
TEST_F(BrowserJournalTest, ASelectionOfTheSecondOfTwoEqualLabelsReplaysOntoIt) {
  for (int i = 0; i < 2; ++i)
    m_rows.push_back({">>Views>>", "Unnamed", MFCTreeView::kViewItem, ElementId(), false});
  tree().OnUpdate();
  std::vector<MFCTreeView::Item*> unnamed;
  for (const Owner<MFCTreeView::Item>& child : item(">>Views>>")->children)
    if (child->label == AString(L"Unnamed")) unnamed.push_back(child.get());
  ASSERT_EQ(unnamed.size(), 2u);
  EXPECT_EQ(MFCTreeView::getItemPathFromHandle(unnamed[0]).astr(), ">>Views>>Unnamed #1>>");
  EXPECT_EQ(item(">>Views>>Unnamed #2>>"), unnamed[1]);

  m_journal.startRecording();
  tree().onSelChanged(unnamed[1]);
  const std::string recorded = m_journal.stopRecording();
  EXPECT_NE(recorded.find("\">>Views>>Unnamed #2>>\""), std::string::npos) << recorded;
  tree().onSelChanged(item(">>Views>>Level 1>>"));
  const JournalPlaybackResult r = m_journal.playText(recorded);
  EXPECT_TRUE(r.finished) << r.message.astr();
  EXPECT_EQ(tree().getSelectedItem(), unnamed[1]);

  tree().onSelChanged(item(">>Views>>Level 1>>"));
  const auto shared = m_journal.play({"QelJrn.Version \"0.500 (alpha)\" , \"1.082\"",
                                      "  QelJrn.Browser \"SelChange\" , \">>Views>>Unnamed>>\"",
                                      "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_FALSE(shared.finished);
  EXPECT_NE(shared.message.astr().find("several items have the path \">>Views>>Unnamed>>\""),
            std::string::npos)
      << shared.message.astr();
  EXPECT_EQ(shared.line, 2);
  EXPECT_EQ(selectedPath(), ">>Views>>Level 1>>");
}

TEST_F(BrowserJournalTest, RecordedActivationsReplayIntoTheSameWindowsAndRecordAgain) {
  begin();
  m_sheet->renameView(AString("A101 - Plans"), false);
  end();
  setActiveCView(m_window);
  m_journal.startRecording();
  activateChildFrame(m_sheetWindow);
  activateChildFrame(m_window);
  const std::string recorded = m_journal.stopRecording();
  std::vector<std::string> lines;
  for (const std::string& line : ScopedJournalMgr::joinedLines(recorded))
    if (line.find("QelJrn.") != std::string::npos &&
        line.find("QelJrn.Version") == std::string::npos &&
        line.find("Set QelJrn") == std::string::npos)
      lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u) << recorded;
  lines.insert(lines.begin(), "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"");
  std::vector<CView*> activated;
  m_journal.onTestEvent(nullptr);
  m_journal.startRecording();
  auto r = m_journal.play(lines, [&](int) { activated.push_back(getActiveCView()); });
  const std::string again = m_journal.stopRecording();
  EXPECT_TRUE(r.finished) << r.message.astr();
  EXPECT_EQ(getActiveCView(), m_window);
  EXPECT_NE(std::find(activated.begin(), activated.end(), m_sheetWindow), activated.end());
  for (size_t i = 1; i + 1 < lines.size(); ++i)
    if (lines[i].find("Activate") != std::string::npos) {
      EXPECT_NE(again.find(lines[i].substr(lines[i].find("QelJrn."))), std::string::npos)
          << lines[i];
    }
}

TEST_F(BrowserJournalTest, ARebuildKeepsTheSelectionOrFallsBackInOrder) {
  struct Case {
    const char* what;
    const char* selected;
    std::vector<const char*> removed;
    const char* after;
  };
  const Case cases[] = {
      {"the item itself", ">>Views>>Level 1>>", {}, ">>Views>>Level 1>>"},
      {"the next visible item", ">>Views>>Level 1>>", {"Level 1"}, ">>Views>>Section 1>>"},
      {"the parent", ">>Views>>Section 1>>", {"Section 1", "Sheets", "A101"}, ">>Views>>"},
      {"the first root", ">>Sheets>>A101>>", {"A101", "Sheets"}, ">>Views>>"},
  };
  const std::vector<Row> all = m_rows;
  for (const Case& c : cases) {
    m_rows = all;
    tree().OnUpdate();
    tree().selectItem(item(c.selected));
    for (const char* label : c.removed)
      m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                  [&](const Row& row) { return std::string(row.label) == label; }),
                   m_rows.end());
    tree().OnUpdate();
    EXPECT_EQ(selectedPath(), c.after) << c.what;
  }
}

TEST_F(BrowserJournalTest, OneToggleIsRecordedPerUserExpansionAndNoneForARebuild) {
  m_journal.startRecording();
  tree().onItemExpanded(item(">>Views>>Level 1>>"));
  tree().OnUpdate();
  // A sheet's double click opens it and does not toggle it.
  tree().onUserDoubleClick(item(">>Sheets>>A101>>"));
  const std::string text = m_journal.stopRecording();
  size_t count = 0;
  for (size_t at = text.find("ToggleExpandedState"); at != std::string::npos;
       at = text.find("ToggleExpandedState", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << text;
  EXPECT_NE(
      text.find("QelJrn.Browser \"LButtonDblClk\" _\r\n          , \">>Sheets>>A101>>\" \r\n"),
      std::string::npos)
      << text;
  runQueuedFunctions();
  ASSERT_FALSE(m_shell.getGotoDBViewRequests().isEmpty());
  EXPECT_EQ(m_shell.getGotoDBViewRequests().last().view, m_sheet->id()) << "the sheet was opened";
}

TEST_F(BrowserJournalTest, RenamingAViewChecksTheNameFirst) {
  struct Case {
    const char* text;
    int result;
    unsigned message;
    const char* name;
  };
  m_section->renameView(AString("Section 1"), false);
  m_plan->renameView(AString("Level 1"), false);
  const Case cases[] = {
      {"  Level 2  ", 1, 0, "Level 2"},   {"   ", 0, 10849, "Level 1"},
      {"Level:2", 0, 10911, "Level 1"},   {"Level 1", 0, 0, "Level 1"},
      {"Section 1", 0, 10103, "Level 1"},
  };
  for (const Case& c : cases) {
    m_plan->renameView(AString("Level 1"), false);
    ScriptedAnswerSource answers;
    ScopedAnswerSource scoped(&answers);
    tree().selectItem(item(">>Views>>Level 1>>") ? item(">>Views>>Level 1>>")
                                                 : item(">>Views>>Level 2>>"));
    EXPECT_EQ(tree().endLabelEdit(AString(c.text)), c.result) << c.text;
    runQueuedFunctions();
    AString name;
    m_plan->getName(&name);
    EXPECT_EQ(name.astr(), c.name) << c.text;
    if (c.message) {
      ASSERT_EQ(answers.questions().size(), 1u) << c.text;
      EXPECT_EQ(answers.questions()[0].id, c.message) << c.text;
    } else {
      EXPECT_TRUE(answers.questions().empty()) << c.text;
    }
    tree().OnUpdate();
  }
}

TEST_F(BrowserJournalTest, ARenamePostedForAViewThatWentMeanwhileDoesNothing) {
  tree().selectItem(item(">>Views>>Section 1>>"));
  ASSERT_EQ(tree().endLabelEdit(AString("Gone")), 1);
  begin();
  m_doc->deleteElementAndChildren(m_section->id());
  end();
  runQueuedFunctions();
  EXPECT_FALSE(undo()->isInATransaction());
}

TEST_F(BrowserJournalTest, TheLastModelWindowWithTheBrowserClosesTheDocumentOnce) {
  // Two windows: closing one leaves the document and the browser open.
  closeChildFrame(m_window);
  EXPECT_FALSE(m_shell.isCloseRequested());
  EXPECT_EQ(testMainFrame().getProjectBrowserFrame(), m_frame.get());
  // The last one asks to save once (unmodified: it may close) and closes both.
  m_shell.SetModifiedFlag(false);
  closeChildFrame(m_sheetWindow);
  EXPECT_TRUE(m_shell.isCloseRequested());
  EXPECT_EQ(testMainFrame().getProjectBrowserFrame(), nullptr);
  EXPECT_TRUE(m_frame->isClosed());
}

TEST_F(BrowserJournalTest, AnotherDocumentsBrowserNeverClosesThisDocument) {
  MFCDoc other;
  other.OnNewDocument(UT_Metric);
  MFCDockableFrame otherBrowser(Owner<MFCTreeView>(new MFCTreeView(&other)));
  testMainFrame().setProjectBrowserFrame(&otherBrowser);
  closeChildFrame(m_window);
  closeChildFrame(m_sheetWindow);
  EXPECT_FALSE(m_shell.isCloseRequested());
  EXPECT_FALSE(other.isCloseRequested());
  EXPECT_FALSE(otherBrowser.isClosed());
  testMainFrame().forgetProjectBrowserFrame(&otherBrowser);
}

TEST_F(BrowserJournalTest, ClosingTheBrowserNeverAsksToSave) {
  m_shell.SetModifiedFlag(true);
  ScriptedAnswerSource answers;
  ScopedAnswerSource scoped(&answers);
  m_journal.startRecording();
  m_frame->OnClose();
  const std::string text = m_journal.stopRecording();
  EXPECT_TRUE(answers.questions().empty());
  EXPECT_FALSE(testMainFrame().m_browserShown);
  EXPECT_EQ(testMainFrame().getProjectBrowserFrame(), nullptr);
  EXPECT_NE(text.find("QelJrn.Browser \"Close\" _\r\n          , \" \" \r\n"), std::string::npos)
      << text;
  testMainFrame().m_browserShown = true;
}

// --- editing from the browser -------------------------------------------------------------------

/// A sheet with a number and a name; its title is both. A number another sheet has, or an
/// empty one, is refused as the program's sheets refuse them.
class NumberedSheet : public VTView {
  DECLARE_SERIAL(NumberedSheet)
public:
  NumberedSheet() = default;
  explicit NumberedSheet(ADocument* doc) : VTView(doc, VT_Drafting) {}
  Err getParamAString(ElementId id, AString* value) override {
    if (id.asInt() == kNumber) return *value = m_number, ErrSuccess;
    if (id.asInt() == kName) return *value = m_sheetName, ErrSuccess;
    return VTView::getParamAString(id, value);
  }
  Err setParamAString(ElementId id, const AString& value) override {
    if (id.asInt() == kName) return m_sheetName = value, ErrSuccess;
    if (id.asInt() != kNumber) return VTView::setParamAString(id, value);
    if (value.isEmpty()) return ErrEmptyName;
    for (const AString& taken : s_takenNumbers)
      if (taken == value) return ErrNameInUse;
    m_number = value;
    return ErrSuccess;
  }
  AString getTitle() const override { return m_number + AString(" - ") + m_sheetName; }

  static constexpr int kNumber = -1007401, kName = -1007400;
  static inline std::vector<AString> s_takenNumbers;
  AString m_number, m_sheetName;
};
IMPLEMENT_SERIAL(NumberedSheet, VTView)
ADDTable NumberedSheet::describe() {
  return ADDTable(1)
      .field<&NumberedSheet::m_number>("m_number")
      .field<&NumberedSheet::m_sheetName>("m_sheetName");
}

/// The sheet title dialog's double: it answers with the texts it is told to type.
class SheetTitleDouble : public ShellExtensions {
public:
  int runDialog(ShellDialog dialog, ShellDialogData& data) override {
    if (dialog != ShellDialog::SheetTitle) return IDCANCEL;
    shownNumber = data.sheetNumber;
    shownName = data.sheetName;
    data.sheetNumber = number;
    data.sheetName = name;
    return answer;
  }
  bool routeCommandToDialogBars(unsigned id, int code, void*) override {
    if (code == CN_COMMAND) barCommands.push_back(id);
    return id == barCommand;
  }
  std::vector<unsigned> barCommands;
  unsigned barCommand = 0;
  AString number, name, shownNumber, shownName;
  int answer = IDOK;
};

class BrowserEditingTest : public BrowserJournalTest {
protected:
  BrowserEditingTest() {
    begin();
    m_typeA = addType("Type A");
    m_typeB = addType("Type B");
    m_numbered = new NumberedSheet(m_doc);
    m_numbered->m_number = AString("A102");
    m_numbered->m_sheetName = AString("Plans");
    m_numbered->renameView(AString("A102 - Plans"), false);
    m_onSheet = new VTView(m_doc, ViewType(1));
    end();
    begin();
    m_doc->registerElementForUserChange(sheetDrawing()->id());
    m_doc->registerElementForUserChange(m_onSheet->id());
    m_viewport = new Viewport(m_doc, sheetDrawing()->id(), m_onSheet->id(), m_type->id());
    m_viewport->setSpecificDBViewId(m_sheet->id());
    sheetDrawing()->getViewportsForWrite().append(m_viewport->id());
    m_onSheet->setSheetViewportId(m_viewport->id());
    end();
    m_rows.push_back({nullptr, "Types", MFCTreeView::kFolderItem, ElementId(), true});
    m_rows.push_back({">>Types>>", "Type A", MFCTreeView::kTypeItem, m_typeA->id(), false});
    m_rows.push_back({">>Types>>", "Type B", MFCTreeView::kTypeItem, m_typeB->id(), false});
    m_rows.push_back(
        {">>Sheets>>", "A102 - Plans", MFCTreeView::kViewItem, m_numbered->id(), false});
    m_rows.push_back(
        {">>Sheets>>", "Viewport", MFCTreeView::kViewportItem, m_viewport->id(), false});
    m_rows.push_back({">>Views>>", "Model", MFCTreeView::kViewItem, m_view->id(), false});
    tree().OnUpdate();
    ShellExtensions::install(&m_dialogs);
    NumberedSheet::s_takenNumbers = {AString("A101")};
  }
  ~BrowserEditingTest() override {
    ShellExtensions::install(nullptr);
    MFCTreeView::setElementMenu(376, {});
  }

  VTType* addType(const char* name) {
    auto* type = new VTType(ControlledDocAccess(m_doc));
    m_doc->addSymbol(type);
    type->reName(AString(name));
    return type;
  }
  void addInstances(ElementId type, int count) {
    begin();
    for (int i = 0; i < count; ++i)
      m_doc->addElement(new VTInstance(ControlledDocAccess(m_doc), type));
    end();
  }
  bool enabled(unsigned command) {
    CCmdUI ui(command);
    EXPECT_TRUE(tree().OnCmdMsg(command, CN_UPDATE_COMMAND_UI, &ui));
    return ui.m_bEnabled;
  }

  VTType* m_typeA = nullptr;
  VTType* m_typeB = nullptr;
  NumberedSheet* m_numbered = nullptr;
  VTView* m_onSheet = nullptr;
  Viewport* m_viewport = nullptr;
  SheetTitleDouble m_dialogs;
};

TEST_F(BrowserEditingTest, CommandsAreEnabledByTheSelectedItem) {
  struct Case {
    const char* path;
    bool copy, del, rename;
  };
  const Case cases[] = {
      {">>Views>>Level 1>>", true, true, true},     {">>Sheets>>A101>>", false, true, true},
      {">>Sheets>>Viewport>>", false, true, false}, {">>Types>>Type A>>", false, true, true},
      {">>Types>>", false, false, false},
  };
  for (const Case& c : cases) {
    tree().selectItem(item(c.path));
    EXPECT_EQ(enabled(MFCTreeView::kCopyCommand), c.copy) << c.path;
    EXPECT_EQ(enabled(MFCTreeView::kDeleteCommand), c.del) << c.path;
    EXPECT_EQ(enabled(MFCTreeView::kButtonDeleteCommand), c.del) << c.path;
    EXPECT_EQ(enabled(MFCTreeView::kRenameCommand), c.rename) << c.path;
    EXPECT_TRUE(enabled(MFCTreeView::kUnloadFamilyCommand)) << c.path;
  }
}

TEST_F(BrowserEditingTest, RenamingATypeChecksItsSiblingsInAnyCase) {
  struct Case {
    const char* path;
    const char* text;
    int result;
    unsigned message;
    const char* nameOfB;
  };
  const Case cases[] = {
      {">>Types>>Type B>>", "type a", 0, 10010, "Type B"},
      {">>Types>>Type B>>", "Type B", 0, 0, "Type B"},
      {">>Types>>Type B>>", "  Type C ", 1, 0, "Type C"},
  };
  for (const Case& c : cases) {
    ScriptedAnswerSource answers;
    ScopedAnswerSource scoped(&answers);
    const int items = undo()->getNumUndoItems();
    tree().selectItem(item(c.path));
    m_journal.startRecording();
    EXPECT_EQ(tree().endLabelEdit(AString(c.text)), c.result) << c.text;
    runQueuedFunctions();
    const std::string text = m_journal.stopRecording();
    AString name;
    m_typeB->getName(&name);
    EXPECT_EQ(name.astr(), c.nameOfB) << c.text;
    EXPECT_EQ(undo()->getNumUndoItems(), items + c.result) << c.text;
    EXPECT_NE(text.find("\"EditLabel\""), std::string::npos) << text;
    ASSERT_EQ(answers.questions().size(), c.message ? 1u : 0u) << c.text;
    if (c.message) {
      EXPECT_EQ(answers.questions()[0].id, c.message) << c.text;
    }
  }
  EXPECT_NE(item(">>Types>>Type C>>"), nullptr) << "the label keeps the new name across the update";
}

TEST_F(BrowserEditingTest, DeletingATypeAsksOnlyWhenItHasInstances) {
  addInstances(m_typeA->id(), 2);
  {
    // No: nothing changes.
    ScriptedAnswerSource answers{IDNO};
    ScopedAnswerSource scoped(&answers);
    tree().selectItem(item(">>Types>>Type A>>"));
    tree().onDelete();
    ASSERT_EQ(answers.questions().size(), 1u);
    EXPECT_EQ(answers.questions()[0].id, 10800u);
    EXPECT_NE(answers.questions()[0].text.astr().find("This Type has 2 instances"),
              std::string::npos)
        << answers.questions()[0].text.astr();
    EXPECT_NE(m_doc->getElement(m_typeA->id()), nullptr);
  }
  {
    ScriptedAnswerSource answers{IDYES};
    ScopedAnswerSource scoped(&answers);
    const ElementId id = m_typeA->id();
    tree().selectItem(item(">>Types>>Type A>>"));
    tree().onDelete();
    EXPECT_EQ(m_doc->getElement(id), nullptr);
    EXPECT_FALSE(undo()->isInATransaction());
    EXPECT_TRUE(m_frame->isActive()) << "the browser is the active frame again";
  }
  {
    // Without instances nothing is asked.
    ScriptedAnswerSource answers;
    ScopedAnswerSource scoped(&answers);
    const ElementId id = m_typeB->id();
    tree().OnUpdate();
    tree().selectItem(item(">>Types>>Type B>>"));
    tree().onDelete();
    EXPECT_TRUE(answers.questions().empty());
    EXPECT_EQ(m_doc->getElement(id), nullptr);
  }
}

TEST_F(BrowserEditingTest, DeletingViewsAndViewports) {
  // A view without a window goes in one transaction.
  const int items = undo()->getNumUndoItems();
  const ElementId plan = m_plan->id();
  tree().selectItem(item(">>Views>>Level 1>>"));
  tree().onDelete();
  EXPECT_EQ(m_doc->getElement(plan), nullptr);
  EXPECT_EQ(undo()->getNumUndoItems(), items + 1);
  tree().OnUpdate();
  // An open one goes with its window.
  const ElementId section = m_section->id();
  openWindow(section, 200, 100);
  const int windows = m_shell.getViewCount();
  tree().selectItem(item(">>Views>>Section 1>>"));
  tree().onDelete();
  EXPECT_EQ(m_doc->getElement(section), nullptr);
  EXPECT_EQ(m_shell.getViewCount(), windows - 1);
  // A viewport is deleted without a question.
  tree().OnUpdate();
  const ElementId viewport = m_viewport->id();
  tree().selectItem(item(">>Sheets>>Viewport>>"));
  tree().onDelete();
  EXPECT_EQ(m_doc->getElement(viewport), nullptr);
  // The only open view may not go: 38577, nothing changes.
  tree().OnUpdate();
  closeChildFrame(m_sheetWindow);
  ScriptedAnswerSource answers;
  ScopedAnswerSource scoped(&answers);
  tree().selectItem(item(">>Views>>Model>>"));
  const int before = undo()->getNumUndoItems();
  tree().onDelete();
  runQueuedFunctions();
  ASSERT_EQ(answers.questions().size(), 1u);
  EXPECT_EQ(answers.questions()[0].id, 38577u);
  EXPECT_NE(m_doc->getElement(m_view->id()), nullptr);
  EXPECT_EQ(undo()->getNumUndoItems(), before);
}

TEST_F(BrowserEditingTest, ACopyThatCannotBeMadeIsAbortedAndOpensNothing) {
  // This layer's tests have no document exchange: the copy fails.
  const int items = undo()->getNumUndoItems();
  const size_t requests = m_shell.getGotoDBViewRequests().size();
  EXPECT_FALSE(MFCTreeView::makeCopyOfDBView(m_plan->id(), m_doc, true, true, 0, 0).isValid());
  EXPECT_FALSE(undo()->isInATransaction());
  EXPECT_EQ(undo()->getNumUndoItems(), items);
  EXPECT_EQ(m_shell.getGotoDBViewRequests().size(), requests);
  ScopedThrowingCrashHandler crash;
  EXPECT_THROW(MFCTreeView::makeCopyOfDBView(m_sheet->id(), m_doc, true, true, 0, 0),
               DbgCrashException)
      << "a drafting view is never copied";
}

TEST_F(BrowserEditingTest, RenamingASheetGoesThroughItsTitleDialog) {
  struct Case {
    const char* number;
    const char* name;
    unsigned message;
    const char* label;
  };
  const Case cases[] = {
      {"A102", "Plans", 0, "A102 - Plans"},      // unchanged: nothing happens
      {"  ", "Plans", 10850, "A102 - Plans"},    // empty after trimming
      {"A102", "Pl:ans", 10911, "A102 - Plans"}, // prohibited
      {"A101", "Plans", 10940, "A102 - Plans"},  // another sheet's number
      {" A103 ", " Elevations ", 0, "A103 - Elevations"},
  };
  const ElementId sheetId = m_numbered->id();
  for (const Case& c : cases) {
    ScriptedAnswerSource answers;
    ScopedAnswerSource scoped(&answers);
    m_dialogs.number = AString(c.number);
    m_dialogs.name = AString(c.name);
    const int items = undo()->getNumUndoItems();
    tree().selectItem(tree().getHandleFromElemId(sheetId));
    tree().onRename();
    runQueuedFunctions();
    EXPECT_EQ(tree().getEditedItem(), nullptr) << "a sheet has no label edit";
    ASSERT_EQ(answers.questions().size(), c.message ? 1u : 0u) << c.number;
    if (c.message) {
      EXPECT_EQ(answers.questions()[0].id, c.message) << c.number;
    }
    EXPECT_EQ(tree().getHandleFromElemId(sheetId)->label.astr(), c.label) << c.number;
    EXPECT_FALSE(undo()->isInATransaction());
    EXPECT_EQ(undo()->getNumUndoItems(),
              items + (c.message || c.label == std::string("A102 - Plans") ? 0 : 1));
  }
  EXPECT_EQ(m_dialogs.shownNumber.astr(), "A102") << "the dialog shows the values of the sheet";
  // (An aborted transaction puts back a copy of the sheet: it is looked up again.)
  EXPECT_EQ(dynamic_cast<NumberedSheet*>(m_doc->getElement(sheetId))->m_number.astr(), "A103");
}

TEST_F(BrowserEditingTest, LabelEditsStartOnlyWhereTheyMay) {
  EXPECT_FALSE(tree().onBeginLabelEdit(item(">>Sheets>>A101>>")))
      << "sheets are renamed by their dialog";
  EXPECT_FALSE(tree().onBeginLabelEdit(item(">>Types>>"))) << "folders";
  tree().selectItem(item(">>Views>>Level 1>>"));
  tree().onRename();
  ASSERT_EQ(tree().getEditedItem(), item(">>Views>>Level 1>>"));
  // Ended by losing the focus: nothing is renamed.
  const AString text("Somewhere");
  EXPECT_EQ(tree().onEndLabelEdit(&text, false), 0);
  EXPECT_EQ(tree().getEditedItem(), nullptr);
  EXPECT_EQ(tree().onEndLabelEdit(&text), 0) << "no edit is running";
  // A new type is selected quietly and its edit starts.
  m_journal.startRecording();
  tree().startRenameForNewSymbol(m_typeB->id());
  const std::string recorded = m_journal.stopRecording();
  EXPECT_EQ(tree().getSelectedItem(), item(">>Types>>Type B>>"));
  EXPECT_EQ(tree().getEditedItem(), item(">>Types>>Type B>>"));
  EXPECT_EQ(recorded.find("SelChange"), std::string::npos) << recorded;
  ASSERT_EQ(m_doc->getModScope()->getSize(), 1);
}

TEST_F(BrowserEditingTest, ContextMenusMergeTheElementsAndTheBrowsersItems) {
  auto ids = [&](const char* path) { return tree().buildContextMenu(item(path)).commandIds(); };
  using Ids = std::vector<unsigned>;
  EXPECT_TRUE(ids(">>Types>>").empty()) << "folders have no menu";
  EXPECT_EQ(ids(">>Sheets>>Viewport>>"),
            (Ids{MFCTreeView::kDeleteCommand, MFCTreeView::kPropertiesCommand}));
  const Ids popup{MFCTreeView::kCopyCommand, MFCTreeView::kDeleteCommand,
                  MFCTreeView::kRenameCommand, MFCTreeView::kPropertiesCommand};
  EXPECT_EQ(ids(">>Types>>Type A>>"), popup);
  // A view's own menu comes first, a separator between the groups.
  MFCTreeView::setElementMenu(376, {{33200, AString("&Open"), {}}});
  const CMenu menu = tree().buildContextMenu(item(">>Views>>Level 1>>"));
  ASSERT_EQ(menu.items().size(), 7u);
  EXPECT_EQ(menu.items()[0].id, 33200u);
  EXPECT_TRUE(menu.items()[1].isSeparator());
  // The chosen command reaches the browser: Rename starts the label edit.
  tree().selectItem(item(">>Views>>Level 1>>"));
  tree().doContextMenu(item(">>Views>>Level 1>>"), MFCTreeView::kRenameCommand);
  EXPECT_EQ(tree().getEditedItem(), item(">>Views>>Level 1>>"));
  EXPECT_FALSE(tree().isContextMenuUp());
}

TEST_F(BrowserEditingTest, DraggingAViewShowsWhereItMayLand) {
  EXPECT_FALSE(tree().onBeginDrag(item(">>Sheets>>A101>>"))) << "a sheet is not dragged";
  ASSERT_TRUE(tree().onBeginDrag(item(">>Views>>Level 1>>")));
  EXPECT_TRUE(tree().isDragging());
  tree().onDragMove(item(">>Views>>Section 1>>"), nullptr);
  EXPECT_EQ(tree().getDragCursor(), MFCTreeView::kDragNoCursor);
  EXPECT_EQ(tree().getDropHighlight(), nullptr);
  tree().onDragMove(item(">>Sheets>>A101>>"), nullptr);
  EXPECT_EQ(tree().getDragCursor(), MFCTreeView::kDragCopyCursor);
  EXPECT_EQ(tree().getDropHighlight(), item(">>Sheets>>A101>>"));
  tree().onDragMove(nullptr, m_sheetWindow);
  EXPECT_EQ(tree().getDragCursor(), MFCTreeView::kDragCopyCursor) << "over the sheet's window";
  // Released over nothing: nothing is recorded or placed.
  m_journal.startRecording();
  EXPECT_FALSE(tree().onDragEnd(item(">>Views>>Section 1>>"), m_window));
  EXPECT_EQ(m_journal.stopRecording().find("DropSelectionTo"), std::string::npos);
  EXPECT_FALSE(tree().isDragging());
  EXPECT_FALSE(undo()->isInATransaction());
  // Released over the sheet's window: the view is placed there.
  ASSERT_TRUE(tree().onBeginDrag(item(">>Views>>Level 1>>")));
  m_journal.startRecording();
  EXPECT_TRUE(tree().onDragEnd(nullptr, m_sheetWindow));
  EXPECT_NE(m_journal.stopRecording().find("\"DropSelectionTo\""), std::string::npos);
  EXPECT_TRUE(undo()->isInATransaction()) << "the placing tool runs";
  getDocEditMgr()->abortEditors(nullptr);
}

TEST_F(BrowserEditingTest, TheBuildingModuleFillsTheTreeFromTheDocument) {
  begin();
  m_plan->renameView(AString("Level 1"), false);
  m_sheet->renameView(AString("A101"), false);
  m_onSheet->renameView(AString("Detail"), false);
  end();
  MFCTreeView moduleTree(&m_shell);
  moduleTree.OnUpdate();
  for (const char* path : {">>Views>>Level 1>>", ">>Sheets>>A101>>", ">>Sheets>>A101>>Detail>>",
                           ">>Sheets>>A102 - Plans>>", ">>Families>>Other Types>>Type A>>"})
    EXPECT_NE(moduleTree.getHandleFromItemPath(AString(path)), nullptr) << path;
  struct Kind {
    const char* path;
    int kind;
    ElementId id;
  };
  for (const Kind& k :
       {Kind{">>Views>>Level 1>>", MFCTreeView::kViewItem, m_plan->id()},
        Kind{">>Sheets>>", MFCTreeView::kSheetsFolder, ElementId()},
        Kind{">>Sheets>>A101>>Detail>>", MFCTreeView::kViewportItem, m_viewport->id()},
        Kind{">>Families>>Other Types>>Type B>>", MFCTreeView::kTypeItem, m_typeB->id()}}) {
    const MFCTreeView::Item* at = moduleTree.getHandleFromItemPath(AString(k.path));
    ASSERT_NE(at, nullptr) << k.path;
    EXPECT_EQ(at->kind, k.kind) << k.path;
    EXPECT_EQ(at->id, k.id) << k.path;
  }
  // A sheet's own view shows under the sheets, never among the views.
  EXPECT_EQ(moduleTree.getHandleFromItemPath(AString(">>Views>>A101>>")), nullptr);
  // A rebuild keeps the selection and follows a rename.
  moduleTree.selectItem(moduleTree.getHandleFromItemPath(AString(">>Views>>Level 1>>")));
  begin();
  m_plan->renameView(AString("Level 0"), false);
  end();
  moduleTree.OnUpdate();
  EXPECT_EQ(MFCTreeView::getItemPathFromHandle(moduleTree.getSelectedItem()).astr(),
            ">>Views>>Level 0>>");
}

TEST_F(BrowserEditingTest, TheFramesOfferCommandsToTheDialogBarsThenToTheActiveBrowser) {
  auto run = [&](unsigned id) { return testMainFrame().OnCmdMsg(id, CN_COMMAND, nullptr); };
  // A dialog bar that takes the command ends the routing.
  m_dialogs.barCommand = MFCTreeView::kRenameCommand;
  m_frame->activateFrame();
  tree().selectItem(item(">>Views>>Level 1>>"));
  EXPECT_TRUE(run(MFCTreeView::kRenameCommand));
  EXPECT_EQ(tree().getEditedItem(), nullptr) << "the bar had it";
  // Otherwise the active browser's tree has it.
  m_dialogs.barCommand = 0;
  EXPECT_TRUE(run(MFCTreeView::kRenameCommand));
  EXPECT_EQ(tree().getEditedItem(), item(">>Views>>Level 1>>"));
  tree().onEndLabelEdit(nullptr);
  // Help never reaches the bars; the browser's frame refuses context help.
  m_dialogs.barCommands.clear();
  run(57670);
  EXPECT_TRUE(m_dialogs.barCommands.empty());
  CCmdUI ui(57669);
  EXPECT_FALSE(testMainFrame().OnCmdMsg(57669, CN_UPDATE_COMMAND_UI, &ui));
  // With the browser's frame inactive the tree is left out.
  m_frame->deactivateFrame();
  tree().selectItem(item(">>Views>>Level 1>>"));
  run(MFCTreeView::kRenameCommand);
  EXPECT_EQ(tree().getEditedItem(), nullptr);
}

} // namespace
