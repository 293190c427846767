/*
 * Answers the document model's journal questions from JournalMgr through one gate object, and
 * connects the undo hooks, verbs, script runner and the values the journal's own code asks for.
 */
#include "journal/JournalLayer.h"
#include "journal/JournalUndoHooks.h"

#include "journal/JournalData.h"
#include "journal/JournalMgr.h"
#include "journal/XJournal.h"
#include "model/JournalGates.h"

#include <memory>
#include <vector>

namespace {

class JournalMgrGates : public JournalGates {
public:
  bool isNowPlaying() const override { return JournalMgr::isNowPlaying(); }
  bool isFilePlayingOlderThan(const AString& version) const override {
    return JournalMgr::filePlayingIsOlderThan(version);
  }
  // A false mute is pushed too, as a guard that counts nothing, so that each popMute undoes
  // exactly the latest pushMute. With nothing pushed, popMute does nothing.
  void pushMute(bool mute) override { m_mutes.push_back(std::make_unique<JournalMuteGuard>(mute)); }
  void popMute() override {
    if (!m_mutes.empty()) m_mutes.pop_back();
  }

private:
  std::vector<std::unique_ptr<JournalMuteGuard>> m_mutes;
};

} // namespace

void registerJournalLayer() {
  static JournalMgrGates gates;
  JournalGates::install(&gates);
  registerJournalUndoHooks();
  registerJournalVerbs();
  JournalMgr::setScriptRunner(runJournalScript);
  // The values the journal's own code asks for.
  JournalDataClass::add(AString(L"Transaction Successful"), false, AString(L"1.002"));
  JournalDataClass::add(AString(L"NumberUndoRedoOps"), false, AString(L"1.005"));
  JournalDataClass::add(AString(L"CommandOrigin"), true, AString(L"0.0"));
}
