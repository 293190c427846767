// Resolving a running merge: what each tool does to each kind of element, the commands'
// enabling as the merge goes on, and the labels of the merge's undo records.
#include "MergeFixture.h"

#include "exchange/ConflictResolutionState.h"
#include "exchange/GhostElement.h"
#include "kelgar/GeomTable.h"
#include "tarnel/ADDTable.h"
#include "tarnel/DebugModeTable.h"
#include "undo/UndoMgr.h"
#include "views/DBView.h"
#include "vospin/GCurve.h"
#include "vospin/ViewDisplayMgr.h"

#include <memory>

#include <set>
#include <string>

/// A plan view of the merged copies, to draw in.
class MergeView : public DBView {
  DECLARE_SERIAL(MergeView)
public:
  // As with MFC's serial macros, an object is made through the default constructor when it is read
  // back, so it must stay beside the one that places a view in a document.
  MergeView() = default;
  explicit MergeView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return ViewType(1); }
};
IMPLEMENT_SERIAL(MergeView, DBView)
ADDTable MergeView::describe() { return ADDTable(1); }

/// A view of the kind that shows no model element.
class MergeBlindView : public DBView {
  DECLARE_SERIAL(MergeBlindView)
public:
  MergeBlindView() = default;
  explicit MergeBlindView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return ViewType(7); }
};
IMPLEMENT_SERIAL(MergeBlindView, DBView)
ADDTable MergeBlindView::describe() { return ADDTable(1); }

namespace {

// The tools' ids are also what getCurrentTool() returns. ADocumentMerge::resolve() takes its own
// numbers 0 to 4 instead, so the two must not be mixed.
constexpr unsigned kProperties = 33288, kClear = 33289, kAccept = 33290, kReject = 33291,
                   kDelete = 33358, kUndelete = 33359, kChoose = 33362, kAcceptAll = 1388,
                   kRejectAll = 33326, kApply = 1390, kFinish = 1389, kQuit = 1391, kLegend = 1416,
                   kModify = 32776;

// The shared project holds 1, 2, 3, 6 and 9. Both copies change 1; the other copy changes
// 2, deletes 3 and 9, adds 5 and adds 7 on 6; the active copy adds 4 on 3 and 8, and
// deletes 6.
class MergeResolution : public MergeFixture {
protected:
  // The order matters: the shared elements are committed before makeOtherCopy(), and the active
  // copy's own edits come after it, so neither side's edits reach the other before the merge.
  void SetUp() override {
    begin(A());
    // Each value starts at ten times its tag. Element 1 starts at 10, becomes 11 in the other copy
    // and 12 here, so both sides differ from the shared value and from each other.
    for (int tag : {1, 2, 3, 6, 9}) add(A(), tag, tag * 10);
    end(A());
    const AString theirs = makeOtherCopy([this](ADocument* doc) {
      change(doc, 1, 11);
      change(doc, 2, 21);
      remove(doc, 3);
      remove(doc, 9);
      add(doc, 5, 50);
      // 7 hangs on 6, which the active copy deletes below. This is the mirror image of 4 on 3, so
      // each copy has one addition that conflicts with a deletion.
      add(doc, 7, 70, {6});
    });
    begin(A());
    change(A(), 1, 12);
    add(A(), 4, 40, {3});
    add(A(), 8, 80);
    remove(A(), 6);
    end(A());
    // A fatal failure in SetUp() makes GoogleTest skip the test body, which is why the tests use
    // merge() without checking it for null.
    ASSERT_TRUE(startMerge(theirs));
    ASSERT_NE(merge(), nullptr);
  }

