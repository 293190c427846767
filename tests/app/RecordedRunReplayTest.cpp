// A user's run of the application, recorded, then played unattended on a fresh start-up:
// a new project, a model window opened, a tool placing marks where the user clicks in it,
// an undo, and a message box answered through the journal. The replay records a journal
// equal to the first (the playback's own notes aside), a replay of that recording records
// it again byte for byte, and all three runs store the same document.

#include "canvas/Editor.h"
#include "canvas/TextControlUI.h"
#include "dialogs/CategoryVisibilityDialog.h"
#include "dialogs/DialogShellExtensions.h"
#include "dialogs/MaterialPropDlg.h"
#include "dialogs/NamingDialogs.h"
#include "dialogs/NewSubcategoryDlg.h"
#include "frame/AnswerSource.h"
#include "frame/CmdTarget.h"
#include "frame/ControlDriver.h"
#include "frame/MessageBox.h"
#include "frame/MessageQueue.h"
#include "grid-kit/GridDriver.h"
#include "grid/AGridView.h"
#include "grid/ExportLayersGrid.h"
#include "grid/GridDialogKit.h"
#include "grid/GridLayer.h"
#include "grid/LineStylePropDlg.h"
#include "grid/NamedListDialog.h"
#include "grid/ObjectStylesDlg.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "settings/SettingsFile.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellExtensions.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "shell/view/InCanvasControls.h"
#include "tarnel/ADDTable.h"
#include "tarnel/AutoName.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/ExportLayers.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/ColorTable.h"
#include "vospin/StyleSettings.h"

#include "support/InstalledRun.h"
#include "support/RunView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

/// A stored mark where the user clicked; kept once the user says so.
class ClickMark : public Element {
  DECLARE_SERIAL(ClickMark)
public:
  ClickMark() = default;
  explicit ClickMark(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const v, Arr<Atom>* atoms) override {
    if (atoms) return;
    preTouchElement();
    m_x += v[0];
    m_y += v[1];
  }
  void keep() {
    preTouchElement();
    m_kept = 1;
  }
  double m_x = 0.0;
  double m_y = 0.0;
  int m_kept = 0;
};
IMPLEMENT_SERIAL(ClickMark, Element)
ADDTable ClickMark::describe() {
  return ADDTable(1)
      .field<&ClickMark::m_x>("m_x")
      .field<&ClickMark::m_y>("m_y")
      .field<&ClickMark::m_kept>("m_kept");
}

namespace {

constexpr unsigned kOpenWindow = 35990;
constexpr unsigned kMarkTool = 35991;
constexpr unsigned kKeepMarks = 35992;
constexpr unsigned kUndo = 57643;
constexpr int kMarkTransaction = 33041;
constexpr unsigned kNumberTool = 35993;
constexpr unsigned kUnits = 32950;
constexpr unsigned kObjectStyles = 32947;
constexpr unsigned kColors = 33098;
constexpr unsigned kLinePatterns = 33120;
constexpr unsigned kRenderStyles = 33184;
constexpr unsigned kVisibility = 33175;
constexpr unsigned kExportLayers = 33251;
constexpr unsigned kWall = 32771;
constexpr unsigned kSchedule = 33296;
// The wall schedule's first data row and its Mark and Comments columns, in grid cells.
constexpr unsigned long kFirstScheduleRow = 5, kMarkCol = 5, kCommentsCol = 6;
constexpr int kUnitsLength = 1118;

std::vector<ClickMark*> marksOf(ADocument* doc) {
  std::vector<ClickMark*> marks;
  const ElemRecIterTestTrue every;
  ElemRecIterAll iter(every);
  for (doc->getElemTable().initIter(&iter); !iter.isDone(); iter.increment())
    if (auto* mark = dynamic_cast<ClickMark*>(iter.getElement())) marks.push_back(mark);
  return marks;
}

// Each press places a mark at the model point under the pointer, one undoable step each.
class MarkTool : public Editor {
public:
  explicit MarkTool(ADocument* doc) : m_pDoc(doc) {}
  int statusPrompt() override { return 10019; }
  EditorResult onLButtonDown(MouseEvent* e) override {
    m_pDoc->beginUndoTransaction(kMarkTransaction, ElementId(), false);
    auto* mark = new ClickMark(ControlledDocAccess(m_pDoc));
    mark->m_x = e->position[0];
    mark->m_y = e->position[1];
    m_pDoc->addElement(mark);
    m_pDoc->endOrAbortUndoTransaction(EoaType::kEnd, kMarkTransaction);
    return 0;
  }
  EditorResult onLButtonUp(MouseEvent*) override { return 0; }

private:
  ADocument* m_pDoc;
};

// A box over the canvas asking for a number, first showing 2.50.
class NumberBox : public TextDoubleEditor {
public:
  explicit NumberBox(std::optional<double>* entered) : m_pEntered(entered) {}
  int statusPrompt() override { return -1; }
  bool valueSet(CanvasInterface*, double value) override {
    *m_pEntered = value;
    return true;
  }

private:
  std::optional<double>* m_pEntered;
};

// Asks for a number in an in-canvas box; a number entered places a mark at that x, a
// cancelled box places nothing.
class NumberTool : public Editor {
public:
  explicit NumberTool(ADocument* doc) : m_pDoc(doc) {}
  int statusPrompt() override { return -1; }
  EditorResult onLoadEditor() override {
    static const double at[3] = {0.0, 0.0, 0.0};
    static const double extent[3] = {1.0, 0.25, 0.0};
    auto* box = new NumberBox(&m_entered);
    box->create(getCanvasInterface(), 2.5, at, 0, extent);
    linkSubEditor(box);
    return 0;
  }
  EditorResult onChildFinished(int) override {
    if (!m_entered) return 0;
    m_pDoc->beginUndoTransaction(kMarkTransaction, ElementId(), false);
    auto* mark = new ClickMark(ControlledDocAccess(m_pDoc));
    mark->m_x = *m_entered;
    m_pDoc->addElement(mark);
    m_pDoc->endOrAbortUndoTransaction(EoaType::kEnd, kMarkTransaction);
    m_entered.reset();
    return 0;
  }

private:
  ADocument* m_pDoc;
  std::optional<double> m_entered;
};

// What one run left: its journal's bytes, the stored form of its project, its export-layer
// table, how it played.
struct RunResult {
  std::string journal;
  std::string stored;
  std::string layers;
  std::vector<std::pair<double, double>> marks;
  bool played = false;
  std::string message;
};

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The playback's own notes: where it started and finished, whatever their indentation.
std::string withoutPlaybackNotes(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    const size_t first = line.find_first_not_of(' ');
    const bool note = first != std::string::npos &&
                      (line.compare(first, 34, "' started journal file playback of") == 0 ||
                       line.compare(first, 33, "' finished journal file playback\r") == 0);
    if (!note) out += line;
    at = end;
  }
  return out;
}

