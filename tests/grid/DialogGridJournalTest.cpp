// A dialog's grid in the journal: the user's moves, edits and button presses in an element
// property grid become "Control; <dialog>; <control>" grid lines, which replay into the grid
// of the same dialog opened again; malformed lines stop playback with their message.

#include "dialogs/ADialog.h"
#include "dialogs/DialogJournalKit.h"
#include "dialogs/DialogTemplate.h"
#include "grid-kit/GridDriver.h"
#include "grid/ElemGrid.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/TestElements.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The expected journal lines in the tests spell these two ids out as text ("60201 , 60201" and
// "1500 , 1500"), so a change here has to be made in those strings as well.
constexpr unsigned kTemplate = 60201;
constexpr int kGridControl = 1500;
constexpr ElementId kMark(-1001203), kHeight(-1010300);
constexpr int kTransaction = 33041;

// Initialised at namespace scope for its side effect: the template is registered before a test
// body can construct a PropertiesDialog, which refers to it only by id.
const bool templateRegistered = [] {
  using K = DialogControlTemplate;
  DialogTemplate t{kTemplate,
                   {
                       {kGridControl, K::Custom, L"", WS_GROUP, L"GXWND", CRect{0, 0, 300, 240}},
                       {IDOK, K::Button, L"OK", WS_GROUP},
                       {IDCANCEL, K::Button, L"Cancel"},
                   }};
  // A title holding "; ", which the grid lines' owner also uses between its two parts.
  t.caption = L"Properties; Panel";
  registerDialogTemplate(t);
  return true;
}();

/// The building modules' way of using the grid: filled at opening, written back on OK
/// inside the caller's transaction.
class PropertiesDialog : public ADialog {
public:
  PropertiesDialog(ADocument* doc, ElementId element)
      : ADialog(kTemplate, nullptr), m_grid(doc), m_element(element) {}
  bool OnInitDialog() override {
    // The grid receives the dialog's journal core before it is bound to its control and filled, so
    // it already has it when the element's rows are loaded.
    m_grid.setDialogCore(journalCore());
    m_grid.initToUserControl(kGridControl, this);
    loadGridFromElem(&m_grid, m_element);
    return ADialog::OnInitDialog();
  }
  // The grid is written back before the base class handles OK, and the base is called whatever the
  // result. A failed save therefore doesn't keep the dialog open; it is only remembered in m_saved
  // for the caller to act on.
  void OnOK() override {
    m_saved = saveGridToElem(&m_grid, m_element);
    ADialog::OnOK();
  }
  ElemGrid m_grid;
  ElementId m_element;
  // Starts as a failure, so a dialog left without OnOK never counts as saved.
  Err m_saved = ErrFailure;
};

class DialogGridJournal : public ::testing::Test {
protected:
  // Commits one element with mark "P1" and height 2.5, then registers the command that the tests
  // give and the journals replay.
  DialogGridJournal() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    m_doc->beginUndoTransaction(kTransaction, ElementId(), false);
    auto* e = new TestElem(ControlledDocAccess(m_doc));
    e->m_categoryId = ElementId(-2000170);
    m_doc->addElement(e);
    e->setParamAString(kMark, L"P1");
    e->setParamDouble(kHeight, 2.5);
    m_element = e->id();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kTransaction);
    // The dialog is built anew on each run and loads the element as it is then, so a replay sees
    // values reset between runs. The transaction is kept only if the dialog returned IDOK and the
    // save succeeded; Cancel or a failed save aborts it.
    m_open = m_kit.command([this] {
      m_doc->beginUndoTransaction(kTransaction, ElementId(), false);
      PropertiesDialog d(m_doc, m_element);
      const int result = d.doModal();
      m_doc->endOrAbortUndoTransaction(result == IDOK && d.m_saved == ErrSuccess ? EoaType::kEnd
                                                                                 : EoaType::kAbort,
                                       kTransaction);
    });
  }
  // Reads the document and not the grid, so it shows an edit only once OK has written it back.
  AString mark() {
    AString v;
    m_doc->getElement(m_element)->getParamAString(kMark, &v);
    return v;
  }
  static AString caption(ElementId id) {
    return getMasterParamTable()->findParamDef(id, nullptr)->getCaption();
  }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  ElementId m_element;
  DialogJournalKit m_kit;
  unsigned m_open = 0;
};