  // The ghost in `doc` that stands for the other copy's element of `tag`.
  ElementId ghostOf(ADocument* doc, int tag) {
    // A ghost stands for an element of the opposite document, so the tag is looked up there first.
    // For ghostOf(A(), 5) the id of 5 is taken from O(), then A() is scanned for the ghost whose
    // foreignId() equals it.
    ADocument* there = doc == A() ? O() : A();
    const ElementId foreign = idOf(there, tag);
    ElemRecIterTestTrue all;
    ElemRecIterAll it(all);
    for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
      if (auto* g = dynamic_cast<GhostElement*>(it.getElement()); g && g->foreignId() == foreign)
        return g->id();
    // An invalid id means that no ghost stands for the element; the table-driven tests assert on
    // this before they use the id.
    return ElementId();
  }
  // Ids differ between runs, tags do not, so the expectations are written in tags. An id whose
  // element is not a MergeElem is dropped, so a set that holds only such ids compares equal to an
  // empty one.
  std::set<int> tagsOf(ADocument* doc, const qel::Set<ElementId>& ids) {
    std::set<int> out;
    for (ElementId id : ids)
      if (auto* e = dynamic_cast<MergeElem*>(doc->getElement(id))) out.insert(e->m_tag);
    return out;
  }
  // Sends only the update request, so the check mark is read without running the command. It asks
  // the active document alone.
  int check(unsigned id) {
    CCmdUI ui(id);
    m_active.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
    return ui.m_nCheck;
  }
};

// Runs every row from the same unresolved merge and compares all four sets each time, so a tool
// that also touches the wrong side or the wrong element fails its row.
TEST_F(MergeResolution, EachToolResolvesTheElementsItFits) {
  ADocumentMerge* m = merge();
  struct Row {
    const char* what;
    int kind; // 0 accept, 1 reject, 2 choose, 3 delete, 4 undelete
    // Tells which document the id belongs to, the active one or the other. A ghost in the active
    // document therefore has true here, although it stands for an element of the other copy.
    bool inActive;
    int tag;
    bool ghost;
    bool resolved;
    std::set<int> activeKept, activeDiscarded, otherKept, otherDiscarded;
  };
  // Keeping 1 on one side discards it on the other. A dependent addition and the deleted element
  // under it are resolved together: deleting 4 discards {3, 4}, and undeleting 3 keeps {3, 4}. The
  // ghosts of 6 and 7 act on the other copy's sets in the same way. Where a tool does not fit, all
  // four sets stay empty.
  const std::vector<Row> rows = {
      {"accept a change made in both", 0, true, 1, false, true, {1}, {}, {}, {1}},
      {"reject it", 1, true, 1, false, true, {}, {1}, {1}, {}},
      {"choose it", 2, true, 1, false, true, {1}, {}, {}, {1}},
      {"choose its paired ghost", 2, true, 1, true, true, {}, {1}, {1}, {}},
      {"accept its paired ghost keeps this side", 0, true, 1, true, true, {1}, {}, {}, {1}},
      {"accept it from the other copy", 0, false, 1, false, true, {}, {1}, {1}, {}},
      {"delete a change made in both", 3, true, 1, false, false, {}, {}, {}, {}},
      {"undelete its paired ghost", 4, true, 1, true, false, {}, {}, {}, {}},
      {"choose an element not changed in both", 2, true, 4, false, false, {}, {}, {}, {}},
      {"accept a change made there only", 0, true, 2, true, false, {}, {}, {}, {}},
      {"delete an addition on a deleted element", 3, true, 4, false, true, {}, {3, 4}, {}, {}},
      {"undelete the deleted element itself", 4, true, 3, false, true, {3, 4}, {}, {}, {}},
      {"accept the dependent addition", 0, true, 4, false, true, {3, 4}, {}, {}, {}},
      {"accept the ghost of the other's dependent addition",
       0,
       true,
       7,
       true,
       true,
       {},
       {},
       {},
       {6, 7}},
      {"reject it", 1, true, 7, true, true, {}, {}, {6, 7}, {}},
      {"choose it", 2, true, 7, true, false, {}, {}, {}, {}},
      {"delete the ghost of the deleted element", 3, true, 6, true, true, {}, {}, {}, {6, 7}},
      {"accept the ghost of a plain addition", 0, true, 5, true, false, {}, {}, {}, {}},
  };
  // These are copies, not references: each row changes the live states, and the next row starts
  // from these again.
  const ConflictResolutionState start[2] = {m->state(true), m->state(false)};
  for (const Row& r : rows) {
    m->state(true) = start[0];
    m->state(false) = start[1];
    ADocument* doc = r.inActive ? A() : O();
    const ElementId id = r.ghost ? ghostOf(doc, r.tag) : idOf(doc, r.tag);
    ASSERT_TRUE(id.isValid()) << r.what;
    EXPECT_EQ(m->resolve(r.kind, r.inActive, id), r.resolved) << r.what;
    EXPECT_EQ(tagsOf(A(), m->state(true).kept()), r.activeKept) << r.what;
    EXPECT_EQ(tagsOf(A(), m->state(true).discarded()), r.activeDiscarded) << r.what;
    EXPECT_EQ(tagsOf(O(), m->state(false).kept()), r.otherKept) << r.what;
    EXPECT_EQ(tagsOf(O(), m->state(false).discarded()), r.otherDiscarded) << r.what;
    // A resolved element must refuse a further tool. Accept is followed by reject, and each other
    // tool by accept, so the second try is never the same tool again.
    if (r.resolved) {
      EXPECT_FALSE(m->resolve(r.kind == 0 ? 1 : 0, r.inActive, id)) << r.what << ": resolved once";
    }
  }
  m->state(true) = start[0];
  m->state(false) = start[1];
}

// Each view of a copy records the conflicting elements it shows, and only those: a change
// made in both copies in the view that shows it, not a plain change there, nothing in a
// view that shows neither.
using MergeViews = MergeFixture;
// The views are made before the copy, so they belong to the shared project. Element 1 is then
// changed on both sides and 2 only in the other copy, which leaves 1 as the sole conflict.
TEST_F(MergeViews, AViewRecordsTheConflictsItShows) {
  begin(A());
  add(A(), 1, 10);
  add(A(), 2, 20);
  end(A());
  A()->beginUndoTransaction(33041, ElementId(), false);
  const ElementId blind = (new MergeBlindView(A()))->id();
  const ElementId shows = (new MergeView(A()))->id();
  A()->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  const AString theirs = makeOtherCopy([this](ADocument* doc) {
    change(doc, 1, 11);
    change(doc, 2, 21);
  });
  begin(A());
  change(A(), 1, 12);
  end(A());
  auto view = [this](ElementId id) { return dynamic_cast<DBView*>(A()->getElement(id)); };
  // As open windows keep them: up to date.
  view(blind)->refresh();
  view(shows)->refresh();
  // These checks give the result its meaning: 2 is visible too, so its absence from the record
  // comes from its merge state and not from the view hiding it.
  ASSERT_TRUE(view(shows)->isElementVisible(idOf(A(), 1)));
  ASSERT_TRUE(view(shows)->isElementVisible(idOf(A(), 2)));
  ASSERT_FALSE(view(blind)->isElementVisible(idOf(A(), 1)));
  ASSERT_TRUE(startMerge(theirs));
  const auto& perView = merge()->state(true).changesPerView();
  ASSERT_EQ(perView.size(), 1) << "only the view that shows a conflict";
  // A fatal check, since the next line dereferences what find() returns.
  ASSERT_NE(perView.find(shows), nullptr);
  EXPECT_EQ(*perView.find(shows), qel::Set<ElementId>{idOf(A(), 1)})
      << "the change made in both, not the plain one";
}

TEST_F(MergeResolution, EveryElementAndGhostIsColouredByItsMergeState) {
  ADocumentMerge* m = merge();
  A()->beginUndoTransaction(33041, ElementId(), false);
  auto* view = new MergeView(A());
  A()->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  // Expected colours and line styles are negative element ids. Black is an override of its own and
  // differs from none: an untouched element gets black with no line style, while a view outside
  // the merge gets none for both.
  const ElementId black(-49), blue(-50), red(-52), green(-53), darkRed(-54), grey(-57), dash(-12),
      marked(-10), none(-1);
  struct Row {
    const char* what;
    int tag;
    bool ghost;
    ElementId colour, line;
  };
  // This local name hides the fixture's check(), which reads a command's check mark. The false
  // passed below asks for the normal look, without pre-highlighting.
  auto check = [&](const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      const ElementId id = r.ghost ? ghostOf(A(), r.tag) : idOf(A(), r.tag);
      ASSERT_TRUE(id.isValid()) << r.what;
      // The caller owns the returned override, so each one is held in a unique_ptr.
      std::unique_ptr<StyleOverridingInfo> info(
          m->getStyleOverrider()->getOverridingInfo(view, id, false));
      EXPECT_EQ(info->m_colorId, r.colour) << r.what;
      EXPECT_EQ(info->m_lineStyleId, r.line) << r.what;
      EXPECT_EQ(info->m_perView, 0) << r.what;
    }
  };
  // The two sides of a conflict mirror each other. In the active copy the addition 4 is red and
  // the deleted 3 under it dark red; among the ghosts 6 is red and the addition 7 on it dark red.
  check({
      {"an untouched element", 2, false, black, none},
      {"a plain addition", 8, false, black, marked},
      {"an unresolved addition conflict", 4, false, red, marked},
      {"a change made in both", 1, false, red, marked},
      {"its paired ghost", 1, true, darkRed, marked},
      {"the paired ghost of a change made there only", 2, true, blue, none},
      {"a member of a conflict group", 3, false, darkRed, dash},
      {"a member of a plain deletion group", 9, false, blue, dash},
      {"the ghost of a plain addition there", 5, true, blue, marked},
      {"the ghost of an addition conflict there", 7, true, darkRed, marked},
      {"the ghost of a conflict group member there", 6, true, red, dash},
  });
  // The element under the cursor that is changed in both shows green while pre-highlighted;
  // its partner does not.
  m->setHighlightedElement(idOf(A(), 1));
  // The true asks for the pre-highlighted look. Green needs the element itself to be the
  // highlighted one: the ghost, asked in the same way below, keeps the dark red it had in the
  // table.
  std::unique_ptr<StyleOverridingInfo> lit(
      m->getStyleOverrider()->getOverridingInfo(view, idOf(A(), 1), true));
  EXPECT_EQ(lit->m_colorId, green);
  std::unique_ptr<StyleOverridingInfo> partner(
      m->getStyleOverrider()->getOverridingInfo(view, ghostOf(A(), 1), true));
  EXPECT_EQ(partner->m_colorId, darkRed);
  // An invalid id clears the highlight, so it cannot affect the colours checked next.
  m->setHighlightedElement(ElementId());

