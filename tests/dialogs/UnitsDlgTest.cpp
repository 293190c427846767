// The Units dialog on its working copy, and the Units command of a real document around it.

#include "dialogs/UnitsDlg.h"
#include "dialogs/DialogJournalKit.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "shell/application/MFCApp.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the Units dialog on scripted answers: a source is installed, doModal() puts its question to
// it, and a callback copies the controls into this struct while the dialog is open. Comparing that
// snapshot with the dialog's getters afterwards separates what was displayed from what was stored.
// The command tests send the dialog through a real document and judge it by the document's units,
// its undo count and its serialized bytes. The last of them also records a run as a journal and
// plays it back.
struct Shown {
  AString length, fraction, slope;
  bool placesShown = false, fractionShown = false;
  std::vector<AString> angles;
  bool angleEnabled = true;
};

// Must be called from inside a question callback, while the controls can be read. The static cast
// relies on the question coming from a UnitsDlg, so a script that also meets a message box cannot
// use this unfiltered.
Shown readDialog(const DialogQuestion& q) {
  auto* d = static_cast<const UnitsDlg*>(q.dialog);
  auto text = [&](int id) {
    auto* box = static_cast<CComboBox*>(d->getControl(id));
    // GetCurSel() is negative when nothing is selected; the text is then empty instead of a lookup
    // at index -1.
    return box->GetCurSel() >= 0 ? box->GetLBText(box->GetCurSel()) : AString();
  };
  Shown s;
  s.length = text(UnitsDlg::kLength);
  s.fraction = text(UnitsDlg::kFraction);
  s.slope = text(UnitsDlg::kSlope);
  s.placesShown = d->getControl(UnitsDlg::kLengthPlaces)->IsWindowVisible();
  s.fractionShown = d->getControl(UnitsDlg::kFraction)->IsWindowVisible();
  auto* angle = static_cast<CComboBox*>(d->getControl(UnitsDlg::kAngle));
  for (int i = 0; i < angle->GetCount(); ++i) s.angles.push_back(angle->GetLBText(i));
  s.angleEnabled = angle->IsWindowEnabled();
  return s;
}

TEST(UnitsDlg, PresetsShowTheirItemsAndSwitchingTypesKeepsOrPresetsThePlaces) {
  struct Row {
    UnitsType units;
    DisplayUnitsType type;
    // For the fractional type this is a power of two: 4 means 1/16 and 5 means 1/32. For the
    // decimal types it is the number of places.
    int accuracy;
    const wchar_t* switchTo; // a length item chosen before OK, or null
    const wchar_t* length;
    // Compared even while the fraction list is hidden, because the list is preset to 1/32 for the
    // decimal types as well.
    const wchar_t* fraction;
    bool placesShown;
    DisplayUnitsType savedType;
    int savedAccuracy;
  };
  const Row rows[] = {
      // Feet and fractional inches to 1/16: the sixteenths, no decimal places.
      {UT_Imperial, DUT_FeetFractionalInches, 4, nullptr, L"Feet and fractional inches", L"1 / 16",
       false, DUT_FeetFractionalInches, 4},
      // Switching to decimal feet finds the places preset to 2.
      {UT_Imperial, DUT_FeetFractionalInches, 4, L"Decimal feet", L"Feet and fractional inches",
       L"1 / 16", false, DUT_DecimalFeet, 2},
      // Millimetres to metres keeps the decimal places.
      {UT_Metric, DUT_Millimeters, 3, L"Meters", L"Millimeters", L"1 / 32", true, DUT_Meters, 3},
      // Decimal feet presets the fraction list to 1/32; switching to fractions stores it.
      {UT_Imperial, DUT_DecimalFeet, 1, L"Feet and fractional inches", L"Decimal feet", L"1 / 32",
       true, DUT_FeetFractionalInches, 5},
  };
  for (const Row& r : rows) {
    Shown shown;
    ScriptedAnswerSource user;
    // The callback runs before the scripted answer is applied, so the snapshot holds the preset
    // state even in the rows that switch the length item.
    user.m_onQuestion = [&](const DialogQuestion& q) { shown = readDialog(q); };
    if (r.switchTo) user.select(UnitsDlg::kLength, r.switchTo);
    user.push(IDOK);
    // Keeps a pointer to user, so it is declared after it and is destroyed first.
    ScopedAnswerSource installed(&user);
    UnitsDlg d(r.units);
    d.setDisplayUnitsType(r.type);
    d.setDisplayAccuracy(r.accuracy);
    EXPECT_EQ(d.doModal(), IDOK);
    EXPECT_EQ(shown.length, AString(r.length));
    EXPECT_EQ(shown.fraction, AString(r.fraction));
    EXPECT_EQ(shown.placesShown, r.placesShown);
    // Exactly one of the two accuracy controls is visible, the places edit for decimal types or
    // the fraction list for fractional ones.
    EXPECT_EQ(shown.fractionShown, !r.placesShown);
    EXPECT_EQ(d.getDisplayUnitsType(), r.savedType) << r.length;
    EXPECT_EQ(d.getDisplayAccuracy(), r.savedAccuracy) << r.length;
    EXPECT_EQ(d.getAUnits().getUnitsType(), r.units) << "the copy keeps the document's system";
  }
}

