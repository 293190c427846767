// Printing a graphic view onto a page of pixels: fit and zoom, centred and at an offset,
// through the device context and through OpenGL in tiles; the screen's zoom, pan and view
// history as they were afterwards; a page refused while updates are held back; the
// journaled screen resolution; and the headless printer's numbered files.

#include "CanvasFixture.h"

#include "frame/AnswerSource.h"
#include "frame/MessageBox.h"
#include "frame/Wnd.h"
#include "shell/document/PrintSettings.h"
#include "shell/view/OpenGLCamera.h"
#include "tarnel/AutoName.h"
#include "tarnel/Options.h"
#include "views/GraphicsMgr.h"
#include "vospin/ADC.h"
#include "vospin/ViewDisplayMgr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  long count = 0;
};

Box darkBox(const PixelImage& image) {
  Box b;
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = 0; x < image.getWidth(); ++x)
      if (colourRed(image.at(x, y)) < 128) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        ++b.count;
      }
  return b;
}

/// Keeps the print settings of the run as they were.
struct SettingsKept {
  PrintSettings saved = PrintSettings::get();
  ~SettingsKept() { PrintSettings::get() = saved; }
};

class ViewPrintTest : public CanvasFixture {
protected:
  ViewPrintTest() {
    double origin0[3] = {0, 0, 0}, right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
    // 1:100.
    transaction([&] { m_view->setViewFrameInfo(0.01, origin0, nullptr, right, up); });
    m_canvas->updateModelToProjTransformInfo();
    m_element = addMovable(m_doc, 0, 0);
    // A line of 4 m across and 2 m up.
    transaction([&] { giveLineGraphics(m_element, Vec3{1, 1, 0}, Vec3{5, 3, 0}); });
    m_window->zoomFit();
  }
  void setDisplay(bool openGL, bool gdi) { setViewDisplay(m_view, openGL, gdi); }
  /// A printer page of 1200 x 900 pixels at 300 dots per inch, 30 pixels unprintable.
  struct Printer {
    PixelImage page{1200, 900, 0x00FFFFFF};
    ADC dc;
    Printer() {
      dc.setPrinting(true);
      dc.setResolution(1200, 900);
      dc.setPixelsPerInch(300);
      dc.setPhysicalOffset(30, 30);
      dc.setSurface(&page);
    }
  };
  SettingsKept m_kept;
  MovableElem* m_element = nullptr;
};

} // namespace

TEST_F(ViewPrintTest, FitCentresTheViewOnThePageAndZoomPrintsItAtItsTrueSize) {
  PrintSettings& settings = PrintSettings::get();
  // Fit, centred: the line's box is in the middle of the page and, with the outline's
  // margin of 1.1, spans the page's height (the line is wider than the page is, for its
  // height, so its width decides).
  settings.zoomMode = 0;
  settings.placement = 0;
  Printer fit;
  ASSERT_TRUE(m_window->printPage(&fit.dc));
  Box b = darkBox(fit.page);
  ASSERT_GT(b.count, 0);
  EXPECT_NEAR((b.x0 + b.x1) / 2.0, 600, 2);
  EXPECT_NEAR((b.y0 + b.y1) / 2.0, 450, 2);
  EXPECT_NEAR(b.x1 - b.x0, 1200 / 1.1, 3);

  // Zoom 100 %: 1 m at 1:100 is 10 mm on paper, 118 pixels at 300 dots per inch (the
  // page's millimetres a pixel as the device reports its size).
  settings.zoomMode = 1;
  settings.zoomPercent = 100;
  Printer zoom;
  ASSERT_TRUE(m_window->printPage(&zoom.dc));
  Box z = darkBox(zoom.page);
  ASSERT_GT(z.count, 0);
  double mmPerPixel = double(zoom.dc.getDeviceCaps(ADC::kVertSize)) / 900;
  EXPECT_NEAR(z.x1 - z.x0, 40.0 / mmPerPixel, 2.0) << "4 m across";
  EXPECT_NEAR(z.y1 - z.y0, 20.0 / mmPerPixel, 2.0) << "2 m up";
  settings.zoomPercent = 50;
  Printer half;
  ASSERT_TRUE(m_window->printPage(&half.dc));
  EXPECT_NEAR(darkBox(half.page).x1 - darkBox(half.page).x0, 20.0 / mmPerPixel, 2.0);
}

