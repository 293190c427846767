// The Time, Date & Place dialog on a real document: entries made, edited and deleted
// through the rendering library's sun settings, each change one undo step, and a recorded
// run replayed without the library's window.

#include "dialogs/TimeDatePlaceDialog.h"
#include "dialogs/DialogJournalKit.h"
#include "dialogs/NamingDialogs.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "render/Ar3Choosers.h"
#include "shell/document/MFCDoc.h"
#include "undo/UndoMgrInterface.h"
#include "views/TimeDatePlaceElement.h"
#include "views/TimeDatePlaceMgr.h"

#include <gtest/gtest.h>

namespace {

using D = TimeDatePlaceDialog;

// Gives each test an empty metric document and the means to script the dialog's user. Entries are
// reached through the document's TimeDatePlaceMgr.
class TimeDatePlaceTest : public testing::Test {
protected:
  TimeDatePlaceTest() {
    registerTimeDatePlaceDialog();
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
  }
  // Runs what the test left queued while the document still exists; m_shell is destroyed only
  // after this body.
  ~TimeDatePlaceTest() override { runQueuedFunctions(); }

  TimeDatePlaceMgr* mgr() const {
    return getAppInfoAs<TimeDatePlaceMgr>(m_doc, AIT_TimeDatePlaceMgr);
  }
  // Returns the first entry with that name in the manager's order, or null when there is none.
  // Looking it up afresh finds entries made by the dialog or by a replay.
  TimeDatePlaceElement* entry(const wchar_t* name) const {
    for (ElementId id : mgr()->getAllTDPElements()) {
      auto* e = dynamic_cast<TimeDatePlaceElement*>(m_doc->getElement(id));
      if (e && e->getName() == AString(name)) return e;
    }
    return nullptr;
  }
  // One entry in one transaction, with a fixed date, longitude and latitude, so that tests differ
  // only in name and time.
  TimeDatePlaceElement* add(const wchar_t* name, int time) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    TimeDatePlaceElement* e =
        createTimeDatePlaceElement(m_doc, time, 100, 10.0, 20.0, AString(name));
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    return e;
  }
  int undoCount() const { return m_doc->getUndoMgr()->getNumUndoItems(); }
  /// The list's names in order, as the user last saw them.
  static std::vector<AString> names(const DialogQuestion& q) {
    std::vector<AString> out;
    // The casts hold only for a question from this dialog, so callers compare q.id with
    // kTemplateId first.
    auto* box = static_cast<CListBox*>(static_cast<const D*>(q.dialog)->getControl(D::kList));
    for (int i = 0; i < box->GetCount(); ++i) out.push_back(box->GetText(i));
    return out;
  }
  // The answers are used up in the order they were scripted, across the main dialog, the Name
  // dialog, message boxes and the sun settings.
  int run(ScriptedAnswerSource& user) {
    ScopedAnswerSource installed(&user);
    D dialog(m_doc, nullptr);
    return dialog.doModal();
  }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
};

TEST_F(TimeDatePlaceTest, NewTakesTheNameAndTheSunSettingsInOneUndoStep) {
  const int before = undoCount();
  ScriptedAnswerSource user;
  user.push(D::kNew);
  user.type(NameDialog::kName, L"Winter noon").push(IDOK);
  // The order is time, date, latitude, longitude, with latitude before longitude, unlike the
  // arguments of createTimeDatePlaceElement.
  user.value(L"720, 355, 51.5, -0.125");
  std::vector<AString> shown;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    // The Name dialog and the sun settings ask through the same source and are skipped. Each
    // question of the main dialog overwrites shown, so it ends with the list after New.
    if (q.id == D::kTemplateId) shown = names(q);
  };
  user.push(IDOK);
  EXPECT_EQ(run(user), IDOK);
  TimeDatePlaceElement* e = entry(L"Winter noon");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->getTime(), 720);
  EXPECT_EQ(e->getDate(), 355);
  EXPECT_EQ(e->getLatitude(), 51.5);
  EXPECT_EQ(e->getLongitude(), -0.125);
  EXPECT_EQ(shown, std::vector<AString>{AString(L"Winter noon")});
  // Naming and sun settings together make one step, which the single undo below removes again.
  EXPECT_EQ(undoCount(), before + 1);
  EXPECT_EQ(m_doc->getUndoMgr()->getUndoTransactionNameId(0), D::kTransactionName);
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_TRUE(mgr()->getAllTDPElements().isEmpty());
}

// Scripts four attempts that all come to nothing: a cancelled name, unusable sun settings, an
// empty name, and an Edit without settings. Summer and the undo count have to stay as they were.
TEST_F(TimeDatePlaceTest, CancelsAndAnEmptyNameChangeNothingAndLeaveNoTransaction) {
  add(L"Summer", 600);
  const int before = undoCount();
  ScriptedAnswerSource user;
  user.push(D::kNew);
  user.push(IDCANCEL); // the Name dialog
  user.push(D::kNew);
  user.type(NameDialog::kName, L"Dawn").push(IDOK);
  user.value(L"not a sun"); // the chooser is cancelled
  user.push(D::kNew);
  user.type(NameDialog::kName, L"").push(IDOK);
  user.value(L"300, 10, 0, 0"); // an empty name
  user.select(D::kList, L"Summer").push(D::kEdit);
  // no value: the sun settings are cancelled, and Edit's transaction is aborted
  user.push(IDOK);
  EXPECT_EQ(run(user), IDOK);
  EXPECT_EQ(mgr()->getAllTDPElements().size(), 1u);
  EXPECT_EQ(entry(L"Summer")->getTime(), 600);
  EXPECT_EQ(undoCount(), before);
}

