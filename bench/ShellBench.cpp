// The application shell's hot paths: posted work through the message queue, a command
// routed with its update through view, document, frame and application while more windows
// are open, start-up to the first idle pass, and replaying commands through the loop
// against recording them, and spelling the file argument in a folder of many files.

#include "frame/MessageQueue.h"
#include "frame/WinApp.h"
#include "journal/JournalMgr.h"
#include "settings/SettingsFile.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellCommands.h"
#include "shell/document/MFCDoc.h"
#include "support/TestMainFrame.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

void BM_PostAndRunQueuedCalls(benchmark::State& state) {
  testMainFrame();
  static long sum = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i)
      postQueuedFunction([](void* a) { sum += reinterpret_cast<intptr_t>(a); },
                         reinterpret_cast<void*>(i));
    benchmark::DoNotOptimize(runQueuedFunctions());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PostAndRunQueuedCalls)->Arg(100000)->Unit(benchmark::kMillisecond);

// Command 40100, handled by the application (made for the run when the process has none),
// for the life of the object.
struct AppCommand {
  static constexpr unsigned kId = 40100;
  AppCommand() {
    app = AfxGetApp();
    if (!app) {
      own.reset(new CWinApp);
      app = own.get();
    }
    app->onCommand(
        kId, [this](unsigned) { ++runs; }, [](CCmdUI& ui) { ui.Enable(true); });
  }
  ~AppCommand() { app->removeCommand(kId); }
  AppCommand(const AppCommand&) = delete;
  AppCommand& operator=(const AppCommand&) = delete;

  CWinApp* app;
  std::unique_ptr<CWinApp> own;
  long runs = 0;
};

// The views and documents of open windows; each view handles 50 commands of its own.
struct WindowTargets {
  void add() {
    views.emplace_back(new CCmdTarget);
    docs.emplace_back(new CCmdTarget);
    for (unsigned id = 41000; id < 41050; ++id) views.back()->onCommand(id, [](unsigned) {});
  }
  std::vector<std::unique_ptr<CCmdTarget>> views, docs;
};

// A command handled by the application, routed through the active view and document of a
// frame among `windows` open windows.
void BM_RouteCommandWithUpdate(benchmark::State& state) {
  AppCommand command;
  std::vector<std::unique_ptr<CFrameWnd>> frames;
  WindowTargets targets;
  for (int64_t i = 0; i < state.range(0); ++i) {
    frames.emplace_back(new CFrameWnd);
    frames.back()->Create(AString(L"Frame"), AString(), &testMainFrame());
    targets.add();
    frames.back()->SetActiveView(targets.views.back().get(), targets.docs.back().get());
  }
  CFrameWnd& active = *frames.back();
  for (auto _ : state) benchmark::DoNotOptimize(routeCommandWithUpdate(active, AppCommand::kId));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteCommandWithUpdate)->Arg(1)->Arg(10)->Arg(100);

// The same command through the program's main frame, which asks its dialog bars and the
// browser first, then the active view and document of `windows` open child windows.
void BM_RouteCommandThroughMainFrame(benchmark::State& state) {
  AppCommand command;
  MFCMainFrame& frame = testMainFrame();
  std::vector<std::unique_ptr<CFrameWnd>> children;
  WindowTargets targets;
  for (int64_t i = 0; i < state.range(0); ++i) {
    children.emplace_back(new CFrameWnd);
    children.back()->Create(AString(L"MDIChild"), AString(), &frame);
    targets.add();
  }
  frame.SetActiveView(targets.views.back().get(), targets.docs.back().get());
  for (auto _ : state) benchmark::DoNotOptimize(routeCommandWithUpdate(frame, AppCommand::kId));
  state.SetItemsProcessed(state.iterations());
  frame.SetActiveView(nullptr, nullptr);
}
BENCHMARK(BM_RouteCommandThroughMainFrame)->Arg(1)->Arg(10)->Arg(100);