TEST_F(ViewPrintTest,
       AnOffsetPlacementPutsTheOutlinesCornerAtThePapersCornerAndAnUnknownOneAsserts) {
  PrintSettings& settings = PrintSettings::get();
  settings.zoomMode = 1;
  settings.placement = 1;
  settings.offsetX = settings.offsetY = 0;
  Printer printer;
  m_window->OnBeginPrinting(&printer.dc);
  double lo[3], hi[3], page[3];
  m_canvas->getProjOutline(lo, hi, false);
  m_canvas->projToPage(lo, page);
  EXPECT_NEAR(page[0], -30, 1e-6);
  EXPECT_NEAR(page[1], -30 - 900, 1e-6);
  m_window->OnEndPrinting(&printer.dc);

  settings.placement = 2;
  ScopedThrowingCrashHandler crash;
  Printer other;
  EXPECT_THROW(m_window->OnBeginPrinting(&other.dc), DbgCrashException);
  m_window->OnEndPrinting(&other.dc);
}

TEST_F(ViewPrintTest, PrintingLeavesTheScreensZoomPanAndViewHistoryAsFound) {
  // A history with a previous view equal to the screen's and a next view of the user's.
  double origin[3] = {10, -20, 0};
  m_canvas->pushPrevView();
  m_canvas->setProjToPageOrigin(origin);
  m_canvas->pushPrevView();
  m_canvas->setProjToPageOrigin(std::array<double, 3>{40, -50, 0}.data());
  m_canvas->gotoPrevView(); // back at (10, -20); (40, -50) is the next view
  ASSERT_TRUE(m_canvas->isNextViewValid());
  Canvas::ViewHistory before = m_canvas->saveViewHistory();
  m_canvas->pushPrevView(); // the last previous view now equals the screen's
  before = m_canvas->saveViewHistory();
  for (bool openGL : {false, true}) {
    setDisplay(openGL, !openGL);
    Printer printer;
    ASSERT_TRUE(m_window->printPage(&printer.dc));
    Canvas::ViewHistory after = m_canvas->saveViewHistory();
    EXPECT_EQ(after.prev.size(), before.prev.size()) << openGL;
    EXPECT_EQ(after.next.size(), before.next.size()) << openGL;
    EXPECT_DOUBLE_EQ(after.current.scale, before.current.scale);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(after.current.origin[i], before.current.origin[i]);
    for (int i = 0; i < before.next.size(); ++i)
      EXPECT_DOUBLE_EQ(after.next[i].origin[0], before.next[i].origin[0]);
  }
}

TEST_F(ViewPrintTest, OpenGLPagesInTwoByTwoTilesEqualOneTileAndTheDeviceContextPage) {
  setDisplay(true, false);
  PrintSettings& settings = PrintSettings::get();
  settings.zoomMode = 0;
  settings.placement = 0;
  settings.resolution = 600; // full printer resolution: no stretching
  auto print = [&](int maxTile) {
    Printer printer;
    printer.page.fill(0x00123456);
    m_window->getCamera()->setMaxTileSize(maxTile);
    EXPECT_TRUE(m_window->printPage(&printer.dc));
    return printer.page;
  };
  ASSERT_TRUE(m_window->getCamera()->hasDisplayContext());
  PixelImage one = print(4096), four = print(700);
  EXPECT_EQ(one.count(0x00123456), 0) << "the picture covers the page";
  long differ = 0;
  for (int y = 0; y < 900; ++y)
    for (int x = 0; x < 1200; ++x) differ += one.at(x, y) != four.at(x, y);
  EXPECT_LE(differ, 4) << "only where a tile's seam cuts the line";
  setDisplay(false, true);
  Printer gdi;
  ASSERT_TRUE(m_window->printPage(&gdi.dc));
  Box g = darkBox(gdi.page), o = darkBox(one);
  EXPECT_NEAR(g.x0, o.x0, 2);
  EXPECT_NEAR(g.x1, o.x1, 2);
  EXPECT_NEAR(g.y0, o.y0, 2);
  EXPECT_NEAR(g.y1, o.y1, 2);
}

