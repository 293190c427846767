// How the picking editor orders the candidates under the cursor beyond ids and paths: by
// the tool's target kinds and the hits' flags, by their geometry, high-priority groups
// first; and controls that browse, the journaled control, the editor's dump.

#include "CanvasTestKit.h"

#include "canvas/ModScope.h"
#include "canvas/PickEditor.h"
#include "model/ControlledDocAccess.h"
#include "support/JournalTestKit.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Options.h"
#include "vospin/BBoxComputer.h"
#include "vospin/GBitmap.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"

namespace {

/// A picking tool; it may prefer curves to other graphics.
class RankTool : public PickEditor {
public:
  RankTool(ADocument* doc, bool curvesFirst) : PickEditor(doc->getModScope(), nullptr) {
    // The target kinds go in order of preference, so a line now ranks ahead of a marker at the
    // same spot.
    if (curvesFirst) setTarget(GTarget::kCurves, GTarget::kGraphics, 0, 0);
  }
  int statusPrompt() override { return 0; }
};

/// An element drawn as a line, a marker bitmap on it, or both, each under its own tag; a
/// grip of it may run a command, which it counts.
class MarkedElem : public MovableElem {
public:
  using MovableElem::MovableElem;
  // Tag 1 marks the line and tag 2 the marker; order() reads them back to tell two hits on one
  // element apart.
  void draw(bool line, bool marker, int command = 0, uint32_t markerFlags = 0) {
    auto* rep = new GRep;
    rep->setObjectType(GElement::kModelObjectType);
    rep->setElementId(id());
    if (line) {
      // The line is one unit long and the marker sits at its middle, so for an element at (0, 0) a
      // cursor at (0.5, 0) hits both.
      auto* l = new GLine({m_x, m_y, 0}, {m_x + 1, m_y, 0});
      l->setTag(1);
      rep->addNode(Owner<GNode>(l));
    }
    if (marker) {
      auto* b = new GBitmap(1, {m_x + 0.5, m_y, 0});
      b->setTag(2);
      b->setControlCommand(command, false);
      b->setFlags(markerFlags, 0);
      rep->addNode(Owner<GNode>(b));
    }
    rep->setBBox(BBoxComputer());
    getControlledDocAccess().addGRep(id(), rep);
    changeAppearance();
  }
  // Reports whichever command comes as handled and leaves the editor pointer alone, so a click on
  // the grip is recorded without this element supplying an editor.
  bool onCommand(CanvasInterface*, const Pick*, int command, Editor**, Err* result) override {
    commands.push_back(command);
    *result = ErrSuccess;
    return true;
  }
  std::vector<int> commands;
  bool highPriority = false;
  struct HighGroup : GroupHelper {
    void getMemberIds(Arr<ElementId>*) const override {}
    bool areMembersTotalParents() const override { return false; }
    bool highPrioritySelectable() const override { return true; }
  } high;
  // The helper is a member, so the pointer is good only while the element lives. The flag is read
  // at each call, so a test can switch the priority between two mouse moves.
  const GroupHelper* getGroupHelper() const override { return highPriority ? &high : nullptr; }
};

// Adding and drawing an element are separate transactions, so a test can set the element's fields
// between the two.
class PickRankTest : public CanvasKitTest {
protected:
  PickRankTest() { showPlan(m_doc, m_view, m_canvas); }
  ~PickRankTest() override {
    getDocEditMgr()->abortEditors(nullptr);
    // The option is global to the process, so it is put back here, where a failed ASSERT that
    // leaves a test early cannot skip it.
    Options::instance().setBool("Double click to browse", false);
  }
  MarkedElem* add(double x, double y) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    auto* e = new MarkedElem(ControlledDocAccess(m_doc));
    e->m_x = x;
    e->m_y = y;
    m_doc->addElement(e);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    return e;
  }
  void draw(MarkedElem* e, bool line, bool marker, int command = 0, uint32_t flags = 0) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    e->draw(line, marker, command, flags);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  RankTool* start(bool curvesFirst = false) {
    auto* tool = new RankTool(m_doc, curvesFirst);
    startTool(tool, 32776);
    return tool;
  }
  /// The candidates' element ids and last tags, "id:tag".
  std::vector<std::string> order(const RankTool* tool) const {
    Arr<const Pick*> picks;
    tool->getCandidates(&picks);
    std::vector<std::string> out;
    for (const Pick* p : picks)
      out.push_back(
          std::to_string(p->getElementId().asInt()) + ":" +
          (p->getTagPath().isEmpty() ? std::string("-") : std::to_string(p->getTagPath().last())));
    return out;
  }
  static std::string of(const Element* e, int tag) {
    return std::to_string(e->id().asInt()) + ":" + std::to_string(tag);
  }
};

