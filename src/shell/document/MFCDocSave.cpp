// Saving a shell document: Save and Save As, the save pass with its guards (a sketch and
// an in-place family are put aside for the time of a save and brought back on every
// path), the check of an existing target against the document's history, and the
// question asked before a document closes.
#include "shell/document/MFCDoc.h"

#include "canvas/Canvas.h"
#include "frame/MessageBox.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/DocumentHistory.h"
#include "model/PostSaveAction.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCDocManager.h"
#include "shell/application/MFCDocTemplate.h"
#include "shell/application/ShellExtensions.h"
#include "storage/CompoundFile.h"
#include "tarnel/AArchive.h"
#include "tarnel/Debug.h"
#include "tarnel/FileName.h"
#include "tarnel/Options.h"
#include "undo/UndoMgrInterface.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

constexpr unsigned kFileNotSaved = 38540;
constexpr unsigned kNoSaveInFailureMode = 38760;
constexpr unsigned kReplaceExisting = 38582;
constexpr unsigned kAnotherUser = 38583;
constexpr unsigned kCancelMerge = 38614;
constexpr unsigned kNoSaveInPlaceSketch = 177;
constexpr unsigned kNoMergeInPlaceFamily = 178;
constexpr unsigned kNoMergeInSketch = 10672;
constexpr unsigned kQuitMerge = 1391;
constexpr unsigned kSaveFileTitle = 61441;
constexpr unsigned kSaveFileCopyTitle = 61442;
constexpr unsigned kAskToSave = 61699;

AString shortNameOf(const AString& path) {
  std::string p = fileNameBytes(path);
  const size_t slash = p.find_last_of("/\\");
  return fileNameFromBytes(slash == std::string::npos ? p : p.substr(slash + 1));
}

int messageBox(unsigned id, unsigned style, const AString& argument = AString()) {
  MessageBoxIdScope named(id);
  return AfxMessageBox(AString::format(AString::loadString(id).c_str(), argument.c_str()), style);
}

// A guard a save pass holds: what brings a sketch or an in-place family back after the
// save, run when the pass ends whatever way it ends.
class SaveGuard {
public:
  explicit SaveGuard(ADocument* doc) : m_pDoc(doc) {}
  ~SaveGuard() { restore(); }
  SaveGuard(const SaveGuard&) = delete;
  SaveGuard& operator=(const SaveGuard&) = delete;
  Owner<PostSaveAction>* out() { return &m_guard; }
  bool held() const { return static_cast<bool>(m_guard); }
  void restore() {
    if (!m_guard) return;
    Owner<PostSaveAction> guard = std::move(m_guard);
    ADocument* doc = m_pDoc;
    (*guard)(doc);
  }

private:
  ADocument* m_pDoc;
  Owner<PostSaveAction> m_guard;
};

int activeViewType() {
  Canvas* canvas = getActiveCanvas();
  return canvas ? static_cast<int>(canvas->getViewType()) : 0;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

} // namespace

bool MFCDoc::readDocumentHeader(const std::string& path, DocumentFileHeader& header) {
  try {
    std::unique_ptr<StorageRoot> root = openStorageForReading(path, "Contents");
    std::unique_ptr<StorageInStream> in = root->openStream("Contents");
    if (!in) return false;
    std::string head(static_cast<size_t>(std::min<uint64_t>(in->size(), 1024)), '\0');
    in->readAt(0, head.data(), head.size());
    root->release();
    CArchive ar(CArchive::load, head);
    header = DocumentFileHeader::load(ar);
    return true;
  } catch (const StorageError&) {
    return false;
  } catch (const Archive::Exception&) {
    return false;
  }
}

MFCDoc::HistoryComparison MFCDoc::compareHistoryWithFile(const AString& path) const {
  HistoryComparison result;
  DocumentFileHeader header;
  if (!m_pADoc || !readDocumentHeader(fileNameBytes(path), header)) return result;
  const DocumentHistory& history = m_pADoc->getHistory();
  result.sharesHistory =
      !header.firstEpisodeGuid.isEmpty() && history.hasEpisode(header.firstEpisodeGuid);
  result.changedElsewhere = result.sharesHistory && !history.hasEpisode(header.currentEpisodeGuid);
  return result;
}

