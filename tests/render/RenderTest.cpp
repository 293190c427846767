// The rendering library: a box drawn through a drawer of the rendering kind, lit by point
// lights and the sun, traced into an image whose pixels are checked; progress, stopping,
// and the PNG file.

#include "kelgar/PlanarFace.h"
#include "render/Ar3Image.h"
#include "render/CAr3Base.h"
#include "render/CAr3Doc.h"
#include "render/CAr3Light.h"
#include "render/CAr3Sun.h"
#include "render/CAr3View.h"
#include "tarnel/Arr.h"
#include "vospin/Drawer.h"
#include "vospin/GNode.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ends with a zero because the view is given no length. It comes back as the UTF-16 text "Test".
const unsigned short kName[] = {'T', 'e', 's', 't', 0};

/// The six faces of the box [0,2]^3 as graphics of element 7.
std::unique_ptr<GRep> boxGraphics() {
  auto rep = std::make_unique<GRep>();
  rep->setObjectType(GElement::kModelObjectType);
  rep->setElementId(ElementId(7));
  auto face = [&](std::initializer_list<Vec3> corners) {
    Arr<GPoint> polygon;
    for (const Vec3& c : corners) polygon.append(GPoint(c));
    rep->addNode(Owner<GNode>(new PlanarFace(polygon)));
  };
  // The two faces of a pair list their corners in the same turning sense, so one of them points
  // into the box. The corner order therefore does not tell inside from outside.
  face({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  face({{0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}});
  face({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}});
  face({{0, 2, 0}, {2, 2, 0}, {2, 2, 2}, {0, 2, 2}});
  face({{0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}});
  face({{2, 0, 0}, {2, 2, 0}, {2, 2, 2}, {2, 0, 2}});
  return rep;
}

/// Hands the box to the document through a drawer of the rendering kind.
void drawBox(CAr3Doc* doc) {
  GView view;
  Drawer drawer(&view, 4, nullptr, GElement::kModelObjectType);
  // Without this kind the drawer hands no triangles to the document, as the first test shows.
  drawer.setApiType(Drawer::kRenderApiType);
  drawer.setRenderDoc(doc);
  // The graphics are gone after this statement, and the drawer and view when the function returns.
  // The document is traced later without them.
  boxGraphics()->draw(drawer);
}

struct Reports {
  std::vector<std::pair<int, float>> calls;
  CAr3View* stopAfterFirst = nullptr;
  // Static, because the tracer takes a plain function and a data pointer. The object to record
  // into comes back through that pointer.
  static int record(int status, float fraction, void* data) {
    auto* self = static_cast<Reports*>(data);
    self->calls.push_back({status, fraction});
    // The call is recorded first, so a size of 1 means the first report. The stop is thus asked
    // for once, from inside the running trace.
    if (self->stopAfterFirst && self->calls.size() == 1) self->stopAfterFirst->StopRaytracing(1);
    return 1;
  }
};

class Rendering : public ::testing::Test {
protected:
  // Each test gets a fresh document with the box already in it. Lights, suns or environments set
  // by one test do not reach another.
  Rendering() {
    m_doc.reset(new CAr3Doc);
    drawBox(m_doc.get());
  }

  /// A parallel view along `direction` of the box's middle, 4 units wide, 64 x 48 pixels.
  std::unique_ptr<CAr3View> parallelView(double dx, double dy, double dz) {
    std::unique_ptr<CAr3View> view(new CAr3View(m_doc.get(), kName));
    view->SetImageSize(64, 48);
    view->SetViewDirection(dx, dy, dz);
    // In a parallel view this is the middle of what is shown, not an eye. It lies inside the box,
    // yet a view along -x shows the outer face at x = 2.
    view->SetPosition(1, 1, 1);
    // 4 units over 64 pixels is 16 pixels a unit. The box, 2 units wide, covers columns 16 to 47
    // and rows 8 to 39, which the pixels chosen in the tests rely on.
    view->SetWidth(4);
    view->SetProjectionMode(CAr3View::kParallel);
    return view;
  }
  void addLight(double x, double y, double z, float lumens) {
    auto* light = new CAr3PointLight(m_doc.get(), 1);
    light->SetPosition(x, y, z);
    light->SetLumens(lumens);
    // The document takes ownership, so the light is not deleted here.
    m_doc->AddLight(light);
  }
  // Reads the red channel alone, which is enough while surfaces are grey and their channels agree.
  static int grey(const CAr3View& view, int x, int y) { return view.GetImage().pixel(x, y)[0]; }
  static bool isSky(const CAr3View& view, int x, int y) {
    const uint8_t* p = view.GetImage().pixel(x, y);
    // The default background is 158, 184, 219, so blue exceeds red by 61. The margin of 20 keeps
    // rounding on a grey surface from passing as sky.
    return p[2] > p[0] + 20; // the sky is blue, surfaces are grey
  }

  std::unique_ptr<CAr3Doc> m_doc;
};

TEST_F(Rendering, TheDrawnBoxBecomesTwelveTrianglesOfItsElement) {
  // Six faces with four corners each, split into two triangles apiece.
  EXPECT_EQ(m_doc->GetTriangleCount(), 12);
  for (int t = 0; t < 12; ++t) EXPECT_EQ(m_doc->GetTriangleElement(t), 7);
  // A drawer of another kind hands nothing over.
  CAr3Doc other;
  GView view;
  // Set up as in drawBox() but for the API type, so that is what makes the difference.
  Drawer drawer(&view, 4, nullptr, GElement::kModelObjectType);
  drawer.setRenderDoc(&other);
  boxGraphics()->draw(drawer);
  EXPECT_EQ(other.GetTriangleCount(), 0);
}

TEST_F(Rendering, ALitBoxShowsInTheMiddleOnTheSkyAndTheLitFaceIsBrighter) {
  // Looking along -x at the face x = 2, which covers the middle half of the image.
  auto dark = parallelView(-1, 0, 0);
  ASSERT_TRUE(dark->StartRaytracing(nullptr, nullptr, 0, nullptr));
  EXPECT_TRUE(dark->IsComplete());
  EXPECT_FALSE(isSky(*dark, 32, 24));
  for (auto [x, y] : {std::pair{1, 1}, {62, 1}, {1, 46}, {62, 46}})
    EXPECT_TRUE(isSky(*dark, x, y)) << x << "," << y;
  const int ambientOnly = grey(*dark, 32, 24);
  // 0.8 x 0.15 is 0.12, and 0.12 x 255 is 30.6, which rounds to 31.
  EXPECT_NEAR(ambientOnly, 31, 2); // 0.8 x 0.15

  addLight(5, 1, 1, 1700);
  // A new view is traced for each lighting, so the images of the earlier ones stay available for
  // comparison.
  auto lit = parallelView(-1, 0, 0);
  ASSERT_TRUE(lit->StartRaytracing(nullptr, nullptr, 0, nullptr));
  EXPECT_GT(grey(*lit, 32, 24), ambientOnly + 40);
  // Nearer the light is brighter: the middle of the face against its edge.
  EXPECT_GT(grey(*lit, 32, 24), grey(*lit, 18, 24));

  // A light behind the face lights nothing that the camera sees.
  m_doc->RemoveAllLights();
  addLight(-3, 1, 1, 1700);
  auto behind = parallelView(-1, 0, 0);
  ASSERT_TRUE(behind->StartRaytracing(nullptr, nullptr, 0, nullptr));
  // Exactly equal, because a light on the far side must add nothing at all to this face.
  EXPECT_EQ(grey(*behind, 32, 24), ambientOnly);
}

TEST_F(Rendering, TheSunLightsTheTopFaceByDayAndNotByNight) {
  struct Case {
    // Minutes since midnight, so 720 is noon. The night range lies around 31, the level of the
    // ambient light alone.
    int time;
    int minimum, maximum;
  };
  // Noon on day 172 at latitude 47.4: the sun stands 66 degrees high.
  for (Case c : {Case{720, 160, 180}, Case{0, 29, 33}}) {
    auto* sun = new CAr3Sun(m_doc.get());
    sun->SetTime(c.time);
    sun->SetDate(172);
    sun->SetLatitude(47.4);
    sun->SetLongitude(8.5);
    // Replaces the sun of the previous round, which the document owned and deletes.
    m_doc->SetSun(sun);
    auto view = parallelView(0, 0, -1);
    ASSERT_TRUE(view->StartRaytracing(nullptr, nullptr, 0, nullptr));
    int g = grey(*view, 32, 24);
    EXPECT_GE(g, c.minimum) << c.time;
    EXPECT_LE(g, c.maximum) << c.time;
  }
}

TEST_F(Rendering, APerspectiveViewSeesTheBoxFromItsEye) {
  std::unique_ptr<CAr3View> view(new CAr3View(m_doc.get(), kName));
  view->SetImageSize(64, 48);
  view->SetViewDirection(-1, 0, 0);
  // Here the position is the eye, 6 units in front of the face at x = 2. The box fills the middle
  // of the image and leaves sky near the left border.
  view->SetPosition(8, 1, 1);
  view->SetLensAngle(0.7);
  view->SetProjectionMode(CAr3View::kPerspective);
  ASSERT_TRUE(view->StartRaytracing(nullptr, nullptr, 0, nullptr));
  EXPECT_FALSE(isSky(*view, 32, 24));
  EXPECT_TRUE(isSky(*view, 2, 24));
  EXPECT_EQ(view->GetName(), u"Test");
}

TEST_F(Rendering, ProgressIsReportedPerTileAndEndsWithCompletion) {
  auto view = parallelView(-1, 0, 0);
  view->SetImageSize(100, 40); // 4 x 2 tiles, the last column and row partial
  Reports reports;
  ASSERT_TRUE(view->StartRaytracing(&Reports::record, &reports, 0, nullptr));
  // Eight tiles and one closing report. The indexing below needs the exact count, so a mismatch
  // must end the test.
  ASSERT_EQ(reports.calls.size(), 9u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(reports.calls[i].first, 1);
    // The fraction counts finished tiles, so the first report is already 1/8 and the eighth is 1.
    EXPECT_FLOAT_EQ(reports.calls[i].second, (i + 1) / 8.0f);
  }
  EXPECT_EQ(reports.calls.back().first, 2);
  EXPECT_FALSE(view->IsRaytracing());
  // At least one ray for each of the 4000 pixels.
  EXPECT_GT(view->GetRayCount(), 100 * 40 - 1);
}

TEST_F(Rendering, StoppingEndsAfterTheTileWithAnInterruption) {
  auto view = parallelView(-1, 0, 0);
  Reports reports;
  reports.stopAfterFirst = view.get();
  // A stopped trace still returns true, since it did start. The interruption shows in the closing
  // status -1 and in IsComplete().
  ASSERT_TRUE(view->StartRaytracing(&Reports::record, &reports, 0, nullptr));
  ASSERT_EQ(reports.calls.size(), 2u);
  EXPECT_EQ(reports.calls[1].first, -1);
  EXPECT_FALSE(view->IsComplete());
  // The second tile was never traced: black.
  EXPECT_EQ(view->GetImage().pixel(40, 5)[2], 0);
}

TEST_F(Rendering, NothingStartsWithoutAnImageSizeOrAKnownMode) {
  auto view = parallelView(-1, 0, 0);
  view->SetProjectionMode(0);
  EXPECT_FALSE(view->StartRaytracing(nullptr, nullptr, 0, nullptr));
  // The known mode is put back so that the size is the one remaining reason to refuse. A width of
  // 0 is enough, whatever the height.
  view->SetProjectionMode(CAr3View::kParallel);
  view->SetImageSize(0, 10);
  EXPECT_FALSE(view->StartRaytracing(nullptr, nullptr, 0, nullptr));
}

TEST_F(Rendering, AnEmptySceneIsAllSkyAndPointsThatAreNotFiniteAreDropped) {
  CAr3Doc empty;
  const double nan = std::nan(""), a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {nan, 1, 0};
  // One corner that is not finite drops the whole triangle, though the other two are good.
  empty.AddTriangle(a, b, c, 1);
  EXPECT_EQ(empty.GetTriangleCount(), 0);
  std::unique_ptr<CAr3View> view(new CAr3View(&empty, kName));
  view->SetImageSize(8, 8);
  view->SetProjectionMode(CAr3View::kParallel);
  ASSERT_TRUE(view->StartRaytracing(nullptr, nullptr, 0, nullptr));
  EXPECT_TRUE(isSky(*view, 4, 4));
}

TEST_F(Rendering, TheImageIsWrittenAsAPngFileThatReadsBackTheSame) {
  auto view = parallelView(-1, 0, 0);
  ASSERT_TRUE(view->StartRaytracing(nullptr, nullptr, 0, nullptr));
  std::string path = (std::filesystem::temp_directory_path() / "zolmo-render-test.png").string();
  std::string failure;
  ASSERT_TRUE(view->SaveImage(path, &failure)) << failure;
  Ar3Image back;
  ASSERT_TRUE(Ar3Image::readPng(path, &back, &failure)) << failure;
  EXPECT_EQ(back.width(), 64);
  EXPECT_EQ(back.height(), 48);
  // PNG keeps pixels without loss, so the data must match byte for byte.
  EXPECT_EQ(back.data(), view->GetImage().data());
  std::remove(path.c_str());
  EXPECT_FALSE(view->SaveImage("/nonexistent-folder/x.png", &failure));
  EXPECT_FALSE(Ar3Image::readPng("/nonexistent-folder/x.png", &back, &failure));
}

TEST_F(Rendering, TheDocumentOwnsItsSunAndLights) {
  // The count covers live objects beyond this test's own, such as the fixture's document, so the
  // checks compare against this starting value.
  long before = CAr3Base::liveObjects();
  {
    CAr3Doc* doc = new CAr3Doc;
    doc->SetSun(new CAr3Sun(doc));
    doc->SetSun(new CAr3Sun(doc));
    doc->AddLight(new CAr3PointLight(doc, 1));
    // The document, its second sun and the light. The first sun is already gone, because setting
    // another deletes it.
    EXPECT_EQ(CAr3Base::liveObjects(), before + 3);
    // Made current so that deleting it also tests that the toolkit forgets it and is not left with
    // a dangling pointer.
    CAr3Toolkit::Get().SetCurrentDocument(doc);
    delete doc;
  }
  EXPECT_EQ(CAr3Base::liveObjects(), before);
  EXPECT_EQ(CAr3Toolkit::Get().GetCurrentDocument(), nullptr);
}

} // namespace

