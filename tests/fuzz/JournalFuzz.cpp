// Journal text played through the script interpreter and the journal automation object on
// a headless host, while recording: whatever the bytes, the playback ends with a result,
// never a crash.

#include "journal/JournalData.h"
#include "journal/JournalLayer.h"
#include "journal/JournalMgr.h"
#include "script/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    registerJournalLayer();
    JournalDataClass::add(AString(L"Position"), false);
    JournalDataClass::add(AString(L"PageScale"), true);
    JournalDataClass::add(AString(L"MessageBox"), false);
    return true;
  }();
  (void)registered;
  if (size > 100000) return 0;
  std::string recorded;
  JournalMgr mgr;
  JournalMgr* previous = JournalMgr::setAppJournalMgr(&mgr);
  mgr.recordInto(&recorded);
  mgr.setRecordingState(JournalMgr::Recording);
  mgr.setPlaybackScript(AString(
      script::decodeWindows1252(std::string_view(reinterpret_cast<const char*>(data), size))));
  mgr.setPlayingState(JournalMgr::Playing);
  mgr.setPlayingState(JournalMgr::Off);
  mgr.setRecordingState(JournalMgr::Off);
  JournalMgr::setAppJournalMgr(previous);
  return 0;
}