bool MFCDoc::refuseCorruptSave() {
  if (!m_pADoc || !m_pADoc->isDocumentCorrupt()) return false;
  dbgWarn(__LINE__, __FILE__, "Trying to save a corrupt document.\n");
  m_lastError = AString::loadString(kFileNotSaved).astr();
  messageBox(kFileNotSaved, MB_OK);
  return true;
}

bool MFCDoc::onFileSave() {
  m_lastError.clear();
  if (refuseCorruptSave()) return false;
  // A document never saved, or whose file went or may not be written, is saved as a new name.
  const std::string path = fileNameBytes(m_pathName);
  if (path.empty() || !fileExists(path) || ::access(path.c_str(), W_OK) != 0)
    return DoSave(AString(), true);
  return DoSave(m_pathName, true);
}

bool MFCDoc::promptSaveFileName(AString& name, bool replace) {
  // The proposal: the document's path, or its title cut before the first character no
  // file name takes; with an appended text, that text before the extension.
  name = getProposedSaveName();
  if (name.isEmpty() && replace && !m_title.isEmpty()) {
    std::wstring title = m_title.wstr();
    title = title.substr(0, title.find_first_of(L" #%;/\\"));
    name = AString(title);
  }
  constexpr unsigned kSaveFlags = 0x4 | 0x800; // OFN_HIDEREADONLY | OFN_PATHMUSTEXIST
  MFCApp* app = MFCApp::get();
  MFCDocManager* manager = app ? app->getDocManager() : nullptr;
  // A document outside an application (a headless playback) asks through a manager of its
  // own: the same dialog and journal value, without the application's templates.
  MFCDocManager standalone;
  if (!manager) manager = &standalone;
  return manager->DoPromptFileName(name, replace ? kSaveFileTitle : kSaveFileCopyTitle, kSaveFlags,
                                   false, m_pDocTemplate);
}

bool MFCDoc::checkSaveTarget(bool pathGiven, bool sketchGuard, bool inPlaceGuard,
                             bool& saveAsInstead, const AString& name) {
  saveAsInstead = false;
  const std::string path = fileNameBytes(name);
  if (!fileExists(path) || !JournalMgr::isNowRunningInteractively()) return true;
  // The file is ours when it holds the document's own history up to now; a file with an
  // episode the document does not know was changed by someone else since.
  const HistoryComparison file = compareHistoryWithFile(name);
  if (!file.sharesHistory) {
    const int answer = messageBox(
        kReplaceExisting, MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, shortNameOf(name));
    if (answer == IDYES) return true;
    saveAsInstead = answer == IDNO;
    return false;
  }
  if (!file.changedElsewhere) return true;
  const AString text =
      pathGiven
          ? AString::format(L"The file %s was last changed by %s.  Do you want to replace the "
                            L"existing file, merge "
                            L"the file into your project, or save your file with a different name?",
                            shortNameOf(name).c_str(), AString::loadString(kAnotherUser).c_str())
          : AString::format(
                L"The file %s already exists.  Do you want to replace the existing file, merge the "
                L"file into your project, or save your file with a different name?",
                shortNameOf(name).c_str());
  ShellExtensions* extensions = ShellExtensions::get();
  const auto answer =
      extensions ? extensions->askReplaceOrMerge(text) : ShellExtensions::ReplaceOrMerge::Cancel;
  switch (answer) {
  case ShellExtensions::ReplaceOrMerge::Replace: return true;
  case ShellExtensions::ReplaceOrMerge::SaveAs: saveAsInstead = true; return false;
  case ShellExtensions::ReplaceOrMerge::Cancel: return false;
  case ShellExtensions::ReplaceOrMerge::Merge:
    if (sketchGuard)
      messageBox(kNoMergeInSketch, MB_OK);
    else if (inPlaceGuard)
      messageBox(kNoMergeInPlaceFamily, MB_OK);
    else
      mergeWithFile(name, false, name != m_pathName);
    return false;
  }
  return false;
}

