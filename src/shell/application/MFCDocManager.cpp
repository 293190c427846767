// The document manager.

#include "shell/application/MFCDocManager.h"

#include "frame/AnswerSource.h"
#include "frame/MessageBox.h"
#include "settings/KeyValueStore.h"
#include "shell/application/MFCApp.h"
#include "shell/application/SaveLoadReport.h"
#include "shell/application/ShellExtensions.h"
#include "shell/application/ShellJournal.h"
#include "shell/application/ShellRecording.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "tarnel/FileName.h"

#include <climits>
#include <filesystem>

namespace {
constexpr unsigned kOpenFileTitle = 61440;
constexpr unsigned kFileOpenCommand = 57601;
// Used twice by queryUserToRevert: as the string resource that holds the question's text and as
// the id its message box is named with.
constexpr unsigned kRevertQuestion = 10663;
constexpr unsigned kHideReadOnly = 0x4; // OFN_HIDEREADONLY

// The extension is expected with its leading dot: name "Foo" and extension ".foo" give the filter
// "Foo|*.foo" and the default extension "foo". A null or hidden template adds nothing, so callers
// can pass a template they did not find.
void appendFilter(const MFCDocTemplate* t, std::vector<AString>& filters, AString* defaultExt) {
  if (!t || !t->isUserVisible()) return;
  const AString name = t->getDocString(MFCDocTemplate::FilterName);
  const AString ext = t->getDocString(MFCDocTemplate::FilterExt);
  if (name.isEmpty() || ext.isEmpty()) return;
  // The emptiness test lets only the first accepted template set the default. The extension was
  // checked to be non-empty above, so dropping its first character cannot throw.
  if (defaultExt && defaultExt->isEmpty()) *defaultExt = AString(ext.wstr().substr(1));
  filters.push_back(AString(name.wstr() + L"|*" + ext.wstr()));
}
} // namespace

std::vector<AString> MFCDocManager::fileDialogFilters(unsigned titleId, MFCDocTemplate* t,
                                                      AString* defaultExtension) const {
  std::vector<AString> filters;
  if (t) {
    // With a template no default extension is reported, and the caller's string is left as it was.
    appendFilter(t, filters, nullptr);
    if (titleId != kOpenFileTitle) {
      MFCApp* app = MFCApp::get();
      // Stays null without an application or when `t` is itself for template files, and
      // appendFilter then skips it.
      MFCDocTemplate* alternative = nullptr;
      if (app && !t->isForTemplateFiles())
        alternative = isFamilyTemplate(t) ? app->getFamilyTemplateTemplate()
                                          : app->getBuildingTemplateTemplate();
      appendFilter(alternative, filters, nullptr);
    }
  } else {
    AString ext;
    // Registration order decides both the order of the filters and whose extension becomes the
    // default.
    for (int i = 0; i < m_templates.size(); ++i) appendFilter(m_templates[i], filters, &ext);
    if (defaultExtension) *defaultExtension = ext;
  }
  filters.push_back(AString(L"All Files (*.*)|*.*"));
  return filters;
}

bool MFCDocManager::DoPromptFileName(AString& fileName, unsigned titleId, unsigned flags,
                                     bool openDialog, MFCDocTemplate* t) {
  JournalDataFileNameAnswer value;
  // Starting from Cancel means that whatever does not end in an accepted path is journaled as a
  // cancelled dialog.
  value.answer(IDCANCEL);
  bool ok = true;
  if (!shellJournalIsPlaying()) {
    m_filterIndex = 0;
    if (ShellExtensions::get()) {
      // The file dialog of the layer above: the filters, the title and the proposal.
      ShellDialogData data;
      data.file.path = fileName;
      data.file.titleId = titleId;
      data.file.flags = kHideReadOnly | flags;
      data.file.open = openDialog;
      const std::vector<AString> filters =
          fileDialogFilters(titleId, t, &data.file.defaultExtension);
      std::wstring text;
      // Each filter ends in a bar and one more closes the list, as in "Foo|*.foo|All Files
      // (*.*)|*.*||".
      for (const AString& f : filters) text += f.wstr() + L"|";
      data.file.filter = AString(text + L"|");
      // Without a template the first type is the default one.
      data.file.filterIndex = !t && filters.size() > 1 ? 1 : 0;
      // OK with an empty path counts as Cancel, so true is returned from here only with a path to
      // use.
      ok = runShellDialog(ShellDialog::FileName, data) == IDOK && !data.file.path.isEmpty();
      if (ok) {
        fileName = data.file.path;
        m_filterIndex = data.file.filterIndex;
      }
    } else {
      DialogQuestion question;
      question.kind = DialogQuestion::Dialog;
      question.id = titleId;
      for (const AString& f : fileDialogFilters(titleId, t))
        question.text = AString(question.text.wstr() + f.wstr() + L"\n");
      question.buttons.append(DialogButton{IDOK, AString(L"OK")});
      question.buttons.append(DialogButton{IDCANCEL, AString(L"Cancel")});
      AnswerSource* source = getAnswerSource();
      // Without the dialogs' layer the answer source answers OK for the proposed name.
      std::optional<int> answer = source ? source->answer(question) : std::nullopt;
      ok = answer && *answer == IDOK && !fileName.isEmpty();
    }
    if (ok) {
      value.answer(IDOK);
      value.m_path = fileName;
    }
  }
  // lookAhead stands first so that it runs in playback and outside it; swapping the operands would
  // skip it while a journal plays. Afterwards the result is read back from `value`, which may no
  // longer hold what the dialog gave.
  if (value.lookAhead(JournalData::MC_Replace) || shellJournalIsPlaying()) {
    ok = value.answer() == IDOK;
    if (ok) fileName = value.m_path;
  }
  return ok;
}

