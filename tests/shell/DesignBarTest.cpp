// The design bar: its sets of panes, which pane a set reopens, labels, and the replay of a
// pane's selection by its title.

#include "shell/browser/DesignBar.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellJournal.h"
#include "support/JournalTestKit.h"
#include "support/TestMainFrame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test gets a bar of its own, with the standard sets built and the project's set (toolbar
// 415) selected, so switching sets and panes here leaves the main frame's bar as it was.
class DesignBarTest : public ::testing::Test {
protected:
  DesignBarTest() {
    m_bar.create(16, 15);
    m_bar.buildStandardSets();
    m_bar.selectPaneSet(m_bar.findPaneSet(415));
  }
  // Gives an empty string when no pane is open, so a check on the title fails with a readable
  // message instead of following a null pointer.
  std::string openTitle() const {
    return m_bar.getOpenPane() ? m_bar.getOpenPane()->m_title.astr() : "";
  }
  DesignBar m_bar;
};

// The row number in the table is the index the set must have. The order matters because the other
// tests select sets by plain index, such as 7 for the merge set (toolbar 373).
TEST_F(DesignBarTest, TheMainFrameBuildsFourteenSetsNamedByTheirFirstToolbar) {
  struct Case {
    unsigned toolbar;
    const char* title;
    int panes;
  };
  const Case cases[] = {{415, "Basics", 4}, {191, "Family", 1}, {286, "Family", 1},
                        {732, "Sketch", 1}, {734, "Sketch", 1}, {736, "Sketch", 1},
                        {749, "Sketch", 1}, {373, "Merge", 1},  {738, "Sketch", 1},
                        {739, "Sketch", 1}, {742, "Sketch", 1}, {743, "Sketch", 1},
                        {746, "Sketch", 1}, {433, "Sketch", 1}};
  ASSERT_EQ(m_bar.getPaneSetCount(), 14);
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(m_bar.findPaneSet(cases[i].toolbar), i) << cases[i].toolbar;
    m_bar.selectPaneSet(i);
    EXPECT_EQ(static_cast<int>(m_bar.getCurrentSet().m_panes.size()), cases[i].panes) << i;
    // On its first selection a set opens its first pane, so the open title is the one in the table
    // even for the project's set with its four panes.
    EXPECT_EQ(openTitle(), cases[i].title) << i;
  }
  m_bar.selectPaneSet(0);
  std::vector<std::string> titles;
  for (const auto& pane : m_bar.getCurrentSet().m_panes) titles.push_back(pane->m_title.astr());
  EXPECT_EQ(titles, (std::vector<std::string>{"Basics", "Model", "Documentation", "Edit"}));
  // Only a set's first pane names it: another toolbar falls back to the project's set.
  EXPECT_EQ(m_bar.findPaneSet(409), 0);
  // An id that no toolbar has also gives 0, so a result of 0 does not tell a found project set
  // from an unknown id.
  EXPECT_EQ(m_bar.findPaneSet(12345), 0);
}

// Each set keeps its own open pane while another is shown. The last part opens pane 2, goes to the
// merge set and must find "Documentation" again instead of the first pane.
TEST_F(DesignBarTest, ASketchSetAndBackReopensThePaneThatWasOpen) {
  EXPECT_EQ(openTitle(), "Basics");
  m_bar.selectPaneSet(m_bar.findPaneSet(732));
  EXPECT_EQ(openTitle(), "Sketch");
  // The expected 3 is the index of the set being left: toolbar 732 stands in the fourth row of the
  // table above.
  EXPECT_EQ(m_bar.selectPaneSet(0), 3);
  EXPECT_EQ(openTitle(), "Basics");
  m_bar.onBarActivate(2);
  m_bar.selectPaneSet(7);
  m_bar.selectPaneSet(0);
  EXPECT_EQ(openTitle(), "Documentation");
}