TEST_F(ViewPrintTest, APageIsRefusedWithAMessageWhileUpdatesAreHeldBack) {
  ScriptedAnswerSource answers{IDOK};
  ScopedAnswerSource installed(&answers);
  Printer printer;
  {
    UpdatesHeldBack held(m_doc->getGraphicsMgr());
    EXPECT_FALSE(m_window->printPage(&printer.dc));
  }
  ASSERT_EQ(answers.questions().size(), 1u);
  EXPECT_EQ(answers.questions()[0].id, 10966u);
  EXPECT_EQ(darkBox(printer.page).count, 0);
  EXPECT_TRUE(m_window->printPage(&printer.dc));
}

TEST_F(ViewPrintTest, TheResolutionPassesThroughTheJournalAndAnUnusableOneKeepsTheScreens) {
  MFCView::setScreen(1280, 1024, 96);
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    m_window->setupResolution();
    EXPECT_EQ(ScopedJournalMgr::valueLines(journal.stopRecording(), "Resolution"),
              std::vector<std::string>{
                  "QelJrn.Data \"Resolution\" , 271.00000000000000, 1024.00000000000000"});
  }
  double screen = m_canvas->pageToMMScale();
  EXPECT_NEAR(screen, 271.0 / 1024, 1e-12);
  struct Case {
    double mm, pixels, scale;
    bool comment;
  };
  const Case cases[] = {{300, 1200, 0.25, false},
                        {300, 0, screen, true},
                        {NAN, 1200, screen, true},
                        {300, INFINITY, screen, true},
                        {-3, 1200, screen, true}};
  auto number = [](double v) {
    // As the recorder writes them: the words NaN and Infinity as texts.
    return std::isnan(v)   ? std::string("\"NaN\"")
           : std::isinf(v) ? std::string("\"Infinity\"")
                           : std::to_string(v);
  };
  for (const Case& c : cases) {
    // The journal plays while another records, which takes the comment.
    ScopedJournalMgr journal;
    journal.startRecording();
    const std::string value =
        "QelJrn.Data \"Resolution\" , " + number(c.mm) + " , " + number(c.pixels);
    const JournalPlaybackResult played =
        journal.playEvent("1.082", {value}, [&] { m_window->setupResolution(); });
    EXPECT_TRUE(played.finished) << value << ": " << played.message.astr();
    EXPECT_DOUBLE_EQ(m_canvas->pageToMMScale(), c.scale) << c.mm << " " << c.pixels;
    size_t comments = 0;
    for (const std::string& line : ScopedJournalMgr::commentLines(journal.stopRecording()))
      comments += line.find("recorded resolution") != std::string::npos;
    EXPECT_EQ(comments, c.comment ? 1u : 0u) << value;
  }
}

