// The ids the started application handles, against the program's two resource tables: a
// journal line names each handled command, dialog and control by a symbol of its kind that
// reads back as its id, and each handled command has its text in the string table. The
// gaps listed here are ids the program has no symbol or text for yet.

#include "canvas/Editor.h"
#include "dialogs/DialogTemplate.h"
#include "frame/CmdTarget.h"
#include "frame/MessageQueue.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellExtensions.h"
#include "shell/view/CView.h"
#include "tarnel/AString.h"
#include "tarnel/AutoName.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/ResourceSymbols.h"
#include "undo/UndoMgrInterface.h"

#include "support/InstalledRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool isNumber(const AString& text) {
  const std::string s = text.astr();
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

std::string listed(const std::set<int>& ids) {
  std::ostringstream out;
  for (int id : ids) out << id << ", ";
  return out.str();
}

// The ids that are written without a symbol (or have no text) although handled, against
// the list of known gaps: a new gap fails, and so does a listed id that is no longer one.
void expectGaps(const std::set<int>& found, const std::set<int>& allowed, const char* what) {
  std::set<int> added, mended;
  std::set_difference(found.begin(), found.end(), allowed.begin(), allowed.end(),
                      std::inserter(added, added.end()));
  std::set_difference(allowed.begin(), allowed.end(), found.begin(), found.end(),
                      std::inserter(mended, mended.end()));
  EXPECT_TRUE(added.empty()) << what << ", not listed: " << listed(added);
  EXPECT_TRUE(mended.empty()) << what
                              << ", listed but mended (take them off the list): " << listed(mended);
}

// A symbol that names an item of the kind (a dialog's never names a string, a control's
// never a dialog).
bool ofKind(const std::string& s, ResourceKind kind) {
  auto starts = [&](const char* prefix) { return s.rfind(prefix, 0) == 0; };
  const bool command = starts("ID_") || starts("AFX_ID_") || starts("AFX_IDM_");
  switch (kind) {
  case ResourceKind::Command: return command;
  case ResourceKind::Dialog: return starts("IDD_");
  case ResourceKind::Control:
    return starts("IDC_") || starts("AFX_IDC_") || starts("COLOR_") || s == "IDOK" ||
           s == "IDCANCEL" || command;
  }
  return false;
}

void expectReadsBack(int id, ResourceKind kind) {
  const AString written = resourceIdToSymbol(id, kind);
  EXPECT_TRUE(isNumber(written) || ofKind(written.astr(), kind))
      << id << " written " << written.astr();
  int back = 0;
  EXPECT_TRUE(resourceSymbolToId(written, back)) << id << " written " << written.astr();
  EXPECT_EQ(back, id) << id << " written " << written.astr();
}

class HandledIds : public ::testing::Test {
protected:
  HandledIds() {
    ShellExtensions::install(nullptr);
    runQueuedFunctions();
    AutoName::seedGuids(27);
    m_app.reset(new MFCApp);
    m_app->m_installedFolder = AString((m_run.root() / "install").string());
    EXPECT_TRUE(m_app->InitInstance({}));
  }
  ~HandledIds() override {
    getDocEditMgr()->abortEditors(nullptr);
    m_app->ExitInstance();
    m_app.reset();
    DebugModeTable::clearAll();
    resetMessageQueue();
  }

  // Every id the main frame's route answers, with the start-up's project active, then again
  // with a model window on it active (the window's own commands join the route).
  std::set<int> handledCommands() {
    std::set<int> ids;
    auto scan = [&] {
      for (unsigned id = 1; id <= 0xFFFF; ++id) {
        CCmdUI ui(id);
        if (m_app->getMainFrame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui))
          ids.insert(static_cast<int>(id));
      }
    };
    scan();
    const unsigned defaultThreeDView = 33169;
    m_app->getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(defaultThreeDView, 0), 0);
    runQueuedFunctions();
    EXPECT_NE(getActiveMFCView(), nullptr);
    scan();
    return ids;
  }

  InstalledRun m_run{"zolmo-handled-ids-"};
  std::unique_ptr<MFCApp> m_app;
};