// A lower rank comes earlier in the candidates, and 1000 is the rank of a hit that matches none of
// the targets.
TEST(PickRank, TheRankFollowsTheTargetsAndTheHitsFlags) {
  auto hit = [](uint32_t kinds, bool edge, bool atEnd, uint32_t flags) {
    GPick h;
    h.m_targetKinds = kinds;
    h.m_leafIsEdge = edge;
    h.m_specPoint = atEnd;
    h.m_hitFlags = flags;
    return h;
  };
  // The place in the list sets the base rank: with byDefault a graphics hit gets 16 and a curve
  // 32, while the empty list matches nothing.
  const Arr<unsigned> none, byDefault{GTarget::kGraphics, GTarget::kCurves},
      refs{GTarget::kReferences};
  struct Case {
    GPick h;
    const Arr<unsigned>* targets;
    bool preferEnds, preferVisible;
    int rank;
  };
  // The reference rows vary one input at a time around the plain edge's 22. A hit at an end costs
  // 8 more (30), or 8 less (14) when ends are preferred. A hidden hit costs 1 more (23) when
  // visible ones are preferred and 1 less (21) when they are not. A true reference has 20, and
  // being on a node takes 8 off, giving 12.
  const Case cases[] = {
      {hit(GTarget::kGraphics, false, false, 0), &none, false, true, 1000},
      {hit(GTarget::kGraphics, false, false, 0), &byDefault, false, true, 16},
      {hit(GTarget::kCurves, true, false, 0), &byDefault, false, true, 32},
      {hit(0, false, false, 0), &byDefault, false, true, 1000},
      // A reference target takes curves: 16, +2 an edge, +4 not a face hit.
      {hit(GTarget::kCurves, true, false, 0), &refs, false, true, 22},
      {hit(GTarget::kCurves, true, true, 0), &refs, false, true, 30},
      {hit(GTarget::kCurves, true, true, 0), &refs, true, true, 14},
      {hit(GTarget::kCurves, true, false, GPickHitFlags::kHidden), &refs, false, true, 23},
      {hit(GTarget::kCurves, true, false, GPickHitFlags::kHidden), &refs, false, false, 21},
      {hit(GTarget::kReferences, false, false, GPickHitFlags::kOnNode), &refs, false, true, 12},
      {hit(GTarget::kReferences, false, false, 0), &refs, false, true, 20},
      {hit(GTarget::kGraphics, false, false, 0), &refs, false, true, 1000},
  };
  int i = 0;
  for (const Case& c : cases)
    EXPECT_EQ(PickEditor::candidateRank(c.h, *c.targets, c.preferEnds, c.preferVisible), c.rank)
        << i++;
}

TEST_F(PickRankTest, TheToolsTargetsOrderAMarkerAndTheLineItSitsOn) {
  MarkedElem* e = add(0, 0);
  draw(e, true, true);
  RankTool* tool = start();
  at(MEK_MouseMove, 0, 0.5, 0);
  EXPECT_EQ(order(tool), (std::vector<std::string>{of(e, 2), of(e, 1)})) << "graphics, then curves";
  // The current candidate is pre-highlighted: the element has its base graphics in the view.
  ASSERT_EQ(tool->getSelectionToPreHilite()->getSize(), 1);
  EXPECT_TRUE(tool->getSelectionToPreHilite()->getPick(0)->equalTo(*tool->getCurrentCandidate()));
  getDocEditMgr()->abortEditors(nullptr);
  tool = start(true);
  at(MEK_MouseMove, 0, 0.5, 0);
  EXPECT_EQ(order(tool), (std::vector<std::string>{of(e, 1), of(e, 2)})) << "curves first";
}

