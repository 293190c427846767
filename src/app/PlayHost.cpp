// Playback of a journal from the command line (zolmo --play): the application plays it on
// a new project, as it plays a journal given as its file argument on none.

#include "app/PlayHost.h"

#include "app/Application.h"
#include "journal/JournalMgr.h"
#include "tarnel/AutoName.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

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
  // What the application's Open would not play is not played here either.
  if (!JournalMgr::isJournalFile(AString(path))) {
    std::fprintf(
        stderr,
        "zolmo: %s is no journal: a journal is a \".txt\" file whose first character is the "
        "comment quote '\n",
        path.c_str());
    return 1;
  }
  return runApplication(std::vector<AString>{AString(path)}, true);
}