AString MFCDocManager::expandPathName(const AString& path) {
  std::wstring p = path.wstr();
  // Quotes are taken off only where they stand: a leading one and its closing one.
  if (!p.empty() && p.front() == L'"') {
    p.erase(0, 1);
    // The last quote is cut together with whatever follows it: "/a/b.x" in quotes followed by more
    // text becomes /a/b.x. Without a closing quote the rest is kept whole.
    const size_t close = p.rfind(L'"');
    if (close != std::wstring::npos) p.erase(close);
  }
  if (p.empty() || !pathFitsSystemLimits(AString(p))) return AString();
  std::error_code ec;
  // In bytes throughout: a name that is not UTF-8 keeps them.
  std::filesystem::path full =
      std::filesystem::absolute(std::filesystem::path(fileNameBytes(AString(p))), ec);
  if (ec) return AString();
  // Folds "." and ".." by text alone, /a/./b.x to /a/b.x, without needing the file to exist.
  full = full.lexically_normal();
  // A link to a file stands for the file itself: the document is the target's, so that it
  // is found open under one path whichever way it was named. A dangling link stays.
  if (std::filesystem::is_symlink(full, ec)) {
    std::filesystem::path target = std::filesystem::canonical(full, ec);
    if (!ec) full = target;
  }
  const AString text = fileNameFromBytes(full.string());
  // Checked a second time because a short relative name can pass the first test and still grow
  // past the limit once the current directory or a link's target is put in.
  if (!pathFitsSystemLimits(text)) return AString();
  return text;
}

bool MFCDocManager::pathFitsSystemLimits(const AString& path) {
  const std::string bytes = fileNameBytes(path);
  // PATH_MAX counts the terminating null and NAME_MAX does not, hence "at least" here and "greater
  // than" below. Both are measured in encoded bytes, so a name with non-ASCII characters reaches
  // the limit with fewer characters.
  if (bytes.size() >= static_cast<size_t>(PATH_MAX)) return false;
  size_t start = 0;
  // For "/ab" the parts are 0 and 2 bytes long; `start` then becomes 4, past the size of 3, and
  // the loop ends. An empty path takes one pass and fits.
  while (start <= bytes.size()) {
    size_t end = bytes.find('/', start);
    if (end == std::string::npos) end = bytes.size();
    if (end - start > static_cast<size_t>(NAME_MAX)) return false;
    start = end + 1;
  }
  return true;
}

void MFCDocManager::reportPathTooLong(const AString& path) {
  MessageBoxIdScope named(msg::kPathTooLong);
  AfxMessageBox(AString::format(AString::loadString(msg::kPathTooLong).c_str(), path.c_str()),
                MB_OK);
}

MFCDoc* MFCDocManager::findOpenedDocument(const AString& path) const {
  const AString full = expandPathName(path);
  if (full.isEmpty()) return nullptr;
  // Only an already open match counts here; a template that merely recognises the extension is
  // passed over. The templates compare files rather than spellings, so another name of the same
  // file also finds the document.
  for (int i = 0; i < m_templates.size(); ++i) {
    MFCDoc* open = nullptr;
    if (m_templates[i]->MatchDocType(full, &open) == MatchConfidence::YesAlreadyOpen) return open;
  }
  return nullptr;
}

bool MFCDocManager::documentIsSameAsFile(const MFCDoc* doc) {
  if (!doc) return true;
  // A modified document differs from its file; an unmodified one differs when its file
  // holds an episode the document lacks (saved elsewhere since). Only the header is read.
  if (doc->IsModified()) return false;
  // Reached only for an unmodified document, so unsaved changes settle the answer without touching
  // the file.
  return !doc->compareHistoryWithFile(doc->GetPathName()).changedElsewhere;
}

