/// \file UndoShellDocument.h
/// The undo fixture on the program's shell document, with its windows: for the undo tests of
/// the shell and of the layers above it.
#pragma once

#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "views/UndoViewDocument.h"

#include <memory>

class UndoShellTest : public UndoViewDocTest {
protected:
  UndoShellTest() : UndoViewDocTest(makeShell) {}
  ~UndoShellTest() override { setActiveCView(nullptr); }

  static std::unique_ptr<ShellDocument> makeShell(ADocument** doc) {
    auto shell = std::make_unique<MFCDoc>();
    shell->OnNewDocument(UT_Metric);
    *doc = shell->getADocument();
    return shell;
  }
  MFCDoc* mfc() const { return &shell<MFCDoc>(); }
  /// Opens a window on the view and makes it the active one.
  CView* openActiveWindow(ElementId view) {
    m_doc->setDBViewIdForNextWindow(view);
    CView* window = mfc()->addView(Owner<CView>(new MFCView(mfc())));
    setActiveCView(window);
    return window;
  }
};