// Gives two toolbars test contents: 415 gets one button and a separator (id 0), and 409, the
// toolbar of the project's second pane, gets nothing.
TEST_F(DesignBarTest, LabelsChangeTheButtonSizeAndAnEmptyPaneHasNone) {
  DesignBar::setToolBarResource(415, {32776, 0});
  DesignBar::setToolBarResource(409, {});
  m_bar.selectPaneSet(0);
  const DesignBarPane& basics = *m_bar.getCurrentSet().m_panes[0];
  m_bar.showTextLabels(true);
  EXPECT_EQ(basics.m_toolBar.buttons()[0].label.astr(), "Modify");
  const int labelled = basics.m_buttonWidth;
  m_bar.showTextLabels(false);
  EXPECT_TRUE(basics.m_toolBar.buttons()[0].label.isEmpty());
  // Only the order of the two widths is checked, so the test does not depend on the exact size of
  // the label text.
  EXPECT_LT(basics.m_buttonWidth, labelled);
  // The other panes have no buttons: they get no size, and nothing breaks.
  EXPECT_EQ(m_bar.getCurrentSet().m_panes[1]->m_buttonWidth, 0);
  // The replaced contents are static and so shared by every bar. They are put back for the tests
  // that follow, and the checks above are EXPECTs so that a failed one still reaches this point.
  DesignBar::restoreToolBarResource(415);
  DesignBar::restoreToolBarResource(409);
}

// Turns each pane's buttons into one line of text and compares it with the table, so a missing,
// extra or misplaced button shows up as a difference between two strings.
TEST_F(DesignBarTest, EachPaneShowsItsToolbarsButtonsWithTheirLabels) {
  // Per set, its panes' labels in order ("|" a separator).
  struct Case {
    unsigned toolbar;
    std::vector<const char*> panes;
  };
  // A space separates two buttons, so a space inside a label is written as an underscore: "Curtain
  // Grid" stands here as "Curtain_Grid".
  const Case cases[] = {
      {415,
       {"Modify Wall Door Window Component Roof Floor Room Grid Lines C_Line Dimension Section "
        "Level Text",
        "Modify Wall Door Window Column Component Roof Floor Ceiling Lines C_Line Stairs Ramp Room "
        "Area_Separation "
        "Curtain_Grid Mullion Railing Railing_Grid Baluster/Rail",
        "Modify Dimension Text Grid Level Lines C_Line Tag Symbol Room_Color Sheet Elevation "
        "Section Callout Schedule",
        "Modify Mirror Rotate Split Align Edit_Wall_Joins Join_Roofs Lock_Objects Unlock_Objects"}},
      {191,
       {"Modify Dimension Lines Opening Region Extrusion Blend Revolve Sweep C_Line Control Text | "
        "Finish_Family "
        "Quit"}},
      {286, {"Modify Dimension Lines Control Text Label"}},
      {732, {"Modify Dimension Lines C_Line | Finish_Sketch Quit_Sketch"}},
      {734, {"Modify Dimension Lines C_Line Auto_Ceiling Pick_Walls | Finish_Sketch Quit_Sketch"}},
      {736, {"Modify Dimension Lines C_Line Axis | Finish_Sketch Quit_Sketch"}},
      {749, {"Modify Dimension Lines C_Line Run | Finish_Sketch Quit_Sketch"}},
      {373,
       {"Properties | Choose Delete Undelete | Accept_All Reject_All Apply | Finish_Merge "
        "Quit_Merge"}},
      {738, {"Modify Dimension Lines C_Line | Edit_Profile Finish_Sketch Quit_Sketch"}},
      {739, {"Modify Dimension Lines C_Line | Edit_Path Finish_Sketch Quit_Sketch"}},
      {742, {"Modify Dimension Lines C_Line | Edit_Top Finish_Sketch Quit_Sketch"}},
      {743, {"Modify Dimension Lines C_Line | Edit_Base Finish_Sketch Quit_Sketch"}},
      {746, {"Modify Dimension Lines C_Line | Pick_Walls Align_Eaves | Finish_Roof Quit_Sketch"}},
      {433, {"Modify Dimension Lines C_Line Pick_Walls | Finish_Sketch Quit_Sketch"}},
  };
  for (const Case& c : cases) {
    m_bar.selectPaneSet(m_bar.findPaneSet(c.toolbar));
    m_bar.showTextLabels(true);
    const auto& panes = m_bar.getCurrentSet().m_panes;
    // This has to stop the test, because the loop below uses the pane's index in the expected list
    // as well and would read past its end if the bar had more panes.
    ASSERT_EQ(panes.size(), c.panes.size()) << c.toolbar;
    for (size_t i = 0; i < panes.size(); ++i) {
      std::string labels;
      for (const ToolBarButton& b : panes[i]->m_toolBar.buttons()) {
        std::string label = b.id == 0 ? "|" : b.label.astr();
        for (char& ch : label)
          if (ch == ' ') ch = '_';
        // A button without a label is written as "?" and its id, for example "?33100", so the
        // failure message says which command lacks its text.
        labels +=
            (labels.empty() ? "" : " ") + (label.empty() ? "?" + std::to_string(b.id) : label);
      }
      EXPECT_EQ(labels, c.panes[i]) << c.toolbar << " pane " << i;
      // Every button is a command the main frame routes (no two alike in a pane).
      std::vector<unsigned> ids;
      // Separators all have id 0 and a pane may hold several, as the merge pane holds three, so
      // they are left out of the check for duplicates.
      for (const ToolBarButton& b : panes[i]->m_toolBar.buttons())
        if (b.id) ids.push_back(b.id);
      // adjacent_find compares neighbours only, so equal ids must first be brought side by side.
      std::sort(ids.begin(), ids.end());
      EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << c.toolbar;
    }
  }
  // Without labels the buttons show their images only.
  m_bar.selectPaneSet(0);
  m_bar.showTextLabels(false);
  EXPECT_TRUE(m_bar.getCurrentSet().m_panes[1]->m_toolBar.buttons()[1].label.isEmpty());
  EXPECT_EQ(m_bar.getCurrentSet().m_panes[1]->m_toolBar.buttons()[1].id, 32771u) << "Wall";
}

