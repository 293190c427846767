// The schedule as a web page: the window that asks the building module for it on every
// paint (navigating once, reloading on a new stamp, redrawing otherwise), the page writer,
// and the page of a 50-element schedule opened in a real browser, checked in its DOM and
// region by region in its screenshot.

#include "grid/ScheduleHtml.h"
#include "dialogs/PrintPreviewDlg.h"
#include "frame/AnswerSource.h"
#include "frame/CmdTarget.h"
#include "frame/HtmlBrowser.h"
#include "gl/PixelImage.h"
#include "grid-kit/GridDriver.h"
#include "grid/AGridView.h"
#include "grid/ScheduleData.h"
#include "grid/ScheduleTestKit.h"
#include "shell/browser/MFCHtmlView.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Options.h"
#include "views/DBView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace schedule_test;

// DECLARE_SERIAL creates objects through the default constructor, so that one has to stay beside
// the constructor that takes a document.
class PageTestView : public DBView {
  DECLARE_SERIAL(PageTestView)
public:
  PageTestView() = default;
  explicit PageTestView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
  ViewDataType getViewDataType() const override { return static_cast<ViewDataType>(1); }
};
IMPLEMENT_SERIAL(PageTestView, DBView)
ADDTable PageTestView::describe() { return ADDTable(1); }

/// Panels with a mark and a width, and a schedule of mark, width and height shown as a
/// page (and, for grouping, as a grid too).
class Project : public PanelSchedule<PageTestView> {
public:
  using PanelSchedule::PanelSchedule;

  // The view's id is left with the document before the window is created, because the new window
  // takes its view from there. OnInitialUpdate then does the first display, so a page returned
  // from here has normally navigated already. The shell owns the window and the caller only
  // borrows the pointer.
  MFCHtmlView* openPage() {
    m_doc->setDBViewIdForNextWindow(m_view->id());
    auto* page =
        static_cast<MFCHtmlView*>(m_shell.addView(Owner<CView>(new MFCHtmlView(&m_shell))));
    page->OnInitialUpdate();
    return page;
  }
  // Shows the same view as openPage does, so a grid and a page opened in one test stand for one
  // schedule, and an edit in the first can be looked for in the second.
  AGridView* openGrid() {
    m_doc->setDBViewIdForNextWindow(m_view->id());
    auto* grid = static_cast<AGridView*>(m_shell.addView(Owner<CView>(new AGridView(&m_shell))));
    grid->OnInitialUpdate();
    return grid;
  }
  // Takes the index of the panel counted from 0 and makes the change in a transaction of its own.
  // No window is told here: a test calls OnUpdate or updateAllViews itself when the page should
  // notice.
  void setWidth(int i, double width) {
    m_doc->beginUndoTransaction(kName, m_panels[static_cast<size_t>(i)], false);
    m_doc->getElement(m_panels[static_cast<size_t>(i)])->setParamDouble(kWidth, width);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  }
  /// The page file the address names.
  static std::string fileOf(const AString& address) {
    const std::string a = address.astr();
    return a.rfind("file://", 0) == 0 ? a.substr(7) : std::string();
  }
};

TEST(ScheduleHtmlView, NavigatesOnceThenReloadsOnlyOnANewStamp) {
  Project p({{AString(L"P1"), 1.0}, {AString(L"P2"), 2.0}});
  MFCHtmlView* page = p.openPage();
  const CHtmlBrowser& browser = page->browser();
  // The stand-in's first page has the stamp 0: the first display navigates all the same.
  EXPECT_EQ(page->getContentStamp(), 0);
  EXPECT_EQ(browser.getNavigations(), 1);
  ASSERT_FALSE(Project::fileOf(page->getAddress()).empty()) << page->getAddress().astr();
  EXPECT_TRUE(std::filesystem::exists(Project::fileOf(page->getAddress())));
  EXPECT_EQ(browser.GetLocationURL(), page->getAddress());

  // Paints without a change only redraw.
  page->OnPaint();
  page->OnPaint();
  EXPECT_EQ(browser.getRedraws(), 2);
  EXPECT_EQ(browser.getNavigations(), 1);
  EXPECT_EQ(browser.getReloads(), 0);

  // A change of the model: the same address with a new stamp reloads, and the file holds it.
  const int before = page->getContentStamp();
  p.setWidth(0, 1.25);
  page->OnUpdate();
  EXPECT_NE(page->getContentStamp(), before);
  EXPECT_EQ(browser.getReloads(), 1);
  EXPECT_EQ(browser.getNavigations(), 1);

  page->OnSize(0, 400, 300);
  // The browser window is 2 pixels larger than the client area on each side, so a size of 400 by
  // 300 becomes a rectangle from -2 to 402 and from -2 to 302.
  EXPECT_EQ(browser.GetWindowRect(), (CRect{-2, -2, 402, 302}))
      << "the client edge lies outside the client area";
}

