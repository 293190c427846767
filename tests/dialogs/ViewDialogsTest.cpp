// The view dialogs driven as a user or a journal would: Visibility (check list, Apply,
// transactions) and Go To View (filters, lists, the active view).

#include "dialogs/CategoryVisibilityDialog.h"
#include "dialogs/DialogJournalKit.h"
#include "dialogs/GotoViewDialog.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/ViewCanvasLink.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/GFilter.h"
#include "vospin/StyleSettings.h"
#include "vospin/ViewDisplayMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

// Drives two view dialogs over a real metric document with scripted answers and recorded journals.
// The Visibility tests run their dialog on one 3D view, then judge the view's excluded set, its
// two group flags and the undo count. The Go To View tests call switchToAppropriateViewUI(), which
// settles for the active view if it qualifies and otherwise may open the dialog; a link object
// tells it which view is active. This view class lets a test choose type, data type and looking
// direction. Direction filters are checked on their own at the end.
class DialogTestView : public DBView {
  DECLARE_SERIAL(DialogTestView)
public:
  // DECLARE_SERIAL classes need a default constructor, since reading one back first creates an
  // empty object and then fills it.
  DialogTestView() = default;
  DialogTestView(ADocument* doc, ViewType type, const wchar_t* name, Vec3 viewDir)
      : DBView(doc, ElementId(), ElementId()), m_type(type) {
    setName(AString(name));
    const double dir[3] = {viewDir.x, viewDir.y, viewDir.z};
    // Any horizontal direction perpendicular to the looking direction.
    Vec3 horz = std::fabs(viewDir.z) > 0.9 ? Vec3(1, 0, 0) : Vec3(-viewDir.y, viewDir.x, 0);
    const double h[3] = {horz.x, horz.y, horz.z};
    setViewFrameInfo(1.0, nullptr, dir, h, nullptr);
  }
  ViewType getViewType() const override { return m_type; }
  ViewDataType getViewDataType() const override { return m_dataType; }
  ViewType m_type = VT_ThreeD;
  // Public, so that a test can change the kind of a view after adding it, as the list test does
  // with its Schedule view.
  ViewDataType m_dataType = VDT_ModelView;
};
IMPLEMENT_SERIAL(DialogTestView, DBView)
ADDTable DialogTestView::describe() { return ADDTable(1); }

namespace {

class ViewDialogs : public testing::Test {
protected:
  ViewDialogs() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
  }
  // Runs before the members are destroyed, so queued functions still find the document alive.
  ~ViewDialogs() override { runQueuedFunctions(); }

  // Creates the view in a transaction of its own, which adds one undo step, so tests read
  // undoCount() only after their views exist. The document keeps the view; the caller must not
  // delete it.
  DialogTestView* addView(ViewType type, const wchar_t* name, Vec3 dir) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    auto* view = new DialogTestView(m_doc, type, name, dir);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    return view;
  }
  int undoCount() const { return m_doc->getUndoMgr()->getNumUndoItems(); }
  const CategoryTableInterface* table() const {
    return m_doc->getStyleSettings().getCategoryTable();
  }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
};

// --- Visibility --------------------------------------------------------------------------------

class VisibilityDialog : public ViewDialogs {
protected:
  VisibilityDialog() {
    m_view = addView(VT_ThreeD, L"3D", Vec3(0, 0, -1));
    // Looks for the first model category that has subcategories and takes its first one, so that
    // greying can be tested across both levels. If there is none, both ids stay invalid, and the
    // tests that use them check that first.
    Arr<ElementId> ids;
    table()->getCategoryIds(CT_Model, true, &ids);
    for (ElementId id : ids) {
      Arr<ElementId> subs;
      table()->getSubcategoryIds(id, true, &subs);
      if (!subs.isEmpty() && !m_category.isValid()) {
        m_category = id;
        m_subcategory = subs[0];
      }
    }
    m_viewId = m_view->id();
    // Copied before any dialog runs. Later results are compared with this set plus the ids a test
    // hid, not with an empty set.
    m_initial = excluded().getSet();
  }
  /// The view's hidden set as it started, with `more`.
  qel::Set<ElementId> initialWith(std::initializer_list<ElementId> more) const {
    qel::Set<ElementId> set = m_initial;
    for (ElementId id : more) set.insert(id);
    return set;
  }
  // Rebuilds a row's text as the list shows it. The leading blanks are part of the text: 5 for a
  // category, 10 for a subcategory.
  AString entry(ElementId id, int indent) const {
    return AString(std::wstring(static_cast<size_t>(indent), L' ')) +
           table()->getCategory(id)->getName();
  }
  /// Runs the dialog answered by `user`; `look` sees each question while the dialog lives.
  int run(ScriptedAnswerSource& user) {
    ScopedAnswerSource installed(&user);
    CategoryVisibilityDialog dialog(nullptr);
    dialog.m_pDoc = m_doc;
    dialog.m_pView = view();
    return dialog.doModal();
  }
  // Undo puts the stored copy of the view in place: the view is looked up each time.
  DBView* view() const { return dynamic_cast<DBView*>(m_doc->getElement(m_viewId)); }
  // The reference belongs to the view that is current at the time of the call. Undo can replace
  // that view, so call this again instead of keeping the result.
  const IckyExcludedCategoriesSetPtrWrapper& excluded() const { return *view()->getExclusionMgr(); }

