// Raytraced rendering of a 3D view in its window: the scene the view hands to its rendering
// document (faces, sun, lights), the image, the progress dialog, and the queued offer to
// recalculate a stale image.

#include "canvas/Canvas.h"
#include "canvas/CanvasRender.h"
#include "dialogs/ADialog.h"
#include "dialogs/RecalcRaytraceDlg.h"
#include "dialogs/RenderWaitDialog.h"
#include "frame/AnswerSource.h"
#include "frame/MessageQueue.h"
#include "gl/PixelImage.h"
#include "kelgar/PlanarFace.h"
#include "model/ADocument.h"
#include "params/ParamId.h"
#include "render/Ar3Choosers.h"
#include "render/Ar3Image.h"
#include "render/CAr3Light.h"
#include "render/CAr3Sun.h"
#include "render/CAr3View.h"
#include "shell/application/AccuRenderTk.h"
#include "shell/application/MFCApp.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Options.h"
#include "undo/UndoMgrInterface.h"
#include "views/AccuRenderDoc.h"
#include "views/DBView.h"
#include "views/LightElement.h"
#include "views/TimeDatePlaceElement.h"
#include "views/Viewer.h"
#include "views/Viewer3d.h"
#include "vospin/ADC.h"
#include "vospin/GRep.h"
#include "vospin/ViewDisplayMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// Takes one box in one 3D view through the whole raytrace path: scene, picture, progress dialog,
// repaint, undo, printing and the offer to render again. The fixture opens a 64 x 48 window on the
// view; raytrace() or command 33217 then switches the view to raytraced and renders, and the tests
// read the result back from the view's AccuRenderDoc and CAr3View. Dialogs are replaced at two
// levels: LoggingDialogs stands in for the canvas's dialog factory and only records, while an
// installed answer source answers the real dialogs. Either one has to be in place before the step
// that would open a dialog.
class RenderedView : public DBView {
  DECLARE_SERIAL(RenderedView)
public:
  RenderedView() = default;
  // Makes its own default 3D viewer in the document, so the fixture constructs views only between
  // begin() and end().
  explicit RenderedView(ADocument* doc)
      : DBView(doc, Viewer3d::makeDefaultViewer3d(doc, false)->id(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(RenderedView, DBView)
ADDTable RenderedView::describe() { return ADDTable(1); }

/// A box whose base graphics are its six faces.
class RenderedBox : public Element {
  DECLARE_SERIAL(RenderedBox)
public:
  RenderedBox() = default;
  explicit RenderedBox(const ControlledDocAccess& access) : Element(access) {}
  // Does nothing: the graphics that addBox() attaches hold fixed coordinates, and the tests never
  // move the box.
  void move(const double* const, Arr<Atom>*) override {}
  ElementId getCategoryId() const override { return ElementId(-2000011); }
};
IMPLEMENT_SERIAL(RenderedBox, Element)
ADDTable RenderedBox::describe() { return ADDTable(1); }

namespace {

/// The progress dialog's calls, in order.
struct DialogLog {
  // Holds "made", "percent N", "modal" and "close" as they arrive. One log serves each dialog made
  // by the same LoggingDialogs, so a test that renders twice clears it in between.
  std::vector<std::string> calls;
};

// The canvas receives this dialog as a unique_ptr and may destroy it before the test looks, so it
// keeps no results itself and writes to a log that lives in LoggingDialogs.
class LoggingDialog : public RenderWaitDialogInterface {
public:
  explicit LoggingDialog(DialogLog* log) : m_log(log) {}
  void setPercent(int percent) override {
    m_log->calls.push_back("percent " + std::to_string(percent));
  }
  void close() override { m_log->calls.push_back("close"); }
  // Returns at once instead of waiting for a user. The "modal" entry is what lets a test tell that
  // the canvas really ran the dialog.
  int doModal() override {
    m_log->calls.push_back("modal");
    return IDCANCEL;
  }

private:
  // Not owned: it points to LoggingDialogs::log, which has to outlive the dialog.
  DialogLog* m_log;
};

// Puts itself in place of the canvas's dialogs for as long as it lives. Two of them would have to
// be destroyed in reverse order, since each one restores what it found.
class LoggingDialogs : public CanvasRenderDialogs {
public:
  // The setter hands back the dialogs it replaces; they are kept so that the destructor can
  // reinstate them for later tests.
  LoggingDialogs() { m_previous = setCanvasRenderDialogs(this); }
  ~LoggingDialogs() override { setCanvasRenderDialogs(m_previous); }
  std::unique_ptr<RenderWaitDialogInterface> makeRenderWaitDialog(DBView*) override {
    log.calls.push_back("made");
    return std::make_unique<LoggingDialog>(&log);
  }
  // Only notes the window's identity and queues nothing, so a test decides itself when to pass it
  // on to RecalcRaytraceDlg::runForWindow.
  void postRecalcRaytrace(uint64_t identity) override { posted.push_back(identity); }

  DialogLog log;
  std::vector<uint64_t> posted;

private:
  CanvasRenderDialogs* m_previous = nullptr;
};

// The shell owns the document and the window; the fixture's pointers into them are plain. Setup
// builds the model in one transaction and only then opens the window on it.
class Rendering : public ::testing::Test {
protected:
  Rendering() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    begin();
    m_view = new RenderedView(m_doc);
    m_viewId = m_view->id();
    m_box = addBox();
    end();
    // Names the view for the window created next, so it has to come before addView().
    m_doc->setDBViewIdForNextWindow(m_view->id());
    // The shell takes the window over; m_window stays usable until the shell removes the view.
    m_window = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
    // This size becomes the size of the raytraced picture. The expected tile count, pixel
    // positions and print scale further down all depend on it.
    m_window->setClientSize(64, 48);
    setActiveCView(m_window);
    m_canvas = m_window->getCanvas();
    // Comes last because the fit depends on the box and on the client size set above.
    m_canvas->zoomFit();
  }
  // The body runs before m_shell is destroyed, so the active view is cleared while its window
  // still exists.
  ~Rendering() override { setActiveCView(nullptr); }

  // The id given here has to match the one end() closes with.
  void begin() { m_doc->beginUndoTransaction(33041, ElementId(), false); }
  void end() {
    // Regenerates before closing, so that whatever regeneration changes belongs to the same undo
    // step.
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }

  /// The box [-1,1] x [5,7] x [-1,1], in front of the camera at the origin looking along +y.
  RenderedBox* addBox() {
    // Needs an open transaction, which both callers provide. The element is added before its
    // graphics because they are filed under its id.
    auto* box = new RenderedBox(ControlledDocAccess(m_doc));
    m_doc->addElement(box);
    auto* rep = new GRep;
    rep->setObjectType(GElement::kModelObjectType);
    rep->setElementId(box->id());
    // Turns a list of corners into one planar face and hands that face to the graphics node.
    auto face = [&](std::initializer_list<Vec3> corners) {
      Arr<GPoint> polygon;
      for (const Vec3& c : corners) polygon.append(GPoint(c));
      rep->addNode(Owner<GNode>(new PlanarFace(polygon)));
    };
    face({{-1, 5, -1}, {1, 5, -1}, {1, 5, 1}, {-1, 5, 1}});
    face({{-1, 7, -1}, {1, 7, -1}, {1, 7, 1}, {-1, 7, 1}});
    face({{-1, 5, -1}, {-1, 7, -1}, {-1, 7, 1}, {-1, 5, 1}});
    face({{1, 5, -1}, {1, 7, -1}, {1, 7, 1}, {1, 5, 1}});
    face({{-1, 5, -1}, {1, 5, -1}, {1, 7, -1}, {-1, 7, -1}});
    face({{-1, 5, 1}, {1, 5, 1}, {1, 7, 1}, {-1, 7, 1}});
    rep->setBBox(Outline(Vec3{-1, 5, -1}, Vec3{1, 7, 1}));
    ControlledDocAccess(m_doc).addGRep(box->id(), rep);
    return box;
  }
  // Runs in a transaction of its own, so it is called outside begin() and end(), and each light is
  // a separate undo step.
  LightElement* addLight(const Vec3& at) {
    begin();
    double p[3] = {at.x, at.y, at.z};
    LightElement* light = createLightElement(m_doc, p);
    end();
    return light;
  }
  /// What the window's Raytrace command does: in a transaction of its own, the view shows
  /// the raytraced image from now on, and the canvas renders it.
  void raytrace() {
    begin();
    // Registered before the write, so that undo has the drawn state to go back to.
    m_doc->registerElementForUserChange(m_view->id());
    m_view->getViewDisplayMgrForWrite()->setViewDisplayRenderType(VDRT_Raytraced);
    // Rendered inside the open transaction, after the display type has changed; the repaint is
    // requested only once the transaction is closed.
    m_canvas->onRender();
    end();
    m_canvas->invalidate(0);
  }
  // The sun position is kept by the view's camera, so the camera is registered for the change, not
  // the view. A default ElementId takes the sun position away. The ASSERT leaves only this helper:
  // a test that calls it would run on.
  void setSunPosition(ElementId id) {
    auto* camera = dynamic_cast<Viewer3d*>(m_view->getViewer());
    ASSERT_NE(camera, nullptr);
    begin();
    m_doc->registerElementForUserChange(camera->id());
    camera->setTDPElementId(id);
    end();
  }
  // Fetched from the view on each call instead of being kept, so a test sees the scene of the
  // latest rendering.
  AccuRenderDoc* renderDoc() const { return m_view->getAccuRenderDoc(); }
  // Needs a raytrace first, because the view's CAr3View is used without a null check. The
  // reference stays tied to that CAr3View.
  const Ar3Image& image() const { return m_view->getCAr3View()->GetImage(); }
  // Counts a pixel as sky when its blue byte exceeds its red byte by more than 20: red 100 with
  // blue 121 is sky, red 100 with blue 120 is not.
  static bool isSky(const uint8_t* p) { return p[2] > p[0] + 20; }
  /// Undo and redo put recorded copies of the view in its place: it is looked up by id.
  int renderType() const {
    // Gives -1 when the id no longer leads to a view, so a missing view fails the comparison
    // instead of crashing the test.
    auto* view = dynamic_cast<DBView*>(m_doc->getElement(m_viewId));
    return view ? view->getViewDisplayMgr()->getViewDisplayRenderType() : -1;
  }

  // Declared first, so it is constructed before the shell and destroyed after it, and covers the
  // document's whole life.
  ScopedWarnCapture m_warnings;
  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  RenderedView* m_view = nullptr;
  ElementId m_viewId;
  RenderedBox* m_box = nullptr;
  MFCView* m_window = nullptr;
  // Goes with its window: the test that closes the window also clears this pointer.
  Canvas* m_canvas = nullptr;
};

// Follows one picture from the scene through the image to a PNG file and back, then undoes and
// redoes the switch to raytraced.
TEST_F(Rendering, TheViewIsRenderedToAPngFileAndTheCommandIsUndone) {
  ScopedAnswerSource none(nullptr);
  addLight({0, 3, 0});
  raytrace();
  ASSERT_NE(renderDoc(), nullptr);
  // Six four-cornered faces at two triangles each make 12.
  EXPECT_EQ(renderDoc()->GetTriangleCount(), 12);
  EXPECT_EQ(renderDoc()->GetTriangleElement(0), m_box->id().asInt());
  CAr3View* raytraced = m_view->getCAr3View();
  ASSERT_NE(raytraced, nullptr);
  EXPECT_EQ(raytraced->GetName(), u"FOOOO");
  EXPECT_TRUE(raytraced->IsComplete());
  EXPECT_EQ(image().width(), 64);
  EXPECT_EQ(image().height(), 48);
  // Pixel (32, 24) is the middle of the 64 x 48 picture, where the box is; (0, 0) is a corner that
  // the box leaves free.
  EXPECT_FALSE(isSky(image().pixel(32, 24))) << "the box fills the middle";
  EXPECT_TRUE(isSky(image().pixel(0, 0)));
  EXPECT_TRUE(m_canvas->isCanvasClean());
  EXPECT_EQ(renderType(), VDRT_Raytraced);

  std::string path = (std::filesystem::temp_directory_path() / "zolmo-rendered-view.png").string();
  std::string failure;
  ASSERT_TRUE(raytraced->SaveImage(path, &failure)) << failure;
  Ar3Image back;
  ASSERT_TRUE(Ar3Image::readPng(path, &back, &failure)) << failure;
  // PNG is lossless, so each byte has to survive the round trip.
  EXPECT_EQ(back.data(), image().data());
  std::remove(path.c_str());

  // The light was added in an earlier transaction, so a single undo step takes back exactly the
  // raytrace.
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_EQ(renderType(), VDRT_Drawn);
  m_doc->getUndoMgrForWrite()->redoTransactions(1);
  EXPECT_EQ(renderType(), VDRT_Raytraced);
}

// Three lights are made, the second is switched off and the third gets its own lumens. Names are
// numbered over the lights that are on, so the third element becomes Light1, not Light2.
TEST_F(Rendering, LightsThatAreOnAreNamedInIdOrderAndGetADefaultBrightness) {
  ScopedAnswerSource none(nullptr);
  LightElement* first = addLight({0, 3, 0});
  LightElement* off = addLight({2, 3, 0});
  LightElement* third = addLight({-2, 3, 0});
  begin();
  m_doc->registerElementForUserChange(off->id());
  off->setParamInt(ElementId(builtInParam::kLightOn), 0);
  // The light data is written directly, so the element is registered for the change first, as for
  // the parameter above.
  m_doc->registerElementForUserChange(third->id());
  third->getLightDataForWrite().setLumens(500.0f);
  end();
  raytrace();
  std::vector<const CAr3PointLight*> lights = renderDoc()->GetPointLights();
  // An ASSERT, because the lines below index both entries.
  ASSERT_EQ(lights.size(), 2u);
  EXPECT_EQ(lights[0]->GetName(), L"Light0");
  EXPECT_EQ(lights[1]->GetName(), L"Light1");
  // Nobody set lumens on the first light, so it shows the default of 1700; the 500 set on the
  // third is kept.
  EXPECT_FLOAT_EQ(lights[0]->GetLumens(), 1700.0f);
  EXPECT_FLOAT_EQ(lights[1]->GetLumens(), 500.0f);
  EXPECT_DOUBLE_EQ(lights[0]->GetPosition()[1], 3.0);
  // An x of -2 identifies the third light; the one switched off stands at +2.
  EXPECT_DOUBLE_EQ(lights[1]->GetPosition()[0], -2.0);
  (void)first;
  // Rendering again starts from an empty scene.
  raytrace();
  // Were the scene added to instead of rebuilt, this would be 4 lights and, below, 24 triangles.
  EXPECT_EQ(renderDoc()->GetPointLights().size(), 2u);
  EXPECT_EQ(renderDoc()->GetTriangleCount(), 12);
}

// Renders three times: without a sun position, with one, and after it is taken away. The scene is
// rebuilt by a rendering, so each change is followed by raytrace() before the sun is looked at.
TEST_F(Rendering, TheSunFollowsTheCamerasSunPositionAndGoesWithIt) {
  ScopedAnswerSource none(nullptr);
  raytrace();
  EXPECT_EQ(renderDoc()->GetSun(), nullptr);
  begin();
  // Longitude comes before latitude here: 8.5 and 47.4 return below as GetLongitude() and
  // GetLatitude().
  auto* place = createTimeDatePlaceElement(m_doc, 720, 172, 8.5, 47.4, AString("Noon"));
  end();
  // Called after end(), because setSunPosition() opens a transaction itself.
  setSunPosition(place->id());
  raytrace();
  const CAr3Sun* sun = renderDoc()->GetSun();
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->GetTime(), 720);
  EXPECT_EQ(sun->GetDate(), 172);
  EXPECT_DOUBLE_EQ(sun->GetLatitude(), 47.4);
  EXPECT_DOUBLE_EQ(sun->GetLongitude(), 8.5);
  setSunPosition(ElementId());
  raytrace();
  EXPECT_EQ(renderDoc()->GetSun(), nullptr);
}

// The rendering is over before the canvas would run its dialog, so the expected list contains no
// "modal" entry.
TEST_F(Rendering, ARaytraceThatEndsAtOnceClosesItsProgressDialogWithoutAModalRun) {
  LoggingDialogs dialogs;
  raytrace();
  const std::vector<std::string>& calls = dialogs.log.calls;
  // Guards front() below, which needs a non-empty list.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front(), "made");
  // 64 x 48 pixels are four tiles; at 100 per cent the dialog closes, and the
  // completion that follows finds no dialog any more.
  EXPECT_EQ(calls, (std::vector<std::string>{"made", "percent 25", "percent 50", "percent 75",
                                             "percent 100", "close"}));
  // back() on the next line needs at least one trace entry.
  ASSERT_FALSE(canvasRenderTrace().empty());
  EXPECT_EQ(canvasRenderTrace().back(), "Raytrace complete.\n");
}

// A Stop answer lies ready for the real dialog. That it is still unused afterwards shows that the
// dialog never asked.
TEST_F(Rendering, TheRealProgressDialogIsClosedBeforeItRunsAndAsksNobody) {
  ScriptedAnswerSource source{RenderWaitDialog::kStopButton};
  ScopedAnswerSource installed(&source);
  raytrace();
  EXPECT_TRUE(source.questions().empty());
  EXPECT_EQ(source.remaining(), 1);
  // No dialog may stay registered once the rendering has returned.
  EXPECT_TRUE(ADialog::dialogBoxes().isEmpty());
}

// Covers the dialog on its own, without a rendering: reports before the window exists, one run
// ended by Stop, and a run of a dialog that was closed beforehand.
TEST_F(Rendering, TheProgressDialogStopsItsViewAndClosesOnce) {
  RenderWaitDialog dialog(m_view, nullptr);
  EXPECT_EQ(dialog.getState(), RenderWaitDialog::Constructed);
  dialog.setPercent(40);
  dialog.setPercent(40);
  // Percentages are capped, so 140 leaves the target at 100.
  dialog.setPercent(140);
  EXPECT_EQ(dialog.getPercent(), 100);
  EXPECT_EQ(dialog.getRepaints(), 0) << "no window yet: nothing moves and nothing is posted";
  // Stop while nothing runs only ends the dialog: its own posted command ends it with 0.
  ScriptedAnswerSource source{RenderWaitDialog::kStopButton};
  int stateWhileAsked = 0;
  // Showing lasts only as long as the run, so the state is noted while the question is open.
  source.m_onQuestion = [&](const DialogQuestion&) { stateWhileAsked = dialog.getState(); };
  ScopedAnswerSource installed(&source);
  EXPECT_EQ(dialog.doModal(), 0);
  EXPECT_EQ(stateWhileAsked, RenderWaitDialog::Showing);
  EXPECT_EQ(dialog.getRepaints(), 1)
      << "the report that came before the window is shown once it opens";
  EXPECT_EQ(dialog.getShownPercent(), 100);
  EXPECT_EQ(source.questions().size(), 1u);
  // Closed before its run, the run ends without a question.
  RenderWaitDialog closed(m_view, nullptr);
  closed.close();
  closed.doModal();
  // Still the one question of the first dialog: the closed one added none.
  EXPECT_EQ(source.questions().size(), 1u);
}

/// Answers the progress dialog's first question by reporting the given percentages, the
/// posted messages handled between reports, then leaves the dialog unanswered (Escape).
class ReportingSource : public AnswerSource {
public:
  explicit ReportingSource(std::function<void(RenderWaitDialog&)> report)
      : m_report(std::move(report)) {}
  // Counts every question but reports only at the first, so a dialog that asks again does not get
  // the same reports twice. Returning no value leaves the question unanswered.
  std::optional<int> answer(const DialogQuestion& q) override {
    ++m_asked;
    // The question carries its dialog as const, while a report has to call setPercent(). The
    // downcast holds because only RenderWaitDialog is run with this source installed.
    auto* dialog = const_cast<RenderWaitDialog*>(static_cast<const RenderWaitDialog*>(q.dialog));
    if (m_asked == 1) m_report(*dialog);
    return std::nullopt;
  }
  // Public so that a test can check how often the dialog asked before it ended.
  int m_asked = 0;

private:
  std::function<void(RenderWaitDialog&)> m_report;
};

// Reports 10, 10 and 20 with the messages pumped after each. The first 10 posts one message and
// moves the bar, the second posts none, and 20 posts one more, which makes two repaints.
TEST_F(Rendering, RepeatedProgressPostsNothingAndOnlyAShowingDialogMovesItsBar) {
  RenderWaitDialog dialog(m_view, nullptr);
  std::vector<size_t> pending;
  std::vector<int> shown;
  ReportingSource source([&](RenderWaitDialog& d) {
    for (int percent : {10, 10, 20}) {
      d.setPercent(percent);
      // Counted before pumping, since handling the messages would empty the queue and hide the
      // difference between a new and a repeated percentage.
      pending.push_back(pendingMessageCount());
      PumpMessages();
      shown.push_back(d.getShownPercent());
    }
  });
  ScopedAnswerSource installed(&source);
  // Unanswered, Escape stops the raytrace as Stop does; the posted close ends the run.
  EXPECT_EQ(dialog.doModal(), 0);
  EXPECT_EQ(pending, (std::vector<size_t>{1, 0, 1})) << "the repeated 10 posts nothing";
  EXPECT_EQ(shown, (std::vector<int>{10, 10, 20}));
  EXPECT_EQ(dialog.getRepaints(), 2);
  EXPECT_EQ(source.m_asked, 1);
  EXPECT_EQ(dialog.getState(), RenderWaitDialog::Closing);
  // Closing: a late report changes the target but never the bar.
  dialog.setPercent(90);
  EXPECT_EQ(dialog.getShownPercent(), 20);
}

// A second thread makes 100 reports and closes twice while the dialog's question is open. The
// calls only post, so the bar still stands at 0 when the run ends.
TEST_F(Rendering, ReportsFromTheRenderingThreadOnlyPostAndTheFirstCloseEndsTheDialog) {
  RenderWaitDialog dialog(m_view, nullptr);
  ReportingSource source([&](RenderWaitDialog& d) {
    // The library's thread reports, reaches the end, and reports the end once more (as a
    // stop that the library also reports as an interruption does).
    std::thread worker([&] {
      for (int percent = 1; percent <= 100; ++percent) d.setPercent(percent);
      d.close();
      d.close();
    });
    // Joined before the question returns, so all reports and both closes are posted by then,
    // however the threads were scheduled.
    worker.join();
  });
  ScopedAnswerSource installed(&source);
  EXPECT_EQ(dialog.doModal(), 0);
  EXPECT_EQ(source.m_asked, 1) << "the first posted close ended the run before another question";
  EXPECT_EQ(dialog.getShownPercent(), 0) << "closing before the paints arrived: the bar stays";
  EXPECT_EQ(dialog.getState(), RenderWaitDialog::Closing);
  EXPECT_EQ(PumpMessages(), 0) << "the second close went with the window";
}

// Goes through the two conditions of the offer, a raytraced view and a canvas that is not clean,
// and then runs the dialog by hand for the recorded identity, once for each outcome.
TEST_F(Rendering, AStaleRaytracedImageIsOfferedOnceAndRecalculatedOrIgnored) {
  LoggingDialogs dialogs;
  // Not raytraced: nothing offered.
  m_canvas->setCanvasClean(false);
  m_canvas->popupRaytraceImageDirtyMBox();
  EXPECT_TRUE(dialogs.posted.empty());
  raytrace();
  // Raytraced and unchanged: nothing offered.
  m_canvas->popupRaytraceImageDirtyMBox();
  EXPECT_TRUE(dialogs.posted.empty());
  // Changed (the view's graphics are no longer what the canvas last showed): offered.
  m_canvas->setCanvasClean(false);
  m_canvas->popupRaytraceImageDirtyMBox();
  ASSERT_EQ(dialogs.posted.size(), 1u);
  EXPECT_EQ(dialogs.posted[0], m_canvas->getWindowIdentity());

  {
    ScriptedAnswerSource source{RecalcRaytraceDlg::kIgnoreButton};
    ScopedAnswerSource installed(&source);
    RecalcRaytraceDlg::runForWindow(dialogs.posted[0]);
    // Ignore leaves the canvas stale, so the same identity serves the next two blocks as well.
    EXPECT_FALSE(m_canvas->isCanvasClean());
  }
  {
    // Without the rendering library only Ignore is offered.
    ScriptedAnswerSource source{RecalcRaytraceDlg::kRecalculateButton};
    ScopedAnswerSource installed(&source);
    // Drops the entries of the first raytrace; anything logged from here on would come from a new
    // rendering.
    dialogs.log.calls.clear();
    RecalcRaytraceDlg::runForWindow(dialogs.posted[0]);
    ASSERT_EQ(source.questions().size(), 1u);
    EXPECT_FALSE(source.questions()[0].offers(RecalcRaytraceDlg::kRecalculateButton));
    EXPECT_TRUE(source.questions()[0].offers(RecalcRaytraceDlg::kIgnoreButton));
    EXPECT_FALSE(m_canvas->isCanvasClean());
    EXPECT_TRUE(dialogs.log.calls.empty());
  }
  {
    MFCApp app;
    // With a toolkit set on the application, Recalculate is available. The block keeps the
    // application from outliving this case.
    app.setAccuRenderTk(Owner<AccuRenderTk>(new AccuRenderTk));
    ScriptedAnswerSource source{RecalcRaytraceDlg::kRecalculateButton};
    ScopedAnswerSource installed(&source);
    dialogs.log.calls.clear();
    RecalcRaytraceDlg::runForWindow(dialogs.posted[0]);
    // Rendering again makes the canvas clean, the state the two blocks above never reached.
    EXPECT_TRUE(m_canvas->isCanvasClean());
    ASSERT_FALSE(dialogs.log.calls.empty());
    EXPECT_EQ(dialogs.log.calls.front(), "made") << "rendered again";
  }
}

// LoggingDialogs is left out here, so the offer goes to the real queue. The queued function has
// only the identity, looks the window up when it runs, and finds none.
TEST_F(Rendering, AQueuedOfferForAWindowClosedMeanwhileDoesNothing) {
  ScriptedAnswerSource source{RecalcRaytraceDlg::kRecalculateButton};
  ScopedAnswerSource installed(&source);
  raytrace();
  m_canvas->setCanvasClean(false);
  m_canvas->popupRaytraceImageDirtyMBox();
  ASSERT_EQ(getQueuedFunctionCount(), 1);
  // Read before the window goes, because the canvas that knows it goes too.
  uint64_t identity = m_canvas->getWindowIdentity();
  // The active view is cleared first, so that it never points to the removed window.
  setActiveCView(nullptr);
  m_shell.removeView(m_window);
  m_canvas = nullptr;
  EXPECT_EQ(CanvasIdentity::find(identity), nullptr);
  // Recalculate is scripted, so a dialog opened by mistake would show up as a question.
  runQueuedFunctions();
  EXPECT_TRUE(source.questions().empty());
}

// Drives the window by its commands, and counts undo items and raytrace displays to tell painting
// the image from redrawing the model.
TEST_F(Rendering, TheRaytraceCommandShowsTheImageInTheWindowUntilItIsUndone) {
  ScopedAnswerSource none(nullptr);
  addLight({0, 3, 0});
  // Taken after the light was added, so that only the command's own transaction is counted.
  const int items = m_doc->getUndoMgr()->getNumUndoItems();
  const int invalidations = m_window->getInvalidations();
  EXPECT_TRUE(m_window->onCommand(33217));
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction());
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), items + 1) << "a transaction of its own";
  EXPECT_EQ(renderType(), VDRT_Raytraced);
  EXPECT_GT(m_window->getInvalidations(), invalidations);
  ASSERT_NE(m_view->getCAr3View(), nullptr);
  EXPECT_TRUE(m_view->getCAr3View()->IsComplete());

  // Painting shows the rendered image, not the drawing.
  ADC dc;
  m_window->OnDraw(&dc);
  EXPECT_EQ(m_window->getRaytraceDisplays(), 1);
  EXPECT_EQ(m_window->getRaytraceShownWidth(), 64);
  EXPECT_EQ(m_window->getRaytraceShownHeight(), 48);
  EXPECT_EQ(m_view->getCAr3View()->GetDisplayCount(), 1);

  // Undone, the window draws again; redone, it shows a raytracing view of the name the
  // window makes it with.
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_EQ(renderType(), VDRT_Drawn);
  m_window->OnDraw(&dc);
  // Still 1: after the undo, OnDraw took the drawing path and did not touch the image.
  EXPECT_EQ(m_window->getRaytraceDisplays(), 1);
  EXPECT_TRUE(m_canvas->isCanvasClean()) << "the full redraw ran";
  m_doc->getUndoMgrForWrite()->redoTransactions(1);
  EXPECT_EQ(renderType(), VDRT_Raytraced);
  m_window->OnDraw(&dc);
  EXPECT_EQ(m_window->getRaytraceDisplays(), 2);
  // The redo may have put another object in place of m_view, so the view is looked up again by its
  // id.
  auto* live = dynamic_cast<DBView*>(m_doc->getElement(m_viewId));
  ASSERT_NE(live, nullptr);
  ASSERT_NE(live->getCAr3View(), nullptr);
  EXPECT_EQ(live->getCAr3View()->GetName(), u"FOOOO");

  // Recalculate Raytrace renders again in a transaction of its own.
  EXPECT_TRUE(m_window->onCommand(33331));
  // The redone raytrace is one item and the recalculation is the second.
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), items + 2);
  EXPECT_TRUE(live->getCAr3View()->IsComplete());
}

