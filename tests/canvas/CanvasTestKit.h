/// \file CanvasTestKit.h
/// What the canvas tests share: a window and a frame as a canvas sees them (fakes that note
/// what they are asked), and a fixture of a new project with one 3D view shown by a canvas
/// in a 400 x 300 pixel window, made the active canvas. No shell class takes part: input
/// reaches the editor stacks as the shell's window hands it on.
#pragma once

#include "canvas/Canvas.h"
#include "canvas/CanvasWindow.h"
#include "canvas/ViewFrame.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "model/GroupHelper.h"
#include "model/MoveHelper.h"
#include "support/TestShell.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/WindowState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// A 3D view; the elements it lists in `underlays` are drawn as underlay (visibility 3).
class KitView : public DBView {
  DECLARE_SERIAL(KitView)
public:
  KitView() = default;
  explicit KitView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
  int getElementVisibility(ElementId id) const override {
    return underlays.contains(id) ? 3 : DBView::getElementVisibility(id);
  }
  qel::Set<ElementId> underlays;
};

/// The frame of the window: the document, a placement the canvas may change, and the
/// visible rectangle, which is the canvas's own.
class FakeFrame : public ViewFrame {
public:
  explicit FakeFrame(ADocument* doc) : m_doc(doc) {}
  ADocument* getFrameDocument() const override { return m_doc; }
  int getShowCommand() const override { return m_show; }
  void setShowCommand(int command) override { m_show = command; }
  const WindowRect& getFrameRect() const override { return m_rect; }
  void setFrameRect(const WindowRect& rect) override { m_rect = rect; }
  const WindowRect& getMainClientRect() const override { return m_mainClient; }
  void getVisibleProjRect(double* leftBottom, double* rightTop) const override;

  ADocument* m_doc;
  Canvas* m_canvas = nullptr;
  int m_show = ShowCommand::kShowNormal;
  WindowRect m_rect{0, 0, 400, 300};
  WindowRect m_mainClient{0, 0, 1024, 768};
};

/// The window a canvas draws in, of a client size the test sets; it counts what the canvas
/// asks of it. Client points are page points with y turned up, as in the shell's window.
class FakeWindow : public CanvasWindow {
public:
  void getClientSize(int* width, int* height) const override {
    *width = m_width;
    *height = m_height;
  }
  void clientToPage(int x, int y, double* page) const override {
    page[0] = x;
    page[1] = -y;
    page[2] = 0.0;
  }
  bool zoomAndCenterRect(const double* corner1, const double* corner2) override;
  void zoomFit() override { ++m_fits; }
  void invalidate(bool erase) override {
    ++m_invalidations;
    m_lastErase = erase;
  }
  void updateWindow() override {}
  void setCapture() override { m_captured = true; }
  void releaseCapture() override { m_captured = false; }
  void setFocus() override { ++m_focusCalls; }
  void setCursor(long resourceId) override { m_cursor = resourceId; }
  void setStandardCursor(const char* name) override { m_standardCursor = name; }
  void restoreCursor() override { m_cursor = -1; }
  void viewChanged() override { ++m_viewChanges; }
  void setClientSize(int width, int height) {
    m_width = width;
    m_height = height;
  }

  Canvas* m_canvas = nullptr;
  int m_width = 400;
  int m_height = 300;
  int m_fits = 0;
  int m_invalidations = 0;
  int m_focusCalls = 0;
  int m_viewChanges = 0;
  bool m_lastErase = false;
  bool m_captured = false;
  long m_cursor = -1;
  std::string m_standardCursor;
};

/// Gives `element` model graphics of one line from a to b (inside a transaction).
void giveLineGraphics(ADocument* doc, Element* element, const Vec3& a, const Vec3& b);

/// Shows `view` in `canvas` as a plan: x to the right, y up, looking down, at twenty pixels
/// a model unit whatever the view's scale, the model's origin at client point (100, 150).
/// The view's frame changes in a transaction of its own.
void showPlan(ADocument* doc, DBView* view, Canvas* canvas);
/// The client point (whole pixels) of `canvas` that shows the model point (x, y, 0).
void clientOfModel(const Canvas* canvas, double x, double y, int* cx, int* cy);

