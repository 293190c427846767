// The grid layer's registration: it takes the shell's seam over, serving the grid kit's
// factory and the view kinds of schedules, and hands everything else on to the extensions
// registered before it (the dialogs').

#include "grid/GridLayer.h"

#include "grid/AGridView.h"
#include "grid/CSmallGridControlFactory.h"
#include "grid/GridViewDialogBar.h"
#include "grid/GridViewMaker.h"
#include "grid/JournalGrid.h"
#include "grid/JournalGridControl.h"
#include "grid/ScheduleHost.h"
#include "grid/SettingsDialogs.h"
#include "shell/application/ShellExtensions.h"

namespace {

class GridShellExtensions : public ShellExtensions {
public:
  void setNext(ShellExtensions* next) { m_pNext = next; }

  int runDialog(ShellDialog dialog, ShellDialogData& data) override {
    int answer = IDCANCEL;
    // The layer's own settings dialogs get the first try. The answer is used only when the call
    // reports the dialog as its own; otherwise the next extension runs it, and with none the
    // result is IDCANCEL.
    if (runGridSettingsDialog(dialog, data, &answer)) return answer;
    return m_pNext ? m_pNext->runDialog(dialog, data) : IDCANCEL;
  }
  void* cellControlFactory() override {
    // Handed to the kit once, before any grid exists.
    static CSmallGridControlFactory s_factory;
    static bool s_installed = false;
    // The flag keeps gridInit to the first call, while later calls hand out the same factory
    // object.
    if (!s_installed) {
      gridInit(&s_factory);
      s_installed = true;
    }
    return &s_factory;
  }
  CView* createViewOfKind(int viewDataType, MFCDoc* document) override {
    if (CView* view = createGridLayerView(viewDataType, document)) return view;
    return m_pNext ? m_pNext->createViewOfKind(viewDataType, document) : nullptr;
  }
  bool openUndoList(ADocument* doc, bool undo, CToolBar* toolbar, int buttonIndex,
                    const CRect& buttonOnScreen) override {
    return m_pNext && m_pNext->openUndoList(doc, undo, toolbar, buttonIndex, buttonOnScreen);
  }
  bool warnIfManyOpenViews(MFCDoc* document) override {
    // With no next extension this answers true, unlike the other yes/no calls here, which then
    // answer false.
    return !m_pNext || m_pNext->warnIfManyOpenViews(document);
  }
  bool isInPlaceFamilyDocument(ADocument* doc) override {
    return m_pNext && m_pNext->isInPlaceFamilyDocument(doc);
  }
  int suspendInPlaceFamilyForSave(ADocument* doc, Owner<PostSaveAction>* resume) override {
    return m_pNext ? m_pNext->suspendInPlaceFamilyForSave(doc, resume) : 0;
  }
  void quitInPlaceFamily(ADocument* doc) override {
    if (m_pNext) m_pNext->quitInPlaceFamily(doc);
  }
  void modelClosing(ADocument* doc) override {
    // The layer drops its own schedules for the document first, then passes the closing on, so
    // both sides hear of it.
    forgetModuleSchedules(doc);
    if (m_pNext) m_pNext->modelClosing(doc);
  }
  ReplaceOrMerge askReplaceOrMerge(const AString& text) override {
    return m_pNext ? m_pNext->askReplaceOrMerge(text) : ReplaceOrMerge::Cancel;
  }
  bool routeCommandToDialogBars(unsigned id, int code, void* extra) override {
    return m_pNext && m_pNext->routeCommandToDialogBars(id, code, extra);
  }

private:
  // The extension that was installed before this one, not owned. Null marks the end of the chain,
  // and each forwarding method then gives its own default.
  ShellExtensions* m_pNext = nullptr;
};

} // namespace

void registerGridLayer() {
  registerGridJournal();
  registerGridControlEvents();
  GridViewDialogBar::registerTemplate();
  // The shell's active view is looked up at each call rather than once, so a replayed line goes to
  // the view active at that moment.
  setActiveGridViewCoreSource([]() -> JournalGridCore* {
    AGridView* view = AGridView::getActiveAGridView();
    return view ? view->getJournalGridCore() : nullptr;
  });
  static GridShellExtensions s_extensions;
  ShellExtensions* current = ShellExtensions::get();
  // When this extension is already on top, linking it to the current one would make it its own
  // successor, and a call it does not handle would recurse without end.
  if (current == &s_extensions) return;
  // The link is set before installing, so no call can reach this extension while the earlier ones
  // are cut off.
  s_extensions.setNext(current);
  ShellExtensions::install(&s_extensions);
}