  // Three calls settle five rows: accepting 1 keeps it, deleting 4 discards 3 along with it, and
  // accepting the ghost of 7 discards both 6 and 7 in the other copy.
  ASSERT_TRUE(m->resolve(0, true, idOf(A(), 1)));
  ASSERT_TRUE(m->resolve(3, true, idOf(A(), 4)));
  ASSERT_TRUE(m->resolve(0, true, ghostOf(A(), 7)));
  check({
      {"a kept element", 1, false, black, marked},
      {"a discarded addition", 4, false, blue, dash},
      {"a discarded group member", 3, false, blue, dash},
      {"the ghost of an addition discarded there", 7, true, grey, dash},
      {"the ghost of a group member discarded there", 6, true, grey, dash},
  });
  // A view of neither document gets no override.
  MFCDoc stranger;
  stranger.OnNewDocument(UT_Metric);
  stranger.getADocument()->beginUndoTransaction(33041, ElementId(), false);
  auto* foreign = new MergeView(stranger.getADocument());
  stranger.getADocument()->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  // The element does belong to the merge; only the view is foreign. An override object still comes
  // back, with nothing set in it.
  std::unique_ptr<StyleOverridingInfo> outside(
      m->getStyleOverrider()->getOverridingInfo(foreign, idOf(A(), 1), false));
  EXPECT_EQ(outside->m_colorId, none);
  EXPECT_EQ(outside->m_lineStyleId, none);
}

