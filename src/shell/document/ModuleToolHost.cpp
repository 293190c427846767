// The program's side of the building modules' drawing tools: the click editor that hands a
// module's tool its clicks, the wall the stand-in module places and the 3D view it makes.
// The wall (two end points, the Walls category, drawn as its centre line) and the view are
// plain stored classes kept here, so that a document holding them reads in any run of the
// program, with or without the module loaded first.

#include "shell/document/ModuleToolHost.h"

#include "canvas/Editor.h"
#include "kelgar/PlanarFace.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/StandaloneElement.h"
#include "tarnel/ADDTable.h"
#include "tarnel/VecMath.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/Viewer3d.h"
#include "vospin/GCurve.h"
#include "vospin/GPoint.h"
#include "vospin/GRep.h"

#include <memory>

namespace {

constexpr int kWallsCategory = -2000011;
constexpr int kMarkParam = -1001203;
constexpr int kCommentsParam = -1010106;
// "Unnamed": the name Default 3D View looks for.
constexpr int kUnnamedViewName = 10682;

/// A straight wall between two points: what the stand-in's wall tool places.
class StandInWall : public StandaloneElement {
  DECLARE_SERIAL(StandInWall)
public:
  StandInWall() = default;
  StandInWall(ADocument* doc, const Vec3& start, const Vec3& end)
      : StandaloneElement(ControlledDocAccess(doc)), m_start(start), m_end(end) {}

  ElementId getCategoryId() const override { return ElementId(kWallsCategory); }
  GRep* generateGRep(const DBView*, bool* visible, qel::Set<ElementId>*) override {
    if (visible) *visible = true;
    auto* rep = new GRep;
    rep->setObjectType(GElement::kModelObjectType);
    rep->addNode(Owner<GNode>(new GLine(m_start, m_end)));
    addFaces(rep);
    return rep;
  }
  void move(const double* const vector, Arr<Atom>*) override {
    preTouchElement();
    const Vec3 by = vecFromArray(vector);
    m_start = vecAdd(m_start, by);
    m_end = vecAdd(m_end, by);
  }

private:
  // The wall stands on its centre line, kHeight high and kThickness thick; its faces are
  // what shaded and raytraced views show of it.
  static constexpr double kHeight = 3.0;
  static constexpr double kThickness = 0.2;

  void addFaces(GRep* rep) const {
    const Vec3 a = m_start, b = m_end;
    const Vec3 along = vecSub(b, a);
    const double length = vecLength(along);
    if (!(length > 0)) return;
    const Vec3 side = vecScale(Vec3{-along.y / length, along.x / length, 0.0}, kThickness / 2);
    const Vec3 up{0.0, 0.0, kHeight};
    const Vec3 corners[4] = {vecAdd(a, side), vecAdd(b, side), vecSub(b, side), vecSub(a, side)};
    auto face = [rep](std::initializer_list<Vec3> points) {
      Arr<GPoint> polygon;
      for (const Vec3& p : points) polygon.append(GPoint(p));
      rep->addNode(Owner<GNode>(new PlanarFace(polygon)));
    };
    for (int i = 0; i < 4; ++i) {
      const Vec3& p = corners[i];
      const Vec3& q = corners[(i + 1) % 4];
      face({p, q, vecAdd(q, up), vecAdd(p, up)});
    }
    face({vecAdd(corners[0], up), vecAdd(corners[1], up), vecAdd(corners[2], up),
          vecAdd(corners[3], up)});
  }

  GPoint m_start;
  GPoint m_end;
};

IMPLEMENT_SERIAL(StandInWall, Element)

/// The stand-in's 3D view: a view of every model element through a camera of its own.
class StandInView3d : public DBView {
  DECLARE_SERIAL(StandInView3d)
public:
  StandInView3d() = default;
  /// With a camera of its own, as a 3D view is raytraced through it.
  explicit StandInView3d(ADocument* doc)
      : DBView(doc, Viewer3d::makeDefaultViewer3d(doc, false)->id(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};

IMPLEMENT_SERIAL(StandInView3d, DBView)

ADDTable StandInView3d::describe() { return ADDTable(1); }

ADDTable StandInWall::describe() {
  return ADDTable(1).field<&StandInWall::m_start>("m_start").field<&StandInWall::m_end>("m_end");
}

/// Hands each left click's model point to the module's tool; the tool's answer is the
/// editor's result.
class ClickEditor : public Editor {
public:
  explicit ClickEditor(ModuleTool* tool) : m_tool(tool) {}
  int statusPrompt() override { return m_tool->statusPrompt(); }
  EditorResult onLButtonDown(MouseEvent* e) override {
    // The point the journal keeps is the one a replay clicks.
    e->journal(false);
    ADocument* doc = getADocument();
    return doc ? m_tool->onClick(doc, e->position) : -1;
  }

private:
  std::unique_ptr<ModuleTool> m_tool;
};

class ShellModuleToolHost : public ModuleToolHost {
public:
  Editor* newClickEditor(ModuleTool* tool) override {
    return tool ? new ClickEditor(tool) : nullptr;
  }

  int placeWall(ADocument* doc, const double* start, const double* end,
                int transactionName) override {
    if (!doc || !start || !end) return -1;
    const Vec3 a = vecFromArray(start), b = vecFromArray(end);
    if (almostEqual(a, b)) return -1;
    doc->beginUndoTransaction(transactionName, ElementId(), false);
    auto* wall = new StandInWall(doc, a, b);
    doc->addElement(wall, ElementId());
    // A wall has a mark and comments, empty until the user gives them (in a schedule).
    wall->setParamAString(ElementId(kMarkParam), AString());
    wall->setParamAString(ElementId(kCommentsParam), AString());
    const ElementId id = wall->id();
    // The end regenerates; a failure it posts aborts the transaction and takes the wall.
    doc->endOrAbortUndoTransaction(EoaType::kEnd, transactionName);
    return doc->getElement(id) ? id.asInt() : -1;
  }

  int createDefaultView3d(ADocument* doc) override {
    if (!doc) return -1;
    auto* view = new StandInView3d(doc);
    view->setName(kUnnamedViewName);
    // Shown from the message loop, after the caller's transaction has ended.
    doc->gotoDBView(view->id(), false, false);
    return view->id().asInt();
  }
};

} // namespace

extern "C" __attribute__((visibility("default"))) ModuleToolHost* zolmoToolHost() {
  static ShellModuleToolHost host;
  return &host;
}
