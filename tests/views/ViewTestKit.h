/// \file ViewTestKit.h
/// What the views' tests share: a document of the headless shell, an element kind whose
/// graphics the test controls, a view kind of a chosen type, and a recording canvas link.
#pragma once

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "params/Symbol.h"
#include "support/TestShell.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/StoredDomain.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/ViewCanvasLink.h"
#include "views/Viewer.h"
#include "vospin/BBoxComputer.h"
#include "vospin/DisplayInfo.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

/// How a test element answers a view's request for its graphics.
enum class Gen : int32_t {
  Base = 0,      ///< no view-specific graphics: the base graphics are used
  Invisible = 1, ///< reports itself not visible
  Throw = 2,     ///< fails with an exception
  Specific = 3,  ///< view-specific graphics: a short line at the element's base line
  Reenter = 4,   ///< asks the view to clean itself again
};
template <> struct StoredDomain<Gen> : StoredRange<0, 4> {};

class VTElem : public Element {
  DECLARE_SERIAL(VTElem)
public:
  VTElem() = default;
  explicit VTElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  ElementId getCategoryId() const override { return m_category; }
  GRep* generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>*) override {
    ++s_generated;
    switch (m_gen) {
    case Gen::Invisible: *visible = false; return nullptr;
    case Gen::Throw: throw std::runtime_error("no graphics");
    case Gen::Specific: {
      auto* rep = new GRep;
      rep->setObjectType(GElement::kModelObjectType);
      rep->addNode(Owner<GNode>(new GLine({0, 0, 0}, {1, 0, 0})));
      return rep;
    }
    case Gen::Reenter: const_cast<DBView*>(view)->cleanDBView(); return nullptr;
    default: return nullptr;
    }
  }

  ElementId m_category;
  Gen m_gen = Gen::Base;
  static int s_generated;
};

/// A type of elements, as the project browser lists types.
class VTType : public Symbol {
  DECLARE_SERIAL(VTType)
public:
  VTType() = default;
  explicit VTType(const ControlledDocAccess& access) : Symbol(access) {}
};

/// An instance of a type.
class VTInstance : public VTElem {
  DECLARE_SERIAL(VTInstance)
public:
  VTInstance() = default;
  VTInstance(const ControlledDocAccess& access, ElementId master)
      : VTElem(access), m_master(master) {}
  ElementId getMasterSymbolId() const override { return m_master; }
  ElementId m_master;
};

class VTView : public DBView {
  DECLARE_SERIAL(VTView)
public:
  VTView() = default;
  VTView(ADocument* doc, ViewType type, ElementId viewer = ElementId())
      : DBView(doc, viewer, ElementId()), m_type(type) {}
  ViewType getViewType() const override { return m_type; }
  using DBView::setDefaultOutline;

  ViewType m_type = VT_ThreeD;
};

/// A canvas of the recording link: the drawing it shows, its active viewport, whether its
/// drawing is clean, and what it was told.
struct FakeCanvas {
  ElementId drawing;
  ElementId view;
  ADocument* doc = nullptr; ///< the window's document, which command handlers take
  int activeViewport = 0;
  bool clean = true;
  int contentsUpdates = 0;
  int transforms = 0;
  int penClears = 0;
  int undrawCalls = 0;
  int undrawnGraphics = 0;
  int auxDrawCalls = 0;
  int titles = 0;
  std::vector<int> commands;
  bool destroyed = false;
};

class FakeLink : public ViewCanvasLink {
public:
  FakeLink() { m_previous = setViewCanvasLink(this); }
  ~FakeLink() override { setViewCanvasLink(m_previous); }

  FakeCanvas* add(ElementId drawing, ElementId view) {
    m_canvases.push_back(std::make_unique<FakeCanvas>());
    m_canvases.back()->drawing = drawing;
    m_canvases.back()->view = view;
    return m_canvases.back().get();
  }
  static CanvasBase* h(FakeCanvas* c) { return reinterpret_cast<CanvasBase*>(c); }
  static FakeCanvas* c(const CanvasBase* h) {
    return reinterpret_cast<FakeCanvas*>(const_cast<CanvasBase*>(h));
  }