// Both hits are curves of the same rank, and by id alone the second line would come first. Its
// distance of 0.1 from the cursor's ray, against 0 for the first, puts it behind.
TEST_F(PickRankTest, AtEqualRankTheHitOnTheRayComesBeforeOneBesideIt) {
  MarkedElem* on = add(0, 0);
  draw(on, true, false);
  MarkedElem* beside = add(0, 0.1); // the higher id, within the pick tolerance
  draw(beside, true, false);
  RankTool* tool = start();
  at(MEK_MouseMove, 0, 0.5, 0);
  EXPECT_EQ(order(tool), (std::vector<std::string>{of(on, 1), of(beside, 1)}));
}

// The two lines coincide, so rank and distance are equal, and the group, added first, has the
// lower id. Only its priority can bring it to the front.
TEST_F(PickRankTest, AHighPrioritySelectableGroupComesFirst) {
  MarkedElem* group = add(0, 0);
  group->highPriority = true;
  draw(group, true, false);
  MarkedElem* other = add(0, 0);
  draw(other, true, false);
  RankTool* tool = start();
  at(MEK_MouseMove, 0, 0.5, 0);
  EXPECT_EQ(order(tool), (std::vector<std::string>{of(group, 1), of(other, 1)}));
  group->highPriority = false;
  // Changing the flag tells the tool nothing, so the cursor moves to a new point of the line to
  // have the candidates ordered again.
  at(MEK_MouseMove, 0, 0.6, 0);
  EXPECT_EQ(order(tool), (std::vector<std::string>{of(other, 1), of(group, 1)})) << "the higher id";
}

// Each pass sends a press, a release and a double click at nearly the same spot. With the option
// off the press already runs the command; with it on the command list stays empty until the double
// click.
TEST_F(PickRankTest, WithDoubleClickToBrowseABrowsingControlRunsOnlyOnADoubleClick) {
  MarkedElem* e = add(0, 0);
  constexpr int kGoToFloorPlan = 33008; // opens no transaction
  draw(e, false, true, kGoToFloorPlan, GNodeFlags::kBrowse);
  RankTool* tool = start();
  for (bool browse : {false, true}) {
    Options::instance().setBool("Double click to browse", browse);
    e->commands.clear();
    ScopedJournalMgr journal;
    journal.startRecording();
    at(MEK_MouseMove, 0, 0.5, 0);
    at(MEK_LButtonDown, 0x1, 0.5, 0);
    EXPECT_EQ(e->commands.size(), browse ? 0u : 1u) << browse;
    at(MEK_LButtonUp, 0, 0.5, 0);
    at(MEK_MouseMove, 0, 0.51, 0);
    at(MEK_LButtonDblClk, 0x1, 0.51, 0);
    EXPECT_EQ(e->commands.back(), kGoToFloorPlan) << browse;
    const auto controls = ScopedJournalMgr::valueLines(journal.stopRecording(), "Control");
    ASSERT_FALSE(controls.empty());
    EXPECT_EQ(controls.front(), "QelJrn.Data \"Control\" , \"MovableElem\", 2.00000000000000")
        << "the element's class and the pick's depth";
  }
  EXPECT_TRUE(m_doc->getModScope()->isEmpty());
  (void)tool;
}

// The move fills the candidates and the press fills the selection; without the press the dump
// would have no pick[0] to show.
TEST_F(PickRankTest, TheDumpShowsTheTargetTheCandidatesAndTheSelection) {
  MarkedElem* e = add(0, 0);
  draw(e, true, false);
  RankTool* tool = start();
  at(MEK_MouseMove, 0, 0.5, 0);
  at(MEK_LButtonDown, 0x1, 0.5, 0);
  ADumpContext ctx;
  tool->dump(ctx);
  const std::wstring& text = ctx.text();
  for (const wchar_t* part : {L"PickEditor:\n", L"target 3", L"Candidates:\n", L"candidate[0]:\n",
                              L"Selection:\n", L"pick[0]:\n"})
    EXPECT_NE(text.find(part), std::wstring::npos) << std::wstring(part).size();
}

} // namespace