  DialogTestView* m_view = nullptr;
  ElementId m_category, m_subcategory;
  ElementId m_viewId;
  qel::Set<ElementId> m_initial; // a new view hides a few categories
};

TEST_F(VisibilityDialog, GroupUncheckGreysItsEntriesAndApplyHidesTheGroup) {
  ASSERT_TRUE(m_category.isValid()) << "a new project has a model category with subcategories";
  const AString subEntry = entry(m_subcategory, 10);
  // Three answers follow: hide one subcategory and Apply, hide the whole model group and Apply,
  // then OK with nothing left to change.
  ScriptedAnswerSource user;
  user.checkItem(CategoryVisibilityDialog::kList, subEntry, 0);
  user.push(CategoryVisibilityDialog::kApply);
  user.checkItem(CategoryVisibilityDialog::kList, L"Model Objects", 0);
  user.push(CategoryVisibilityDialog::kApply);
  user.push(IDOK);
  // Filled at each question before its answer is applied, so seen[0] is the untouched list and
  // seen.back() is the list after both Applies.
  std::vector<std::vector<std::pair<int, bool>>> seen; // (check, enabled) of each row per question
  std::vector<std::vector<AString>> texts;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* list =
        dynamic_cast<CCheckListBox*>(q.window->GetDlgItem(CategoryVisibilityDialog::kList));
    std::vector<std::pair<int, bool>> rows;
    std::vector<AString> t;
    for (int i = 0; i < list->GetCount(); ++i) {
      rows.emplace_back(list->GetCheck(i), list->IsEnabled(i));
      t.push_back(list->GetText(i));
    }
    seen.push_back(rows);
    texts.push_back(t);
  };
  const int before = undoCount();
  EXPECT_EQ(run(user), IDCANCEL) << "the OK after the last Apply has nothing to apply";
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_TRUE(user.failures().empty());
  ASSERT_GE(seen.size(), 3u);

  // The list: the annotation group first, then the model group, indented entries.
  const std::vector<AString>& rows = texts[0];
  EXPECT_EQ(rows.front(), AString(L"Annotation Objects"));
  const auto model = std::find(rows.begin(), rows.end(), AString(L"Model Objects"));
  ASSERT_NE(model, rows.end());
  const size_t modelRow = static_cast<size_t>(model - rows.begin());
  const auto categoryRow =
      static_cast<size_t>(std::find(rows.begin(), rows.end(), entry(m_category, 5)) - rows.begin());
  // Searched from the category's own row onwards, because the same subcategory name can also occur
  // under an earlier category.
  const auto subRow = static_cast<size_t>(
      std::find(rows.begin() + long(categoryRow), rows.end(), subEntry) - rows.begin());
  ASSERT_LT(subRow, rows.size());
  EXPECT_GT(categoryRow, modelRow);

  // After the model group was unchecked: every model entry greyed, its check kept.
  const auto& last = seen.back();
  // The model group comes last, so every row below its header belongs to it. Only the subcategory
  // unchecked by the script reads 0; the other rows keep their checks, since hiding the group does
  // not touch them.
  for (size_t i = modelRow + 1; i < last.size(); ++i) {
    EXPECT_FALSE(last[i].second) << rows[i].astr();
    EXPECT_EQ(last[i].first, i == subRow ? 0 : seen[0][i].first) << rows[i].astr();
  }
  for (size_t i = 0; i < modelRow; ++i) EXPECT_TRUE(last[i].second) << rows[i].astr();

  EXPECT_TRUE(excluded().getAllModelHidden());
  EXPECT_FALSE(excluded().getAllAnnotationHidden());
  // The group flag is kept apart from the set. The set gained only the subcategory, and yet
  // isExcluded() below answers true for the category because of the flag.
  EXPECT_EQ(excluded().getSet(), initialWith({m_subcategory}));
  EXPECT_TRUE(excluded().isExcluded(&m_doc->getStyleSettings(), m_category))
      << "the group hides it";
  EXPECT_EQ(undoCount(), before + 2) << "each Apply is one transaction";

  // Undo takes back one Apply at a time.
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_FALSE(excluded().getAllModelHidden());
  EXPECT_EQ(excluded().getSet(), initialWith({m_subcategory}));
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_EQ(excluded().getSet(), m_initial);
}

