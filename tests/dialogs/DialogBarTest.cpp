// Dialog bars in the main frame: where a new bar docks, hiding and showing a floating bar,
// the bar of no share, help over a bar, and a bar's control events recorded and replayed.

#include "DialogJournalKit.h"

#include "dialogs/ADialogBar.h"
#include "dialogs/DialogTemplate.h"
#include "frame/ControlDriver.h"
#include "frame/Controls.h"
#include "frame/Docking.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

namespace {

// Creates dialog bars from templates registered in code and checks where the docking site of the
// test main frame puts them. A bar gets its window and its place in createBar, after which the
// tests read row, column and fraction back from the site. Floating, hiding and showing go through
// the same site, so its answers are compared with what the bar itself remembers. The last test
// records a click on a bar and plays the journal back into the same live bar.
constexpr unsigned kWide = 60301, kNarrow = 60302, kUnmarked = 60303, kSketch = 188;
constexpr int kApply = 1300;

// The lambda runs during static initialization, so the templates are registered before a test body
// asks for them; the bool only gives it something to initialize.
const bool templatesRegistered = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(
      DialogTemplate{kWide, {{kApply, K::Button, L"Apply"}}, L"", WS_DISABLED, 300, 30});
  registerDialogTemplate(
      DialogTemplate{kNarrow, {{kApply, K::CheckBox, L"Join"}}, L"", WS_DISABLED, 100, 24});
  registerDialogTemplate(DialogTemplate{kUnmarked, {}, L"", 0, 50, 24});
  registerDialogTemplate(
      DialogTemplate{kSketch, {{kApply, K::Button, L"Finish"}}, L"", WS_DISABLED, 250, 30});
  return true;
}();

class CountingBar : public ADialogBar {
public:
  explicit CountingBar(unsigned id) : ADialogBar(id, 0) {}
  // Counts whatever control event arrives, without looking at the id or the code.
  void onControl(int id, unsigned code) override { ++m_clicks; }
  int m_clicks = 0;
};

struct DialogBars : ::testing::Test {
  DialogBars() { testMainFrame(); }
  // Docking state is looked up by frame and not held in the fixture, so it is cleared here; rows
  // left by one test would shift the placements the next one expects.
  ~DialogBars() override { DockSite::resetAll(); }
  DockSite& site() { return DockSite::of(&testMainFrame()); }
};

TEST_F(DialogBars, ASecondBarSharesTheRowOfTheFirstByWidth) {
  CountingBar first(kWide), second(kNarrow), sketch(kSketch);
  ASSERT_TRUE(first.createBar(nullptr));
  const DockPlacement* p = site().placement(&first);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->row, 0) << "where the frame puts a new top bar";
  ASSERT_TRUE(second.createBar(nullptr));
  p = site().placement(&second);
  EXPECT_EQ(p->column, 1);
  // The new bar's width over the summed widths plus one: 100 / (300 + 100 + 1), about 0.2494. A
  // plain quarter would fail the comparison.
  EXPECT_FLOAT_EQ(p->fraction, 100.0f / (400.0f + 1.0f));
  ASSERT_TRUE(sketch.createBar(nullptr));
  EXPECT_EQ(sketch.getWidthShare(), 0) << "the extrusion sketch bar takes no share";
  EXPECT_FLOAT_EQ(site().placement(&sketch)->fraction, 0.0f);
  EXPECT_EQ(ADialogBar::findBar(kNarrow), &second);
  // The help answer is the bar's id plus an offset: 60302 + 131072 = 191374.
  EXPECT_EQ(second.SendMessage(WM_HELPHITTEST, 0, 0), static_cast<LRESULT>(kNarrow + 0x20000));
}

TEST_F(DialogBars, WithABarFloatingANewOneDocksBesideTheLowest) {
  CountingBar first(kWide), floating(kNarrow);
  ASSERT_TRUE(first.createBar(nullptr));
  ASSERT_TRUE(floating.createBar(nullptr));
  site().floatAt(&floating, 500, 400);
  // Same template as the first bar, so two live bars share an id and the site has to tell them
  // apart by object.
  CountingBar third(kWide);
  ASSERT_TRUE(third.createBar(nullptr));
  // The floating bar is the lowest visible one: the new bar goes just right of it.
  const CRect lowest = site().windowRect(&floating);
  EXPECT_EQ(lowest.top, 400);
  const DockPlacement* p = site().placement(&third);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->floating);
  EXPECT_NE(p->row, site().placement(&first)->row)
      << "not in the first bar's row: " << lowest.right + 1;
}

TEST_F(DialogBars, AHiddenFloatingBarComesBackFloatingWhereItWas) {
  CountingBar bar(kWide);
  ASSERT_TRUE(bar.createBar(nullptr));
  site().floatAt(&bar, 640, 120);
  bar.hideBar();
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_TRUE(bar.isFloatingWhenHidden());
  // While hidden, only the bar knows that it was floating; the site reports it as not floating
  // until showBar floats it again at 640, 120.
  EXPECT_FALSE(site().isFloating(&bar)) << "docked back while hidden, so its floating frame goes";
  bar.showBar();
  EXPECT_TRUE(site().isFloating(&bar));
  EXPECT_EQ(site().windowRect(&bar).left, 640);
  EXPECT_EQ(site().windowRect(&bar).top, 120);
  // Hidden while docked: shown docked.
  CountingBar docked(kNarrow);
  ASSERT_TRUE(docked.createBar(nullptr));
  docked.hideBar();
  docked.showBar();
  EXPECT_FALSE(site().isFloating(&docked));
}

TEST_F(DialogBars, ATemplateNotMarkedDisabledIsWarnedAbout) {
  // Installed before the bar exists, so a warning raised while it is built or created is captured.
  // The missing WS_DISABLED style only warns: createBar still succeeds.
  ScopedWarnCapture warnings;
  CountingBar bar(kUnmarked);
  EXPECT_TRUE(bar.createBar(nullptr));
  ASSERT_EQ(warnings.reports().size(), 1u);
  EXPECT_NE(warnings.reports()[0].find(
                "Dialog bar not loaded or not marked as disabled in resource editor"),
            std::string::npos);
}

TEST_F(DialogBars, ABarsControlEventsReplayIntoTheLiveBar) {
  DialogJournalKit kit;
  CountingBar bar(kNarrow);
  ASSERT_TRUE(bar.createBar(nullptr));
  ScriptedAnswerSource nobody;
  const std::string journal =
      DialogJournalKit::record(nobody, [&] { ControlDriver::click(bar, kApply); });
  EXPECT_NE(journal.find("QelJrn.CheckBox \"ToolBar , 60302 , 60302\""), std::string::npos)
      << journal;
  auto* check = static_cast<CButton*>(bar.GetDlgItem(kApply));
  EXPECT_EQ(check->GetCheck(), 1);
  // Clearing the box makes the later 1 proof of the replay. It adds no control event, or the final
  // count would be above 2.
  check->SetCheck(0);
  JournalPlaybackResult r = DialogJournalKit::replay(journal);
  EXPECT_TRUE(r.finished) << r.message.astr();
  EXPECT_EQ(check->GetCheck(), 1);
  EXPECT_EQ(bar.m_clicks, 2) << "the user's click and the replayed one";
}

} // namespace