class RecordedRunReplayTest : public ::testing::Test {
protected:
  RecordedRunReplayTest() {
    ShellExtensions::install(nullptr);
    runQueuedFunctions();
    // The script host notes once per process, at its first playback, that it registers no
    // type library: a playback before the run's takes that note.
    static bool hostNoted = false;
    if (!hostNoted) {
      const RunResult first =
          replay("' a first playback\r\nDim QelJrn\r\nSet QelJrn = "
                 "QelJournalScript\r\nQelJrn.Version \"0.500 (alpha)\" , \"1.082\"\r\n"
                 "QelJrn.Return\r\n",
                 "first-playback");
      EXPECT_TRUE(first.played) << first.message;
      hostNoted = true;
    }
  }
  ~RecordedRunReplayTest() override {
    endApp();
    // The extensions go after the application, whose documents still tell them they close
    // (the grid layer frees a schedule's tables then).
    if (m_extensionsInstalled) ShellExtensions::install(nullptr);
    DebugModeTable::clearAll();
    resetMessageQueue();
  }

  // The dialogs and the grid layer above the shell, as the program's start-up installs
  // them; they stay until the test's application has ended.
  void installProgramExtensions() {
    registerDialogShellExtensions();
    registerGridLayer();
    m_extensionsInstalled = true;
  }
  void endApp() {
    if (m_app) {
      getDocEditMgr()->abortEditors(nullptr);
      m_app->ExitInstance();
    }
    m_app.reset();
  }