  void getCanvases(const ADocument*, Arr<CanvasBase*>& out) const override {
    out.clear();
    for (const auto& canvas : m_canvases)
      if (!canvas->destroyed) out.append(h(canvas.get()));
  }
  CanvasBase* getActiveCanvas() const override { return m_active ? h(m_active) : nullptr; }
  ElementId getDBDrawingId(const CanvasBase* canvas) const override { return c(canvas)->drawing; }
  /// Command handlers receive a fake canvas as their canvas interface.
  ADocument* getADocument(const CanvasInterface* canvas) const override {
    return reinterpret_cast<const FakeCanvas*>(canvas)->doc;
  }
  ElementId getDBViewId(const CanvasBase* canvas) const override { return c(canvas)->view; }
  int getActiveViewportIndex(const CanvasBase* canvas) const override {
    return c(canvas)->activeViewport;
  }
  bool isGraphic(const CanvasBase*) const override { return true; }
  bool isClean(const CanvasBase* canvas) const override { return c(canvas)->clean; }
  void signalContentsUpdate(CanvasBase* canvas) override { ++c(canvas)->contentsUpdates; }
  void updateModelToProjTransformInfo(CanvasBase* canvas) override { ++c(canvas)->transforms; }
  void clearCachedCanvasPens(CanvasBase* canvas) override { ++c(canvas)->penClears; }
  void relinquishToUndrawList(CanvasBase* canvas, Arr<DisplayInfo>& infos) override {
    ++c(canvas)->undrawCalls;
    for (DisplayInfo& info : infos)
      if (info.getGRep()) {
        ++c(canvas)->undrawnGraphics;
        info.takeGRep();
      }
  }
  void addToAuxDrawList(CanvasBase* canvas, const Arr<ElementId>&) override {
    ++c(canvas)->auxDrawCalls;
  }
  void pickEditorElementsChanged(ADocument*, const Arr<ElementId>&) override {
    ++m_pickEditorCalls;
  }
  void updateFrameTitle(CanvasBase* canvas) override { ++c(canvas)->titles; }
  void sendCommand(CanvasBase* canvas, int command) override {
    c(canvas)->commands.push_back(command);
  }
  void setActiveViewport(CanvasBase* canvas, int index) override {
    c(canvas)->activeViewport = index;
  }
  void destroyCanvas(CanvasBase* canvas) override { c(canvas)->destroyed = true; }

  FakeCanvas* m_active = nullptr;
  int m_pickEditorCalls = 0;

private:
  ViewCanvasLink* m_previous = nullptr;
  std::vector<std::unique_ptr<FakeCanvas>> m_canvases;
};

/// A new project in the headless test shell.
inline ADocument* newProjectIn(TestShell& shell, UnitsType units) {
  return shell.newProject(units);
}

/// The views' fixture, in the test shell or (for tests of the layers above) in a real shell
/// document, for which those tests declare a `newProjectIn` of their own.
template <class Shell> class ViewFixtureIn : public ::testing::Test {
protected:
  explicit ViewFixtureIn(UnitsType units = UT_Metric) { m_doc = newProjectIn(m_shell, units); }
  ~ViewFixtureIn() override {
    for (const std::string& w : m_warnings.reports())
      if (!allowed(w)) ADD_FAILURE() << "unexpected warning: " << w;
  }
  bool allowed(const std::string& w) const {
    for (const std::string& a : m_allowedWarnings)
      if (w.find(a) != std::string::npos) return true;
    return false;
  }
  int warningsWith(const std::string& text) const {
    int n = 0;
    for (const std::string& w : m_warnings.reports())
      if (w.find(text) != std::string::npos) ++n;
    return n;
  }

  void begin() { m_doc->beginUndoTransaction(33041, ElementId(), false); }
  /// Regenerates, as every caller that changed the model must before it closes.
  void end() {
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }

  VTView* addView(ViewType type = VT_ThreeD) {
    begin();
    auto* view = new VTView(m_doc, type);
    end();
    return view;
  }
  /// An element whose base graphics are the line from a to b (model graphics unless told).
  VTElem* addElem(const Vec3& a, const Vec3& b, int32_t objectType = GElement::kModelObjectType,
                  Gen gen = Gen::Base) {
    begin();
    auto* e = new VTElem(ControlledDocAccess(m_doc));
    e->m_gen = gen;
    m_doc->addElement(e);
    auto* rep = new GRep;
    rep->setObjectType(objectType);
    rep->setElementId(e->id());
    rep->addNode(Owner<GNode>(new GLine(a, b)));
    rep->setBBox(BBoxComputer());
    ControlledDocAccess(m_doc).addGRep(e->id(), rep);
    end();
    return e;
  }
  void change(ElementId id) {
    begin();
    m_doc->changeAppearance(Arr<ElementId>{id});
    m_doc->regenerate();
    end();
  }

  ScopedWarnCapture m_warnings;
  std::vector<std::string> m_allowedWarnings;
  Shell m_shell;
  ADocument* m_doc = nullptr;
};

using ViewFixture = ViewFixtureIn<TestShell>;