// The replay acts on the main frame's bar, so this test uses that one instead of a bar of its own,
// and first selects the project's set, whose panes have the titles played below.
TEST(DesignBarJournal, APaneIsSelectedByItsTitleInAnyCaseAndAnUnknownTitleStops) {
  registerShellJournal();
  DesignBar& bar = *testMainFrame().getDesignBar();
  bar.selectPaneSet(0);
  ScopedJournalMgr journal;
  // Recording runs during the playback so that the test can see what the replayed selection
  // writes. The journal says "mODEL", but the recorded line has "Model", the pane's own spelling.
  journal.startRecording();
  auto r = journal.play({"QelJrn.Version \"0.500 (alpha)\" , \"1.082\"",
                         "  QelJrn.DesignBar \"SelectPane\" , \"mODEL\"", "  QelJrn.Return",
                         "QelJrn.Return"});
  const std::string recorded = journal.stopRecording();
  EXPECT_TRUE(r.finished) << r.message.astr();
  EXPECT_EQ(bar.getOpenPane()->m_title.astr(), "Model");
  EXPECT_NE(recorded.find("QelJrn.DesignBar \"SelectPane\" , \"Model\""), std::string::npos)
      << recorded;
  auto bad = journal.play({"QelJrn.Version \"0.500 (alpha)\" , \"1.082\"",
                           "  QelJrn.DesignBar \"SelectPane\" , \"Nope\"", "  QelJrn.Return",
                           "QelJrn.Return"});
  EXPECT_FALSE(bad.finished);
  EXPECT_NE(bad.message.astr().find("no pane has the title \"Nope\""), std::string::npos)
      << bad.message.astr();
  // The failed selection leaves the pane opened by the first playback open.
  EXPECT_EQ(bar.getOpenPane()->m_title.astr(), "Model");
  // The action is not consulted: any recorded action opens the pane of that title.
  auto other = journal.play({"QelJrn.Version \"0.500 (alpha)\" , \"1.082\"",
                             "  QelJrn.DesignBar \"OpenPane\" , \"Basics\"", "  QelJrn.Return",
                             "QelJrn.Return"});
  EXPECT_TRUE(other.finished) << other.message.astr();
  EXPECT_EQ(bar.getOpenPane()->m_title.astr(), "Basics");
  // The main frame's bar is shared with other tests, so its first pane is opened again before
  // leaving.
  bar.onBarActivate(0);
}

} // namespace
