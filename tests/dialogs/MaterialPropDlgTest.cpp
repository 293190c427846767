// Render Style Properties: the values shown and read back, the rendering library's
// material chooser behind Select..., and a recorded pick replayed from the journal.

#include "dialogs/MaterialPropDlg.h"
#include "dialogs/DialogJournalKit.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "render/Ar3Choosers.h"
#include "render/CAr3Material.h"
#include "shell/application/AccuRenderTk.h"
#include "shell/application/MFCApp.h"
#include "shell/document/MFCDoc.h"
#include "vospin/ColorTable.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using D = MaterialPropDlg;

// Each test scripts the answers first and then runs the dialog modally, so the whole exchange
// happens inside one doModal call. The metric document gives the dialog a real colour table to
// work with, and the tests read colours back from that same document.
class MaterialPropTest : public testing::Test {
protected:
  MaterialPropTest() {
    // The fixture is built anew for each test, so this call is repeated within one process and has
    // to stand being repeated.
    registerMaterialPropDlg();
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
  }
  // The destructor body runs before the members are destroyed, so work still queued finds m_shell
  // and its document alive.
  ~MaterialPropTest() override { runQueuedFunctions(); }
  // Only the two fractions vary between tests. They run from 0 to 1, while the dialog shows and
  // takes them as whole percentages. The null at the end means that the style starts without a
  // render material.
  static MaterialData style(float transparency, float smoothness) {
    return MaterialData(AString(L"Glass"), ColorId(-57), transparency, false, smoothness, 64,
                        AString(L"glass.png"), AString(), AString(), nullptr);
  }
  /// Runs the dialog on `data` with the user's answers; what the fields showed first.
  int run(const MaterialData& data, ScriptedAnswerSource& user, MaterialData* out,
          std::map<int, AString>* shown = nullptr, AString* color = nullptr) {
    // This replaces a hook the caller may have set. It refers to run's own parameters, so a source
    // passed in serves this one run and must not be asked again afterwards.
    user.m_onQuestion = [&](const DialogQuestion& q) {
      // Message boxes carry other ids and are passed over, which also makes the cast below valid.
      // Once the map is filled, later appearances of the dialog leave it alone, so it keeps the
      // values from before any typing. Without `shown`, `color` is not filled either.
      if (q.id != D::kTemplateId || !shown || !shown->empty()) return;
      auto* d = static_cast<const D*>(q.dialog);
      for (int id :
           {D::kName, D::kTexture, D::kTransparency, D::kGlow, D::kSmoothness, D::kShininess})
        (*shown)[id] = d->getControlText(id);
      auto* box = static_cast<CComboBox*>(d->getControl(D::kColor));
      // GetCurSel is negative when no row is selected; `color` then stays as the caller left it.
      if (color && box->GetCurSel() >= 0) *color = box->GetLBText(box->GetCurSel());
    };
    ScopedAnswerSource installed(&user);
    D dialog(m_doc, data, nullptr);
    const int answer = dialog.doModal();
    // Copied whatever the answer was, so a test can also check that a cancelled dialog left the
    // data unchanged.
    if (out) *out = dialog.getMaterialData();
    return answer;
  }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
};

TEST_F(MaterialPropTest, EveryWholePercentageShowsAgainAfterItWasStored) {
  // Many hundredths have no exact float: 0.29f lies just below 0.29, so cutting off decimals on
  // the way back to a percentage could show 28. Running through all 101 values catches any one
  // that drifts.
  for (int p = 0; p <= 100; ++p) {
    ScriptedAnswerSource first;
    // Smoothness gets the complement, so the two fields hold different numbers except at 50 and a
    // mix-up between them would show.
    first.type(D::kTransparency, AString::format(L"%d", p))
        .type(D::kSmoothness, AString::format(L"%d", 100 - p));
    first.push(IDOK);
    MaterialData stored;
    ASSERT_EQ(run(style(0.0f, 0.5f), first, &stored), IDOK) << p;
    // The comparison is exact. Dividing by 100 instead of multiplying by 0.01f can differ in the
    // last bit and would fail here.
    EXPECT_EQ(stored.getTransparency(), static_cast<float>(p) * 0.01f);
    // Nothing is typed this time, so the second run shows whether merely confirming alters the
    // stored floats.
    ScriptedAnswerSource again{IDOK};
    std::map<int, AString> shown;
    MaterialData confirmed;
    ASSERT_EQ(run(stored, again, &confirmed, &shown), IDOK);
    EXPECT_EQ(shown[D::kTransparency], AString::format(L"%d", p)) << p;
    EXPECT_EQ(shown[D::kSmoothness], AString::format(L"%d", 100 - p)) << p;
    EXPECT_EQ(confirmed.getTransparency(), stored.getTransparency())
        << "confirming unchanged keeps the value";
    EXPECT_EQ(confirmed.getSmoothness(), stored.getSmoothness());
  }
}