TEST_F(HandledIds, EveryHandledCommandIsNamedByACommandSymbolAndHasItsText) {
  const std::set<int> commands = handledCommands();
  ASSERT_TRUE(commands.count(57600) && commands.count(32950) && commands.count(57637))
      << listed(commands);
  std::set<int> withoutSymbol, withoutText;
  for (int id : commands) {
    expectReadsBack(id, ResourceKind::Command);
    if (isNumber(resourceIdToSymbol(id, ResourceKind::Command))) withoutSymbol.insert(id);
    if (AString::loadString(id).isEmpty()) withoutText.insert(id);
  }
  // Commands whose symbol has no known id: they are written by number, which reads back.
  const std::set<int> noSymbol = {
      1054,  1055,  1083,  1195,  1447,  10133, 32794, 32914, 32915, 32916, 32918, 32943, 32982,
      32994, 33000, 33002, 33003, 33010, 33026, 33074, 33077, 33100, 33150, 33158, 33177, 33192,
      33193, 33198, 33199, 33200, 33201, 33202, 33203, 33204, 33215, 33221, 33222, 33223, 33225,
      33226, 33252, 33253, 33255, 33261, 33262, 33264, 33276, 33277, 33278, 33282, 33283, 33287,
      33295, 33296, 33298, 33300, 33302, 33303, 33323, 33325, 33329, 33337, 33338, 33340, 33342,
      33344, 33346, 33348, 33349, 33350, 33353, 33360, 33361, 38629, 38632};
  // Commands known by their menu text alone: no prompt for the status bar yet.
  const std::set<int> noText = {
      1083,  1195,  1447,  10133, 32774, 32780, 32781, 32782, 32783, 32793, 32901, 32911,
      32912, 32926, 32932, 32947, 32949, 32960, 32983, 32984, 33000, 33010, 33019, 33023,
      33024, 33038, 33042, 33064, 33071, 33074, 33077, 33090, 33100, 33118, 33120, 33140,
      33150, 33152, 33153, 33154, 33163, 33179, 33184, 33185, 33192, 33201, 33202, 33203,
      33215, 33219, 33222, 33223, 33225, 33226, 33251, 33253, 33261, 33262, 33263, 33264,
      33265, 33266, 33267, 33268, 33269, 33270, 33271, 33272, 33273, 33274, 33275, 33276,
      33279, 33282, 33306, 33317, 33320, 33331, 33338, 33339, 33340, 33342, 33344, 33349,
      33350, 33352, 33360, 33361, 33363, 33364, 33366, 33367, 38629, 57604, 57606, 57608,
      57609, 57616, 57617, 57618, 57619, 57620, 57621, 57622, 57623, 57624, 57625, 57626,
      57627, 57628, 57629, 57630, 57631, 57643, 57644, 57648, 57667, 57671};
  expectGaps(withoutSymbol, noSymbol, "commands without a symbol");
  expectGaps(withoutText, noText, "commands without a text");
}

TEST_F(HandledIds, EveryDialogAndItsControlsAreNamedBySymbolsOfTheirKind) {
  const std::vector<unsigned> dialogs = dialogTemplateIds();
  ASSERT_FALSE(dialogs.empty());
  std::set<int> dialogsWithout, controlsWithout;
  for (unsigned dialog : dialogs) {
    const int id = static_cast<int>(dialog);
    expectReadsBack(id, ResourceKind::Dialog);
    if (isNumber(resourceIdToSymbol(id, ResourceKind::Dialog))) dialogsWithout.insert(id);
    const DialogTemplate* t = findDialogTemplate(dialog);
    ASSERT_NE(t, nullptr);
    for (const DialogControlTemplate& c : t->controls) {
      // Labels and frames are never journaled.
      if (c.kind == DialogControlTemplate::Static || c.kind == DialogControlTemplate::GroupBox)
        continue;
      if (c.id <= 0 || c.id == 0xFFFF) continue;
      expectReadsBack(c.id, ResourceKind::Control);
      if (isNumber(resourceIdToSymbol(c.id, ResourceKind::Control))) controlsWithout.insert(c.id);
    }
  }
  // Dialogs and controls whose symbol has no known id: written by number.
  const std::set<int> noDialogSymbol = {
      142, 196, 202, 216, 221, 229, 232, 233, 235, 236, 242, 270, 273, 283, 296, 298,  305,  306,
      314, 325, 329, 362, 363, 365, 383, 404, 416, 434, 436, 443, 448, 457, 458, 1369, 1370, 30721};
  const std::set<int> noControlSymbol = {
      3,    4,    1011, 1031, 1071, 1072, 1073, 1074, 1075, 1077, 1106, 1107, 1118,  1119,  1120,
      1124, 1126, 1128, 1129, 1138, 1139, 1147, 1149, 1150, 1157, 1158, 1164, 1186,  1187,  1188,
      1189, 1190, 1191, 1193, 1218, 1224, 1233, 1238, 1260, 1263, 1323, 1325, 1327,  1328,  1333,
      1335, 1337, 1339, 1340, 1343, 1344, 1354, 1377, 1378, 1379, 1380, 1381, 1382,  1383,  1384,
      1385, 1392, 1393, 1395, 1396, 1397, 1398, 1399, 1400, 1401, 1402, 1403, 1404,  1405,  1408,
      1409, 1410, 1411, 1412, 1422, 1423, 1424, 1425, 1435, 1436, 1437, 1450, 1451,  1455,  1456,
      1457, 1464, 1468, 1495, 1496, 1497, 1498, 1499, 1500, 1501, 1502, 1503, 1504,  1505,  1509,
      1521, 1522, 1523, 1524, 1525, 1526, 1530, 1531, 1557, 1560, 1561, 1562, 32791, 33156, 33157};
  expectGaps(dialogsWithout, noDialogSymbol, "dialogs without a symbol");
  expectGaps(controlsWithout, noControlSymbol, "controls without a symbol");
}

} // namespace