TEST(ScheduleHtmlView, TheDocumentsUpdateReachesThePage) {
  Project p({{AString(L"P1"), 1.0}, {AString(L"P2"), 2.0}});
  MFCHtmlView* page = p.openPage();
  p.setWidth(1, 2.5);
  // The shell document tells each of its windows; the page asks the module again.
  p.m_shell.updateAllViews(nullptr, 0, nullptr);
  EXPECT_EQ(page->browser().getReloads(), 1);
  EXPECT_EQ(page->browser().getNavigations(), 1);
}

TEST(ScheduleHtmlView, AnAcceptedEditInTheGridIsOneUndoStepAndReloadsThePage) {
  Project p({{AString(L"P1"), 1.0}, {AString(L"P2"), 2.0}});
  MFCHtmlView* page = p.openPage();
  AGridView* grid = p.openGrid();
  GridDriver user(*grid);
  const int steps = p.m_doc->getUndoMgr()->getNumUndoItems();
  // The driver counts in kit cells: (5, 6) is schedule row 2, column 2, the width of the first
  // panel, below two header rows and right of the indent column. The typed text is accepted when
  // the click on the next row leaves the cell.
  ASSERT_TRUE(user.click(5, 6));
  ASSERT_TRUE(user.type(L"1500"));
  ASSERT_TRUE(user.click(6, 6));
  EXPECT_EQ(p.m_doc->getUndoMgr()->getNumUndoItems(), steps + 1);
  page->OnUpdate();
  EXPECT_EQ(page->browser().getReloads(), 1);
  std::ifstream in(Project::fileOf(page->getAddress()));
  std::stringstream text;
  text << in.rdbuf();
  // The page is searched for the text the grid shows and not for the typed 1500, so the check
  // holds however the value is formatted.
  EXPECT_NE(text.str().find(grid->GetValueRowCol(5, 6).astr()), std::string::npos) << text.str();
}

TEST(ScheduleHtmlView, WithoutThePageFunctionOrTheViewNothingIsShown) {
  // Passes everything on to the system loader except one symbol, for which it answers null. The
  // module itself loads, and only the page function seems to be absent from it.
  class HidingLoader : public ModuleLoader {
  public:
    ModuleHandle load(const std::string& path, std::string& failure) override {
      return systemModuleLoader().load(path, failure);
    }
    void* symbol(ModuleHandle module, const char* name) override {
      return std::string(name) == "getScheduleHTML" ? nullptr
                                                    : systemModuleLoader().symbol(module, name);
    }
  };
  Project p({{AString(L"P1"), 1.0}});
  {
    HidingLoader loader;
    ScopedModuleLoader scoped(loader);
    // Functions found earlier in the same process would otherwise still be used, and the loader
    // that hides one would not be asked.
    registerTesting::resetDllFncResolution();
    ScopedWarnCapture warnings;
    MFCHtmlView* page = p.openPage();
    page->OnPaint();
    EXPECT_EQ(page->browser().getNavigations(), 0);
    EXPECT_EQ(page->browser().getRedraws(), 0);
    EXPECT_FALSE(warnings.reports().empty());
  }
  // The system loader is back once the block has ended, but the failed lookup has to be forgotten
  // too before the second page can find the function and navigate.
  registerTesting::resetDllFncResolution();
  MFCHtmlView* page = p.openPage();
  ASSERT_EQ(page->browser().getNavigations(), 1);
  // Makes sure that windows are open at this point, so that the count of zero at the end is the
  // effect of deleting the view.
  ASSERT_GT(p.m_shell.getViewCount(), 0);
  p.m_doc->beginUndoTransaction(kName, p.m_view->id(), false);
  p.m_doc->deleteElementAndChildren(p.m_view->id());
  p.m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  // Deleting the view closes its windows (both pages showed it): nothing shows it any more.
  EXPECT_EQ(p.m_shell.getViewCount(), 0);
}

