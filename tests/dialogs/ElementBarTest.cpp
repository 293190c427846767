// An element bar of one element follows the active document's selection: cleared when it
// is empty or its first element is gone, shown the first element otherwise, and only
// refreshed while the selection holds dialog-bar updates back.

#include "canvas/ModScope.h"
#include "dialogs/ADialogBar.h"
#include "dialogs/DialogTemplate.h"
#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "support/TestMainFrame.h"
#include "tarnel/Owner.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/Pick.h"

#include <gtest/gtest.h>

#include <algorithm>

// The view of the bar's window.
class BarView : public DBView {
  DECLARE_SERIAL(BarView)
public:
  BarView() = default;
  explicit BarView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(BarView, DBView)
ADDTable BarView::describe() { return ADDTable(1); }

namespace {

constexpr unsigned kBarTemplate = 60311;

const bool templateRegistered = [] {
  registerDialogTemplate(DialogTemplate{kBarTemplate, {}, L"", WS_DISABLED, 120, 24});
  return true;
}();

// What the bar was told.
class OneElementBar : public ElemDialogBar {
public:
  OneElementBar() : ElemDialogBar(kBarTemplate, 0, kOneElement) {}
  void DoDataExchange(CDataExchange*) override { ++refreshed; }
  void onSelectionChanged(Element* element) override {
    shown.push_back(element ? element->id().asInt() : -1);
  }
  void onClearBar() override { ++cleared; }
  void reset() {
    refreshed = cleared = 0;
    shown.clear();
  }
  int refreshed = 0, cleared = 0;
  std::vector<int> shown;
};

TEST(ElementBar, AOneElementBarIsClearedShownAndRefreshedAsTheSelectionSays) {
  testMainFrame();
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  doc->beginUndoTransaction(33041, ElementId(), false);
  const ElementId view = (new BarView(doc))->id();
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  ElementId other;
  const ElemRecIterTestTrue everyElement;
  ElemRecIterAll iter(everyElement);
  for (doc->getElemTable().initIter(&iter); !iter.isDone() && !other.isValid(); iter.increment())
    if (iter.elementId() != view) other = iter.elementId();
  ASSERT_TRUE(view.isValid() && other.isValid());
  doc->setDBViewIdForNextWindow(view);
  auto* window = static_cast<MFCView*>(shell.addView(Owner<CView>(new MFCView(&shell))));
  setActiveCView(window);
  ModScope* scope = doc->getModScope();
  ASSERT_NE(scope, nullptr);
  OneElementBar bar;
  ASSERT_TRUE(bar.createBar(nullptr));

  struct Row {
    const char* what;
    std::vector<int> selected; // element ids, first first; 0: one that does not exist
    bool updates;              // the selection lets dialog bars update
    int cleared, refreshed;
    std::vector<int> shown;
  };
  const Row rows[] = {
      {"nothing selected", {}, true, 1, 0, {}},
      {"one element", {other.asInt()}, true, 0, 1, {other.asInt()}},
      // The selection keeps its entries in id order: the first is the lower id.
      {"the first of two",
       {view.asInt(), other.asInt()},
       true,
       0,
       1,
       {std::min(view.asInt(), other.asInt())}},
      {"updates held back", {other.asInt()}, false, 0, 1, {}},
      {"the first element gone", {999999}, true, 1, 1, {}},
  };
  for (const Row& r : rows) {
    scope->pushUpdateDialogBars(false);
    scope->clearSelected();
    for (int id : r.selected) scope->addSelected(new Pick(ElementId(id)), view);
    scope->popUpdateDialogBars();
    scope->pushUpdateDialogBars(r.updates);
    bar.reset();
    bar.notifyChangedModScope();
    scope->popUpdateDialogBars();
    EXPECT_EQ(bar.cleared, r.cleared) << r.what;
    EXPECT_EQ(bar.refreshed, r.refreshed) << r.what;
    EXPECT_EQ(bar.shown, r.shown) << r.what;
  }
  scope->clearSelected();
  setActiveCView(nullptr);
}

} // namespace
