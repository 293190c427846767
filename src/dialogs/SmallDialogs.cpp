// The small dialogs of the Debug menu, the start-up warnings and the parameter grid.

#include "dialogs/SmallDialogs.h"

#include "dialogs/DialogTemplate.h"
#include "frame/Controls.h"
#include "journal/JournalFile.h"
#include "journal/JournalMgr.h"
#include "tarnel/AutoName.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// The template ids are written as plain numbers here, so each must stay equal to the `kTemplateId`
// of its class; otherwise the dialog would ask for a template that was not registered under its
// id.
const bool s_templates = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(DialogTemplate{273,
                                        {{CheckFileSizeDlg::kFileName, K::Edit, L""},
                                         {CheckFileSizeDlg::kMaximum, K::Edit, L"0"},
                                         {CheckFileSizeDlg::kMinimum, K::Edit, L"0"},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Check File Size"});
  registerDialogTemplate(DialogTemplate{436,
                                        {{MemoryUsageDlg::kTree, K::Tree, L""},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Memory Usage Profile"});
  registerDialogTemplate(DialogTemplate{202,
                                        {{0, K::Static, L"Select Mode(s):"},
                                         {DebugModeDlg::kModes, K::CheckListBox, L"", WS_GROUP},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Debug Mode(s) Selection"});
  // There is no Cancel button here. The message and the check box label are defaults that
  // `OnInitDialog` replaces when the caller has set its own texts.
  registerDialogTemplate(DialogTemplate{
      457,
      {{DontShowAgainDlg::kIcon, K::Static, L""},
       {DontShowAgainDlg::kMessage, K::Static, L"Message"},
       {DontShowAgainDlg::kCheck, K::CheckBox, L"Don't show this message again", WS_GROUP},
       {IDOK, K::Button, L"OK", WS_GROUP}},
      L"Zolmo"});
  registerDialogTemplate(DialogTemplate{270,
                                        {{EditTextDlg::kText, K::Edit, L""},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Edit Text"});
  return true;
}();
} // namespace

// --- Check File Size ------------------------------------------------------------------------------

CheckFileSizeDlg::CheckFileSizeDlg(CWnd* parent) : ADialog(kTemplateId, parent) {}

void CheckFileSizeDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kFileName, m_fileName);
  DDX_Text(dx, kMaximum, m_maximum);
  DDX_Text(dx, kMinimum, m_minimum);
}

// Reads the fields, measures the file and keeps the verdict in `m_held`. When the fields can't be
// read the dialog stays open and `m_held` keeps the result of the previous check.
void CheckFileSizeDlg::OnOK() {
  if (!UpdateData(true)) return;
  // Joining paths lets an absolute file name replace the start folder altogether; a relative one
  // is looked up below it.
  const fs::path file = fs::path(AutoName::startDirectory().wstr()) / m_fileName.wstr();
  std::error_code ec;
  // The `error_code` overloads report trouble without throwing: a missing file or a folder gives
  // false and then counts as a failed check with size 0.
  const bool exists = fs::is_regular_file(file, ec);
  const uintmax_t size = exists ? fs::file_size(file, ec) : 0;
  const long long bytes = static_cast<long long>(size);
  // Both bounds are exclusive: with a minimum of 100 and a maximum of 200, sizes 101 to 199 pass.
  // An empty file fails against a minimum of 0, and the default bounds of 0 and 0 let no file
  // pass. `ec` is tested too, because the size means nothing when reading it failed.
  m_held = exists && !ec && bytes > m_minimum && bytes < m_maximum;
  if (!m_held) {
    // Reported as the assertion report would, and as a failed run of the journal being
    // played; the program goes on.
    const std::string report = dbgCrashReport(__LINE__, "Dialog\\CheckFileSizeDlg", nullptr);
    JournalFile::recordComment(AString(report));
    // Playback is stopped only when a journal is being played; otherwise the recorded comment is
    // the only trace of the failure.
    if (JournalMgr::isNowPlaying())
      JournalMgr::reportOutOfSequenceAndStopPlayback(
          AString::format(L"file size check failed: %s", AString(file.wstring()).c_str()));
  }
  // The result is IDOK for a failed check as well; only `lastCheckHeld` tells the two apart.
  EndDialog(IDOK);
}

// --- Memory usage --------------------------------------------------------------------------------

MemoryUsageDlg::MemoryUsageDlg(const void* object, const ARuntimeClass& cls, CWnd* parent)
    : ADialog(kTemplateId, parent),
      m_pProfile(std::make_unique<ObjectMemoryUsageProfile>(object, cls)) {}

MemoryUsageDlg::~MemoryUsageDlg() = default;

// With total 1200, size 400, count 10 and name Wall the label is "   1200[ 400] 10 of Wall @ 40".
// The size of one is an integer division, so remainders are dropped, and the test for a count of 0
// also keeps that division from dividing by zero.
AString MemoryUsageDlg::label(const ObjectMemoryUsageProfile::Statistics& stats,
                              const AString& name) {
  AString text = stats.size == 0 ? AString::format(L"%7d ", stats.total)
                                 : AString::format(L"%7d[%4d] ", stats.total, stats.size);
  if (stats.count != 0)
    return text +
           AString::format(L"%d of %s @ %d", stats.count, name.c_str(), stats.size / stats.count);
  return text + name;
}

// The node travels as the item's data, which is how an expanding item later finds its children and
// how the sort compares items. A parent of -1 puts the item at the top level.
int MemoryUsageDlg::addItem(ObjectMemoryUsageProfile::Node node,
                            const ObjectMemoryUsageProfile::Statistics& stats, const AString& name,
                            int parent) {
  auto* tree = static_cast<CTreeCtrl*>(getControl(kTree));
  const int item = tree->InsertItem(label(stats, name), parent);
  tree->SetItemData(item, reinterpret_cast<uintptr_t>(node));
  return item;
}

// Only the root is added here, and `m_filled` keeps a second initialisation from adding it again.
// The cast in the condition establishes that the control is a tree, which `addItem` then takes for
// granted.
bool MemoryUsageDlg::OnInitDialog() {
  if (!m_filled && dynamic_cast<CTreeCtrl*>(getControl(kTree))) {
    ObjectMemoryUsageProfile::Statistics stats;
    AString name;
    ObjectMemoryUsageProfile::Node root = m_pProfile->getRoot(&stats, &name);
    addItem(root, stats, name, -1);
    m_filled = true;
  }
  return ADialog::OnInitDialog();
}

// Only the expanding notification of the tree is handled here, before the branch opens, so the
// children are in place when it does; everything else goes to the base class.
bool MemoryUsageDlg::OnCmdMsg(unsigned id, int code, void* extra) {
  if (static_cast<int>(id) == kTree && code == TVN_ITEMEXPANDING && extra) {
    const auto* notify = static_cast<const NMTREEVIEW*>(extra);
    onItemExpanding(notify->item, notify->itemData);
    return true;
  }
  return ADialog::OnCmdMsg(id, code, extra);
}

// The node is marked as expanded before its children are read, so they are inserted once however
// often the item is closed and opened.
void MemoryUsageDlg::onItemExpanding(int item, uintptr_t data) {
  auto node = reinterpret_cast<ObjectMemoryUsageProfile::Node>(data);
  // A second opening of the same item adds nothing.
  if (!node || !m_expanded.insert(node)) return;
  for (int i = 0; i < m_pProfile->numChildren(node); ++i) {
    ObjectMemoryUsageProfile::Statistics stats;
    AString name;
    ObjectMemoryUsageProfile::Node child = m_pProfile->getChild(node, i, &stats, &name);
    if (child) addItem(child, stats, name, item);
  }
  auto* tree = static_cast<CTreeCtrl*>(getControl(kTree));
  // The callback receives item data and not item numbers, hence the casts back to nodes. Only the
  // direct children of this item are sorted.
  tree->SortChildren(item, [](uintptr_t a, uintptr_t b) {
    return ObjectMemoryUsageProfile::compare(reinterpret_cast<ObjectMemoryUsageProfile::Node>(a),
                                             reinterpret_cast<ObjectMemoryUsageProfile::Node>(b));
  });
}

// --- Debug modes ---------------------------------------------------------------------------------

DebugModeDlg::DebugModeDlg(CWnd* parent) : ADialog(kTemplateId, parent, false) {}

// Each row carries its mode number as item data, because a name that could not be added is skipped
// and the rows after it no longer match the mode numbers.
bool DebugModeDlg::OnInitDialog() {
  auto* list = static_cast<CCheckListBox*>(getControl(kModes));
  for (int mode = 0; mode < DebugModeTable::kModeCount; ++mode) {
    const int row = list->AddString(DebugModeTable::getModeName(mode));
    if (row < 0) continue;
    list->SetItemData(row, static_cast<uintptr_t>(mode));
    list->SetCheck(row, DebugModeTable::isSet(mode) ? 1 : 0);
  }
  return ADialog::OnInitDialog();
}

// The states are copied out of the list before the dialog ends, so the control is not read after
// `EndDialog`, and the modes are set last. Every listed mode is written, changed or not, and a
// check state other than 1 counts as off.
void DebugModeDlg::OnOK() {
  auto* list = static_cast<CCheckListBox*>(getControl(kModes));
  std::vector<std::pair<int, bool>> statuses;
  for (int row = 0; row < list->GetCount(); ++row)
    statuses.emplace_back(static_cast<int>(list->GetItemData(row)), list->GetCheck(row) == 1);
  EndDialog(IDOK);
  for (auto [mode, on] : statuses) DebugModeTable::setMode(mode, on);
}

// --- Don't show again ----------------------------------------------------------------------------

DontShowAgainDlg::DontShowAgainDlg(CWnd* parent, bool journaled)
    : ADialog(kTemplateId, parent, journaled) {}

// An empty member leaves the template's text in place, so the caller needs to set only what
// differs, and must do so before the dialog runs.
bool DontShowAgainDlg::OnInitDialog() {
  if (!m_caption.isEmpty()) SetWindowText(m_caption);
  if (!m_message.isEmpty()) setControlText(kMessage, m_message);
  if (!m_checkLabel.isEmpty()) setControlText(kCheck, m_checkLabel);
  setControlText(kIcon, AString(L"IDI_WARNING"));
  return ADialog::OnInitDialog();
}

// The box starts as `m_dontShowAgain` says, and the same member holds the user's choice
// afterwards.
void DontShowAgainDlg::DoDataExchange(CDataExchange* dx) { DDX_Check(dx, kCheck, m_dontShowAgain); }
