// The export of a view, checked call by call on the recording drawing: the start of the
// drawing, the view's part with the exporter's set-up and outline, each element's graphics
// under its category (hidden lines when the view shows solids), then the sheet's viewports.

#include "ViewTestKit.h"

#include "kelgar/PlanarFace.h"
#include "views/DBDrawing.h"
#include "views/Viewport.h"
#include "vospin/Exporter.h"
#include "vospin/GView.h"
#include "vospin/ViewDisplayMgr.h"

#include <string>
#include <vector>

namespace {

// A viewport that reports each export it receives as a placed viewport of its view.
class RecordingViewport : public Viewport {
  DECLARE_SERIAL(RecordingViewport)
public:
  RecordingViewport() = default;
  RecordingViewport(ADocument* doc, ElementId drawing, ElementId view)
      : Viewport(doc, drawing, view, ElementId()) {}
  void exportGRep(GRep*, const Exporter& exporter) override {
    exportCreateViewport(exporter, {1, 1, 0}, 2, 3, {0, 0, 0}, {0, 0, 0}, 4, getDBViewId());
  }
};
IMPLEMENT_SERIAL(RecordingViewport, Viewport)
ADDTable RecordingViewport::describe() { return ADDTable(1); }

constexpr ElementId kWalls(-2000011);
constexpr ElementId kNotes(-2000300);

class ViewExportTest : public ViewFixture {
protected:
  // A wall (a face in the plane y = 0 over x and z in [0, 4]), a line behind it and a note
  // behind it; the default camera looks along +y.
  ViewExportTest() {
    wall = addElem({0, 0, 0}, {0, 0, 0});
    begin();
    GRep* rep = m_doc->getGRep(wall->id());
    rep->removeNode(0);
    rep->addNode(Owner<GNode>(
        new PlanarFace(Arr<GPoint>{Vec3{0, 0, 0}, Vec3{4, 0, 0}, Vec3{4, 0, 4}, Vec3{0, 0, 4}})));
    rep->setBBox(BBoxComputer());
    wall->m_category = kWalls;
    end();
    behind = addElem({-2, 5, 2}, {2, 5, 2});
    behind->m_category = kWalls;
    note = addElem({0, 3, 0}, {1, 3, 0}, OT_Annotation);
    note->m_category = kNotes;
  }
  VTView* viewOf(ViewType type, bool solid) {
    VTView* view = addView(type);
    if (solid) {
      begin();
      m_doc->registerElementForUserChange(view->id());
      view->getViewDisplayMgrForWrite()->setPolygonMode(PolygonMode::kFill);
      end();
    }
    return view;
  }
  std::vector<std::string> exportOf(VTView* view, bool startSave, const Arr<Viewport*>* viewports,
                                    bool even3D) {
    ExportRecord record;
    ScopedExportDrawing current(&record);
    GView gview;
    view->exportView(&gview, startSave, viewports, even3D);
    EXPECT_EQ(record.getDepth(), 0);
    return record.getCallTexts();
  }
  static std::string id(const Element* e) { return std::to_string(e->id().asInt()); }

  VTElem* wall = nullptr;
  VTElem* behind = nullptr;
  VTElem* note = nullptr;
};

TEST_F(ViewExportTest, ASheetExportsItsGraphicsThenEachViewportOnce) {
  VTView* plan = viewOf(ViewType(1), true);
  VTView* section = viewOf(ViewType(2), false);
  VTView* sheet = addView(VT_Drafting);
  begin();
  ElementId drawing = getDBDrawingIdFromActiveDBViewId(m_doc, sheet->id());
  m_doc->registerElementForUserChange(drawing);
  auto* first = new RecordingViewport(m_doc, drawing, plan->id());
  auto* second = new RecordingViewport(m_doc, drawing, section->id());
  end();

  Arr<Viewport*> viewports{first, second};
  EXPECT_EQ(
      exportOf(plan, true, &viewports, false),
      (std::vector<std::string>{
          "exportStartSave(0, (0, -1, 0), true)",
          "exportResetSave(true, true, [view type 1, projected true, direction (0, -1, 0), origin "
          "(0, 0, 0), "
          "solid true], (-2, 0, 0), (4, 5, 4), " +
              id(plan) + ")",
          "exportLine(-2000011, 0, (-2, 5, 2), (0, 5, 2))", // the part behind the wall is gone
          "exportLine(-2000300, 0, (0, 3, 0), (1, 3, 0))",  // notes are never hidden
          "exportCreateViewport((1, 1, 0), 2, 3, (0, 0, 0), (0, 0, 0), 4, " + id(plan) + ")",
          "exportCreateViewport((1, 1, 0), 2, 3, (0, 0, 0), (0, 0, 0), 4, " + id(section) + ")",
      }));
}

TEST_F(ViewExportTest, TheViewsKindAndDisplaySetUpTheExport) {
  struct Case {
    const char* name;
    ViewType type;
    bool solid;
    bool startSave;
    bool even3D;
    std::vector<std::string> head; // the calls before the graphics
    std::string behindLine;
  } cases[] = {
      {"3D, unprojected",
       VT_ThreeD,
       true,
       true,
       false,
       {"exportStartSave(0, (0, 0, 1), true)",
        "exportResetSave(true, true, [view type 4, projected false, direction (0, 0, 1), origin "
        "(0, 0, 0), solid false]"},
       "exportLine(-2000011, 0, (-2, 5, 2), (2, 5, 2))"},
      {"3D, projected",
       VT_ThreeD,
       true,
       false,
       true,
       {"exportResetSave(true, false, [view type 4, projected true, direction (0, -1, 0), origin "
        "(0, 0, 0), solid true]"},
       "exportLine(-2000011, 0, (-2, 5, 2), (0, 5, 2))"},
      {"wireframe",
       ViewType(1),
       false,
       false,
       false,
       {"exportResetSave(true, false, [view type 1, projected true, direction (0, -1, 0), origin "
        "(0, 0, 0), solid false]"},
       "exportLine(-2000011, 0, (-2, 5, 2), (2, 5, 2))"},
      {"drafting",
       VT_Drafting,
       false,
       true,
       false,
       {"exportStartSave(0, (0, -1, 0), true)",
        "exportResetSave(false, true, [view type 6, projected true, direction (0, -1, 0), origin "
        "(0, 0, 0), solid false]"},
       "exportLine(-2000011, 0, (-2, 5, 2), (2, 5, 2))"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> calls =
        exportOf(viewOf(c.type, c.solid), c.startSave, nullptr, c.even3D);
    ASSERT_EQ(calls.size(), c.head.size() + 2) << c.name;
    for (size_t i = 0; i < c.head.size(); ++i)
      EXPECT_EQ(calls[i].substr(0, c.head[i].size()), c.head[i]) << c.name;
    EXPECT_EQ(calls[c.head.size()], c.behindLine) << c.name;
  }
}

} // namespace