TEST_F(ViewPrintTest, ThePrintCommandWritesTheNextFreeNumberedPageAndNeverOverAFile) {
  auto folder =
      std::filesystem::temp_directory_path() / ("zolmo-pages-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  Options::instance().setString("PrintFolder", AString(folder.string()));
  std::filesystem::path taken = folder / "page0001.png";
  { std::ofstream(taken) << "kept"; }
  AString first = m_window->onFilePrint();
  AString second = m_window->onFilePrint();
  EXPECT_EQ(std::filesystem::path(first.astr()).filename(), "page0002.png");
  EXPECT_EQ(std::filesystem::path(second.astr()).filename(), "page0003.png");
  PixelImage page;
  ASSERT_TRUE(page.loadPng(first.astr()));
  EXPECT_EQ(page.getWidth(), headlessPrinter::kPageWidth);
  EXPECT_GT(darkBox(page).count, 0);
  std::ifstream kept(taken);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
  Options::instance().setString("PrintFolder", AString());
  std::filesystem::remove_all(folder);
}

TEST_F(ViewPrintTest, IsFrameVisibleAgainstSiblings) {
  // A frame of 408 x 330 around a client area of 400 x 300: 8 and 30 pixels of border and
  // caption, the client area from (1, 1) to (401, 301).
  CWnd parent, frame, a, b;
  ASSERT_TRUE(parent.Create(L"MDIClient", L""));
  for (CWnd* w : {&frame, &a, &b}) ASSERT_TRUE(w->Create(L"MDIChildFrame", L"", &parent));
  frame.MoveWindow(CRect{0, 0, 408, 330});
  const CRect client{1, 1, 401, 301};
  struct Sibling {
    CRect rect;
    int show = SW_SHOWNORMAL;
  };
  struct Case {
    const char* what;
    std::vector<Sibling> above; // top first, all above the frame
    bool frameListed;
    bool visible;
  };
  const Case cases[] = {
      {"alone", {}, true, true},
      {"covered whole", {{{-10, -10, 500, 400}}}, true, false},
      {"covered in part, more than the border left", {{{-10, -10, 300, 400}}}, true, true},
      {"covered but for the border's width", {{{-10, -10, 395, 400}}}, true, false},
      {"two strips leave less than the caption",
       {{{-10, -10, 500, 150}}, {{-10, 170, 500, 400}}},
       true,
       false},
      {"two strips leave more than the caption",
       {{{-10, -10, 500, 100}}, {{-10, 200, 500, 400}}},
       true,
       true},
      {"a corner only", {{{200, 150, 500, 400}}}, true, true},
      {"a small maximised sibling on top", {{{600, 600, 700, 700}, SW_SHOWMAXIMIZED}}, true, false},
      {"a hidden sibling over it", {{{-10, -10, 500, 400}, SW_HIDE}}, true, true},
      {"a minimised sibling over it", {{{-10, -10, 500, 400}, SW_MINIMIZE}}, true, true},
      {"the frame missing from the order", {{{-10, -10, 500, 400}}}, false, true},
  };
  for (const Case& c : cases) {
    std::vector<CWnd*> order;
    CWnd* others[] = {&a, &b};
    for (size_t i = 0; i < c.above.size(); ++i) {
      others[i]->MoveWindow(c.above[i].rect);
      others[i]->ShowWindow(c.above[i].show);
      order.push_back(others[i]);
    }
    if (c.frameListed) order.push_back(&frame);
    const size_t warned = warnings().size();
    EXPECT_EQ(MFCView::isFrameVisibleAmong(&frame, order, client, 8, 30), c.visible) << c.what;
    bool notFound = false;
    for (size_t i = warned; i < warnings().size(); ++i)
      notFound |=
          warnings()[i].find("View's frame is not found in Z order list") != std::string::npos;
    EXPECT_EQ(notFound, !c.frameListed) << c.what;
    for (CWnd* w : others) w->ShowWindow(SW_SHOWNORMAL);
  }
}

TEST_F(ViewPrintTest, ACoveredWindowIsNotDrawnButStillPrintsItsPage) {
  const WindowRect rect{0, 0, 408, 330};
  m_window->setFrameRect(rect);
  ADC shown;
  m_window->OnDraw(&shown);
  EXPECT_FALSE(shown.getLog().empty()) << "alone, the window draws";

  // A second window opened over the first covers it whole.
  MFCView* over = openWindow(m_view->id(), 400, 300);
  over->setFrameRect(rect);
  setActiveCView(m_window);
  ADC covered;
  m_window->OnDraw(&covered);
  EXPECT_TRUE(covered.getLog().empty()) << "a covered window is not drawn";
  Printer printer;
  ASSERT_TRUE(m_window->printPage(&printer.dc));
  EXPECT_GT(darkBox(printer.page).count, 0) << "the page is printed whatever covers the window";

  // Moved aside, then maximised, the other window uncovers and then hides the first again.
  over->moveWindow(WindowRect{300, 0, 708, 330}, false);
  ADC aside;
  m_window->OnDraw(&aside);
  EXPECT_FALSE(aside.getLog().empty());
  over->showWindow(ShowCommand::kShowMaximized);
  ADC underMaximised;
  m_window->OnDraw(&underMaximised);
  EXPECT_TRUE(underMaximised.getLog().empty());
  // Brought to the top, the first window draws again.
  m_window->bringToTop();
  ADC onTop;
  m_window->OnDraw(&onTop);
  EXPECT_FALSE(onTop.getLog().empty());
}
