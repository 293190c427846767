// A message box asked while a journal plays, when the journal holds no answer for it: a box
// with OK takes OK, any other takes its safe refusal, never a button it does not show, and
// the journal being recorded says so.

#include "frame/MessageBox.h"
#include "shell/application/MFCApp.h"
#include "support/JournalTestKit.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayedMessageBox, WithoutARecordedAnswerABoxTakesOkOrItsSafeRefusal) {
  MFCApp app;
  ScopedJournalMgr journal;
  journal.startRecording();
  std::vector<int> answers;
  journal.onTestEvent([&](int) {
    for (unsigned style : {MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL})
      answers.push_back(app.DoMessageBox(AString(L"Go on?"), style, 0));
  });
  JournalPlaybackResult r =
      journal.play({"QelJrn.Version \"0.500 (alpha)\" , \"1.082\"", "  QelJrn.TestEvent 1",
                    "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_EQ(answers, (std::vector<int>{IDOK, IDOK, IDNO, IDCANCEL}));
  const std::string recorded = journal.stopRecording();
  EXPECT_NE(recorded.find("no recorded answer for the message box \"Go on?\": &No"),
            std::string::npos)
      << recorded;
  EXPECT_TRUE(r.outOfSequence) << "a journal without the answers no longer matches the run";
}

} // namespace