TEST_F(VisibilityDialog, UncheckingACategoryGreysItsSubcategoriesAndRecheckingRestoresThem) {
  ASSERT_TRUE(m_category.isValid());
  ScriptedAnswerSource user;
  // Applying after each change gives three snapshots of the subcategory: enabled at first, greyed
  // while its category is unchecked, enabled again after the recheck.
  user.checkItem(CategoryVisibilityDialog::kList, entry(m_category, 5), 0);
  user.push(CategoryVisibilityDialog::kApply);
  user.checkItem(CategoryVisibilityDialog::kList, entry(m_category, 5), 1);
  user.push(CategoryVisibilityDialog::kApply);
  user.push(IDCANCEL);
  std::vector<bool> subEnabled;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* list =
        dynamic_cast<CCheckListBox*>(q.window->GetDlgItem(CategoryVisibilityDialog::kList));
    // Passing -1 searches from the first row. The match covers the whole text, including the ten
    // blanks of the indent.
    subEnabled.push_back(list->IsEnabled(list->FindStringExact(-1, entry(m_subcategory, 10))));
  };
  run(user);
  EXPECT_EQ(subEnabled, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(excluded().getSet(), m_initial) << "the second Apply stays after Cancel";
}

TEST_F(VisibilityDialog, OkWithoutChangeIsCancelAndGreyedEntriesCannotBeToggled) {
  ASSERT_TRUE(m_category.isValid());
  const int before = undoCount();
  ScriptedAnswerSource ok{IDOK};
  // An OK without changes reports IDCANCEL, so a caller can take IDOK to mean that this OK
  // committed something.
  EXPECT_EQ(run(ok), IDCANCEL);
  EXPECT_EQ(undoCount(), before);
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction());

  ScriptedAnswerSource user;
  user.checkItem(CategoryVisibilityDialog::kList, L"Model Objects", 0);
  user.checkItem(CategoryVisibilityDialog::kList, entry(m_category, 5), 0); // greyed: refused
  // The refused edit above keeps this OK from being pressed. The dialog ends unanswered, and the
  // group's uncheck made before it is dropped too, as the unchanged undo count shows.
  user.push(IDOK);
  run(user);
  EXPECT_EQ(user.failures().size(), 1u);
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction())
      << "an unanswered dialog leaves no transaction";
  EXPECT_EQ(undoCount(), before);
}

TEST_F(VisibilityDialog, ApplyThenOkCommitsAndCancelAbortsWhatWasNotApplied) {
  ASSERT_TRUE(m_category.isValid());
  const int before = undoCount();
  ScriptedAnswerSource user;
  user.checkItem(CategoryVisibilityDialog::kList, entry(m_category, 5), 0);
  user.push(IDOK);
  // With a change pending, OK commits it as one transaction without needing an Apply first.
  EXPECT_EQ(run(user), IDOK);
  EXPECT_EQ(excluded().getSet(), initialWith({m_category}));
  EXPECT_EQ(undoCount(), before + 1);

  ScriptedAnswerSource cancel;
  // Rechecks the category but never applies it, so Cancel has to abort the change and the category
  // stays hidden.
  cancel.checkItem(CategoryVisibilityDialog::kList, entry(m_category, 5), 1);
  cancel.push(IDCANCEL);
  run(cancel);
  EXPECT_EQ(excluded().getSet(), initialWith({m_category}));
  EXPECT_EQ(undoCount(), before + 1);
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction());
}

