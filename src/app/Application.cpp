// The program as the application: settings root, start-up, the loop and what it did.

#include "app/Application.h"

#include "app/Layers.h"
#include "app/PlayHost.h"
#include "frame/AnswerSource.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/Register.h"
#include "os/DynamicModule.h"
#include "params/ProcessTables.h"
#include "settings/SettingsFile.h"
#include "shell/application/MFCApp.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"
#include "tarnel/FileName.h"
#include "tarnel/Hook.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {
// With nobody at the screen, each message box is written to standard error and takes its
// documented default answer.
class ConsoleAnswers : public AnswerSource {
public:
  std::optional<int> answer(const DialogQuestion& question) override {
    if (question.kind == DialogQuestion::MessageBox)
      std::fprintf(stderr, "zolmo: message: %s\n", question.text.astr().c_str());
    return std::nullopt;
  }
};

// A developer's warning during the run is a comment line of the journal being recorded; the
// terminal gets it only while no journal records, so that none is lost.
void warnIntoJournal(const std::string& report) {
  const JournalMgr* mgr = JournalMgr::appJournalMgr();
  if (!mgr || !mgr->isRecording()) {
    std::fputs(report.c_str(), stderr);
    std::fflush(stderr);
  }
  Hook::logDiagnosticMessage(AString(report));
}

// The settings root: ZOLMO_SETTINGS_DIR, else the user's configuration folder.
std::string settingsRoot() {
  if (const char* dir = std::getenv("ZOLMO_SETTINGS_DIR"); dir && *dir) return dir;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return std::string(config) + "/zolmo";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.config/zolmo";
  return std::string();
}
} // namespace

bool isApplicationCommandLine(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string first = argv[1];
  if (first.rfind("--", 0) == 0) return false;
  // A switch of the application or its framework, after "-" or "/".
  if (first.size() > 1 && (first[0] == '-' || first[0] == '/')) {
    std::string name = first.substr(1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known :
         {"debugmode", "runhidden", "runmaximized", "noninteractive", "embedding", "automation",
          "dde", "p", "pt", "unregister", "unregserver"})
      if (name == known) return true;
  }
  // A file to open or a journal to play.
  std::error_code ec;
  return fs::is_regular_file(first, ec);
}

int runApplication(int argc, char** argv) {
  std::vector<AString> args;
  // Each word keeps its bytes: a file name that is not UTF-8 names its own file.
  for (int i = 1; i < argc; ++i) args.push_back(fileNameFromBytes(argv[i]));
  return runApplication(args, false);
}

int runApplication(const std::vector<AString>& args, bool playOnNewProject) {
  const std::string root = settingsRoot();
  std::error_code ec;
  if (!root.empty()) fs::create_directories(root, ec);
  SettingsRoot::set(ec ? std::string() : root);

  initProcessTables();
  registerLayers();
  if (!seedGuidsFromEnvironment()) return 1;

  ConsoleAnswers console;
  ScopedAnswerSource answers(&console);
  struct WarnSinkScope {
    DbgWarnSink previous = setDbgWarnSink(warnIntoJournal);
    ~WarnSinkScope() { setDbgWarnSink(std::move(previous)); }
  } warnings;
  MFCApp app;
  app.m_installedFolder = AString(executableDirectory());
  app.m_playOnNewProject = playOnNewProject;
  if (!app.InitInstance(args)) {
    std::fprintf(stderr, "zolmo: start-up ended\n");
    app.ExitInstance();
    return 1;
  }
  // The run's end (ExitInstance) ends a tool a journal left running.
  const int code = app.Run();
  // What the run left open.
  for (int t = 0; app.getDocManager() && t < app.getDocManager()->templateCount(); ++t)
    for (MFCDoc* doc : app.getDocManager()->getTemplate(t)->documents()) {
      const ADocument* model = doc->getADocument();
      std::printf("document %s: %d records\n",
                  doc->GetPathName().isEmpty() ? "(untitled)" : doc->GetPathName().astr().c_str(),
                  model ? model->getAppInfoArr().size() : 0);
    }
  if (JournalMgr* mgr = JournalMgr::appJournalMgr(); mgr && !mgr->getRecordingPath().isEmpty())
    std::printf("journal of this run: %s\n", mgr->getRecordingPath().astr().c_str());
  return code;
}