TEST_F(DialogGridJournal, EditsAreRecordedByCaptionAndValueColumnAndReplayIntoTheDialog) {
  ScriptedAnswerSource user;
  bool acted = false;
  // Acts on the first question that comes from a PropertiesDialog and lets others pass. A failed
  // ASSERT in here leaves only the lambda, so the test goes on and checks the outcome through
  // acted and mark().
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* dialog = dynamic_cast<const PropertiesDialog*>(q.dialog);
    if (!dialog || acted) return;
    acted = true;
    ElemGrid& grid = const_cast<PropertiesDialog*>(dialog)->m_grid;
    GridDriver driver(grid);
    int row = 0;
    ASSERT_TRUE(grid.descriptorToRow(caption(kMark), &row));
    ASSERT_TRUE(driver.click(static_cast<unsigned long>(row), 2));
    // The quotes in the value test the journal's escaping: M"7" has to be written with each quote
    // doubled, as "M""7""".
    ASSERT_TRUE(driver.type(L"M\"7\""));
    ASSERT_TRUE(driver.enter());
  };
  user.push(IDOK);
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(m_open); });
  ASSERT_TRUE(acted);
  EXPECT_EQ(mark(), AString(L"M\"7\""));
  // Each line as written, under the journal's indentation of nested events.
  const std::string owner =
      "QelJrn.Grid \"Control; Modal , Properties; Panel , 60201 , 60201; 1500 , 1500\" _\r\n *";
  const std::string markName = caption(kMark).astr();
  // These are regular expressions, not plain text: the " *" at the end of owner takes up whatever
  // indentation follows the line continuation, and the caption goes into the pattern as it stands.
  for (const std::string& line :
       {owner + ", \"MoveCurrentCell\" , \"" + markName + "\" , \"ValueCol\"\r\n",
        owner + ", \"EditCell\" , \"" + markName + "\" , \"ValueCol\" , \"M\"\"7\"\"\"\r\n"})
    EXPECT_TRUE(std::regex_search(journal, std::regex(line))) << line << "\n" << journal;
  // The program's own move to the first row at opening is not recorded: one move only.
  EXPECT_EQ(journal.find("MoveCurrentCell"), journal.rfind("MoveCurrentCell")) << journal;

  // Replayed with nobody answering, on the element as it was.
  m_doc->beginUndoTransaction(kTransaction, ElementId(), false);
  // Without this reset the mark would still hold the recorded value, and a replay that edited
  // nothing would pass.
  m_doc->getElement(m_element)->setParamAString(kMark, L"P1");
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kTransaction);
  std::string again;
  JournalPlaybackResult r = DialogJournalKit::replay(journal, &again);
  EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
  EXPECT_EQ(mark(), AString(L"M\"7\""));
  EXPECT_TRUE(std::regex_search(again, std::regex(owner + ", \"EditCell\""))) << again;
}