TEST_F(VisibilityDialog, RecordedRunReplaysToTheSameViewState) {
  ASSERT_TRUE(m_category.isValid());
  DialogJournalKit kit;
  const unsigned command = kit.command([&] {
    CategoryVisibilityDialog dialog(nullptr);
    dialog.m_pDoc = m_doc;
    // Looked up when the command runs. During the replay this is the view that undo put in place,
    // not the object used while recording.
    dialog.m_pView = view();
    dialog.doModal();
  });
  ScriptedAnswerSource user;
  user.checkItem(CategoryVisibilityDialog::kList, entry(m_subcategory, 10), 0);
  user.push(CategoryVisibilityDialog::kApply);
  user.checkItem(CategoryVisibilityDialog::kList, L"Annotation Objects", 0);
  user.push(IDOK);
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(command); });
  const bool annotation = excluded().getAllAnnotationHidden();
  // A copy and not a reference, because the undo below can replace the view it is read from.
  const qel::Set<ElementId> hidden = excluded().getSet();
  EXPECT_TRUE(annotation);
  // Two steps, because the Apply and the final OK each committed one transaction.
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(2);
  EXPECT_EQ(excluded().getSet(), m_initial);
  EXPECT_FALSE(excluded().getAllAnnotationHidden());

  std::string again;
  JournalPlaybackResult result = DialogJournalKit::replay(journal, &again);
  EXPECT_TRUE(result.finished) << "[" << result.message.astr() << "]\n" << journal;
  EXPECT_EQ(excluded().getAllAnnotationHidden(), annotation);
  EXPECT_EQ(excluded().getSet(), hidden);
}

// Subcategory names repeat under different categories: unchecking the second of two equal
// entries must replay onto that entry, not onto the first.
TEST_F(VisibilityDialog, AnEntryWhoseTextRepeatsReplaysOntoTheUsersEntry) {
  DialogJournalKit kit;
  const unsigned command = kit.command([&] {
    CategoryVisibilityDialog dialog(nullptr);
    dialog.m_pDoc = m_doc;
    dialog.m_pView = view();
    dialog.doModal();
  });
  ScriptedAnswerSource user;
  // The script holds nothing but the OK. The uncheck is made in the callback below, which picks
  // the second of the equal rows by index, something its text alone could not do.
  user.push(IDOK);
  AString repeated;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* list =
        dynamic_cast<CCheckListBox*>(q.window->GetDlgItem(CategoryVisibilityDialog::kList));
    // A failed ASSERT here leaves only the lambda and not the test, so the test checks `repeated`
    // again after the recording.
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->GetCount() && repeated.isEmpty(); ++i) {
      // Collects all rows with the same text. The second one is usable only if it is checked and
      // enabled, because toggling it must hide something that was visible.
      const std::vector<int>& same = list->findStringExactAll(list->GetText(i));
      if (same.size() < 2 || list->GetCheck(same[1]) != 1 || !list->IsEnabled(same[1])) continue;
      // Setting `repeated` ends the loop, and it also keeps a later question from toggling another
      // row.
      repeated = list->GetText(i);
      ASSERT_TRUE(list->toggleCheck(same[1]));
    }
  };
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(command); });
  ASSERT_FALSE(repeated.isEmpty())
      << "a new project has subcategories of one name under two categories";
  const qel::Set<ElementId> hidden = excluded().getSet();
  ASSERT_NE(hidden, m_initial);
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  ASSERT_EQ(excluded().getSet(), m_initial);

  const JournalPlaybackResult result = DialogJournalKit::replay(journal);
  EXPECT_TRUE(result.finished) << "[" << result.message.astr() << "]\n" << journal;
  EXPECT_EQ(excluded().getSet(), hidden) << journal;
}