TEST_F(TimeDatePlaceTest, EditAndDeleteActOnTheEntryWhoseNameWasPickedNotItsRow) {
  // Ids ascending: Zulu then Alpha; the list shows Alpha first.
  TimeDatePlaceElement* zulu = add(L"Zulu", 600);
  TimeDatePlaceElement* alpha = add(L"Alpha", 700);
  // Ids are kept because undo may replace the objects; the last check looks Zulu up again by its
  // id.
  const ElementId zuluId = zulu->id(), alphaId = alpha->id();
  ScriptedAnswerSource user;
  std::vector<AString> first;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    // Keeps only the first list shown, before Edit and Delete have changed anything.
    if (q.id == D::kTemplateId && first.empty()) first = names(q);
  };
  // Zulu is in the second row but has the lower id. Taking the row for a position in id order
  // would edit Alpha instead.
  user.select(D::kList, L"Zulu").push(D::kEdit);
  user.value(L"900, 200, -33.9, 18.4");
  user.select(D::kList, L"Alpha").push(D::kDelete);
  user.push(IDOK);
  EXPECT_EQ(run(user), IDOK);
  EXPECT_EQ(first, (std::vector<AString>{AString(L"Alpha"), AString(L"Zulu")}));
  EXPECT_EQ(zulu->getTime(), 900);
  EXPECT_EQ(zulu->getDate(), 200);
  EXPECT_EQ(zulu->getLatitude(), -33.9);
  EXPECT_EQ(zulu->getName(), AString(L"Zulu")) << "Edit never renames";
  EXPECT_EQ(alpha->getTime(), 700);
  EXPECT_EQ(mgr()->getAllTDPElements(), qel::Set<ElementId>{zuluId});
  // Two steps back: the Delete, then the Edit, which brings back Alpha and Zulu's time of 600.
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(2);
  EXPECT_EQ(mgr()->getAllTDPElements(), (qel::Set<ElementId>{zuluId, alphaId}));
  EXPECT_EQ(static_cast<TimeDatePlaceElement*>(m_doc->getElement(zuluId))->getTime(), 600);
}

TEST_F(TimeDatePlaceTest, WithNothingSelectedEditAndDeleteTellTheUserAndDeleteAllEmptiesTheList) {
  add(L"Noon", 720);
  add(L"Dusk", 1100);
  ScriptedAnswerSource user;
  std::vector<AString> last;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    if (q.id == D::kTemplateId) last = names(q);
  };
  // Delete All comes first, so the Edit and Delete that follow have nothing selected.
  user.push(D::kDeleteAll);
  user.push(D::kEdit);
  user.push(IDOK); // "Please select one to edit."
  user.push(D::kDelete);
  user.push(IDOK);          // "Please select one to delete."
  user.push(D::kDeleteAll); // on an empty list
  user.push(IDOK);
  EXPECT_EQ(run(user), IDOK);
  std::vector<AString> messages;
  // Only message boxes are collected. The second Delete All runs on an empty list and adds no text
  // to them.
  for (const DialogQuestion& q : user.questions())
    if (q.kind == DialogQuestion::MessageBox) messages.push_back(q.text);
  EXPECT_EQ(messages, (std::vector<AString>{AString(L"Please select one to edit."),
                                            AString(L"Please select one to delete.")}));
  EXPECT_TRUE(last.empty());
  EXPECT_TRUE(mgr()->getAllTDPElements().isEmpty());
}

// Records New followed by Edit, undoes both, and replays the journal with no user installed, so
// the sun settings can come only from the recording.
TEST_F(TimeDatePlaceTest, ARecordedRunReplaysTheSunSettingsFromTheJournal) {
  DialogJournalKit kit;
  // The dialog is wrapped in a command so that the journal holds its start, and the replay can
  // open it again.
  const unsigned command = kit.command([&] {
    D dialog(m_doc, nullptr);
    dialog.doModal();
  });
  ScriptedAnswerSource user;
  user.push(D::kNew);
  user.type(NameDialog::kName, L"Solstice").push(IDOK);
  user.value(L"735, 172, 40.75, -74");
  user.select(D::kList, L"Solstice").push(D::kEdit);
  user.value(L"800, 173, 40.5, -73.5");
  user.push(IDOK);
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(command); });
  EXPECT_NE(journal.find("AccuRenderTDP"), std::string::npos) << journal;
  // One step for the Edit and one for New, which leaves the list empty for the replay.
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(2);
  ASSERT_TRUE(mgr()->getAllTDPElements().isEmpty());

  const JournalPlaybackResult result = DialogJournalKit::replay(journal);
  EXPECT_TRUE(result.finished) << result.message.astr() << "\n" << journal;
  TimeDatePlaceElement* e = entry(L"Solstice");
  ASSERT_NE(e, nullptr) << journal;
  // The values of the Edit, not the 735 and 172 given to New, so both steps were replayed in
  // order.
  EXPECT_EQ(e->getTime(), 800);
  EXPECT_EQ(e->getDate(), 173);
  EXPECT_EQ(e->getLatitude(), 40.5);
  EXPECT_EQ(e->getLongitude(), -73.5);
}

} // namespace
