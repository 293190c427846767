// A document with one 3D view opened in a headless graphic window of 400 x 300 pixels.
#pragma once

#include "canvas/Canvas.h"
#include "canvas/CanvasTestKit.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "support/JournalTestKit.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/BBoxComputer.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"
#include "vospin/ViewDisplayMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// The 3D view the windows show: the canvas kit's, whose `underlays` are drawn as underlay.
using FixtureView = KitView;

/// The mouse events of a recorded journal (its "QelJrn.MouseMove", "QelJrn.LButtonDown" ...
/// lines).
inline size_t recordedMouseLines(const std::string& journal) {
  size_t n = 0;
  for (size_t at = journal.find("QelJrn."); at != std::string::npos;
       at = journal.find("QelJrn.", at + 7)) {
    const size_t end = journal.find(' ', at);
    const std::string verb =
        journal.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
    if (verb == "MouseMove" || verb.find("Button") != std::string::npos) ++n;
  }
  return n;
}

class CanvasFixture : public ::testing::Test {
protected:
  explicit CanvasFixture(UnitsType units = UT_Metric) {
    m_shell.OnNewDocument(units);
    m_doc = m_shell.getADocument();
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    m_view = new FixtureView(m_doc);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    m_window = openWindow(m_view->id(), 400, 300);
    m_canvas = m_window->getCanvas();
  }
  ~CanvasFixture() override { setActiveCView(nullptr); }
  std::vector<std::string> warnings() const { return m_warnings.reports(); }
  /// A window of `width` by `height` pixels on `view`, made the active one.
  MFCView* openWindow(ElementId view, int width, int height) {
    m_doc->setDBViewIdForNextWindow(view);
    auto* window = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
    window->setClientSize(width, height);
    setActiveCView(window);
    return window;
  }
  /// Gives `element` model graphics of one line from a to b (inside a transaction).
  void giveLineGraphics(Element* element, const Vec3& a, const Vec3& b) {
    ::giveLineGraphics(m_doc, element, a, b);
  }
  void projRect(double* lb, double* rt) const { m_canvas->getProjRect(lb, rt); }
  /// Runs `f` in a transaction of its own.
  template <class F> void transaction(F f) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    f();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  /// Has `view` drawn through OpenGL, through the device context, both or neither, in a
  /// transaction of its own.
  void setViewDisplay(DBView* view, bool openGL, bool gdi) {
    transaction([&] {
      ViewDisplayMgr* display = view->getViewDisplayMgrForWrite();
      display->setUseOpenGL(openGL);
      display->setUseGDI(gdi);
    });
  }

  ScopedWarnCapture m_warnings;
  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  FixtureView* m_view = nullptr;
  MFCView* m_window = nullptr;
  Canvas* m_canvas = nullptr;
};
