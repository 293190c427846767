// The choosers with journaled answers and the "Add Scale" dialogs. Each run makes its
// answer anew: asked of the user while nothing plays, then written to or taken from the
// journal.

#include "dialogs/ACommonDialogs.h"

#include "dialogs/DialogTemplate.h"
#include "dialogs/StdMessage.h"
#include "frame/AnswerSource.h"
#include "journal/JournalArchive.h"
#include "journal/JournalMgr.h"
#include "params/ScaleText.h"
#include "tarnel/AUnits.h"
#include "tarnel/Debug.h"

#include <cwctype>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace {
constexpr unsigned kNotAFileSystemLocation = 38581;
constexpr unsigned kEnterALength = 10197;

// Registered during static initialisation, since openWindow looks a template up by its id when the
// dialog is created. The ids here must stay equal to kTemplateId and kScaleEdit of the two dialog
// classes. The labels have id 0, which updateDialogControls skips.
const bool s_templates = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(DialogTemplate{362,
                                        {{1379, K::Edit, L""},
                                         {0, K::Static, L": 1'"},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Add Scale"});
  registerDialogTemplate(DialogTemplate{363,
                                        {{0, K::Static, L"1 : "},
                                         {1378, K::Edit, L""},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Add Scale"});
  return true;
}();

// Whether a file name matches one pattern of a filter ("*.zmo", "*.*").
bool matchesPattern(const std::wstring& name, const std::wstring& pattern) {
  if (pattern == L"*.*" || pattern == L"*") return true;
  // Beyond the two catch-alls, a pattern must be a star followed by a literal ending. An empty
  // piece, as left by a trailing semicolon, or a bare name such as "plan.zmo" matches nothing.
  if (pattern.size() < 2 || pattern[0] != L'*') return false;
  const std::wstring suffix = pattern.substr(1);
  if (name.size() < suffix.size()) return false;
  // Compares the endings without regard to case: for "*.zmo" the suffix is ".zmo", so "PLAN.ZMO"
  // is compared from index 4 on and matches.
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::towlower(name[name.size() - suffix.size() + i]) != std::towlower(suffix[i]))
      return false;
  return true;
}

void reportMissingFile(const AString& path) {
  JournalMgr::reportOutOfSequenceAndStopPlayback(
      AString::format(L"journal failure: requested file %s does not exist", path.c_str()));
}
} // namespace

// --- the values ----------------------------------------------------------------------------------

void JournalDataFileDialog::serialize(JournalArchive& ar) {
  JournalDataAnswerBox::serialize(ar);
  // Reading must take the four strings in the order they are written here, because nothing but
  // their position tells them apart.
  if (ar.isWriting()) {
    ar.writeString(JournalMgr::relativizePath(m_pathName));
    ar.writeString(m_ext);
    ar.writeString(m_fileName);
    ar.writeString(m_fileTitle);
    return;
  }
  AString path;
  ar.readString(path);
  // An empty path, as a cancelled dialog has, stays empty instead of being resolved to a folder.
  m_pathName = path.isEmpty() ? path : JournalMgr::unrelativizePath(path);
  ar.readString(m_ext);
  ar.readString(m_fileName);
  ar.readString(m_fileTitle);
}

// Red is the lowest byte and blue the third: 0x1E140A gives "10, 20, 30". The top byte is dropped.
AString JournalDataColorDialog::formatColor(COLORREF color) {
  return AString::format(L"%d, %d, %d", static_cast<int>(color & 0xFF),
                         static_cast<int>((color >> 8) & 0xFF),
                         static_cast<int>((color >> 16) & 0xFF));
}

// Undoes formatColor and is strict about it: exactly a comma and one blank between the parts, and
// no sign or other blanks. "10, 20, 30" gives 10 + 256 * 20 + 65536 * 30 = 1971210. The output is
// written only when all three parts are valid.
bool JournalDataColorDialog::parseColor(const AString& text, COLORREF* color) {
  const std::wstring& t = text.wstr();
  int parts[3];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    // The last part runs to the end of the text, so anything extra lands in it and is refused: "1,
    // 2, 3, 4" leaves "3, 4", which is longer than three characters.
    size_t end = i < 2 ? t.find(L", ", start) : t.size();
    if (end == std::wstring::npos) return false;
    const std::wstring piece = t.substr(start, end - start);
    // At most three characters keeps the number far inside the range of an int before the check
    // against 255.
    if (piece.empty() || piece.size() > 3) return false;
    for (wchar_t c : piece)
      if (!std::iswdigit(c)) return false;
    parts[i] = std::stoi(piece);
    if (parts[i] > 255) return false;
    // Steps over the comma and the blank. After "10" in "10, 20, 30" end is 2, so the next part
    // starts at 4.
    start = end + 2;
  }
  *color = static_cast<COLORREF>(parts[0] + 256 * parts[1] + 65536 * parts[2]);
  return true;
}

void JournalDataColorDialog::serialize(JournalArchive& ar) {
  JournalDataAnswerBox::serialize(ar);
  if (ar.isWriting()) {
    // The text has room for three bytes, so a set high-order byte would be missing from the colour
    // read back.
    if (m_color & 0xFF000000u)
      dbgWarn(__LINE__, __FILE__, "A colorref has a non-zero high-order byte");
    ar.writeString(formatColor(m_color));
    return;
  }
  AString text = formatColor(m_color);
  ar.readString(text);
  COLORREF read = 0;
  // A colour that does not read: the journal no longer describes a colour, so it stops
  // instead of taking a guess.
  if (!parseColor(text, &read)) {
    // m_color keeps the value it had before the read.
    JournalMgr::reportOutOfSequenceAndStopPlayback(
        AString::format(L"the colour \"%s\" is not three integers", text.c_str()));
    return;
  }
  m_color = read;
}

void JournalDataDirSelect::serialize(JournalArchive& ar) {
  JournalDataAnswerBox::serialize(ar);
  if (ar.isWriting()) {
    ar.writeString(JournalMgr::relativizePath(m_path));
    return;
  }
  AString path;
  ar.readString(path);
  m_path = path.isEmpty() ? path : JournalMgr::unrelativizePath(path);
}

// --- the file dialog -----------------------------------------------------------------------------

QelFileDialog::QelFileDialog(int open, const AString& defaultExt, const AString& fileName,
                             uint32_t flags, const AString& filter, CWnd* parent, int* unused)
    : m_filterText(filter), m_open(open), m_defaultExt(defaultExt), m_initialName(fileName),
      m_flags(flags), m_pParent(parent), m_pUnused(unused) {}

// Called by runChooser for each path the source gives. A refusal shows the message and makes
// runChooser ask again.
bool QelFileDialog::onFileOk(const AString& path) {
  if (isOpenDialog()) return true;
  // Save As must name a place in the file system: its folder must be a real folder.
  std::error_code ec;
  // A bare file name has no parent folder and is accepted. The error_code overload makes a failed
  // query count as "no folder" instead of throwing.
  fs::path folder = fs::path(path.wstr()).parent_path();
  if (folder.empty() || fs::is_directory(folder, ec)) return true;
  stdMessageBox(kNotAFileSystemLocation, MB_ICONEXCLAMATION, 0);
  return false;
}

int QelFileDialog::runChooser() {
  DialogQuestion q;
  q.kind = DialogQuestion::FileChooser;
  q.text = m_filterText;
  q.buttons.append(DialogButton{IDOK, isOpenDialog() ? AString(L"&Open") : AString(L"&Save")});
  q.buttons.append(DialogButton{IDCANCEL, AString(L"Cancel")});
  // The dialog stays open until a choice is confirmed or the user cancels.
  for (int turn = 0; turn < 100; ++turn) {
    AnswerSource* source = getAnswerSource();
    std::optional<AString> path = source ? source->answerValue(q) : std::nullopt;
    // No source, no answer and an empty path all count as Cancel, and m_chosenPath is left as it
    // was.
    if (!path || path->isEmpty()) return IDCANCEL;
    if (!onFileOk(*path)) continue;
    m_chosenPath = *path;
    return IDOK;
  }
  return IDCANCEL;
}

AFileDialog::AFileDialog(int open, const AString& defaultExt, const AString& fileName,
                         uint32_t flags, const AString& filter, CWnd* parent, bool journaled,
                         unsigned titleId)
    : QelFileDialog(open, defaultExt, fileName, flags, filter, parent), m_journaled(journaled) {
  // A title id of 0 leaves the title empty.
  if (titleId != 0) setTitle(AString::loadString(static_cast<int>(titleId)));
  // Cut at every bar, empty pieces included, until nothing is left.
  std::wstring rest = filter.wstr();
  // Descriptions end up at even places and their patterns at odd ones: "Plans|*.zmo|All|*.*" gives
  // four pieces, with "*.zmo" at 1 and "*.*" at 3. Keeping empty pieces preserves this pairing, on
  // which doModal and getFileListboxIndex rely.
  while (!rest.empty()) {
    const size_t bar = rest.find(L'|');
    if (bar == std::wstring::npos) {
      m_filterList.append(AString(rest));
      break;
    }
    m_filterList.append(AString(rest.substr(0, bar)));
    rest = rest.substr(bar + 1);
  }
}

// Builds fresh answers that start as Cancel, fills them from the chooser when running
// interactively, then passes them through the journal. The getters read these answers, so they
// hold what the journal supplied rather than what the chooser returned.
int AFileDialog::doModal() {
  m_pAnswer.reset(new JournalDataFileDialog);
  m_pAnswer->answer(IDCANCEL);
  m_pFileType.reset(new JournalDataFileType);
  if (JournalMgr::isNowRunningInteractively()) {
    const int result = runChooser();
    m_pAnswer->answer(result);
    if (result == IDOK) {
      const fs::path p(m_chosenPath.wstr());
      m_pAnswer->m_pathName = m_chosenPath;
      // The extension is kept without its dot: "plan.zmo" gives "zmo", with "plan" as the title.
      m_pAnswer->m_ext =
          AString(p.has_extension() ? p.extension().wstring().substr(1) : std::wstring());
      m_pAnswer->m_fileName = AString(p.filename().wstring());
      m_pAnswer->m_fileTitle = AString(p.stem().wstring());
      // The chosen type: the first whose patterns take the name.
      for (int i = 1; i < m_filterList.size(); i += 2) {
        std::wstring patterns = m_filterList[i].wstr();
        bool match = false;
        size_t start = 0;
        while (!match && start <= patterns.size()) {
          // One entry can hold several patterns, as in "*.zmo;*.zmb". After the last semicolon
          // semi is npos, and the oversized length in substr simply takes the rest.
          size_t semi = patterns.find(L';', start);
          match =
              matchesPattern(m_pAnswer->m_fileName.wstr(), patterns.substr(start, semi - start));
          if (semi == std::wstring::npos) break;
          start = semi + 1;
        }
        if (match) {
          m_pFileType->m_value = m_filterList[i - 1];
          break;
        }
      }
    }
  }
  // Without journaling the answer is final here, and neither value reaches the journal.
  if (!m_journaled) return m_pAnswer->answer();
  m_pAnswer->lookAhead(JournalData::MC_Replace);
  // Read again after lookAhead, because playback may have replaced the answer set above.
  int result = m_pAnswer->answer();
  // Checked for opening alone, as a Save As may name a file that does not exist yet.
  if (result == IDOK && isOpenDialog() && JournalMgr::isNowPlaying()) {
    std::error_code ec;
    if (!fs::exists(fs::path(m_pAnswer->m_pathName.wstr()), ec)) {
      reportMissingFile(m_pAnswer->m_pathName);
      // A file that is not there is not handed to the caller as chosen.
      m_pAnswer->answer(IDCANCEL);
      result = IDCANCEL;
    }
  }
  // Done after a Cancel and after a missing file too, so the journal holds the same sequence of
  // values, answer then type, on every journaled run.
  m_pFileType->lookAhead(JournalData::MC_Replace);
  return result;
}

// The getters need a doModal that returned IDOK. Before the first run the owner is empty, and
// after a Cancel the fields hold no choice.
#define REQUIRE_OK(value)                                                                          \
  DBG_ASSERT_MSG((value).get() && (value)->answer() == IDOK,                                       \
                 "the chooser's answers are read only after OK")

AString AFileDialog::getPathName() const {
  REQUIRE_OK(m_pAnswer);
  return m_pAnswer->m_pathName;
}
AString AFileDialog::getFileExt() const {
  REQUIRE_OK(m_pAnswer);
  return m_pAnswer->m_ext;
}
AString AFileDialog::getFileName() const {
  REQUIRE_OK(m_pAnswer);
  return m_pAnswer->m_fileName;
}
AString AFileDialog::getFileTitle() const {
  REQUIRE_OK(m_pAnswer);
  return m_pAnswer->m_fileTitle;
}

int AFileDialog::getFileListboxIndex() const {
  REQUIRE_OK(m_pAnswer);
  DBG_ASSERT_MSG(m_pFileType.get() != nullptr, "the file type was asked for");
  // Compares descriptions, since the description is what the journal holds, not a position. Place
  // 2 in the list gives index 2 / 2 + 1 = 2, and of equal descriptions the first wins.
  for (int p = 0; p < m_filterList.size(); p += 2)
    if (m_filterList[p] == m_pFileType->m_value) return p / 2 + 1;
  return 1;
}

// --- the colour dialog ---------------------------------------------------------------------------

AColorDialog::AColorDialog(COLORREF initial, uint32_t, CWnd*, bool journaled)
    : m_initial(initial), m_journaled(journaled) {}

// Same course as AFileDialog::doModal: Cancel first, ask when interactive, then the journal. The
// source answers with text in the form parseColor reads, and text that does not parse leaves the
// answer at Cancel.
int AColorDialog::doModal() {
  m_pAnswer.reset(new JournalDataColorDialog);
  m_pAnswer->answer(IDCANCEL);
  if (JournalMgr::isNowRunningInteractively()) {
    DialogQuestion q;
    q.kind = DialogQuestion::ColorChooser;
    q.text = JournalDataColorDialog::formatColor(m_initial);
    AnswerSource* source = getAnswerSource();
    std::optional<AString> value = source ? source->answerValue(q) : std::nullopt;
    COLORREF chosen = 0;
    if (value && JournalDataColorDialog::parseColor(*value, &chosen)) {
      m_pAnswer->answer(IDOK);
      m_pAnswer->m_color = chosen;
    }
  }
  if (!m_journaled) return m_pAnswer->answer();
  m_pAnswer->lookAhead(JournalData::MC_Replace);
  return m_pAnswer->answer();
}

COLORREF AColorDialog::getColor() const {
  REQUIRE_OK(m_pAnswer);
  return m_pAnswer->m_color;
}

// The combined flags are stored here as well because the base class does not keep the ones it is
// given.
QelColorDlg::QelColorDlg(COLORREF initial, uint32_t flags, CWnd* parent)
    : AColorDialog(initial, flags | CC_FULLOPEN | CC_ENABLETEMPLATE, parent, true),
      m_flags(flags | CC_FULLOPEN | CC_ENABLETEMPLATE) {}

// --- the folder dialog ---------------------------------------------------------------------------

ADirSelectDlg::ADirSelectDlg(bool first, const AString&, const AString& initialFolder, CWnd*,
                             uint32_t, bool journaled)
    : m_kind(first ? 1 : 2), m_initialFolder(initialFolder), m_journaled(journaled) {}

// A missing or empty folder leaves the answer at Cancel. As with the other choosers, the result is
// taken after lookAhead so that a played answer counts.
int ADirSelectDlg::doModal() {
  m_pAnswer.reset(new JournalDataDirSelect);
  m_pAnswer->answer(IDCANCEL);
  if (JournalMgr::isNowRunningInteractively()) {
    DialogQuestion q;
    q.kind = DialogQuestion::FolderChooser;
    q.text = m_initialFolder;
    AnswerSource* source = getAnswerSource();
    std::optional<AString> folder = source ? source->answerValue(q) : std::nullopt;
    if (folder && !folder->isEmpty()) {
      m_pAnswer->answer(IDOK);
      m_pAnswer->m_path = *folder;
    }
  }
  if (!m_journaled) return m_pAnswer->answer();
  m_pAnswer->lookAhead(JournalData::MC_Replace);
  return m_pAnswer->answer();
}

AString ADirSelectDlg::getPath() const {
  REQUIRE_OK(m_pAnswer);
  return m_pAnswer->m_path;
}

// --- "Add Scale" ---------------------------------------------------------------------------------

AddScaleImperialDlg::AddScaleImperialDlg(const AUnits* units, CWnd* parent)
    : ADialog(kTemplateId, parent), m_pUnits(units) {}

// The edit shows a paper length for one foot while m_denominator holds the n of 1 : n. A quarter
// inch for a foot is 0.25 / 12 = 1/48, so the default 48 stands for that length.
void AddScaleImperialDlg::DoDataExchange(CDataExchange* dx) {
  CWnd* edit = dx->PrepareCtrl(kScaleEdit);
  // With no units the text can be neither written nor read, so m_denominator stays unchanged in
  // both directions.
  if (!edit || !m_pUnits) return;
  if (!dx->m_bSaveAndValidate) {
    AString text;
    // A denominator of 0 or below is passed on as 0.0, which avoids a division by zero.
    scaleValueToString(*m_pUnits, m_denominator > 0 ? 1.0 / m_denominator : 0.0, &text);
    edit->SetWindowText(text);
    return;
  }
  double value = 0.0;
  // A length of 0 or below has no scale: refused like a text that is no length.
  if (stringToScaleValue(*m_pUnits, edit->GetWindowText(), &value) != ErrSuccess ||
      !(value > 0.0)) {
    // OnOK ends the dialog only when UpdateData(true) succeeds, so a refused length lets the user
    // correct the text.
    stdMessageBox(kEnterALength, MB_OK | MB_ICONEXCLAMATION, 0);
    dx->Fail();
  }
  // Adding 0.5 rounds to the nearest whole number: a ratio of 0.0208 gives 48.08 + 0.5, cut to 48.
  // Plain truncation could turn 47.999 into 47.
  m_denominator = static_cast<int>(1.0 / value + 0.5);
}

AddScaleMetricDlg::AddScaleMetricDlg(CWnd* parent) : ADialog(kTemplateId, parent) {}

void AddScaleMetricDlg::DoDataExchange(CDataExchange* dx) {
  // The range check directly follows the exchange of the same field, as the framework expects, so
  // that a failure refers to this edit.
  DDX_Text(dx, kScaleEdit, m_denominator);
  DDV_MinMaxInt(dx, m_denominator, 1, 1000000);
}

void registerCommonDialogs() {
  // The static local makes repeated calls harmless: the values are added on the first call alone.
  // Each name and version must equal the pair passed in the constructor of its value class in the
  // header.
  static const bool registered = [] {
    const std::pair<const wchar_t*, const wchar_t*> values[] = {{L"FileDialog", L"0.0"},
                                                                {L"FileType", L"1.008"},
                                                                {L"ColorDialog", L"1.019"},
                                                                {L"DirSelectDialog", L"1.070"}};
    for (const auto& [name, version] : values)
      JournalDataClass::add(AString(name), false, AString(version));
    return true;
  }();
  (void)registered;
}
