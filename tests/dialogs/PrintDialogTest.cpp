// The print dialog as a user answers it: the run's print settings it starts from and leaves
// changed, the radio groups and enabled controls that follow each click, offsets typed in
// inches, the zoom Cancel keeps, no printer at all, and the view's Print command that asks
// it first.

#include "dialogs/DialogJournalKit.h"
#include "dialogs/PrintPreviewDlg.h"
#include "dialogs/QelPrintDlg.h"
#include "frame/AnswerSource.h"
#include "frame/Controls.h"
#include "gl/PixelImage.h"
#include "model/ADocument.h"
#include "shell/application/MFCApp.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/MFCDoc.h"
#include "shell/document/PrintSettings.h"
#include "shell/view/CView.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Options.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/ADC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

/// A 3D view without a camera of its own.
class PrintedView : public DBView {
  DECLARE_SERIAL(PrintedView)
public:
  PrintedView() = default;
  explicit PrintedView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(PrintedView, DBView)
ADDTable PrintedView::describe() { return ADDTable(1); }

namespace {

/// Each test starts from the settings of a fresh run and leaves the run's as they were.
struct FreshSettings {
  PrintSettings saved = PrintSettings::get();
  FreshSettings() { PrintSettings::get() = PrintSettings(); }
  ~FreshSettings() {
    PrintSettings::get() = saved;
    QelPrintDlg::setPrinterFactory(nullptr);
  }
};

/// A printer of that resolution, a quarter inch unprintable at the left and top.
void usePrinter(int dpi) {
  QelPrintDlg::setPrinterFactory([dpi] {
    auto dc = std::make_unique<ADC>();
    dc->setPrinting(true);
    dc->setResolution(8 * dpi, 10 * dpi);
    dc->setPixelsPerInch(dpi);
    dc->setPhysicalOffset(dpi / 4, dpi / 4);
    return dc;
  });
}

bool checked(const QelPrintDlg& d, int id) {
  auto* b = dynamic_cast<CButton*>(d.getControl(id));
  return b && b->GetCheck() == 1;
}

bool enabled(const QelPrintDlg& d, int id) {
  return d.getControl(id) && d.getControl(id)->IsWindowEnabled();
}

/// Runs the dialog: `clicks` are pressed one at a time as answers, `look` sees the dialog
/// after the last of them, then `last` ends it.
int run(std::vector<int> clicks, const std::function<void(const QelPrintDlg&)>& look, int last,
        std::function<void(ScriptedAnswerSource&)> before = {}) {
  ScriptedAnswerSource user;
  if (before) before(user);
  for (int id : clicks) user.push(id);
  int asked = 0;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    if (++asked == static_cast<int>(clicks.size()) + 1 && look)
      look(*static_cast<const QelPrintDlg*>(q.dialog));
  };
  user.push(last);
  ScopedAnswerSource installed(&user);
  QelPrintDlg d(false, 0, nullptr);
  return d.doModal();
}

TEST(PrintDialog, AFreshRunPrintsAtHalfThePrintersResolutionInSixteenBits) {
  FreshSettings fresh;
  EXPECT_DOUBLE_EQ(QelPrintDlg::getResolutionScale(), 0.5);
  EXPECT_EQ(QelPrintDlg::getColorBits(), 16);
  QelPrintDlg d(false, 0, nullptr);
  EXPECT_EQ(d.getFlags() & QelPrintDlg::PD_ENABLEPRINTTEMPLATE,
            QelPrintDlg::PD_ENABLEPRINTTEMPLATE);
  // Shown on the headless printer (300 dpi), 300 dpi prints at its own resolution.
  usePrinter(300);
  EXPECT_EQ(run({}, {}, IDOK), IDOK);
  EXPECT_DOUBLE_EQ(QelPrintDlg::getResolutionScale(), 1.0);
  EXPECT_EQ(PrintSettings::get().pageWidth, 2400);
}

TEST(PrintDialog, EachClickSetsItsSettingAndTheControlsFollow) {
  FreshSettings fresh;
  usePrinter(600);
  const PrintSettings& s = PrintSettings::get();

  // Fit: the zoom box greys out showing the last zoom, the paper is centred and the
  // margin buttons go grey.
  run(
      {QelPrintDlg::kFitToPage},
      [&](const QelPrintDlg& d) {
        EXPECT_EQ(s.zoomMode, 0);
        EXPECT_EQ(s.placement, 0);
        EXPECT_TRUE(checked(d, QelPrintDlg::kFitToPage));
        EXPECT_TRUE(checked(d, QelPrintDlg::kCenter));
        EXPECT_FALSE(enabled(d, QelPrintDlg::kZoomEdit));
        EXPECT_FALSE(enabled(d, QelPrintDlg::kZoomSpin));
        EXPECT_EQ(d.getControlText(QelPrintDlg::kZoomEdit), AString(L"100"));
        for (int id :
             {QelPrintDlg::kNoMargin, QelPrintDlg::kPrinterLimit, QelPrintDlg::kUserDefined})
          EXPECT_FALSE(enabled(d, id)) << id;
      },
      IDOK);

  // Zoom goes back to the offset from the corner; Center picks the printer's limit, which
  // is what Offset from corner then shows, with the physical offsets as the offsets.
  run(
      {QelPrintDlg::kZoom, QelPrintDlg::kCenter, QelPrintDlg::kOffsetFromCorner},
      [&](const QelPrintDlg& d) {
        EXPECT_EQ(s.zoomMode, 1);
        EXPECT_EQ(s.placement, 1);
        EXPECT_EQ(s.marginType, 1);
        EXPECT_TRUE(checked(d, QelPrintDlg::kPrinterLimit));
        EXPECT_TRUE(enabled(d, QelPrintDlg::kZoomEdit));
        EXPECT_TRUE(enabled(d, QelPrintDlg::kPrinterLimit));
        EXPECT_FALSE(enabled(d, QelPrintDlg::kOffsetXEdit))
            << "only user-defined offsets are typed";
        EXPECT_EQ(s.offsetX, 150);
        EXPECT_EQ(d.getControlText(QelPrintDlg::kOffsetXEdit), AString(L"  0.25\""));
      },
      IDOK);

  struct Row {
    int click;
    int PrintSettings::*field;
    int value;
  };
  for (Row r : {Row{QelPrintDlg::kDpi200, &PrintSettings::resolution, 200},
                Row{QelPrintDlg::kDpi600, &PrintSettings::resolution, 600},
                Row{QelPrintDlg::kColors16, &PrintSettings::colorIndex, 0},
                Row{QelPrintDlg::kColors256, &PrintSettings::colorIndex, 1},
                Row{QelPrintDlg::kNoMargin, &PrintSettings::marginType, 0}})
    run(
        {r.click},
        [&](const QelPrintDlg& d) {
          EXPECT_EQ(s.*r.field, r.value) << r.click;
          EXPECT_TRUE(checked(d, r.click)) << r.click;
        },
        IDCANCEL);
  // Settings changed by clicks stay changed whatever ends the dialog; no margin is no offset.
  EXPECT_EQ(s.resolution, 600);
  EXPECT_EQ(s.colorIndex, 1);
  EXPECT_EQ(s.offsetX, 0);
  EXPECT_EQ(QelPrintDlg::getColorBits(), 8);
  EXPECT_DOUBLE_EQ(QelPrintDlg::getResolutionScale(), 1.0);
}

TEST(PrintDialog, UserDefinedOffsetsAreTypedInInches) {
  FreshSettings fresh;
  usePrinter(600);
  const PrintSettings& s = PrintSettings::get();
  // 1.5 inches is 900 pixels on a 600-dpi printer, shown again right-aligned with its
  // inch mark; an inch mark typed is taken too; text that is no number keeps the offset.
  run(
      {QelPrintDlg::kUserDefined, QelPrintDlg::kUserDefined},
      [&](const QelPrintDlg& d) {
        EXPECT_EQ(s.offsetX, 900);
        EXPECT_EQ(s.offsetY, 1200);
        EXPECT_EQ(d.getControlText(QelPrintDlg::kOffsetXEdit), AString(L"  1.50\""));
        EXPECT_EQ(d.getControlText(QelPrintDlg::kOffsetYEdit), AString(L"  2.00\""));
      },
      IDOK,
      [](ScriptedAnswerSource& user) {
        user.push(QelPrintDlg::kUserDefined);
        user.type(QelPrintDlg::kOffsetXEdit, L"1.5").type(QelPrintDlg::kOffsetYEdit, L"2\"");
      });
  for (const wchar_t* text : {L"abc", L"", L"1e400", L"2 in"}) {
    run({}, {}, IDOK,
        [&](ScriptedAnswerSource& user) { user.type(QelPrintDlg::kOffsetXEdit, text); });
    EXPECT_EQ(s.offsetX, 900) << AString(text).astr();
  }
}

TEST(PrintDialog, CancelKeepsATypedZoomOnlyInsideTheSpinRange) {
  FreshSettings fresh;
  usePrinter(300);
  struct Row {
    const wchar_t* typed;
    int kept;
  };
  for (Row r : {Row{L"250", 250}, Row{L"1", 1}, Row{L"32767", 32767}, Row{L"0", 32767},
                Row{L"40000", 32767}, Row{L"-5", 32767}, Row{L"zoom", 32767}}) {
    run({}, {}, IDCANCEL,
        [&](ScriptedAnswerSource& user) { user.type(QelPrintDlg::kZoomEdit, r.typed); });
    EXPECT_EQ(PrintSettings::get().zoomPercent, r.kept) << AString(r.typed).astr();
  }
  // OK takes the spin control's position, which never leaves its range.
  run({}, {}, IDOK, [](ScriptedAnswerSource& user) { user.type(QelPrintDlg::kZoomEdit, L"75"); });
  EXPECT_EQ(PrintSettings::get().zoomPercent, 75);
}

TEST(PrintDialog, WithoutAPrinterThePrintIsReportedAndCancelled) {
  FreshSettings fresh;
  QelPrintDlg::setPrinterFactory([] { return std::unique_ptr<ADC>(); });
  ScriptedAnswerSource user{IDOK};
  ScopedAnswerSource installed(&user);
  QelPrintDlg d(false, 0, nullptr);
  EXPECT_EQ(d.doModal(), IDCANCEL);
  EXPECT_TRUE(d.foundNoPrinter());
  ASSERT_EQ(user.questions().size(), 1u) << "only the report is asked";
  EXPECT_EQ(user.questions()[0].kind, DialogQuestion::MessageBox);
  EXPECT_EQ(user.questions()[0].id, QelPrintDlg::kNoPrinterMessage);
  EXPECT_EQ(PrintSettings::get().scaleDpiX, 600) << "no metrics were read";
}

// Print Preview draws the page the print would make and shows it; Close prints nothing,
// Print runs the print dialog and prints that same page.
TEST(PrintDialog, PrintPreviewShowsThePrintedPageAndItsPrintPrintsIt) {
  FreshSettings fresh;
  auto folder =
      std::filesystem::temp_directory_path() / ("zolmo-print-preview-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Options::instance().setString("PrintFolder", AString(folder.string()));
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  doc->beginUndoTransaction(33041, ElementId(), false);
  auto* view = new PrintedView(doc);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  doc->setDBViewIdForNextWindow(view->id());
  auto* window = static_cast<MFCView*>(shell.addView(Owner<CView>(new MFCView(&shell))));
  window->setClientSize(64, 48);
  auto pages = [&] { return std::distance(std::filesystem::directory_iterator(folder), {}); };
  struct Seen {
    int width = 0, height = 0;
    std::string title;
    std::vector<int> buttons;
    PixelImage page;
  } seen;
  auto look = [&](const DialogQuestion& q) {
    if (q.id != PrintPreviewDlg::kTemplateId) return;
    auto* preview = static_cast<const PrintPreviewDlg*>(q.dialog);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->getPage(), nullptr);
    seen.width = preview->getPage()->getWidth();
    seen.height = preview->getPage()->getHeight();
    seen.title = preview->GetWindowText().astr();
    seen.page = *preview->getPage();
    for (const DialogButton& b : q.buttons) seen.buttons.push_back(b.id);
  };
  {
    ScriptedAnswerSource user{PrintPreviewDlg::kClose};
    user.m_onQuestion = look;
    ScopedAnswerSource installed(&user);
    EXPECT_TRUE(window->onCommand(57609));
    EXPECT_EQ(user.questions().size(), 1u) << "only the preview";
  }
  EXPECT_EQ(pages(), 0) << "Close prints nothing";
  EXPECT_EQ(seen.title, "Print Preview");
  EXPECT_EQ(seen.width, headlessPrinter::kPageWidth);
  EXPECT_EQ(seen.height, headlessPrinter::kPageHeight);
  EXPECT_EQ(seen.buttons, (std::vector<int>{PrintPreviewDlg::kPrint, PrintPreviewDlg::kClose}));
  {
    ScriptedAnswerSource user{PrintPreviewDlg::kPrint, IDOK};
    ScopedAnswerSource installed(&user);
    window->onCommand(57609);
    EXPECT_EQ(user.questions().size(), 2u) << "the preview, then the print dialog";
  }
  ASSERT_EQ(pages(), 1) << "Print prints the page";
  PixelImage printed;
  std::string error;
  ASSERT_TRUE(printed.loadPng((folder / "page0001.png").string(), &error)) << error;
  ASSERT_EQ(printed.getWidth(), seen.page.getWidth());
  ASSERT_EQ(printed.getHeight(), seen.page.getHeight());
  int differing = 0;
  for (int y = 0; y < printed.getHeight(); ++y)
    for (int x = 0; x < printed.getWidth(); ++x)
      differing += (printed.at(x, y) & 0xFFFFFF) != (seen.page.at(x, y) & 0xFFFFFF);
  EXPECT_EQ(differing, 0) << "the preview shows the page the print makes";
  Options::instance().setString("PrintFolder", AString());
  std::filesystem::remove_all(folder);
}

// Print Preview given from the main window, its Print pressed and the print dialog
// answered, is recorded; the journal replays with nobody answering and prints again.
TEST(PrintDialog, APrintPreviewAndItsPrintReplayFromTheJournal) {
  FreshSettings fresh;
  DialogJournalKit kit;
  auto folder = std::filesystem::temp_directory_path() /
                ("zolmo-print-preview-replay-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Options::instance().setString("PrintFolder", AString(folder.string()));
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  doc->beginUndoTransaction(33041, ElementId(), false);
  auto* view = new PrintedView(doc);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  doc->setDBViewIdForNextWindow(view->id());
  auto* window = static_cast<MFCView*>(shell.addView(Owner<CView>(new MFCView(&shell))));
  window->setClientSize(64, 48);
  testMainFrame().SetActiveView(window->getCommandRoute(), &shell);
  auto pages = [&] { return std::distance(std::filesystem::directory_iterator(folder), {}); };
  ScriptedAnswerSource user{PrintPreviewDlg::kPrint, IDOK};
  const std::string journal = DialogJournalKit::record(user, [] { DialogJournalKit::give(57609); });
  EXPECT_EQ(pages(), 1);
  EXPECT_NE(journal.find(" , 57609 , ID_FILE_PRINT_PREVIEW"), std::string::npos) << journal;
  EXPECT_NE(journal.find("Print Preview , 30721 , 30721"), std::string::npos) << journal;
  EXPECT_NE(journal.find("65285 , AFX_ID_PREVIEW_PRINT"), std::string::npos) << journal;
  std::string again;
  const JournalPlaybackResult replayed = DialogJournalKit::replay(journal, &again);
  EXPECT_TRUE(replayed.finished) << replayed.message.astr() << "\n" << journal;
  EXPECT_NE(again.find("65285 , AFX_ID_PREVIEW_PRINT"), std::string::npos)
      << "the replay pressed Print\n"
      << again;
  EXPECT_EQ(pages(), 2) << "the replay previews and prints again";
  testMainFrame().SetActiveView(nullptr, nullptr);
  Options::instance().setString("PrintFolder", AString());
  std::filesystem::remove_all(folder);
}

TEST(PrintDialog, ThePrintCommandPrintsOnlyWhenTheDialogEndsWithOk) {
  FreshSettings fresh;
  auto folder =
      std::filesystem::temp_directory_path() / ("zolmo-print-dialog-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  Options::instance().setString("PrintFolder", AString(folder.string()));
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  doc->beginUndoTransaction(33041, ElementId(), false);
  auto* view = new PrintedView(doc);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  doc->setDBViewIdForNextWindow(view->id());
  auto* window = static_cast<MFCView*>(shell.addView(Owner<CView>(new MFCView(&shell))));
  window->setClientSize(64, 48);
  auto pages = [&] { return std::distance(std::filesystem::directory_iterator(folder), {}); };
  {
    ScriptedAnswerSource user{IDCANCEL};
    ScopedAnswerSource installed(&user);
    window->onCommand(57607);
    EXPECT_EQ(user.questions().size(), 1u);
  }
  EXPECT_EQ(pages(), 0);
  {
    ScriptedAnswerSource user{IDOK};
    ScopedAnswerSource installed(&user);
    window->onCommand(57607);
  }
  EXPECT_EQ(pages(), 1);
  {
    ScriptedAnswerSource nobody;
    ScopedAnswerSource installed(&nobody);
    window->onCommand(57608);
    EXPECT_TRUE(nobody.questions().empty()) << "printing without the dialog asks nothing";
  }
  EXPECT_EQ(pages(), 2);
  Options::instance().setString("PrintFolder", AString());
  std::filesystem::remove_all(folder);
}

// A user's print through the dialog, recorded: the resolution, the zoom and its percentage
// chosen, then OK. Replayed with nobody answering, the dialog takes the same choices from
// the journal and the page printed is the recorded one, byte for byte.
TEST(PrintDialog, ARecordedPrintReplaysTheDialogsChoicesAndPrintsTheSamePage) {
  FreshSettings fresh;
  usePrinter(600);
  auto folder =
      std::filesystem::temp_directory_path() / ("zolmo-print-replay-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Options::instance().setString("PrintFolder", AString(folder.string()));
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  doc->beginUndoTransaction(33041, ElementId(), false);
  auto* view = new PrintedView(doc);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  doc->setDBViewIdForNextWindow(view->id());
  auto* window = static_cast<MFCView*>(shell.addView(Owner<CView>(new MFCView(&shell))));
  window->setClientSize(64, 48);
  setActiveCView(window);
  auto pages = [&] {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
  };
  auto bytes = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };

  DialogJournalKit kit;
  const unsigned print = kit.command([&] { window->onCommand(57607); });
  ScriptedAnswerSource user;
  user.click(QelPrintDlg::kDpi200).click(QelPrintDlg::kZoom).type(QelPrintDlg::kZoomEdit, L"50");
  user.push(IDOK);
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(print); });
  EXPECT_TRUE(user.failures().empty());
  for (const char* line : {"QelJrn.RadioButton", "QelJrn.Edit", "QelJrn.PushButton"})
    EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;
  ASSERT_EQ(pages().size(), 1u) << journal;
  const std::string recorded = bytes(pages()[0]);
  EXPECT_EQ(PrintSettings::get().zoomPercent, 50);
  EXPECT_DOUBLE_EQ(PrintSettings::get().getResolutionScale(), 200.0 / 600);

  // A fresh run's settings: only the journal can give the user's choices again.
  PrintSettings::get() = PrintSettings();
  std::string again;
  const JournalPlaybackResult r = DialogJournalKit::replay(journal, &again);
  EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
  EXPECT_EQ(PrintSettings::get().zoomPercent, 50);
  EXPECT_DOUBLE_EQ(PrintSettings::get().getResolutionScale(), 200.0 / 600);
  ASSERT_EQ(pages().size(), 2u);
  EXPECT_TRUE(bytes(pages()[1]) == recorded) << "the replay printed another page";
  EXPECT_NE(again.find("QelJrn.Edit"), std::string::npos) << again;

  setActiveCView(nullptr);
  Options::instance().setString("PrintFolder", AString());
  std::filesystem::remove_all(folder);
}

} // namespace

namespace {

// Print Setup of the application: the print dialog, for the printer's setup only; it prints
// nothing and keeps nothing of a cancelled run.
TEST(PrintDialog, PrintSetupShowsThePrintDialogForTheSetupOnly) {
  FreshSettings fresh;
  MFCApp app;
  ScriptedAnswerSource user{IDCANCEL};
  ScopedAnswerSource installed(&user);
  EXPECT_TRUE(app.OnCmdMsg(57606, CN_COMMAND, nullptr));
  ASSERT_EQ(user.questions().size(), 1u);
  EXPECT_EQ(user.questions()[0].kind, DialogQuestion::Dialog);
  EXPECT_EQ(user.questions()[0].id, QelPrintDlg::kTemplateId);
}

} // namespace