// A journal naming an entry by a text that several entries share, without saying which,
// stops at its line instead of acting on the first.
TEST_F(VisibilityDialog, AnEntryTextSharedBySeveralWithoutItsOccurrenceStopsPlayback) {
  DialogJournalKit kit;
  const unsigned command = kit.command([&] {
    CategoryVisibilityDialog dialog(nullptr);
    dialog.m_pDoc = m_doc;
    dialog.m_pView = view();
    dialog.doModal();
  });
  ScriptedAnswerSource user;
  user.push(IDOK);
  AString repeated;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* list =
        dynamic_cast<CCheckListBox*>(q.window->GetDlgItem(CategoryVisibilityDialog::kList));
    for (int i = 0; list && i < list->GetCount() && repeated.isEmpty(); ++i) {
      const std::vector<int>& same = list->findStringExactAll(list->GetText(i));
      // Same choice as in the test before: a text held by at least two rows, whose second row is
      // checked and can be toggled.
      if (same.size() < 2 || list->GetCheck(same[1]) != 1 || !list->IsEnabled(same[1])) continue;
      repeated = list->GetText(i);
      ASSERT_TRUE(list->toggleCheck(same[1]));
    }
  };
  std::string journal = DialogJournalKit::record(user, [&] { DialogJournalKit::give(command); });
  ASSERT_FALSE(repeated.isEmpty());
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  // The line as a recorder that knew no occurrences wrote it.
  const std::string occurrence = " , \"2\"\r\n";
  const size_t at = journal.find(occurrence);
  ASSERT_NE(at, std::string::npos) << journal;
  // The occurrence is the last argument of its line. Cutting it off while keeping the line end
  // leaves the row's text as the only way to find the entry, and that text fits several rows.
  journal.replace(at, occurrence.size(), "\r\n");

  const JournalPlaybackResult result = DialogJournalKit::replay(journal);
  EXPECT_FALSE(result.finished);
  EXPECT_NE(result.message.astr().find("items of the list box"), std::string::npos)
      << result.message.astr();
  EXPECT_GT(result.line, 0);
  // Playback stopped at the ambiguous line, ahead of the OK, so the view is still as the undo left
  // it.
  EXPECT_EQ(excluded().getSet(), m_initial);
}

TEST(ExcludedCategories, OlderDataReadsBothGroupsShown) {
  const ADDTable table = IckyExcludedCategoriesSetPtrWrapper::describe();
  EXPECT_EQ(table.version(), 2u);
  IckyExcludedCategoriesSetPtrWrapper fresh;
  EXPECT_FALSE(fresh.getAllAnnotationHidden());
  EXPECT_FALSE(fresh.getAllModelHidden());
}

// --- Go To View --------------------------------------------------------------------------------

class GotoView : public ViewDialogs {
protected:
  // The sketch lies in the floor plane: views looking down see it face on.
  const double m_normal[3] = {0, 0, 1};

  // Installs itself as the global view link for the life of the fixture. The constructor keeps the
  // link that setViewCanvasLink() hands back, and the destructor puts it in place again, so other
  // tests get their own link back.
  struct ActiveLink : ViewCanvasLink {
    ActiveLink() { m_previous = setViewCanvasLink(this); }
    ~ActiveLink() override { setViewCanvasLink(m_previous); }
    CanvasBase* getActiveCanvas() const override {
      // Its own address serves only as a non-null sign that a window is active. It is no
      // CanvasBase and must not be dereferenced; the two getters below ignore the canvas passed to
      // them.
      return active.isValid() ? reinterpret_cast<CanvasBase*>(const_cast<ActiveLink*>(this))
                              : nullptr;
    }
    ElementId getDBViewId(const CanvasBase*) const override { return active; }
    ADocument* getADocument(const CanvasInterface*) const override { return shown; }
    // An invalid id means that no window is active.
    ElementId active;
    ADocument* shown = nullptr; // the document of the active window
    ViewCanvasLink* m_previous = nullptr;
  } m_link;