// Follows one merge from start through resolving to Apply, so each step relies on the state the
// step before it left.
TEST_F(MergeResolution, CommandsAreEnabledAsTheMergeGoesOn) {
  struct Step {
    const char* when;
    std::set<unsigned> on;
  };
  const std::set<unsigned> all = {kProperties, kClear,  kAccept,    kReject,    kDelete,
                                  kUndelete,   kChoose, kAcceptAll, kRejectAll, kApply,
                                  kFinish,     kQuit,   kLegend,    kModify};
  // Goes through all the commands, not just the listed ones, so a command that is wrongly enabled
  // fails as well. Both documents must agree at each step.
  auto expectOn = [&](const Step& s) {
    for (unsigned id : all) EXPECT_EQ(enabled(id), s.on.count(id) == 1) << s.when << ": " << id;
    for (unsigned id : all)
      EXPECT_EQ(enabled(id, reference()), s.on.count(id) == 1) << s.when << ", other copy: " << id;
  };
  expectOn({"at the start",
            {kProperties, kClear, kAccept, kReject, kDelete, kUndelete, kChoose, kAcceptAll,
             kRejectAll, kApply, kQuit, kLegend, kModify}});
  // Properties is the tool at the start. The check mark moves to the chosen tool, while that of
  // kModify stays on whichever tool is current.
  EXPECT_EQ(check(kProperties), 1);
  EXPECT_EQ(check(kModify), 1);
  ASSERT_TRUE(command(kChoose));
  EXPECT_EQ(check(kChoose), 1);
  EXPECT_EQ(check(kProperties), 0);
  EXPECT_EQ(check(kModify), 1);
  const int undoSteps = A()->getUndoMgr()->getNumUndoItems();
  EXPECT_EQ(merge()->getCurrentTool(), int(kChoose)) << "choosing a tool records nothing";
  EXPECT_EQ(A()->getUndoMgr()->getNumUndoItems(), undoSteps);

  merge()->resolveAllFrom(A(), true); // as Accept All from the active canvas
  // With nothing left to resolve, the resolving tools and both "all" commands go off. Finish stays
  // off until Apply has run, and then takes its place.
  expectOn({"all resolved", {kProperties, kApply, kQuit, kLegend, kModify}});
  EXPECT_EQ(check(kChoose), 0) << "a disabled tool shows no check mark";
  ASSERT_TRUE(command(kApply));
  expectOn({"applied", {kProperties, kFinish, kQuit, kLegend, kModify}});
}