TEST(UnitsDlg, TheListsFollowTheUnitSystemAndTheAngleListIsFixed) {
  for (UnitsType units : {UT_Metric, UT_Imperial}) {
    Shown shown;
    std::vector<AString> slopes;
    ScriptedAnswerSource user;
    user.m_onQuestion = [&](const DialogQuestion& q) {
      shown = readDialog(q);
      auto* slope = static_cast<CComboBox*>(
          static_cast<const UnitsDlg*>(q.dialog)->getControl(UnitsDlg::kSlope));
      for (int i = 0; i < slope->GetCount(); ++i) slopes.push_back(slope->GetLBText(i));
    };
    // The second slope item depends on the unit system, 12 for imperial and 1000 for metric.
    // Selecting the other system's text would find no item.
    user.select(UnitsDlg::kSlope, units == UT_Imperial ? L"Rise/12" : L"Rise/1000").push(IDOK);
    ScopedAnswerSource installed(&user);
    UnitsDlg d(units);
    d.setDisplayUnitsType(units == UT_Imperial ? DUT_DecimalFeet : DUT_Meters);
    // Starts from the angle, so that RRA_RiseRun after OK can only come from the item selected by
    // the script.
    d.setRiseRunOrAngleType(RRA_Angle);
    EXPECT_EQ(d.doModal(), IDOK);
    EXPECT_EQ(slopes,
              (std::vector<AString>{AString(L"Slope angle"),
                                    AString(units == UT_Imperial ? L"Rise/12" : L"Rise/1000")}));
    EXPECT_EQ(shown.slope, AString(L"Slope angle"));
    EXPECT_EQ(d.getRiseRunOrAngleType(), RRA_RiseRun);
    EXPECT_EQ(shown.angles, std::vector<AString>{AString(L"Decimal degrees")});
    EXPECT_FALSE(shown.angleEnabled);
    EXPECT_EQ(d.getAngleDisplayUnitsType(), ADUT_DecimalDegrees);
  }
}

TEST(UnitsDlg, AStoredValueWithoutAnItemSelectsTheNearestAndWarnsInsteadOfStopping) {
  ScopedWarnCapture warnings;
  Shown shown;
  ScriptedAnswerSource user;
  user.m_onQuestion = [&](const DialogQuestion& q) { shown = readDialog(q); };
  user.push(IDOK);
  ScopedAnswerSource installed(&user);
  UnitsDlg d(UT_Imperial);
  d.setDisplayUnitsType(DUT_FeetFractionalInches);
  // As a power of two 9 would be 1/512, but the list ends at 1/64. The nearest item is therefore
  // 6, and OK stores that 6 in place of the 9.
  d.setDisplayAccuracy(9); // finer than 1/64
  EXPECT_EQ(d.doModal(), IDOK);
  EXPECT_EQ(shown.fraction, AString(L"1 / 64"));
  EXPECT_EQ(d.getDisplayAccuracy(), 6);
  ASSERT_EQ(warnings.reports().size(), 1u);
  EXPECT_NE(warnings.reports()[0].find("could not index"), std::string::npos);
}

} // namespace