bool MFCDoc::DoSave(const AString& givenPath, bool replace) {
  bool result = false;
  bool saveAs = givenPath.isEmpty();
  for (bool again = true; again;) {
    again = false;
    if (!m_pADoc) return false;
    if (m_pADoc->isInFailureMode()) {
      m_lastError = AString::loadString(kNoSaveInFailureMode).astr();
      messageBox(kNoSaveInFailureMode, MB_OK);
      return false;
    }
    // The guards of this pass: brought back when it ends, whichever way (in-place family
    // first, then the sketch).
    SaveGuard sketch(m_pADoc);
    SaveGuard inPlace(m_pADoc);
    bool maySave = true;
    ShellExtensions* extensions = ShellExtensions::get();
    if (m_pADoc->inSketchMode()) {
      if (extensions && extensions->isInPlaceFamilyDocument(m_pADoc)) {
        messageBox(kNoSaveInPlaceSketch, MB_OK | MB_ICONEXCLAMATION);
        maySave = false;
      } else if (auto refused = buildingModules::sketchEditMgrOnDoFileSave(
                     m_pADoc, activeViewType(), sketch.out());
                 refused && *refused != 0) {
        maySave = false;
      }
    }
    if (maySave && extensions &&
        extensions->suspendInPlaceFamilyForSave(m_pADoc, inPlace.out()) != 0)
      maySave = false;
    if (!maySave) {
      inPlace.restore();
      sketch.restore();
      return false;
    }

    AString name = saveAs ? AString() : givenPath;
    if (name.isEmpty() && !promptSaveFileName(name, replace)) {
      m_lastError = "no file name was chosen";
      inPlace.restore();
      sketch.restore();
      return false;
    }
    // A name the system cannot take is refused as the open refuses it, before anything is
    // written.
    if (MFCDocManager::expandPathName(name).isEmpty()) {
      m_lastError = "the path is too long";
      MFCDocManager::reportPathTooLong(name);
      inPlace.restore();
      sketch.restore();
      return false;
    }
    bool saveAsInstead = false;
    if (!checkSaveTarget(!givenPath.isEmpty(), sketch.held(), inPlace.held(), saveAsInstead,
                         name)) {
      inPlace.restore();
      sketch.restore();
      if (saveAsInstead) {
        saveAs = true;
        again = true;
        continue;
      }
      if (m_lastError.empty()) m_lastError = "the file was not saved";
      return false;
    }
    bool asOwn = replace;
    // A file of a type that is not the template's own is written as a copy: the document
    // keeps its name, its modified flag and its save position.
    if (asOwn && m_pDocTemplate &&
        m_pDocTemplate->MatchDocType(name, nullptr) < MatchConfidence::YesAttemptNative)
      asOwn = false;
    result = asOwn ? OnSaveDocument(name) : saveCopy(name);
    inPlace.restore();
    sketch.restore();
    if (!result) ReportSaveLoadException(name, true, msg::kFailedToSaveDoc);
  }
  if (saveAs && result)
    Options::instance().setProjectPath(
        fileNameFromBytes(std::filesystem::path(fileNameBytes(m_pathName)).parent_path().string()));
  return result;
}

bool MFCDoc::saveCopy(const AString& path) {
  m_lastError.clear();
  m_lastCause = SaveLoadCause::kOther;
  if (!m_pADoc) return false;
  try {
    CArchive ar(CArchive::store);
    Serialize(ar);
    writeDocumentFile(fileNameBytes(path), ar.getBuffer(), false, &m_lastCause);
  } catch (const Archive::Exception& e) {
    m_lastError = "Failed to save " + shortName(path) + ": " + e.what();
    return false;
  }
  return true;
}

int MFCDoc::SaveModified() {
  if (isInMerge()) {
    if (messageBox(kCancelMerge, MB_YESNO | MB_DEFBUTTON2) != IDNO) postCommand(kQuitMerge);
    return 0;
  }
  endEditing(-3);
  if (m_pADoc && m_pADoc->getUndoMgr()->isInATransaction())
    m_pADoc->endOrAbortUndoTransaction(EoaType::kAbort, -2);
  // A corrupt document closes without the question and without being saved.
  if (m_pADoc && m_pADoc->isDocumentCorrupt()) return 1;
  if (!IsModified()) return 1;
  // The framework's question, answered by the one answer source (a playing journal's
  // recorded answer): Yes saves and closes only when the save succeeded, No closes without
  // saving, Cancel (or nobody to answer) keeps the document open.
  AString name = m_pathName.isEmpty() ? m_title : shortNameOf(m_pathName);
  if (name.isEmpty()) name = AString(L"Untitled");
  switch (messageBox(kAskToSave, MB_YESNOCANCEL | MB_ICONEXCLAMATION, name)) {
  case IDYES: return onFileSave() ? 1 : 0;
  case IDNO: return 1;
  default: return 0;
  }
}