  // Runs the view choice against the scripted user. If `lists` is given, it gains one entry per
  // question with three texts: the first list, the second list and the message above them.
  ElementId run(ScriptedAnswerSource& user, bool parallelOnly, bool* cancelled,
                std::vector<DialogQuestion>* asked = nullptr,
                std::vector<std::vector<AString>>* lists = nullptr) {
    ScopedAnswerSource installed(&user);
    user.m_onQuestion = [&](const DialogQuestion& q) {
      if (!lists) return;
      std::vector<AString> shown;
      for (int id : {GotoViewDialog::kList, GotoViewDialog::kSecondList}) {
        auto* list = dynamic_cast<CListBox*>(q.window->GetDlgItem(id));
        // The prefix tells a hidden list from a visible but empty one. The items follow, each
        // closed by a semicolon, so "Ceiling;Plan;" also shows their order.
        AString text = list->IsWindowVisible() ? AString(L"") : AString(L"hidden:");
        for (int i = 0; i < list->GetCount(); ++i) text += list->GetText(i) + AString(L";");
        shown.push_back(text);
      }
      shown.push_back(q.window->GetDlgItem(GotoViewDialog::kMainMessage)->GetWindowText());
      lists->push_back(shown);
    };
    // Fills in this document unless the test has already named another one, as the foreign-window
    // case does.
    if (!m_link.shown) m_link.shown = m_doc;
    ElementId result = switchToAppropriateViewUI(m_doc, m_normal, parallelOnly, cancelled);
    if (asked) *asked = user.questions();
    return result;
  }
};

TEST_F(GotoView, TheActiveViewThatQualifiesNeedsNoDialog) {
  DialogTestView* plan = addView(VT_ThreeD, L"Plan", Vec3(0, 0, -1));
  DialogTestView* angled = addView(VT_ThreeD, L"Angled", Vec3(1, 0, -1));
  // A view along (1, 0, -1) sees the floor at an angle. That is good enough unless parallelOnly is
  // set; then the dialog opens, and cancelling it returns the active view's id with `cancelled`
  // set.
  struct Case {
    DialogTestView* active;
    bool parallelOnly;
    bool dialog;
  } cases[] = {
      {plan, false, false}, {plan, true, false}, {angled, false, false}, {angled, true, true}};
  m_link.shown = m_doc;
  for (const Case& c : cases) {
    m_link.active = c.active->id();
    // The cancel is meant for the one case that asks. In the other three it has to stay unused,
    // which the question count checks.
    ScriptedAnswerSource user{IDCANCEL};
    bool cancelled = false;
    ElementId id = run(user, c.parallelOnly, &cancelled);
    EXPECT_EQ(user.questions().size(), c.dialog ? 1u : 0u)
        << c.active->id().asInt() << " " << c.parallelOnly;
    EXPECT_EQ(id, c.active->id());
    EXPECT_EQ(cancelled, c.dialog);
  }
  // A window of another document showing a view of the same id is not this document's
  // active view: the dialog asks, and a cancel chooses nothing.
  int other = 0;
  // Any address other than m_doc will do. It points at an int, so it may only be compared and
  // never used as a document.
  m_link.shown = reinterpret_cast<ADocument*>(&other);
  m_link.active = plan->id();
  ScriptedAnswerSource user{IDCANCEL};
  bool cancelled = false;
  EXPECT_EQ(run(user, false, &cancelled), ElementId());
  EXPECT_EQ(user.questions().size(), 1u);
  EXPECT_TRUE(cancelled);
}