namespace {

TEST(UnitsCommand, OkIsOneUndoableStepAndCancelLeavesNoTransaction) {
  MFCDoc shell;
  shell.OnNewDocument(UT_Imperial);
  ADocument* doc = shell.getADocument();
  const int steps = doc->getUndoMgr()->getNumUndoItems();
  {
    ScriptedAnswerSource user;
    user.select(UnitsDlg::kLength, L"Decimal feet").push(IDCANCEL);
    ScopedAnswerSource installed(&user);
    // The whole dialog runs inside this call, so the answer source has to be installed before it.
    shell.OnCmdMsg(32950, CN_COMMAND, nullptr);
    ASSERT_EQ(user.questions().size(), 1u);
  }
  EXPECT_EQ(doc->getUndoMgr()->getNumUndoItems(), steps);
  EXPECT_EQ(doc->getAUnits().getDisplayUnitsType(), DUT_FeetFractionalInches);
  {
    ScriptedAnswerSource user;
    // The length goes first: the places edit is hidden while the fractional type is selected, and
    // the switch to decimal feet presets it to 2. Only then can the 3 be typed over it.
    user.select(UnitsDlg::kLength, L"Decimal feet").type(UnitsDlg::kLengthPlaces, L"3").push(IDOK);
    ScopedAnswerSource installed(&user);
    shell.OnCmdMsg(32950, CN_COMMAND, nullptr);
  }
  EXPECT_EQ(doc->getAUnits().getDisplayUnitsType(), DUT_DecimalFeet);
  EXPECT_EQ(doc->getAUnits().getDisplayAccuracy(), 3);
  EXPECT_EQ(doc->getAUnits().getUnitsType(), UT_Imperial);
  ASSERT_EQ(doc->getUndoMgr()->getNumUndoItems(), steps + 1);
  EXPECT_EQ(doc->getUndoMgr()->getUndoTransactionNameId(0), 10301);
  doc->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_EQ(doc->getAUnits().getDisplayUnitsType(), DUT_FeetFractionalInches);
  doc->getUndoMgrForWrite()->redoTransactions(1);
  EXPECT_EQ(doc->getAUnits().getDisplayUnitsType(), DUT_DecimalFeet);
  EXPECT_EQ(doc->getAUnits().getDisplayAccuracy(), 3);
}

// Writes the whole document into a memory archive. Two equal strings mean that nothing the
// document stores has changed, which covers more than comparing single getters.
std::string stored(MFCDoc& shell) {
  CArchive ar(CArchive::store);
  shell.Serialize(ar);
  return ar.getBuffer();
}

// Decimal places the spin cannot take are refused with its range, the dialog staying open:
// Cancel then leaves the document as it was, and the places next to them are stored.
TEST(UnitsCommand, DecimalPlacesOutsideTheSpinsRangeAreRefusedWithTheRange) {
  MFCApp app; // it journals the message boxes' answers
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  const AString range(L"Please enter an integer between 0 and 10.");
  struct Case {
    int edit;
    const wchar_t* bad;
    const wchar_t* good;
    int stored;
  };
  // Each case pairs a refused text with an accepted one. The accepted 0 and 10 are the two ends of
  // the range, both included, and 99 and 11 lie above it. Blanks around a number are tolerated, as
  // " 5 " shows, but blanks alone are no number.
  const Case cases[] = {
      {UnitsDlg::kLengthPlaces, L"99", L"10", 10},  {UnitsDlg::kLengthPlaces, L"abc", L"0", 0},
      {UnitsDlg::kLengthPlaces, L"-1", L"4", 4},    {UnitsDlg::kLengthPlaces, L"", L"3", 3},
      {UnitsDlg::kLengthPlaces, L"   ", L" 5 ", 5}, {UnitsDlg::kLengthPlaces, L"2.5", L"7", 7},
      {UnitsDlg::kAnglePlaces, L"11", L"6", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.bad).astr());
    // Taken anew for each case, because the value accepted by the previous case stays in the
    // document.
    const std::string before = stored(shell);
    const int steps = doc->getUndoMgr()->getNumUndoItems();
    {
      ScriptedAnswerSource user;
      user.type(c.edit, c.bad).push(IDOK);
      user.push(IDOK); // the message
      user.push(IDCANCEL);
      ScopedAnswerSource installed(&user);
      shell.OnCmdMsg(32950, CN_COMMAND, nullptr);
      ASSERT_EQ(user.questions().size(), 3u) << "the dialog, the message, the dialog again";
      EXPECT_EQ(user.questions()[1].kind, DialogQuestion::MessageBox);
      EXPECT_EQ(user.questions()[1].text, range);
      EXPECT_EQ(user.questions()[2].id, UnitsDlg::kTemplateId);
    }
    EXPECT_EQ(doc->getUndoMgr()->getNumUndoItems(), steps);
    // Compared as a plain bool, so a failure does not print two whole serialized documents.
    EXPECT_TRUE(stored(shell) == before) << "Cancel after the refusal changes nothing";

    ScriptedAnswerSource good;
    good.type(c.edit, c.good).push(IDOK);
    ScopedAnswerSource installed(&good);
    shell.OnCmdMsg(32950, CN_COMMAND, nullptr);
    EXPECT_EQ(c.edit == UnitsDlg::kLengthPlaces ? doc->getAUnits().getDisplayAccuracy()
                                                : doc->getAUnits().getAngleDisplayAccuracy(),
              c.stored);
  }

  // Recorded, the refusal and the places typed after it replay the same.
  DialogJournalKit kit;
  // Registers the Units command with the kit, so that the journal can name it and playback can run
  // it again.
  const unsigned command = kit.command([&] { shell.OnCmdMsg(32950, CN_COMMAND, nullptr); });
  ScriptedAnswerSource user;
  user.type(UnitsDlg::kLengthPlaces, L"99").push(IDOK);
  user.push(IDOK);
  user.type(UnitsDlg::kLengthPlaces, L"8").push(IDOK);
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(command); });
  ASSERT_EQ(doc->getAUnits().getDisplayAccuracy(), 8);
  // Returns the length places to the 7 that the last length case stored, so an 8 after the replay
  // can only come from the journal.
  doc->getUndoMgrForWrite()->undoTransactions(1);
  ASSERT_NE(doc->getAUnits().getDisplayAccuracy(), 8);
  std::string again;
  const JournalPlaybackResult r = DialogJournalKit::replay(journal, &again);
  EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
  EXPECT_EQ(doc->getAUnits().getDisplayAccuracy(), 8);
  // Playback writes a journal of its own. Without the notes that playback adds, it has to equal
  // the first one exactly.
  EXPECT_EQ(withoutPlaybackNotes(again), journal);
}

} // namespace