// Older journals wrote a grid edit as GridRow: dialog, control, "SetRow", row, value.
TEST_F(DialogGridJournal, AnOldGridRowLineReplaysAsAnEditOfTheRowsValue) {
  ScriptedAnswerSource user;
  bool acted = false;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* dialog = dynamic_cast<const PropertiesDialog*>(q.dialog);
    if (!dialog || acted) return;
    acted = true;
    ElemGrid& grid = const_cast<PropertiesDialog*>(dialog)->m_grid;
    GridDriver driver(grid);
    int row = 0;
    ASSERT_TRUE(grid.descriptorToRow(caption(kMark), &row));
    ASSERT_TRUE(driver.click(static_cast<unsigned long>(row), 2));
    ASSERT_TRUE(driver.type(L"M7"));
    ASSERT_TRUE(driver.enter());
  };
  user.push(IDOK);
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(m_open); });
  ASSERT_TRUE(acted);
  const std::string markName = caption(kMark).astr();
  const std::regex edit(
      "QelJrn\\.Grid \"Control; ([^\"]*); ([^;\"]*)\" _\r\n *, \"EditCell\" , \"" + markName +
      "\" , \"ValueCol\" , \"M7\"");
  // regex_replace returns its input unchanged when nothing matches, so without this check the test
  // could replay the new form and still pass.
  ASSERT_TRUE(std::regex_search(journal, edit)) << journal;
  // The first group is greedy and the second admits no semicolon, so the split falls at the last
  // "; ". The title's own "; " stays in $1, "Modal , Properties; Panel , 60201 , 60201", and $2 is
  // "1500 , 1500". The "Control; " prefix is dropped and the two physical lines become one.
  const std::string old = std::regex_replace(
      journal, edit, "QelJrn.GridRow \"$1\" , \"$2\" , \"SetRow\" , \"" + markName + "\" , \"M7\"");

  m_doc->beginUndoTransaction(kTransaction, ElementId(), false);
  m_doc->getElement(m_element)->setParamAString(kMark, L"P1");
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kTransaction);
  JournalPlaybackResult r = DialogJournalKit::replay(old);
  EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << old;
  EXPECT_EQ(mark(), AString(L"M7"));

  // Anything but SetRow is no row action: the line stops the playback.
  m_doc->beginUndoTransaction(kTransaction, ElementId(), false);
  m_doc->getElement(m_element)->setParamAString(kMark, L"P1");
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kTransaction);
  // Only the action word differs from the line that has just replayed, so the stop can be put down
  // to that word.
  const std::string wrong = std::regex_replace(old, std::regex("\"SetRow\""), "\"SetCol\"");
  r = DialogJournalKit::replay(wrong);
  EXPECT_FALSE(r.finished);
  EXPECT_NE(r.message.astr().find("SetRow"), std::string::npos) << r.message.astr();
  EXPECT_EQ(mark(), AString(L"P1"));
}

TEST_F(DialogGridJournal, MalformedGridLinesStopPlaybackWithTheirMessage) {
  // A journal header with no command that opens a dialog, so each case below meets a grid line
  // while no dialog is up.
  const std::string head = "' journal\r\nDim QelJrn\r\nSet QelJrn = "
                           "QelJournalScript\r\nQelJrn.Version \"0.500 (alpha)\" , \"1.082\"\r\n";
  struct Case {
    const char* owner;
    const char* message;
  };
  // The owners go wrong one step later each time: no "; " to part dialog from control, a control
  // part without a number, a window kind that isn't known, and last a well-formed owner whose
  // modeless dialog isn't open.
  for (const Case& k :
       {Case{"Control; Modal , 60201 , 60201", "names no dialog and control"},
        Case{"Control; Modal , 60201 , 60201; no control", "no control id"},
        Case{"Control; Sheet , 60201 , 60201; 1500 , 1500", "unknown window"},
        Case{"Control; Modeless , 60201 , 60201; 1500 , 1500", "Dialog window not present"}}) {
    const std::string text =
        head + "QelJrn.Grid \"" + k.owner +
        "\" _\r\n        , \"EditCell\" , \"Mark\" , \"ValueCol\" , \"x\"\r\nQelJrn.Return\r\n";
    JournalPlaybackResult r = DialogJournalKit::replay(text);
    EXPECT_FALSE(r.finished) << k.owner;
    // Only a fragment of the message is compared, so its remaining wording may change without
    // breaking the test.
    EXPECT_NE(r.message.astr().find(k.message), std::string::npos)
        << k.owner << ": " << r.message.astr();
    EXPECT_EQ(mark(), AString(L"P1"));
  }
}

} // namespace
