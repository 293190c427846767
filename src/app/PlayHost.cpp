// Headless playback of a journal from the command line.

#include "app/PlayHost.h"

#include "frame/CmdTarget.h"
#include "frame/MessageQueue.h"
#include "frame/WinApp.h"
#include "journal/JournalHost.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "views/DBView.h"
#include "shell/CView.h"
#include "shell/MFCDoc.h"
#include "shell/MFCMainFrame.h"
#include "tarnel/AutoName.h"
#include "tarnel/Owner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

class PlayHost : public JournalHost {
public:
  bool hasMainWindow() const override { return MFCMainFrame::get() != nullptr; }
  void pumpMessages() override { PumpMessages(); }
  bool isCommandEnabled(unsigned id) override {
    MFCMainFrame* frame = MFCMainFrame::get();
    return frame && isCommandEnabledOnRoute(*frame, id);
  }
  void runCommand(unsigned id) override {
    if (MFCMainFrame* frame = MFCMainFrame::get()) frame->OnCommand(id, 0);
  }
  AString activeDocumentPath() const override {
    MFCView* view = getActiveMFCView();
    return view && view->GetDocument() ? view->GetDocument()->GetPathName() : AString();
  }
  void showReport(const AString& message) override {
    std::fprintf(stderr, "zolmo: %s\n", message.astr().c_str());
  }
};

// The project's first view: the view of the window a new project opens with.
ElementId firstView(ADocument& doc) {
  const ElemRecIterTestTrue everyElement;
  ElemRecIterAll iter(everyElement);
  for (doc.getElemTable().initIter(&iter); !iter.isDone(); iter.increment())
    if (auto* view = dynamic_cast<DBView*>(iter.getElement())) return view->id();
  return ElementId();
}

} // namespace

bool seedGuidsFromEnvironment() {
  const char* seed = std::getenv("ZOLMO_GUID_SEED");
  if (!seed || !*seed) return true;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(seed, &end, 10);
  if (*end != '\0') {
    std::fprintf(stderr, "zolmo: ZOLMO_GUID_SEED is no number: %s\n", seed);
    return false;
  }
  AutoName::seedGuids(value);
  return true;
}

int playJournal(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    std::fprintf(stderr, "zolmo: no journal file %s\n", path.c_str());
    return 1;
  }
  auto* frame = new MFCMainFrame(125); // the program's main window lives to the end
  frame->create(false);
  AfxSetMainWnd(frame);
  PlayHost host;
  JournalHost::install(&host);

  if (!seedGuidsFromEnvironment()) return 1;
  MFCDoc project;
  if (!project.OnNewDocument(UT_Metric)) {
    std::fprintf(stderr, "zolmo: could not make a new document\n");
    return 1;
  }
  ElementId view = firstView(*project.getADocument());
  if (view.isValid()) {
    project.getADocument()->setDBViewIdForNextWindow(view);
    auto* window = static_cast<MFCView*>(project.addView(Owner<CView>(new MFCView(&project))));
    window->setClientSize(800, 600);
    setActiveCView(window);
  } else {
    // A project without views has no window: its commands go to the document directly.
    frame->SetActiveView(nullptr, &project);
  }

  JournalMgr mgr;
  JournalMgr::setAppJournalMgr(&mgr);
  // The run records its own journal beside the played one, as the application does, so
  // that a replay can be compared with what it replayed.
  const std::filesystem::path played = std::filesystem::absolute(path);
  mgr.setRecordingFolder(AString(played.parent_path().wstring()));
  mgr.setRecordingState(JournalMgr::Recording);
  mgr.setPlaybackFileName(AString(played.wstring()));
  mgr.setAutoPlay(true);
  mgr.setPlayingState(JournalMgr::Playing);
  JournalPlaybackResult result = mgr.lastPlaybackResult();
  mgr.setPlayingState(JournalMgr::Off);
  mgr.setRecordingState(JournalMgr::Off);
  JournalMgr::setAppJournalMgr(nullptr);
  PumpMessages();
  // A tool the journal left running ends with its document, as closing a document ends it.
  project.endEditing(-3);
  setActiveCView(nullptr);
  frame->SetActiveView(nullptr, nullptr);
  JournalHost::install(nullptr);
  if (result.finished) {
    std::printf("zolmo: the journal played to its end\n");
    return 0;
  }
  if (!result.outOfSequence)
    std::fprintf(stderr, "zolmo: the journal did not play: %s\n", result.message.astr().c_str());
  return result.outOfSequence ? 103 : 1;
}