  // A fresh start-up of the application on `args`, its GUIDs seeded alike each time, with
  // the run's own commands: a model window on the project, the marking tool, and the
  // question whether to keep the marks (Yes keeps them all, No throws them away). The run
  // `name` has a settings folder of its own, holding only the starting export-layer table:
  // that table is a file outside the project, which a run edits for the next.
  MFCApp& start(std::vector<AString> args, std::string* memory, const std::string& name) {
    endApp();
    resetMessageQueue();
    const fs::path settings = settingsOf(name);
    fs::remove_all(settings);
    fs::create_directories(settings);
    SettingsRoot::set(settings.string());
    std::ofstream(settings / "ExportLayers.txt", std::ios::binary) << startingLayers();
    AutoName::seedGuids(27);
    m_app.reset(new MFCApp);
    m_app->m_installedFolder = AString((m_root / "install").string());
    m_app->m_pJournalMemory = memory;
    m_app->onCommand(kOpenWindow, [this](unsigned) {
      MFCDoc* doc = project();
      ADocument* model = doc->getADocument();
      model->beginUndoTransaction(1, ElementId(), false);
      auto* view = new RunView(model);
      model->endOrAbortUndoTransaction(EoaType::kEnd, 1);
      doc->openViewWindow(view->id(), ViewDataType(0));
    });
    m_app->onCommand(kMarkTool, [this](unsigned) {
      startEditor(project(), new MarkTool(project()->getADocument()), kMarkTool);
    });
    m_app->onCommand(kNumberTool, [this](unsigned) {
      startEditor(project(), new NumberTool(project()->getADocument()), kNumberTool);
    });
    m_app->onCommand(kKeepMarks, [this](unsigned) {
      ADocument* model = project()->getADocument();
      const bool keep = AfxMessageBox(AString(L"Keep the \"marks\"?"), MB_YESNO) == IDYES;
      model->beginUndoTransaction(kMarkTransaction, ElementId(), false);
      for (ClickMark* mark : marksOf(model)) {
        if (keep) {
          model->registerElementForUserChange(mark->id());
          mark->keep();
        } else
          model->deleteElementAndChildren(mark->id());
      }
      model->endOrAbortUndoTransaction(EoaType::kEnd, kMarkTransaction);
    });
    EXPECT_TRUE(m_app->InitInstance(args));
    return *m_app;
  }
  fs::path settingsOf(const std::string& name) const { return m_root / ("settings-" + name); }
  // The export-layer table every run starts from: layers for subcategories whose names
  // other categories share, so that rows of one header hold different layers.
  static std::string startingLayers() {
    std::string bytes = exportLayerFileHeader();
    appendExportLayerLine(bytes, AString(L"Ceilings"), AString(L"Cut"), AString(L"C-CUT"));
    appendExportLayerLine(bytes, AString(L"Curtain Wall Mullions"), AString(L"Cut"),
                          AString(L"M-CUT"));
    appendExportLayerLine(bytes, AString(L"Walls"), AString(), AString(L"A-WALL"));
    return bytes;
  }
  MFCDoc* project() const {
    const auto& docs = m_app->getBuildingTemplate()->documents();
    return docs.empty() ? nullptr : docs.front();
  }
  void send(unsigned id) { m_app->getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  // What the run left: the project stored to a file of its own, its marks.
  void collect(RunResult& run, const std::string& name) {
    MFCDoc* doc = project();
    ASSERT_NE(doc, nullptr);
    for (ClickMark* mark : marksOf(doc->getADocument()))
      run.marks.emplace_back(mark->m_x, mark->m_y);
    const fs::path stored = m_root / (name + ".zmo");
    ASSERT_TRUE(doc->OnSaveDocument(AString(stored.string())));
    run.stored = fileBytes(stored);
    run.layers = fileBytes(settingsOf(name) / "ExportLayers.txt");
  }

  // The user at the screen: the project the start-up makes, a window on it, three clicks
  // with the marking tool, the last one undone, and Yes to keeping the marks.
  RunResult userRun() {
    std::string memory;
    MFCView* window = startUserRun(&memory);
    EXPECT_NE(window, nullptr);
    if (!window) return RunResult();
    send(kMarkTool);
    for (auto [x, y] : {std::pair{70, 46}, {120, 80}, {200, 150}}) {
      window->processMouse(1, 1, x, y);
      window->processMouse(2, 0, x, y);
    }
    send(kUndo);
    m_answers.push(IDYES);
    send(kKeepMarks);
    runQueuedFunctions();
    return endUserRun(memory);
  }

  // The user's start-up, recording into `memory`, with a model window opened on the
  // project: that window, or null when none opened.
  MFCView* startUserRun(std::string* memory) {
    start({}, memory, "user");
    send(kOpenWindow);
    return getActiveMFCView();
  }
  // The end of the user's run: the journal stopped; what it recorded (into `memory`) and
  // what the project holds.
  RunResult endUserRun(const std::string& memory) {
    m_app->OnJournalStop();
    RunResult run;
    run.journal = memory;
    run.played = true;
    collect(run, "user");
    return run;
  }
  // Walls placed with the Wall tool in `window`, one from each pair of clicks at `points`.
  void placeWalls(MFCView* window, std::initializer_list<std::pair<int, int>> points) {
    send(kWall);
    for (auto [x, y] : points) {
      window->processMouse(1, 1, x, y);
      window->processMouse(2, 0, x, y);
    }
  }
  // The Schedule command: the schedule of the walls shown in a window of its own, or null.
  AGridView* openSchedule() {
    send(kSchedule);
    runQueuedFunctions();
    return dynamic_cast<AGridView*>(getActiveCView());
  }

  // An unattended start-up on the journal `text` (stored as `name`.txt), recording into a
  // file beside it as the application does.
  RunResult replay(const std::string& text, const std::string& name) {
    RunResult run;
    const fs::path journal = m_root / (name + ".txt");
    std::ofstream(journal, std::ios::binary) << text;
    start({AString(journal.string())}, nullptr, name);
    m_app->Run();
    const JournalPlaybackResult& result = m_app->journalMgr()->lastPlaybackResult();
    run.played = result.finished;
    run.message = result.message.astr();
    const fs::path recorded = m_app->journalMgr()->getRecordingPath().astr();
    m_app->OnJournalStop();
    run.journal = fileBytes(recorded);
    fs::remove(recorded);
    if (project()) collect(run, name);
    return run;
  }

  // A user's run chosen by `seed`: the project the start-up makes, a window on it, then
  // `steps` of what users do, each picked at random: a click or a drag with the marking
  // tool, the Units dialog answered with a random length unit and OK or Cancel, a style
  // table's dialog left with OK or Cancel, an undo, the question whether to keep the marks
  // answered Yes or No, a number typed into a box over the canvas and entered, or the box
  // cancelled with Escape, typed into or not, and edits in Object Styles: a pen typed into a
  // row whose name other rows share, or a new subcategory of Walls named "Twin" or "twin";
  // a new colour in Colors, whose name may be in use in another case (refused, then the
  // name dialog cancelled); a new line pattern whose segments repeat "Dash" and "Space"; a
  // new render style with a typed name and transparency; entries of the window's Visibility
  // checked or unchecked, most of them sharing their text with other entries; layers typed
  // into Export Layers, most of them into rows whose headers other rows show; walls placed
  // with the Wall tool; a schedule of the walls, its marks and comments typed.
  RunResult randomRun(unsigned seed, int steps) {
    std::string memory;
    MFCView* window = startUserRun(&memory);
    EXPECT_NE(window, nullptr);
    if (!window) return RunResult();
    const int windowSteps = project()->getADocument()->getUndoMgr()->getNumUndoItems();
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto point = [&] { return std::pair{20 + pick(760), 20 + pick(560)}; };
    // The length units a metric project offers.
    const wchar_t* const units[] = {L"Meters", L"Centimeters", L"Millimeters"};
    // A user reaches only what is enabled: a greyed menu item or button sends nothing.
    auto enabled = [&](unsigned id) { return isCommandEnabledOnRoute(*m_app->getMainFrame(), id); };
    // The style-table dialogs, opened and left with OK or Cancel: Object Styles, Line
    // Patterns, Render Styles, Colors, Export Layers.
    const unsigned tables[] = {32947, 33120, 33184, 33098, 33251};
    // What the user does in a dialog when it first asks, before a button is pressed.
    std::deque<std::function<void(ADialog&)>> acts;
    m_answers.m_onQuestion = [&acts](const DialogQuestion& q) {
      auto* dialog = dynamic_cast<ADialog*>(const_cast<DialogAsker*>(q.dialog));
      if (!dialog || acts.empty()) return;
      const auto act = std::move(acts.front());
      acts.pop_front();
      act(*dialog);
    };
    struct Forget {
      ScriptedAnswerSource& answers;
      ~Forget() { answers.m_onQuestion = nullptr; }
    } forget{m_answers};
    bool toolRuns = false;
    for (int step = 0; step < steps; ++step) {
      switch (pick(15)) {
      case 0:
      case 1: {
        if (!toolRuns) send(kMarkTool);
        toolRuns = true;
        auto [x, y] = point();
        window->processMouse(1, 1, x, y);
        if (pick(2)) {
          // A drag: the pointer moves with the button held before it is let go.
          for (int k = 0; k < 3; ++k) {
            auto [mx, my] = point();
            window->processMouse(0, 1, mx, my);
            x = mx, y = my;
          }
        }
        window->processMouse(2, 0, x, y);
        break;
      }
      case 2:
        if (!enabled(kUnits)) break;
        m_answers.select(kUnitsLength, AString(units[pick(3)]));
        m_answers.push(pick(3) ? IDOK : IDCANCEL);
        send(kUnits);
        toolRuns = false;
        break;
      case 5: {
        const unsigned id = tables[pick(5)];
        if (!enabled(id)) break;
        m_answers.push(pick(2) ? IDOK : IDCANCEL);
        send(id);
        toolRuns = false;
        break;
      }
      case 6: {
        if (!enabled(kNumberTool)) break;
        send(kNumberTool);
        toolRuns = false;
        std::wstring keys;
        switch (pick(4)) {
        case 0: keys = L"\b\b\b\b" + std::to_wstring(3 + pick(90)) + L"\r"; break;
        case 1: keys = L"\b" + std::to_wstring(pick(10)) + L"\x1b"; break;
        case 2: keys = L"\r"; break; // the number shown, taken as it is
        default: keys = L"\x1b"; break;
        }
        typeIntoView(window, AString(keys));
        EXPECT_EQ(getFocusedEditBox(window), nullptr) << "the key ended the box";
        break;
      }
      case 7: {
        if (!enabled(kObjectStyles)) break;
        if (pick(2)) {
          const int pen = 1 + pick(16);
          const int which = pick(1000);
          acts.push_back([pen, which](ADialog& d) {
            AGrid& grid = dynamic_cast<ObjectStylesDlg&>(d).grid();
            std::map<std::wstring, int> seen;
            for (int r = 1; r <= grid.getRowCount(); ++r) ++seen[grid.getCellString(r, 0).wstr()];
            std::vector<int> shared, all;
            for (int r = 1; r <= grid.getRowCount(); ++r) {
              all.push_back(r);
              if (seen[grid.getCellString(r, 0).wstr()] > 1) shared.push_back(r);
            }
            const std::vector<int>& rows = shared.empty() ? all : shared;
            ASSERT_FALSE(rows.empty());
            const int row = rows[static_cast<size_t>(which) % rows.size()];
            EXPECT_TRUE(typeInto(grid, row, 1, AString(std::to_wstring(pen))));
          });
        } else {
          acts.push_back([](ADialog& d) {
            AGrid& grid = dynamic_cast<ObjectStylesDlg&>(d).grid();
            const int walls = rowOf(grid, AString(L"Walls"));
            ASSERT_GE(walls, 1);
            EXPECT_TRUE(GridDriver(grid).click(static_cast<unsigned long>(walls), 1));
          });
          m_answers.push(ObjectStylesDlg::kNewSubcategory);
          m_answers.type(NewSubcategoryDlg::kName, AString(pick(2) ? L"Twin" : L"twin")).push(IDOK);
        }
        m_answers.push(pick(3) ? IDOK : IDCANCEL);
        send(kObjectStyles);
        toolRuns = false;
        break;
      }
      case 8: {
        if (!enabled(kColors)) break;
        const wchar_t* const names[] = {L"Cyan", L"cyan", L"Lime"};
        const AString name(names[pick(3)]);
        bool taken = false;
        for (const AString& color :
             project()->getADocument()->getStyleSettings().getColorTable().getAllColors())
          taken |= color.compareNoCase(name) == 0;
        m_answers.push(NamedListButtons::kNew);
        m_answers.type(NameDialog::kName, name).push(IDOK);
        if (taken) {
          m_answers.push(IDOK);     // the message that the name is in use
          m_answers.push(IDCANCEL); // the name asked again, and given up
        } else
          m_answers.value(
              AString(std::to_wstring(pick(256)) + L", " + std::to_wstring(pick(256)) + L", 0"));
        m_answers.push(pick(3) ? IDOK : IDCANCEL);
        send(kColors);
        toolRuns = false;
        break;
      }
      case 9: {
        if (!enabled(kLinePatterns)) break;
        const AString name(L"Pattern " + std::to_wstring(step));
        std::vector<std::wstring> lengths;
        for (int k = 0; k < 4; ++k) lengths.push_back(std::to_wstring(1 + pick(9)));
        m_answers.push(NamedListButtons::kNew);
        acts.push_back([](ADialog&) {}); // the list of patterns: New at once
        acts.push_back([name, lengths](ADialog& d) {
          LineStyleGrid& grid = dynamic_cast<LineStylePropDlg&>(d).grid();
          EXPECT_TRUE(ControlDriver::type(d, LineStylePropDlg::kName, name).isEmpty());
          for (int row = 1; row <= 4; ++row) {
            EXPECT_TRUE(typeInto(grid, row, 1, AString(row % 2 ? L"Dash" : L"Space")));
            EXPECT_TRUE(typeInto(grid, row, 2, AString(lengths[static_cast<size_t>(row - 1)])));
          }
        });
        m_answers.push(pick(4) ? IDOK : IDCANCEL);
        m_answers.push(pick(3) ? IDOK : IDCANCEL);
        send(kLinePatterns);
        toolRuns = false;
        break;
      }
      case 10: {
        if (!enabled(kRenderStyles)) break;
        m_answers.push(NamedListButtons::kNew);
        m_answers.type(MaterialPropDlg::kName, AString(L"Steel " + std::to_wstring(step)))
            .type(MaterialPropDlg::kTransparency, AString(std::to_wstring(pick(101))));
        m_answers.push(pick(4) ? IDOK : IDCANCEL);
        m_answers.push(pick(3) ? IDOK : IDCANCEL);
        send(kRenderStyles);
        toolRuns = false;
        break;
      }
      case 11: {
        // Entries of the window's Visibility checked or unchecked, most of them one of
        // several entries of one text (subcategories named alike under other categories),
        // then OK, Cancel, or Apply and then either.
        if (!enabled(kVisibility)) break;
        std::vector<std::pair<bool, int>> toggles;
        for (int k = 0, n = 1 + pick(3); k < n; ++k) toggles.emplace_back(pick(4) != 0, pick(1000));
        acts.push_back([toggles](ADialog& d) {
          CCheckListBox* list = dynamic_cast<CategoryVisibilityDialog&>(d).list();
          ASSERT_NE(list, nullptr);
          for (auto [repeated, which] : toggles) {
            std::vector<int> rows;
            for (int r = 0; r < list->GetCount(); ++r)
              if (list->IsEnabled(r) &&
                  (!repeated || list->findStringExactAll(list->GetText(r)).size() > 1))
                rows.push_back(r);
            ASSERT_FALSE(rows.empty()) << "the list has entries of one text";
            EXPECT_TRUE(list->toggleCheck(rows[static_cast<size_t>(which) % rows.size()]));
          }
        });
        if (pick(3) == 0) m_answers.push(CategoryVisibilityDialog::kApply);
        m_answers.push(pick(3) ? IDOK : IDCANCEL);
        send(kVisibility);
        toolRuns = false;
        break;
      }
      case 12: {
        // Layers typed into Export Layers, most of them into a row whose header other rows
        // show (a subcategory named alike under several categories), then OK or Cancel.
        if (!enabled(kExportLayers)) break;
        std::vector<std::pair<bool, int>> edits;
        for (int k = 0, n = 1 + pick(2); k < n; ++k) edits.emplace_back(pick(4) != 0, pick(1000));
        const AString layer(L"L-" + std::to_wstring(step));
        acts.push_back([edits, layer](ADialog& d) {
          AGrid& grid = dynamic_cast<ExportLayersDlg&>(d).grid();
          std::map<std::wstring, int> seen;
          for (int r = 1; r <= grid.getRowCount(); ++r) ++seen[grid.getCellString(r, 0).wstr()];
          for (auto [shared, which] : edits) {
            std::vector<int> rows;
            for (int r = 1; r <= grid.getRowCount(); ++r)
              if (!shared || seen[grid.getCellString(r, 0).wstr()] > 1) rows.push_back(r);
            ASSERT_FALSE(rows.empty()) << "rows of the table share headers";
            const int row = rows[static_cast<size_t>(which) % rows.size()];
            EXPECT_TRUE(typeInto(grid, row, 1, layer));
          }
        });
        m_answers.push(pick(3) ? IDOK : IDCANCEL);
        send(kExportLayers);
        toolRuns = false;
        break;
      }
      case 13: {
        // One or two walls, each placed by two clicks with the Wall tool.
        if (!enabled(kWall)) break;
        if (pick(2))
          placeWalls(window, {point(), point(), point(), point()});
        else
          placeWalls(window, {point(), point()});
        toolRuns = false;
        break;
      }
      case 14: {
        // A schedule of the walls, made and shown in its window; marks and comments typed
        // into its cells, of a few texts, so that walls come to share a mark; then back to
        // the model window, as a click on its frame does, the schedule's closed or not.
        if (!enabled(kSchedule)) break;
        AGridView* schedule = openSchedule();
        toolRuns = false;
        EXPECT_NE(schedule, nullptr) << "the schedule shows in a window of its own";
        if (!schedule) break;
        const wchar_t* const texts[] = {L"W1", L"W2", L"North", L""};
        const unsigned long rows = schedule->GetRowCount();
        for (int k = 0, n = rows >= kFirstScheduleRow ? 1 + pick(3) : 0; k < n; ++k) {
          const unsigned long row =
              kFirstScheduleRow + static_cast<unsigned long>(pick(static_cast<int>(rows - 4)));
          const unsigned long col = pick(3) ? kMarkCol : kCommentsCol;
          GridDriver user(*schedule);
          EXPECT_TRUE(user.click(row, col) && user.type(AString(texts[pick(4)])) && user.enter());
        }
        // A third of the time the schedule's window is closed first.
        if (pick(3) == 0) {
          closeChildFrame(schedule);
          runQueuedFunctions();
        }
        activateChildFrame(window);
        EXPECT_EQ(getActiveMFCView(), window);
        break;
      }
      case 3:
        // Undoing the window's own view would close the window the run goes on clicking in.
        if (!enabled(kUndo) ||
            project()->getADocument()->getUndoMgr()->getNumUndoItems() <= windowSteps)
          break;
        send(kUndo);
        toolRuns = false;
        break;
      default:
        if (!enabled(kKeepMarks)) break;
        m_answers.push(pick(2) ? IDYES : IDNO);
        send(kKeepMarks);
        toolRuns = false;
        break;
      }
    }
    runQueuedFunctions();
    EXPECT_EQ(m_answers.remaining(), 0) << "every answer was asked for";
    for (const AString& why : m_answers.failures()) ADD_FAILURE() << why.astr();
    return endUserRun(memory);
  }

  InstalledRun m_run{"zolmo-replay-"};
  const fs::path& m_root = m_run.root();
  ScriptedAnswerSource m_answers;
  ScopedAnswerSource m_installed{&m_answers};
  std::unique_ptr<MFCApp> m_app;
  bool m_extensionsInstalled = false;
};

TEST_F(RecordedRunReplayTest, AReplayOnAFreshStartRecordsTheSameJournalAndStoresTheSameProject) {
  const RunResult user = userRun();
  for (const char* line :
       {"QelJrn.Command \" , 35990 , 35990\"", "QelJrn.LButtonDown    1 ,     70 ,     46\r\n",
        "QelJrn.LButtonUp    0 ,    200 ,    150\r\n", "QelJrn.Data \"Position\"", " , 57643 , ",
        "QelJrn.Data \"MessageBox\"  _\r\n            , \"IDYES\""})
    EXPECT_NE(user.journal.find(line), std::string::npos) << line << "\n" << user.journal;
  ASSERT_EQ(user.marks.size(), 2u) << "three clicks, the last undone";
  EXPECT_NE(user.marks[0], user.marks[1]);

  const RunResult first = replay(user.journal, "run");
  ASSERT_TRUE(first.played) << first.message;
  EXPECT_EQ(withoutPlaybackNotes(first.journal), user.journal);
  EXPECT_EQ(first.marks, user.marks);
  EXPECT_TRUE(first.stored == user.stored) << "the replay stored another project";

  const RunResult second = replay(first.journal, "run");
  ASSERT_TRUE(second.played) << second.message;
  EXPECT_EQ(second.journal, first.journal);
  EXPECT_TRUE(second.stored == user.stored) << "the replay of the replay stored another project";
}

// The comparison catches what a faulty replay would do. Each journal is the user's with one
// change a faulty replay would make: a press at other coordinates, a press without its
// recorded position (its position then taken from the pointer), the message box's answer
// lost or another one. Its replay records another journal, stores another project, or stops.
TEST_F(RecordedRunReplayTest, AReplayThatDiffersFromTheRunIsCaught) {
  const RunResult user = userRun();
  ASSERT_FALSE(user.journal.empty());
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = user.journal;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // The first press's recorded values, its position and orientation, whole lines.
  const size_t values = user.journal.find("    QelJrn.Data \"Position\"");
  const size_t valuesEnd = user.journal.find("    QelJrn.Data \"Transaction Successful\"", values);
  const std::string firstValues = user.journal.substr(values, valuesEnd - values);
  const std::string firstPress = "QelJrn.LButtonDown    1 ,     70 ,     46\r\n";
  const std::string answer = "    QelJrn.Data \"MessageBox\"  _\r\n            , \"IDYES\", \"Keep "
                             "the \"\"\"\"marks\"\"\"\"?\"\r\n";
  enum Caught { Journal = 1, Project = 2, Stopped = 4 };
  struct Case {
    const char* what;
    std::string journal;
    int caught;
  };
  const Case cases[] = {
      {"a press at other coordinates",
       replace(firstPress, "QelJrn.LButtonDown    1 ,     90 ,     46\r\n"), Journal},
      {"a press without its position", replace(firstPress + firstValues, firstPress), Stopped},
      {"the message box's answer lost", replace(answer, ""), Journal | Project | Stopped},
      {"another answer to the message box", replace("\"IDYES\"", "\"IDNO\""), Journal | Project},
  };
  for (const Case& c : cases) {
    const RunResult run = replay(c.journal, "changed");
    int caught = 0;
    if (withoutPlaybackNotes(run.journal) != user.journal) caught |= Journal;
    if (run.stored != user.stored) caught |= Project;
    if (!run.played) caught |= Stopped;
    EXPECT_EQ(caught & c.caught, c.caught) << c.what << ": caught as " << caught << "\n"
                                           << run.message;
  }
}

// A schedule's edit reaches the model when its cell is left, also when the user leaves it
// for another window, or types into the same cell again: each edit's commit is journaled
// within its own event, and the turn to the model window is journaled as such, so that the
// replay commits where the user's run did.
TEST_F(RecordedRunReplayTest, ScheduleEditsCommitWithinTheirOwnEventsWhenTheUserTurnsAway) {
  installProgramExtensions();
  std::string memory;
  MFCView* window = startUserRun(&memory);
  ASSERT_NE(window, nullptr);
  placeWalls(window, {{100, 100}, {300, 100}, {100, 300}, {300, 300}});
  AGridView* schedule = openSchedule();
  ASSERT_NE(schedule, nullptr);
  ASSERT_EQ(schedule->GetRowCount(), kFirstScheduleRow + 1) << "two walls";
  GridDriver grid(*schedule);
  // The second wall's comments confirmed unchanged, the first wall's mark typed twice
  // over, the second's once; then the model window.
  for (auto [row, col, text] : {std::tuple{kFirstScheduleRow + 1, kCommentsCol, L""},
                                {kFirstScheduleRow, kMarkCol, L"P1"},
                                {kFirstScheduleRow, kMarkCol, L"P2"},
                                {kFirstScheduleRow + 1, kMarkCol, L"P2"}})
    ASSERT_TRUE(grid.click(row, col) && grid.type(AString(text)) && grid.enter());
  activateChildFrame(window);
  runQueuedFunctions();
  const RunResult user = endUserRun(memory);

  const std::string committed = "    QelJrn.Data \"Transaction Successful\"  _\r\n"
                                "            , \"Schedule\"\r\n  QelJrn.Return\r\n";
  size_t commits = 0;
  for (size_t at = user.journal.find(committed); at != std::string::npos;
       at = user.journal.find(committed, at + 1))
    ++commits;
  EXPECT_EQ(commits, 4u) << "the schedule made, three marks committed\n" << user.journal;
  EXPECT_NE(user.journal.find(committed + "  QelJrn.Activate "), std::string::npos) << user.journal;
  EXPECT_EQ(user.journal.find("not committed"), std::string::npos) << user.journal;

  const RunResult replayed = replay(user.journal, "schedule");
  EXPECT_TRUE(replayed.played) << replayed.message;
  EXPECT_TRUE(replayed.stored == user.stored) << "the replay stored another project";
  EXPECT_EQ(withoutPlaybackNotes(replayed.journal), user.journal);
}

// Closing the schedule's window with an edit waiting for its commit commits it first: the
// Close is journaled after the edit's event, and the replay closes the window too.
TEST_F(RecordedRunReplayTest, AScheduleWindowClosedWithAnEditWaitingCommitsItBeforeTheClose) {
  installProgramExtensions();
  std::string memory;
  MFCView* window = startUserRun(&memory);
  ASSERT_NE(window, nullptr);
  placeWalls(window, {{100, 100}, {300, 100}});
  AGridView* schedule = openSchedule();
  ASSERT_NE(schedule, nullptr);
  GridDriver grid(*schedule);
  ASSERT_TRUE(grid.click(kFirstScheduleRow, kMarkCol) && grid.type(AString(L"P1")) && grid.enter());
  const int windows = project()->getViewCount();
  closeChildFrame(schedule);
  runQueuedFunctions();
  ASSERT_EQ(project()->getViewCount(), windows - 1);
  const RunResult user = endUserRun(memory);
  EXPECT_NE(user.journal.find("            , \"Schedule\"\r\n  QelJrn.Return\r\n  QelJrn.Close "),
            std::string::npos)
      << user.journal;

  const RunResult replayed = replay(user.journal, "closed");
  EXPECT_TRUE(replayed.played) << replayed.message;
  EXPECT_EQ(project()->getViewCount(), windows - 1);
  EXPECT_TRUE(replayed.stored == user.stored) << "the replay stored another project";
  EXPECT_EQ(withoutPlaybackNotes(replayed.journal), user.journal);
}

// Two schedules of one name show in windows of one title: closing the second is recorded
// with its place among them ("Wall Schedule #2"), and the replay closes that window, not
// the first of that title. The name without its place, as an older journal has it, names
// both windows and stops the playback at its line.
TEST_F(RecordedRunReplayTest, WindowsOfOneTitleAreNamedByTheirPlace) {
  installProgramExtensions();
  std::string memory;
  MFCView* window = startUserRun(&memory);
  ASSERT_NE(window, nullptr);
  std::vector<CView*> schedules;
  for (int k = 0; k < 2; ++k) {
    activateChildFrame(window);
    schedules.push_back(openSchedule());
    ASSERT_NE(schedules.back(), nullptr);
  }
  ASSERT_EQ(schedules[0]->getCanvasBase()->getCanvasTitleForUI(),
            schedules[1]->getCanvasBase()->getCanvasTitleForUI());
  const ElementId kept = schedules[0]->getCanvasBase()->getDBView()->id();
  closeChildFrame(schedules[1]);
  runQueuedFunctions();
  const RunResult user = endUserRun(memory);
  const std::string close = "QelJrn.Close \"Untitled\" , \"Wall Schedule #2\"";
  ASSERT_NE(user.journal.find(close), std::string::npos) << user.journal;

  const RunResult replayed = replay(user.journal, "titled");
  EXPECT_TRUE(replayed.played) << replayed.message;
  std::vector<ElementId> open;
  for (int i = 0; i < project()->getViewCount(); ++i)
    if (dynamic_cast<AGridView*>(project()->getView(i)))
      open.push_back(project()->getView(i)->getCanvasBase()->getDBView()->id());
  EXPECT_EQ(open, std::vector<ElementId>{kept}) << "the user's first schedule stays open";
  EXPECT_TRUE(replayed.stored == user.stored) << "the replay stored another project";
  EXPECT_EQ(withoutPlaybackNotes(replayed.journal), user.journal);

  std::string older = user.journal;
  older.replace(older.find(close), close.size(), "QelJrn.Close \"Untitled\" , \"Wall Schedule\"");
  const RunResult stopped = replay(older, "older");
  EXPECT_FALSE(stopped.played);
  EXPECT_NE(stopped.message.find("Wall Schedule names 2 windows"), std::string::npos)
      << stopped.message;
}

// Enter on the number a box over the canvas shows, untouched, ends the box as the user
// left it: the replay must end it too, or the click that follows finishes the box instead
// of reaching the tool.
TEST_F(RecordedRunReplayTest, EnterOnAnUntouchedBoxEndsItInTheReplayToo) {
  std::string memory;
  MFCView* window = startUserRun(&memory);
  ASSERT_NE(window, nullptr);
  send(kNumberTool);
  typeIntoView(window, AString(L"\r"));
  ASSERT_EQ(getFocusedEditBox(window), nullptr) << "Enter ended the box";
  window->processMouse(1, 1, 200, 150);
  window->processMouse(2, 0, 200, 150);
  send(kMarkTool);
  window->processMouse(1, 1, 300, 150);
  window->processMouse(2, 0, 300, 150);
  const RunResult user = endUserRun(memory);
  EXPECT_NE(user.journal.find("\"2000 , 2000\" , \"Select\" , \"2.50\"\r\n"), std::string::npos)
      << user.journal;

  const RunResult replayed = replay(user.journal, "untouched");
  EXPECT_TRUE(replayed.played) << replayed.message;
  EXPECT_EQ(replayed.marks, user.marks);
  EXPECT_TRUE(replayed.stored == user.stored) << "the replay stored another project";
  EXPECT_EQ(withoutPlaybackNotes(replayed.journal), user.journal);
}

// Seeded runs of what users do, each recorded, then replayed on a fresh start-up with
// nobody answering: the replay plays to its end, stores the user's project byte for byte
// (GUIDs seeded alike) and records the user's journal again. ZOLMO_REPLAY_SEEDS sets how
// many seeds run (32 unless set); a failure names its seed.
TEST_F(RecordedRunReplayTest, SeededRunsReplayToTheUsersProjectAndJournal) {
  installProgramExtensions();
  int seeds = 32;
  if (const char* text = std::getenv("ZOLMO_REPLAY_SEEDS"); text && *text) seeds = std::atoi(text);
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const RunResult user = randomRun(static_cast<unsigned>(seed), 12);
    ASSERT_FALSE(user.journal.empty());
    const RunResult replayed = replay(user.journal, "seeded");
    EXPECT_TRUE(replayed.played) << replayed.message << "\n" << user.journal;
    EXPECT_TRUE(replayed.stored == user.stored) << "the replay stored another project";
    EXPECT_EQ(replayed.layers, user.layers) << "the replay left another export-layer table";
    EXPECT_EQ(withoutPlaybackNotes(replayed.journal), user.journal);
    EXPECT_EQ(replayed.marks, user.marks);
    if (::testing::Test::HasFailure()) break;
  }
}

} // namespace