// The folders a run is given: settings, and the installed folder with its template.
struct RunFolders {
  RunFolders() {
    root = fs::temp_directory_path() / ("zolmo-shellbench-" + std::to_string(getpid()));
    fs::create_directories(root / "settings");
    fs::create_directories(root / "install" / "templates");
    for (const char* f : {"support", "bin", "uni"})
      fs::create_directories(root / "install" / "render" / f);
    MFCDoc made;
    made.OnNewDocument(UT_Metric);
    made.OnSaveDocument(AString((root / "install" / "templates" / "Metric.zte").string()));
    SettingsRoot::set((root / "settings").string());
  }
  ~RunFolders() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

void BM_StartUpToFirstIdle(benchmark::State& state) {
  RunFolders folders;
  for (auto _ : state) {
    std::string journal;
    MFCApp app;
    app.m_installedFolder = AString((folders.root / "install").string());
    app.m_pJournalMemory = &journal;
    benchmark::DoNotOptimize(app.InitInstance({AString(L"-debugmode"), AString(L"noSplash")}));
    PumpMessages();
    app.OnIdle(0);
  }
}
BENCHMARK(BM_StartUpToFirstIdle)->Unit(benchmark::kMillisecond);

// 10^3 and 10^4 commands: recorded as the main frame takes them, and replayed from that
// journal through the loop (each command routed with its update, and recorded again).
std::string recordCommands(MFCApp& app, int64_t n) {
  std::string recorded;
  JournalMgr* mgr = app.journalMgr();
  mgr->setRecordingState(JournalMgr::Off);
  mgr->recordInto(&recorded);
  mgr->setRecordingState(JournalMgr::Recording);
  for (int64_t i = 0; i < n; ++i)
    app.getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(i % 2 ? 33308 : 33307, 0), 0);
  mgr->setRecordingState(JournalMgr::Off);
  return recorded;
}

void BM_RecordCommands(benchmark::State& state) {
  RunFolders folders;
  std::string journal;
  MFCApp app;
  app.m_installedFolder = AString((folders.root / "install").string());
  app.m_pJournalMemory = &journal;
  app.InitInstance({AString(L"/Embedding")});
  for (auto _ : state) benchmark::DoNotOptimize(recordCommands(app, state.range(0)).size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordCommands)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReplayCommandsThroughTheLoop(benchmark::State& state) {
  RunFolders folders;
  std::string journal;
  MFCApp app;
  app.m_installedFolder = AString((folders.root / "install").string());
  app.m_pJournalMemory = &journal;
  app.InitInstance({AString(L"/Embedding")});
  const std::string recorded = recordCommands(app, state.range(0));
  const fs::path file = folders.root / "replay.txt";
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(recorded.data(), 1, recorded.size(), f);
    std::fclose(f);
  }
  JournalMgr* mgr = app.journalMgr();
  for (auto _ : state) {
    std::string again;
    mgr->recordInto(&again);
    mgr->setRecordingState(JournalMgr::Recording);
    mgr->setPlaybackFileName(AString(file.string()));
    mgr->setAutoPlay(true);
    app.getMainFrame()->PostMessage(WM_COMMAND, MAKEWPARAM(33037, 0), 0);
    PumpMessages();
    mgr->setRecordingState(JournalMgr::Off);
    if (!mgr->lastPlaybackResult().finished)
      state.SkipWithError(mgr->lastPlaybackResult().message.astr().c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplayCommandsThroughTheLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The file argument spelt as the file system has it, in a folder of range(0) other files,
// when the exact name exists: the cost must not grow with the folder.
void BM_RespellExistingFileArgument(benchmark::State& state) {
  const fs::path folder =
      fs::temp_directory_path() / ("zolmo-bench-respell-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  for (int64_t i = 0; i < state.range(0); ++i)
    std::ofstream(folder / ("other" + std::to_string(i) + ".zmo"));
  std::ofstream(folder / "Model.zmo");
  const AString name(AString((folder / "Model.zmo").string()));
  for (auto _ : state) benchmark::DoNotOptimize(respellFileArgument(name));
  fs::remove_all(folder);
}
BENCHMARK(BM_RespellExistingFileArgument)->Arg(10)->Arg(10000);

} // namespace