TEST_F(GotoView, ListsAndMessagesFollowWhatTheFiltersFind) {
  DialogTestView* side = addView(VT_ThreeD, L"Side", Vec3(1, 0, 0)); // edge-on: never listed
  DialogTestView* angled = addView(VT_ThreeD, L"Angled", Vec3(1, 0, -1));
  DialogTestView* schedule = addView(VT_ThreeD, L"Schedule", Vec3(0, 0, -1));
  // Its type and direction would qualify, so the data type is the one thing that keeps this view
  // out of the lists.
  schedule->m_dataType = static_cast<ViewDataType>(2);
  addView(VT_Drafting, L"Drafting", Vec3(0, 0, -1));
  m_link.active = ElementId();
  const AString onlySecond = AString::loadString(38599);
  {
    // Only angled views: one list under the only-second message.
    ScriptedAnswerSource user{IDCANCEL};
    std::vector<std::vector<AString>> lists;
    bool cancelled = false;
    EXPECT_EQ(run(user, false, &cancelled, nullptr, &lists), ElementId());
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(lists.size(), 1u);
    // Without any parallel view the angled ones move up into the first list, and the second list
    // is hidden.
    EXPECT_EQ(lists[0][0], AString(L"Angled;"));
    EXPECT_EQ(lists[0][1], AString(L"hidden:"));
    EXPECT_EQ(lists[0][2], onlySecond);
  }
  {
    // Parallel only, and no parallel view: no dialog at all.
    ScriptedAnswerSource user{IDCANCEL};
    bool cancelled = false;
    // Reports a cancel although nobody was asked: with no view to offer, the function gives up by
    // itself.
    EXPECT_EQ(run(user, true, &cancelled), ElementId());
    EXPECT_TRUE(user.questions().empty());
    EXPECT_TRUE(cancelled);
  }
  DialogTestView* plan = addView(VT_ThreeD, L"Plan", Vec3(0, 0, -1));
  // Looks straight up where Plan looks straight down. Both are perpendicular to the floor plane,
  // so both count as parallel views.
  DialogTestView* ceiling = addView(VT_ThreeD, L"Ceiling", Vec3(0, 0, 1));
  {
    // Both kinds: two sorted lists; selecting in the second clears the first; Open View.
    ScriptedAnswerSource user;
    // Nothing is selected in the first list here, so the view opened must come from the second
    // one.
    user.select(GotoViewDialog::kSecondList, L"Angled");
    user.push(GotoViewDialog::kOpenView);
    std::vector<std::vector<AString>> lists;
    // Starts as true, so the check below proves that the function clears it.
    bool cancelled = true;
    EXPECT_EQ(run(user, false, &cancelled, nullptr, &lists), angled->id());
    EXPECT_FALSE(cancelled);
    ASSERT_EQ(lists.size(), 1u);
    // Ceiling was added after Plan but is listed before it, because the list sorts by name.
    EXPECT_EQ(lists[0][0], AString(L"Ceiling;Plan;"));
    EXPECT_EQ(lists[0][1], AString(L"Angled;"));
    EXPECT_EQ(lists[0][2], AString::loadString(38597));
  }
  {
    // A double click opens; a null `cancelled` is allowed.
    ScriptedAnswerSource user;
    user.doubleClick(GotoViewDialog::kList, L"Plan");
    EXPECT_EQ(run(user, false, nullptr), plan->id());
  }
  {
    // Cancel returns the active view (which does not qualify) and cancelled.
    m_link.active = side->id();
    ScriptedAnswerSource user{GotoViewDialog::kCancel};
    bool cancelled = false;
    EXPECT_EQ(run(user, false, &cancelled), side->id());
    EXPECT_TRUE(cancelled);
  }
  (void)ceiling;
}

TEST(GFilterConditions, DirectionAndTypeConditions) {
  const Vec3 up(0, 0, 1);
  // Accepts directions along `up` in either sense and of any length, so (0, 0, -1) and (0, 0, 5)
  // both pass. A drafting view fails on its type even when its direction fits.
  GFilter parallel;
  parallel.addDirCondition(GCT_ViewDirection, GCC_LinesUp, up, false);
  parallel.addCondition(GCT_ViewType, GCC_Differs, VT_Drafting);
  GFilter angled;
  // The two conditions work together: the direction must have a part along `up` without being
  // parallel to it. (1, 0, -1) passes, while (1, 0, 0) is perpendicular and (0, 0, -1) is
  // parallel, so both fail.
  angled.addDirCondition(GCT_ViewDirection, GCC_LinesUp, up, true);
  angled.addDirCondition(GCT_ViewDirection, GCC_Differs, up, true);
  struct Case {
    Vec3 dir;
    int32_t type;
    bool parallel, angled;
  } cases[] = {
      {{0, 0, -1}, VT_ThreeD, true, false},    {{0, 0, 5}, VT_ThreeD, true, false},
      {{1, 0, -1}, VT_ThreeD, false, true},    {{1, 0, 0}, VT_ThreeD, false, false},
      {{0, 0, -1}, VT_Drafting, false, false}, {{0, 0, 0}, VT_ThreeD, false, false},
  };
  // Both filters see each case, and no direction passes both. The zero vector points nowhere and
  // has to fail in each of them.
  for (const Case& c : cases) {
    EXPECT_EQ(parallel.isGoodView(c.type, &c.dir), c.parallel)
        << c.dir.x << "," << c.dir.z << " " << c.type;
    EXPECT_EQ(angled.isGoodView(c.type, &c.dir), c.angled)
        << c.dir.x << "," << c.dir.z << " " << c.type;
  }
  EXPECT_FALSE(parallel.isGoodView(VT_ThreeD, nullptr))
      << "a view without a direction cannot be judged";
}

} // namespace