// Prints to a PNG page and checks that the 64 x 48 picture is scaled to the page's width and
// centred in its height.
TEST_F(Rendering, ARaytracedViewPrintsItsPictureFittedAndCentredOnThePage) {
  ScopedAnswerSource none(nullptr);
  addLight({0, 3, 0});
  ASSERT_TRUE(m_window->onCommand(33217));
  const auto folder =
      std::filesystem::temp_directory_path() / ("zolmo-raytrace-pages-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  Options::instance().setString("PrintFolder", AString(folder.string()));
  const AString printed = m_window->onFilePrint();
  // Reset before the ASSERTs below, which could leave the test with the option still pointing to
  // the folder.
  Options::instance().setString("PrintFolder", AString());
  PixelImage page;
  ASSERT_TRUE(page.loadPng(printed.astr())) << printed.astr();
  std::filesystem::remove_all(folder);

  // The 64 x 48 picture fills the page's width; the page's height has white bands.
  const Ar3Image& picture = image();
  // On a page 640 wide and 880 high the scale would be 10, the picture 480 high and the top band
  // (880 - 480) / 2 = 200.
  const double scale = double(page.getWidth()) / picture.width();
  const int top = (page.getHeight() - int(picture.height() * scale)) / 2;
  ASSERT_GT(top, 0);
  // Samples the middle of the upper band, which has to stay white.
  EXPECT_EQ(page.at(page.getWidth() / 2, top / 2), 0x00FFFFFFu);
  for (const auto& [x, y] : {std::pair{32, 24}, std::pair{2, 2}, std::pair{60, 40}}) {
    const uint8_t* rgb = picture.pixel(x, y);
    // Aims at the middle of a scaled pixel, away from rounding at its edges: at scale 10, x = 32
    // covers 320 to 329 and is sampled at 325.
    const int px = int((x + 0.5) * scale), py = top + int((y + 0.5) * scale);
    EXPECT_EQ(page.at(px, py), makeColour(rgb[0], rgb[1], rgb[2])) << x << "," << y;
  }
  // Without this contrast, a picture of a single colour would pass the comparisons above wherever
  // it was printed.
  EXPECT_TRUE(isSky(picture.pixel(2, 2)) != isSky(picture.pixel(32, 24)))
      << "the box stands out of the sky";
}

// Switches between two windows three ways: before a raytrace, after it, and after a change of the
// model. Only the last adds an offer.
TEST_F(Rendering, ActivatingTheWindowOffersToRecalculateOnlyAfterAChange) {
  LoggingDialogs dialogs;
  begin();
  // A second view with a window of its own, so that the raytraced window can lose and regain
  // activation.
  auto* other = new RenderedView(m_doc);
  end();
  m_doc->setDBViewIdForNextWindow(other->id());
  auto* second = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
  second->setClientSize(64, 48);

  // Not raytraced yet: switching windows offers nothing.
  activateChildFrame(second);
  activateChildFrame(m_window);
  EXPECT_TRUE(dialogs.posted.empty());

  EXPECT_TRUE(m_window->onCommand(33217));
  activateChildFrame(second);
  activateChildFrame(m_window);
  EXPECT_TRUE(dialogs.posted.empty()) << "the image still shows the model";

  // The model changes while the other window is active: back in the raytraced window, the
  // offer is queued for this window, by its identity.
  activateChildFrame(second);
  begin();
  // The new box covers the first one exactly; the change of the document is what makes the image
  // stale, not a visible difference.
  addBox();
  end();
  activateChildFrame(m_window);
  ASSERT_EQ(dialogs.posted.size(), 1u);
  EXPECT_EQ(dialogs.posted[0], m_canvas->getWindowIdentity());
  EXPECT_EQ(getActiveMFCView(), m_window);
  // Activating the window that is already active changes nothing.
  activateChildFrame(m_window);
  EXPECT_EQ(dialogs.posted.size(), 1u);
}

} // namespace