TEST(ScheduleHtmlPage, TextsAreEscapedAndBlocksSpan) {
  ScheduleData t;
  t.setRowCount(2);
  t.setColCount(3);
  t.setNumHeaderRows(1);
  // An indent column is always 8 pixels wide in the page, whatever its width in the table. The
  // others get 100 pixels for each unit: 1.5 becomes 150 and 0.5 becomes 50.
  t.setNumIndentCols(1);
  t.setColWidth(1, 1.5);
  t.setColWidth(2, 0.5);
  // This text has angle brackets, an ampersand and quotation marks in it, and the text below adds
  // an apostrophe, so each character that must be escaped occurs at least once.
  t.setCellValue(0, 1, AString(L"<b>Doors</b> & \"frames\""));
  t.mergeCells(0, 1, 0, 2);
  t.setRowElementId(1, ElementId(5));
  t.setCellValue(1, 2, AString(L"it's"));
  t.setHorizontalAlignment(1, 2, GridAlignRight);
  t.setVerticalAlignment(1, 2, GridAlignVCenter);
  t.clearBorders();
  t.addBorders();
  std::ostringstream out;
  writeScheduleHtml(t, AString(L"A & B"), out);
  const std::string page = out.str();
  // The two border styles at the end of the list are the outline, solid black, and the inner line,
  // dotted grey. The screenshot test below looks for the same two by their brightness.
  for (const char* part : {"<title>A &amp; B</title>", "colspan=\"2\"",
                           "&lt;b&gt;Doors&lt;/b&gt; &amp; &quot;frames&quot;", "it&#39;s",
                           "text-align:right;vertical-align:middle", "<col style=\"width:8px\">",
                           "<col style=\"width:150px\">", "<col style=\"width:50px\">",
                           "1px solid #000000", "1px dotted #404040"})
    EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
  // Finding the escaped form is not enough, since the raw markup could stand elsewhere in the page
  // as well.
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(scheduleHtmlColumnWidths(t), (std::vector<int>{8, 150, 50}));
}

// --- in a real browser ---

bool haveChromium() { return std::system("command -v chromium > /dev/null 2>&1") == 0; }

/// Runs the browser headless on the page with a fresh profile; false when it failed.
bool runChromium(const std::string& arguments, const std::string& page,
                 const std::filesystem::path& work) {
  // The profile lies inside the caller's working folder, so it goes away with that folder, and the
  // user's own profile is not touched.
  const std::filesystem::path profile = work / "profile";
  std::filesystem::create_directories(profile);
  // The arguments go into the shell command as they are, which lets a caller redirect the
  // browser's output to a file through them. A browser that hangs is ended after 90 seconds and
  // counts as failed. The scale factor of 1 makes one pixel of the page one pixel of the image,
  // which the screenshot checks need.
  const std::string command =
      "timeout 90 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
      "--force-device-scale-factor=1 --user-data-dir=\"" +
      profile.string() + "\" " + arguments + " \"file://" + page + "\" 2> \"" +
      (work / "chromium.log").string() + "\"";
  return std::system(command.c_str()) == 0;
}