TEST_F(Rendering, TheEnvironmentGivesTheBackgroundAndTheAmbientLight) {
  auto before = parallelView(-1, 0, 0);
  ASSERT_TRUE(before->StartRaytracing(nullptr, nullptr, 0, nullptr));
  const int ambientOnly = grey(*before, 32, 24);
  CAr3Environment environment;
  environment.background[0] = 1.0;
  environment.background[1] = 0.0;
  environment.background[2] = 0.0;
  // Twice the default share of 0.15. The face goes from about 31 to 0.8 x 0.3 x 255, or about 61,
  // and the tolerance covers rounding.
  environment.ambient = 0.3;
  m_doc->SetEnvironment(environment);
  auto after = parallelView(-1, 0, 0);
  ASSERT_TRUE(after->StartRaytracing(nullptr, nullptr, 0, nullptr));
  EXPECT_NEAR(grey(*after, 32, 24), 2 * ambientOnly, 2) << "twice the ambient share";
  EXPECT_FALSE(isSky(*after, 1, 1)) << "the old sky is gone";
  const uint8_t* rgb = after->GetImage().pixel(1, 1);
  // The colour is given as fractions, so 1.0 comes out as 255. The bytes are widened to int so
  // that a failure prints numbers and not characters.
  EXPECT_EQ(std::vector<int>({rgb[0], rgb[1], rgb[2]}), std::vector<int>({255, 0, 0}));
}