TEST_F(MaterialPropTest, ShowsTheStyleAndStoresTheTypedValues) {
  ScriptedAnswerSource user;
  user.type(D::kName, L"Frosted")
      .type(D::kGlow, L"1")
      .type(D::kShininess, L"128")
      .type(D::kTexture, L"frost.png");
  user.push(IDOK);
  std::map<int, AString> shown;
  AString color;
  MaterialData out;
  ASSERT_EQ(run(style(0.29f, 0.5f), user, &out, &shown, &color), IDOK);
  EXPECT_EQ(shown[D::kName], AString(L"Glass"));
  EXPECT_EQ(shown[D::kTransparency], AString(L"29"));
  EXPECT_EQ(shown[D::kSmoothness], AString(L"50"));
  EXPECT_EQ(shown[D::kShininess], AString(L"64"));
  EXPECT_EQ(shown[D::kGlow], AString(L"0"));
  EXPECT_EQ(shown[D::kTexture], AString(L"glass.png"));
  EXPECT_EQ(color, AString(L"Grey"));
  EXPECT_EQ(out.getName(), AString(L"Frosted"));
  EXPECT_TRUE(out.getGlow());
  EXPECT_EQ(out.getShininess(), 128);
  EXPECT_EQ(out.getTextureName(), AString(L"frost.png"));
  EXPECT_EQ(out.getColor(), ColorId(-57));
  EXPECT_EQ(out.getRenderMaterial(), nullptr) << "no Select..., no material";
}

TEST_F(MaterialPropTest, AWrongNumberIsRefusedWithTheFrameworksMessageAndNothingStored) {
  // One value just above the range, one just below it, and one that is no number.
  for (const wchar_t* wrong : {L"101", L"-1", L"ten"}) {
    ScriptedAnswerSource user;
    // One queue answers every window in turn: the first OK is refused, the second closes the
    // message, and the dialog, asked again, takes the Cancel. Had the number been accepted, the
    // run would end with IDOK.
    user.type(D::kTransparency, wrong).push(IDOK);
    user.push(IDOK); // the message
    user.push(IDCANCEL);
    MaterialData out;
    EXPECT_EQ(run(style(0.25f, 0.5f), user, &out), IDCANCEL);
    int boxes = 0;
    for (const DialogQuestion& q : user.questions()) boxes += q.kind == DialogQuestion::MessageBox;
    EXPECT_EQ(boxes, 1) << AString(wrong).astr();
    EXPECT_EQ(out.getTransparency(), 0.25f);
  }
  // A colour typed that names no item stores the invalid colour.
  ScriptedAnswerSource typed;
  typed.type(D::kColor, L"No such colour").push(IDOK);
  MaterialData out;
  ASSERT_EQ(run(style(0.0f, 0.5f), typed, &out), IDOK);
  EXPECT_FALSE(out.getColor().isValid());
}

// A colour typed into the list's field is the item it names exactly (without regard to
// case, as the list compares its rows); a text naming no item, or only the start of one,
// is no colour. The same run recorded replays into the same colour.
TEST_F(MaterialPropTest, ATypedColourNamingAnItemIsThatColour) {
  const ColorTable& colors = m_doc->getStyleSettings().getColorTable();
  const ColorId red = colors.getColorIdx(AString(L"Red"));
  // With an invalid id here, the rows that should match and those that should not could expect the
  // same value, and the test would prove nothing.
  ASSERT_TRUE(red.isValid());
  struct Case {
    const wchar_t* typed;
    ColorId stored;
  };
  // The row with the leading blank shows that the text is compared as typed, without trimming.
  const Case cases[] = {
      {L"Red", red}, {L"RED", red}, {L"Re", ColorId()}, {L" Red", ColorId()}, {L"", ColorId()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.typed).astr());
    ScriptedAnswerSource user;
    user.type(D::kColor, c.typed).push(IDOK);
    MaterialData out;
    ASSERT_EQ(run(style(0.0f, 0.5f), user, &out), IDOK);
    EXPECT_EQ(out.getColor(), c.stored);
  }

  DialogJournalKit kit;
  MaterialData out;
  // The command writes to `out` by reference and runs twice, once while recording and once when
  // the replay gives it again.
  const unsigned command = kit.command([&] {
    D dialog(m_doc, style(0.0f, 0.5f), nullptr);
    if (dialog.doModal() == IDOK) out = dialog.getMaterialData();
  });
  ScriptedAnswerSource user;
  user.type(D::kColor, L"red").push(IDOK);
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(command); });
  EXPECT_EQ(out.getColor(), red);
  // Cleared so that the red seen afterwards can only come from the replay.
  out = MaterialData();
  std::string again;
  const JournalPlaybackResult r = DialogJournalKit::replay(journal, &again);
  EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
  EXPECT_EQ(out.getColor(), red) << journal;
  // The replay writes a journal of its own; apart from the playback notes it must equal the one it
  // was played from.
  EXPECT_EQ(withoutPlaybackNotes(again), journal);
}