// Weighs red, green and blue by 3, 6 and 1 tenths, so the result stays between 0 and 255 and a
// neutral grey keeps its value: 208 in all three channels gives 208.
int luminance(uint32_t c) { return (colourRed(c) * 3 + colourGreen(c) * 6 + colourBlue(c)) / 10; }
bool near(uint32_t c, int r, int g, int b, int tolerance = 12) {
  return std::abs(colourRed(c) - r) <= tolerance && std::abs(colourGreen(c) - g) <= tolerance &&
         std::abs(colourBlue(c) - b) <= tolerance;
}
/// Pixels darker than `below` in the rectangle.
int dark(const PixelImage& image, int left, int top, int right, int bottom, int below) {
  // The right and bottom edges are not part of the rectangle. Each comparison adds 1 or 0 to the
  // count.
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += luminance(image.at(x, y)) < below;
  return n;
}

TEST(ScheduleHtmlPage, FiftyElementsInARealBrowser) {
  if (!haveChromium())
    GTEST_SKIP() << "chromium is not installed (tools/setup installs it): the page is not opened "
                    "in a browser";
  std::vector<std::pair<AString, double>> panels;
  for (int i = 1; i <= 50; ++i)
    panels.push_back({i == 7 ? AString(L"<b>P7</b>") : AString(L"P" + std::to_wstring(i)), 1.0});
  Project p(panels);
  // Two captions grouped under one header cell.
  AGridView* grid = p.openGrid();
  GridDriver user(*grid);
  // Kit row 4 is the row of captions, and kit columns 6 and 7 are width and height. Grouping them
  // puts one header row more into the table: 3 header rows and 50 panels make the 53 rows checked
  // below.
  ASSERT_TRUE(user.selectRange(4, 6, 4, 7));
  grid->onGroup();
  MFCHtmlView* page = p.openPage();
  const std::string file = Project::fileOf(page->getAddress());
  ASSERT_FALSE(file.empty());
  // The table is taken from the grid after grouping, so its row count and column widths are the
  // yardstick for the page that the browser shows.
  const ScheduleData& table = *grid->getScheduleData();
  ASSERT_EQ(table.getNumHeaderRows(), 3);
  const int rows = table.getRowCount();
  ASSERT_EQ(rows, 53);

  const std::filesystem::path work =
      std::filesystem::temp_directory_path() /
      ("zolmo-browser-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(work);
  const std::filesystem::path dom = work / "dom.html";
  ASSERT_TRUE(runChromium("--dump-dom > \"" + dom.string() + "\"", file, work))
      << "chromium failed to dump the page";
  std::stringstream dump;
  dump << std::ifstream(dom).rdbuf();
  const std::string d = dump.str();
  size_t trs = 0;
  // Each search starts one character after the last match, so a row is counted once and the loop
  // ends when none is left.
  for (size_t at = d.find("<tr"); at != std::string::npos; at = d.find("<tr", at + 1)) ++trs;
  EXPECT_EQ(trs, static_cast<size_t>(rows));
  for (const char* text : {">P1<", ">P50<", "&lt;b&gt;P7&lt;/b&gt;"})
    EXPECT_NE(d.find(text), std::string::npos) << text;
  const size_t group = d.find(">Group</td>");
  ASSERT_NE(group, std::string::npos);
  // Goes back from the text to the opening of its own cell, so that a colspan in some other cell
  // cannot satisfy the check.
  const size_t cell = d.rfind("<td", group);
  EXPECT_NE(d.substr(cell, group - cell).find("colspan=\"2\""), std::string::npos)
      << "the group spans its two columns";
  EXPECT_EQ(d.find("<b>P7"), std::string::npos) << "markup in a cell stays text";

  const std::filesystem::path shot = work / "page.png";
  // The image has to hold the whole table with some space around it: 53 rows of 20 pixels and 40
  // more make 1100 in height, and 400 in width leaves room beside the 308 of the table.
  ASSERT_TRUE(runChromium("--screenshot=\"" + shot.string() + "\" --window-size=400," +
                              std::to_string(rows * 20 + 40),
                          file, work))
      << "chromium failed to take the screenshot";
  PixelImage image;
  std::string error;
  ASSERT_TRUE(image.loadPng(shot.string(), &error)) << error;
  const std::vector<int> widths = scheduleHtmlColumnWidths(table);
  ASSERT_EQ(widths, (std::vector<int>{8, 100, 100, 100}));
  // The x position where a column starts, as the sum of the widths before it: 8 for column 1, 108
  // for column 2, 208 for column 3. With 4 it gives the right edge of the table, 308.
  auto left = [&](int c) {
    int x = 0;
    for (int i = 0; i < c; ++i) x += widths[static_cast<size_t>(i)];
    return x;
  };
  const int total = left(4), height = rows * kScheduleHtmlRowHeight;
  // The black outline: left of the first field, the right edge and the bottom of the table.
  for (int y : {70, 300, 900}) {
    // The tolerance of 60 accepts a line that is drawn a little lighter than pure black, but not
    // the grey of the inner lines or of an empty cell.
    EXPECT_TRUE(near(image.at(left(1), y), 0, 0, 0, 60)) << "left outline at " << y;
    EXPECT_TRUE(near(image.at(total - 1, y), 0, 0, 0, 60)) << "right outline at " << y;
  }
  EXPECT_TRUE(near(image.at(150, height - 1), 0, 0, 0, 60)) << "bottom outline";
  EXPECT_TRUE(near(image.at(total + 20, 100), 255, 255, 255)) << "nothing beside the table";
  for (int r : {3, 10, 52}) {
    // The rows looked at are the first below the header, one further down and the last, so a row
    // height that is off by a pixel would add up and show at the end.
    const int top = r * kScheduleHtmlRowHeight;
    // Mark: text on white; width: text on white; height (none): grey, no ink.
    EXPECT_GT(dark(image, left(1) + 2, top + 2, left(1) + 40, top + 18, 128), 5)
        << "ink of the mark in row " << r;
    // Taken 8 pixels before the end of the mark column, to the right of the short text and clear
    // of the border.
    EXPECT_TRUE(near(image.at(left(2) - 8, top + 10), 255, 255, 255))
        << "white interior in row " << r;
    EXPECT_GT(dark(image, left(2) + 2, top + 2, left(2) + 90, top + 18, 128), 5)
        << "ink of the width in row " << r;
    EXPECT_TRUE(near(image.at(left(3) + 50, top + 10), 208, 208, 208))
        << "grey interior in row " << r;
    EXPECT_EQ(dark(image, left(3) + 4, top + 4, left(3) + 90, top + 16, 128), 0)
        << "no ink in an empty cell, row " << r;
    // The grey inner border between mark and width: dotted, darker than the interior,
    // never the outline's black.
    int greys = 0, blacks = 0;
    for (int y = top + 1; y < top + 19; ++y) {
      // The inner line is the last pixel column of the mark column. It is dotted, so only some of
      // the 18 pixels read have its grey and the rest show the interior; at least 4 must be grey
      // and none may be as dark as the outline.
      const int l = luminance(image.at(left(2) - 1, y));
      greys += l < 200 && l > 30;
      blacks += l <= 30;
    }
    EXPECT_GE(greys, 4) << "inner border in row " << r;
    EXPECT_EQ(blacks, 0) << "inner border in row " << r;
  }
  // With an error code the removal does not throw, so a file that is still in use cannot fail the
  // test.
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
}

// The window's browser control opens its page in the real browser: the DOM a test reads
// is the page loaded, read again after a reload; Print Direct writes the page as the
// headless printer's next page file, at the printer's size; Print whose dialog nobody
// answers prints nothing.
TEST(ScheduleHtmlView, TheBrowserControlLoadsReloadsAndPrintsThePage) {
  if (!haveChromium())
    GTEST_SKIP() << "chromium is not installed (tools/setup installs it): the page is not opened "
                    "in a browser";
  Project p({{AString(L"P1"), 1.0}, {AString(L"P2"), 2.0}});
  MFCHtmlView* page = p.openPage();
  std::string error;
  // The text is kept as a copy, because it is compared twice: with a second reading without a
  // load, which must be equal, and with the one after the reload, which must differ.
  const std::optional<std::string> first = page->browser().getDocumentHtml(&error);
  ASSERT_TRUE(first.has_value()) << error;
  EXPECT_NE(first->find(">P1<"), std::string::npos) << *first;
  EXPECT_NE(first->find(">P2<"), std::string::npos);
  EXPECT_EQ(page->browser().getDocumentHtml(), first) << "no load since: the same DOM";
  p.setWidth(0, 7.5);
  page->OnUpdate();
  ASSERT_EQ(page->browser().getReloads(), 1);
  const std::optional<std::string> reloaded = page->browser().getDocumentHtml(&error);
  ASSERT_TRUE(reloaded.has_value()) << error;
  EXPECT_NE(*reloaded, *first) << "the reloaded page holds the change";

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("zolmo-html-print-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(folder);
  // The option belongs to the whole process, so it is emptied again at the end to keep later tests
  // from printing into a folder that has been removed.
  Options::instance().setString("PrintFolder", AString(folder.string()));
  // The command counts as handled even though nobody answers its dialog, so the empty folder is
  // what shows that nothing was printed.
  EXPECT_TRUE(routeCommandWithUpdate(*page->getCommandRoute(), 57607));
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the print dialog was not answered";
  EXPECT_TRUE(routeCommandWithUpdate(*page->getCommandRoute(), 57608));
  const std::filesystem::path printed = folder / "page0001.png";
  PixelImage image;
  ASSERT_TRUE(image.loadPng(printed.string(), &error)) << error;
  EXPECT_EQ(image.getWidth(), 2400);
  EXPECT_EQ(image.getHeight(), 3150);
  EXPECT_GT(dark(image, 0, 0, 1200, 400, 128), 100) << "the table's ink at the top of the page";
  EXPECT_EQ(dark(image, 0, 2000, 2400, 3150, 128), 0) << "nothing below the short table";
  Options::instance().setString("PrintFolder", AString());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// The page's Print Preview shows the page as the browser prints it; its Print prints it.
TEST(ScheduleHtmlView, PrintPreviewShowsThePageTheBrowserPrints) {
  if (!haveChromium())
    GTEST_SKIP() << "chromium is not installed (tools/setup installs it): the page is not opened "
                    "in a browser";
  Project p({{AString(L"P1"), 1.0}, {AString(L"P2"), 2.0}});
  MFCHtmlView* page = p.openPage();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("zolmo-html-preview-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(folder);
  Options::instance().setString("PrintFolder", AString(folder.string()));
  // These start at zero, so the checks after the dialog also fail when the preview was never
  // shown.
  int width = 0, height = 0, ink = 0;
  auto look = [&](const DialogQuestion& q) {
    // The source calls this for every question, and the cast below is valid only for the preview
    // dialog, so other dialogs are passed over.
    if (q.id != PrintPreviewDlg::kTemplateId) return;
    const PixelImage* shown = static_cast<const PrintPreviewDlg*>(q.dialog)->getPage();
    ASSERT_NE(shown, nullptr);
    // The numbers are copied out while the dialog is open; its page is not looked at after the
    // dialog has been answered.
    width = shown->getWidth();
    height = shown->getHeight();
    ink = dark(*shown, 0, 0, 1200, 400, 128);
  };
  {
    ScriptedAnswerSource user{PrintPreviewDlg::kClose};
    user.m_onQuestion = look;
    ScopedAnswerSource installed(&user);
    EXPECT_TRUE(routeCommandWithUpdate(*page->getCommandRoute(), 57609));
  }
  EXPECT_EQ(width, 2400);
  EXPECT_EQ(height, 3150);
  EXPECT_GT(ink, 100) << "the table at the top of the previewed page";
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "Close prints nothing";
  {
    // Two answers are needed in this order: Print closes the preview, and OK then answers the
    // print dialog that it leads to.
    ScriptedAnswerSource user{PrintPreviewDlg::kPrint, IDOK};
    ScopedAnswerSource installed(&user);
    routeCommandWithUpdate(*page->getCommandRoute(), 57609);
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "page0001.png")) << "Print prints the page";
  Options::instance().setString("PrintFolder", AString());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

} // namespace