TEST_F(Rendering, TheEnvironmentCommandOpensTheLibrarysWindowAfterARaytrace) {
  MFCApp app;
  app.setAccuRenderTk(Owner<AccuRenderTk>(new AccuRenderTk));
  // True only when the window handles the update request and also leaves the command enabled.
  auto enabled = [this] {
    CCmdUI ui(33215);
    return m_window->OnCmdMsg(33215, CN_UPDATE_COMMAND_UI, &ui) && ui.m_bEnabled;
  };
  EXPECT_FALSE(enabled()) << "only after a raytrace";
  {
    ScopedAnswerSource none(nullptr);
    EXPECT_TRUE(m_window->onCommand(33217));
  }
  EXPECT_EQ(renderType(), VDRT_Raytraced);
  EXPECT_TRUE(enabled());
  // Taken after the raytrace, so that any item added by the settings runs would show.
  const int items = m_doc->getUndoMgr()->getNumUndoItems();
  // The ambient value is the fourth number of the answer, and each row gives what holds
  // afterwards. 0.5 is accepted, a cancelled window leaves it, and 7 is turned down, so 0.5 stays.
  struct Case {
    const wchar_t* answer; // null: cancelled
    double ambient;
  } cases[] = {{L"0, 0, 0, 0.5", 0.5}, {nullptr, 0.5}, {L"0, 0, 0, 7", 0.5}};
  for (const Case& c : cases) {
    ScriptedAnswerSource user;
    if (c.answer) user.value(c.answer);
    ScopedAnswerSource installed(&user);
    EXPECT_TRUE(m_window->onCommand(33215));
    ASSERT_EQ(user.questions().size(), 1u);
    EXPECT_EQ(user.questions()[0].kind, kAr3EnvironmentSettings);
    ASSERT_NE(renderDoc(), nullptr);
    EXPECT_EQ(renderDoc()->GetEnvironment().ambient, c.ambient);
  }
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), items)
      << "the library's settings are no change of the document";
}
