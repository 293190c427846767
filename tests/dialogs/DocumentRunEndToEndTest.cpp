// End to end on a real document through the main window: the units dialog answered, Save As
// through the file dialog, Undo, Save. The run is recorded; its journal replays with nobody
// answering into the same files and the same journal.

#include "dialogs/UnitsDlg.h"
#include "frame/AnswerSource.h"
#include "frame/CmdTarget.h"
#include "frame/MessageQueue.h"
#include "frame/WinApp.h"
#include "journal/JournalHost.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "support/JournalTestKit.h"
#include "support/RunView.h"
#include "support/TestFrameHost.h"
#include "support/TestMainFrame.h"
#include "tarnel/AutoName.h"
#include "tarnel/Owner.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kUnitsCommand = 32950, kSaveAs = 57604, kUndo = 57643, kSave = 57603;

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An imperial project with a window of its first view, the active window of the main frame.
class OpenProject {
public:
  OpenProject() {
    AutoName::seedGuids(29);
    m_shell.OnNewDocument(UT_Imperial);
    ADocument* doc = m_shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    auto* view = new RunView(doc);
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    doc->setDBViewIdForNextWindow(view->id());
    m_window = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
    m_window->setClientSize(800, 600);
    setActiveCView(m_window);
  }
  ~OpenProject() { setActiveCView(nullptr); }
  MFCDoc& shell() { return m_shell; }
  ADocument& doc() { return *m_shell.getADocument(); }

private:
  MFCDoc m_shell;
  MFCView* m_window = nullptr;
};

class DocumentRunEndToEnd : public ::testing::Test {
protected:
  DocumentRunEndToEnd() {
    JournalHost::install(&m_host);
    m_folder = fs::temp_directory_path() / ("zolmo-run-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  ~DocumentRunEndToEnd() override {
    JournalHost::install(nullptr);
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

  // The commands reach the document through the main window, as menu commands do.
  static void command(unsigned id) {
    testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    PumpMessages();
  }
  // Units, Save As, Undo, Save: the file after Save As and after Save.
  void commands(OpenProject& project, std::string* saved, std::string* savedAgain) {
    command(kUnitsCommand);
    EXPECT_EQ(project.doc().getAUnits().getDisplayUnitsType(), DUT_DecimalFeet);
    command(kSaveAs);
    *saved = readBytes(m_folder / "run.zmo");
    command(kUndo);
    EXPECT_EQ(project.doc().getAUnits().getDisplayUnitsType(), DUT_FeetFractionalInches);
    command(kSave);
    *savedAgain = readBytes(m_folder / "run.zmo");
  }

  TestFrameHost m_host;
  fs::path m_folder;
};

TEST_F(DocumentRunEndToEnd, ARecordedRunReplaysIntoTheSameFilesAndJournal) {
  std::string journal, replayedJournal, saved, savedAgain;
  {
    OpenProject project;
    ScopedJournalMgr recording;
    recording.startRecording();
    ScriptedAnswerSource user;
    user.select(UnitsDlg::kLength, L"Decimal feet").push(IDOK);
    user.value(AString((m_folder / "run.zmo").wstring()));
    {
      ScopedAnswerSource answers(&user);
      commands(project, &saved, &savedAgain);
    }
    journal = recording.stopRecording();
    EXPECT_EQ(user.remaining(), 0);
    EXPECT_EQ(project.shell().GetPathName().astr(), (m_folder / "run.zmo").string());
    EXPECT_FALSE(project.shell().IsModified());
  }
  ASSERT_FALSE(saved.empty()) << journal;
  EXPECT_NE(saved, savedAgain) << "Undo changed the units stored";
  EXPECT_NE(journal.find("QelJrn.Data \"File Name\""), std::string::npos) << journal;
  fs::remove(m_folder / "run.zmo");
  {
    // Nobody answers: every answer comes from the journal.
    OpenProject project;
    ScopedJournalMgr replay;
    replay.startRecording();
    ScopedAnswerSource nobody(nullptr);
    const JournalPlaybackResult result = replay.playText(journal);
    replayedJournal = replay.stopRecording();
    EXPECT_TRUE(result.finished) << result.message.astr();
    EXPECT_EQ(project.doc().getAUnits().getDisplayUnitsType(), DUT_FeetFractionalInches);
    EXPECT_EQ(project.shell().GetPathName().astr(), (m_folder / "run.zmo").string());
  }
  EXPECT_EQ(readBytes(m_folder / "run.zmo"), savedAgain) << "the replay stores the very bytes";
  EXPECT_EQ(withoutPlaybackNotes(replayedJournal), journal);
}

} // namespace