/// A new project (metric unless told), one 3D view and a canvas on it in a fake window,
/// active.
class CanvasKitTest : public ::testing::Test {
protected:
  explicit CanvasKitTest(UnitsType units = UT_Metric);
  ~CanvasKitTest() override;

  /// A canvas on `view` in a new fake window of `width` by `height` pixels, made the active
  /// canvas; the fixture keeps it.
  Canvas* openCanvas(ElementId view, int width, int height);
  /// Hands a mouse event to the running tool as the window does: the model point and view
  /// vectors of the client point in the active canvas, to the view's tool stack, else the
  /// document's. Answers the tool's result (0 when no tool runs).
  int mouse(int kind, unsigned flags, int x, int y);
  /// The same at the client point of the first canvas that shows the model point (x, y, 0).
  int at(int kind, unsigned flags, double x, double y);
  /// Hands a typed character to the running tool as the window does, to the same stack as
  /// the mouse. Answers the tool's result (0 when no tool runs).
  int key(unsigned ch, bool ctrl, bool shift);
  /// Hands Shift (16) or Control (17) going down or up to the running tool as the window
  /// does. Answers the tool's result (0 when no tool runs).
  int metaKey(unsigned key, bool down);
  /// The prompt the window's status bar shows: the running tool's, else "Ready".
  std::string statusText() const;
  /// Starts `tool` (taken over) on the document's tool stack for `command`.
  int startTool(Editor* tool, int command);
  /// Makes `canvas` the one the canvas layer finds active (none for nullptr), without
  /// activating it, as the shell's window does when another window becomes the active one.
  void makeActive(Canvas* canvas);
  /// Starts `tool` (taken over) on the view tool stack for `command`.
  int startViewTool(Editor* tool, int command);
  /// Gives `element` model graphics of one line from a to b (inside a transaction).
  void giveLineGraphics(Element* element, const Vec3& a, const Vec3& b) {
    ::giveLineGraphics(m_doc, element, a, b);
  }

  std::vector<std::string> warnings() const { return m_warnings.reports(); }
  /// The first canvas's visible rectangle in projection coordinates.
  void projRect(double* lb, double* rt) const { m_canvas->getProjRect(lb, rt); }

  /// A canvas with its window and frame, the window's parts as the canvas sees them.
  struct Shown {
    Owner<FakeWindow> window;
    Owner<FakeFrame> frame;
    Owner<Canvas> canvas;
  };

  ScopedWarnCapture m_warnings;
  TestShell m_shell;
  ADocument* m_doc = nullptr;
  KitView* m_view = nullptr;
  std::vector<Shown> m_shown;
  /// The first canvas, on m_view, its window and its frame.
  Canvas* m_canvas = nullptr;
  FakeWindow* m_window = nullptr;
  FakeFrame* m_frame = nullptr;
};

/// An element with a position; it may carry members when it moves (a group).
class MovableElem : public Element {
  DECLARE_SERIAL(MovableElem)
public:
  MovableElem() = default;
  explicit MovableElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const v, Arr<Atom>* atoms) override {
    if (atoms) return; // only asked what would change
    preTouchElement();
    m_x += v[0];
    m_y += v[1];
    ++moves;
    if (m_drawn) refreshGraphics();
  }
  /// Base graphics: a short line from the position along x.
  void refreshGraphics();
  DialogBarFunc getDialogBarFunc(ADocument*, Element*) override { return m_barFactory; }
  DialogBarFunc m_barFactory = nullptr;
  const GroupHelper* getGroupHelper() const override {
    return m_group.members.isEmpty() ? nullptr : &m_group;
  }
  GroupHelper* getGroupHelper() override { return m_group.members.isEmpty() ? nullptr : &m_group; }

  struct Group : GroupHelper {
    void getMemberIds(Arr<ElementId>* ids) const override {
      for (ElementId id : members) ids->append(id);
    }
    bool areMembersTotalParents() const override { return false; }
    bool processMembersForMove(int) const override { return true; }
    Arr<ElementId> members;
  };

  bool m_drawn = false;
  double m_x = 0.0;
  double m_y = 0.0;
  int moves = 0;
  Group m_group;
};

/// A movable element at (x, y), added in a transaction of its own.
MovableElem* addMovable(ADocument* doc, double x, double y, bool drawn = false);