TEST_F(MaterialPropTest, SelectNeedsTheToolkitAndLoadsThePickedEntryIntoTheTexture) {
  {
    // No rendering toolkit: Select... is not offered.
    MFCApp app;
    ScriptedAnswerSource user;
    // This press is the only answer scripted, and the run is expected to end as a cancel.
    user.push(D::kSelect);
    MaterialData out;
    EXPECT_EQ(run(style(0.0f, 0.5f), user, &out), IDCANCEL);
  }
  // The block above has already destroyed its application object, so the two never exist together.
  MFCApp app;
  app.setAccuRenderTk(Owner<AccuRenderTk>(new AccuRenderTk));
  ScriptedAnswerSource user;
  user.push(D::kSelect);
  user.value(L"Cancelled pick"); // no line break: the chooser is cancelled
  user.push(D::kSelect);
  // The line break separates library from entry. The pick comes back as location "Stone" and entry
  // "Granite", and the texture field joins them with a backslash.
  user.value(L"Stone\nGranite");
  AString texture;
  // Overwritten each time the dialog asks, so it ends with the text shown just before OK. The run
  // helper keeps only the first values and would replace this hook, which is why the dialog is run
  // directly here.
  user.m_onQuestion = [&](const DialogQuestion& q) {
    if (q.id == D::kTemplateId)
      texture = static_cast<const D*>(q.dialog)->getControlText(D::kTexture);
  };
  user.push(IDOK);
  ScopedAnswerSource installed(&user);
  D dialog(m_doc, style(0.0f, 0.5f), nullptr);
  ASSERT_EQ(dialog.doModal(), IDOK);
  // A reference into the dialog, valid only while `dialog` lives.
  const MaterialData& out = dialog.getMaterialData();
  EXPECT_EQ(texture, AString(L"Stone\\Granite"));
  EXPECT_EQ(out.getTextureName(), AString(L"Stone\\Granite"));
  EXPECT_EQ(out.getLibraryLocation(), AString(L"Stone"));
  EXPECT_EQ(out.getLibraryEntry(), AString(L"Granite"));
  auto* material = dynamic_cast<const CAr3Material*>(out.getRenderMaterial());
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetEntry(), L"Granite");
}

TEST_F(MaterialPropTest, AReplayedPickLoadsTheRecordedEntryWithoutTheChooser) {
  MFCApp app;
  app.setAccuRenderTk(Owner<AccuRenderTk>(new AccuRenderTk));
  DialogJournalKit kit;
  MaterialData result;
  const unsigned command = kit.command([&] {
    D dialog(m_doc, style(0.0f, 0.5f), nullptr);
    if (dialog.doModal() == IDOK) result = dialog.getMaterialData();
  });
  ScriptedAnswerSource user;
  user.push(D::kSelect);
  user.value(L"Wood\nOak");
  user.push(IDOK);
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(command); });
  // The pick is journalled under this name, which gives the replay an entry to load.
  EXPECT_NE(journal.find("AccuRenderMaterial"), std::string::npos) << journal;
  result = MaterialData();
  // No answers are supplied here, so "Oak" has to come from the journal text.
  const JournalPlaybackResult played = DialogJournalKit::replay(journal);
  EXPECT_TRUE(played.finished) << played.message.astr() << "\n" << journal;
  EXPECT_EQ(result.getLibraryEntry(), AString(L"Oak"));
  EXPECT_EQ(result.getTextureName(), AString(L"Wood\\Oak"));
}

} // namespace