TEST_F(MergeResolution, AcceptAllThatResolvesNothingLeavesNoUndoStep) {
  merge()->resolveAllFrom(A(), true); // as Accept All from the active canvas
  // Counted after the first call has resolved everything, so the second call has nothing to do and
  // neither document may gain a step.
  const int active = A()->getUndoMgr()->getNumUndoItems();
  const int other = O()->getUndoMgr()->getNumUndoItems();
  ADocumentMerge* m = merge();
  m->resolveAllFrom(A(), true);
  EXPECT_EQ(A()->getUndoMgr()->getNumUndoItems(), active);
  EXPECT_EQ(O()->getUndoMgr()->getNumUndoItems(), other);
  EXPECT_EQ(m->getTransactionState(), 3);
}

TEST_F(MergeResolution, UndoRecordsCarryTheirLabels) {
  std::string traced;
  // The sink lambda captures nothing, so it reaches the string through a static pointer. The
  // pointer is assigned on a line of its own because a static initialiser runs only once, and a
  // repeated test would otherwise write to a string that is gone.
  static std::string* sink = nullptr;
  sink = &traced;
  const UndoMgr::TraceSink previous =
      UndoMgr::setTraceSink([](const std::string& line) { *sink += line; });
  {
    // The inner block ends the trace mode before the sink is put back, so only the Accept All is
    // traced.
    DebugModeTable::ScopedMode trace(1, true);
    merge()->resolveAllFrom(A(), true); // as Accept All from the active canvas
  }
  // Must come before the string goes out of scope, since the sink writes into it.
  UndoMgr::setTraceSink(previous);
  EXPECT_NE(traced.find("(Driving partner:)\n"), std::string::npos) << traced;
  EXPECT_NE(traced.find("(Conflict resolution state)"), std::string::npos) << traced;
  auto* records = dynamic_cast<UndoMgr*>(A()->getUndoMgrForWrite());
  ASSERT_NE(records, nullptr);
  const std::string list = records->printList();
  for (const char* label :
       {"(Episodes)", "(Driving partner:)\n", "(Conflict resolution state)", "(Merge bookend)"})
    EXPECT_NE(list.find(label), std::string::npos) << label << " in " << list;
}

} // namespace

// A ghost's geometry table points at its foreign element's geometry; once that element is
// gone, a refresh releases the table instead of keeping pointers to what was freed.
TEST_F(MergeResolution, AGhostReleasesTheGeometryOfAForeignElementThatIsGone) {
  auto* ghost = dynamic_cast<GhostElement*>(A()->getElement(ghostOf(A(), 5)));
  ASSERT_NE(ghost, nullptr);
  MergeElem* foreign = byTag(O(), 5);
  ASSERT_NE(foreign, nullptr);
  // The table holds the address of this local, so the line has to outlive each use of the table in
  // the test.
  GLine node({0, 0, 0}, {1, 0, 0});
  Owner<GeomTable> table(new GeomTable);
  table->addGeom(&node, 1);
  foreign->hackSetGeomTable(&table);
  // The ghost was made when the merge started, before the element had this table, so it takes a
  // refresh to pick the line up. The size of 1 is what makes the later 0 meaningful.
  ghost->refresh();
  ASSERT_EQ(ghost->getGeomTable().getSize(), 1);
  EXPECT_EQ(ghost->getGeomTable().getGeomPointerForId(0), &node);

  begin(O());
  remove(O(), 5);
  end(O());
  // From here on the pointer taken earlier to the foreign element must not be used; only the ghost
  // is asked.
  ASSERT_EQ(byTag(O(), 5), nullptr);
  ghost->refresh();
  EXPECT_EQ(ghost->getGeomTable().getSize(), 0);
}