bool MFCDocManager::queryUserToRevert(const MFCDoc* doc) {
  // The file comparison comes last because it may read from disk. A document with unsaved changes
  // is asked about too, since it counts as different from its file.
  if (!doc || doc->isInMerge() || documentIsSameAsFile(doc)) return false;
  const AString title =
      AString(std::filesystem::path(doc->GetPathName().astr()).filename().string());
  MessageBoxIdScope named(kRevertQuestion);
  // No is the default button, so pressing Enter keeps the document that is in memory.
  return AfxMessageBox(AString::format(AString::loadString(kRevertQuestion).c_str(), title.c_str()),
                       MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

bool MFCDocManager::revertDocument(MFCDoc* doc, const AString& path) {
  // `doc` must not be null. The views are updated only after a successful read, since a failed one
  // changes nothing they show.
  if (!doc->revertToFile(path)) {
    // The document stays as it was; the user is told why the file was not read.
    AfxMessageBox(AString(doc->getLastError()), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  doc->updateAllViews(nullptr, 0, nullptr);
  return true;
}

MFCDoc* MFCDocManager::OpenDocumentFile(const AString& path) {
  m_lastError.clear();
  // The expanded path is what the templates receive, and it becomes the opened document's path
  // name.
  const AString full = expandPathName(path);
  if (full.isEmpty()) {
    m_lastError = "the path is empty or too long";
    reportPathTooLong(path);
    return nullptr;
  }
  // This must come before the loop below: a template reports its open document as already open,
  // not as a native match, so the loop would pass over it and the call would end in a failure
  // message.
  if (MFCDoc* open = findOpenedDocument(full)) {
    // The open document is returned whether the user declines, the revert fails or it succeeds.
    if (queryUserToRevert(open)) revertDocument(open, full);
    return open;
  }
  for (int i = 0; i < m_templates.size(); ++i) {
    MFCDocTemplate* t = m_templates[i];
    if (t->MatchDocType(full, nullptr) != MatchConfidence::YesAttemptNative) continue;
    if (MFCDoc* doc = t->OpenDocumentFile(full)) return doc;
    m_lastError = t->getLastError();
    // A template that gives a reason ends the search, so that its reason is the one reported. One
    // that fails without a reason lets the next matching template try.
    if (!m_lastError.empty()) break;
  }
  if (m_lastError.empty()) m_lastError = "no document template opens " + full.astr();
  // The open failed: the user is told, once, through the journaled box.
  reportSaveLoadFailure(full, m_lastError, SaveLoadCause::kOther, false, msg::kFailedToOpenDoc);
  return nullptr;
}

std::optional<AString> MFCDocManager::parseDdeOpen(const AString& command) {
  const std::wstring& c = command.wstr();
  // Six characters is the length of "[open]", and the size test also keeps front() and back() off
  // an empty string. The comparison is case-sensitive.
  if (c.size() < 6 || c.front() != L'[' || c.back() != L']' || c.compare(1, 4, L"open") != 0)
    return std::nullopt;
  const size_t open = c.find(L'(');
  // Searching from the end keeps parentheses inside the name: [open("a(1).x")] gives a(1).x.
  const size_t close = c.rfind(L')');
  if (open == std::wstring::npos || close == std::wstring::npos || close <= open)
    return std::nullopt;
  std::wstring name = c.substr(open + 1, close - open - 1);
  // The size test stops a lone quote from being taken as both the opening and the closing one. An
  // empty pair leaves an empty name, which is refused below.
  if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"')
    name = name.substr(1, name.size() - 2);
  if (name.empty()) return std::nullopt;
  return AString(name);
}

void MFCDocManager::completeEditing() {
  MFCView* view = getActiveMFCView();
  if (MFCDoc* doc = view ? view->GetDocument() : nullptr) doc->endEditing(-3);
}

bool MFCDocManager::OnDDECommand(const AString& command) {
  // The shell's request comes between the user's inputs: a tool half way through its
  // input is ended before anything opens.
  completeEditing();
  MFCApp* app = MFCApp::get();
  std::optional<AString> path = parseDdeOpen(command);
  if (!path) {
    // An unrecognised command is only written down, but the tool that was running has already been
    // ended by then.
    KeyValueStore::instance().recordRegistration(AString(L"DDE ") + command);
    return false;
  }
  // Lives until the function returns, so the file name answer, the opening and the start-up
  // warnings all fall inside the recorded command.
  RecordingBracket bracket = RecordingBracket::command(kFileOpenCommand);
  JournalDataFileNameAnswer value;
  value.answer(IDOK);
  value.m_path = *path;
  value.lookAhead(JournalData::MC_Replace);
  // The path is taken from `value`, not from the parsed command, because the journal step above
  // may have replaced it.
  const bool opened = OpenDocumentFile(value.m_path) != nullptr;
  // Runs whether or not the file opened.
  if (app) app->doStartupWarnings();
  return opened;
}

void MFCDocManager::registerShellFileTypes() {
  // Hidden templates are recorded too, and one without a type id leaves just the prefix.
  for (int i = 0; i < m_templates.size(); ++i)
    KeyValueStore::instance().recordRegistration(
        AString(L"RegisterShellFileTypes ") +
        m_templates[i]->getDocString(MFCDocTemplate::RegFileTypeId));
}
