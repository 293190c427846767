// The journaled dialog base on documents of 10^2 and 10^5 elements: the Units dialog opened
// by its command, answered with a choice and OK, its transaction committed and undone; and
// the same run recorded into a journal and replayed with nobody answering. Neither may grow
// with the document: the dialog reads only the document's settings.

#include "dialogs/UnitsDlg.h"
#include "frame/AnswerSource.h"
#include "frame/CmdTarget.h"
#include "frame/MessageQueue.h"
#include "frame/WinApp.h"
#include "journal/JournalHost.h"
#include "journal/JournalMgr.h"
#include "journal/XJournal.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "support/BenchElem.h"
#include "support/BenchViews.h"
#include "support/TestFrameHost.h"
#include "support/TestMainFrame.h"
#include "tarnel/Owner.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr unsigned kUnitsCommand = 32950;

// A project of `n` elements with a window of its first view, the main frame's active one.
struct Project {
  std::unique_ptr<MFCDoc> shell = std::make_unique<MFCDoc>();
  explicit Project(int64_t n) {
    shell->OnNewDocument(UT_Imperial);
    ADocument* doc = shell->getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    const ElementId view = (new BenchTypedView(doc, VT_ThreeD))->id();
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    doc->getUndoMgrForWrite()->disableUndo(false);
    for (int64_t i = 0; i < n; ++i) {
      auto* e = new BenchElem(ControlledDocAccess(doc));
      e->m_x = static_cast<double>(i);
      doc->addElement(e);
    }
    doc->getUndoMgrForWrite()->enableUndo(false);
    doc->setDBViewIdForNextWindow(view);
    auto* window = static_cast<MFCView*>(shell->addView(Owner<CView>(new MFCView(shell.get()))));
    window->setClientSize(800, 600);
    setActiveCView(window);
  }
  ~Project() { setActiveCView(nullptr); }
  ADocument* doc() const { return shell->getADocument(); }
};

void giveUnitsCommand() {
  testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(kUnitsCommand, 0), 0);
  PumpMessages();
}

// One user's answer: the length units, then OK.
void answerUnits(ScriptedAnswerSource& user, bool decimal) {
  user.select(UnitsDlg::kLength, decimal ? L"Decimal feet" : L"Feet and fractional inches")
      .push(IDOK);
}

void BM_UnitsDialogAnswered(benchmark::State& state) {
  testMainFrame();
  Project project(state.range(0));
  bool decimal = true;
  for (auto _ : state) {
    ScriptedAnswerSource user;
    answerUnits(user, decimal);
    ScopedAnswerSource installed(&user);
    giveUnitsCommand();
    decimal = !decimal;
  }
  if (project.doc()->getAUnits().getDisplayUnitsType() != DUT_DecimalFeet &&
      project.doc()->getAUnits().getDisplayUnitsType() != DUT_FeetFractionalInches)
    state.SkipWithError("the dialog did not answer");
  state.counters["elements"] = static_cast<double>(state.range(0));
}

void BM_UnitsDialogReplayed(benchmark::State& state) {
  testMainFrame();
  Project project(state.range(0));
  TestFrameHost host;
  JournalHost::install(&host);
  // The run recorded once: the command, its dialog and the answers.
  std::string journal;
  {
    JournalMgr recorder;
    JournalMgr* previous = JournalMgr::setAppJournalMgr(&recorder);
    recorder.recordInto(&journal);
    recorder.setRecordingState(JournalMgr::Recording);
    ScriptedAnswerSource user;
    answerUnits(user, true);
    {
      ScopedAnswerSource installed(&user);
      giveUnitsCommand();
    }
    recorder.setRecordingState(JournalMgr::Off);
    JournalMgr::setAppJournalMgr(previous);
  }
  ScopedAnswerSource nobody(nullptr);
  bool played = true;
  for (auto _ : state) {
    state.PauseTiming();
    project.doc()->getUndoMgrForWrite()->undoTransactions(1);
    state.ResumeTiming();
    JournalMgr player;
    JournalMgr* previous = JournalMgr::setAppJournalMgr(&player);
    JournalMgr::setScriptRunner(runJournalScript);
    player.setPlaybackScript(AString(journal));
    player.setPlayingState(JournalMgr::Playing);
    played = played && player.lastPlaybackResult().finished;
    player.setPlayingState(JournalMgr::Off);
    JournalMgr::setAppJournalMgr(previous);
  }
  JournalHost::install(nullptr);
  if (!played || project.doc()->getAUnits().getDisplayUnitsType() != DUT_DecimalFeet)
    state.SkipWithError("the journal did not replay");
  state.counters["journal_bytes"] = static_cast<double>(journal.size());
}

} // namespace

BENCHMARK(BM_UnitsDialogAnswered)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnitsDialogReplayed)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
