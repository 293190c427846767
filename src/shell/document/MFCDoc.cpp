// The shell document of the headless shell. Its document stream is the header (the
// episode GUIDs, the model's length and checksum) followed by the model as the archive of
// the persistence layer writes it:
//
//   "ZOLMODOC"  8 bytes
//   format      u32, 3
//   first GUID  u32 byte count, UTF-8
//   current     u32 byte count, UTF-8
//   model size  u64 byte count of the model as stored
//   checksum    u32, CRC-32C of the header before it and of the model as stored
//   model       u64 byte count of the archive stream of the ADocument, then that stream
//               packed as one Zstandard frame
//
// all little-endian, and nothing after the model. Format 2 stored the archive stream as
// it is, format 1 had no checksum either; both are still read. The checksum is checked
// before anything of the model is unpacked or read, so that a damaged file is refused
// whatever byte changed, and unpacking never goes beyond the size the model states.
//
// The file is a compound file whose root carries the document's class identifier and
// holds that stream alone, named "Contents". A file that is no compound file is read as
// that stream, so that documents stored before the container still open; saving them
// makes them compound files.

#include "shell/document/MFCDoc.h"
#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "journal/JournalMgr.h"
#include "model/MessageIds.h"

#include "model/ADocument.h"
#include "model/DocumentHistory.h"
#include "model/Register.h"
#include "os/Compression.h"
#include "regen/ElemDep.h"
#include "shell/application/MFCDocTemplate.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellCommands.h"
#include "shell/application/ShellExtensions.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/browser/MFCTreeView.h"
#include "shell/view/CView.h"
#include "storage/CompoundFile.h"
#include "storage/StorageRoot.h"
#include "tarnel/AArchive.h"
#include "tarnel/Crc32c.h"
#include "tarnel/Debug.h"
#include "tarnel/FileName.h"
#include "undo/UndoMgrInterface.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <unordered_set>
#include <utility>

namespace {
constexpr std::string_view kMagic = "ZOLMODOC";
constexpr uint32_t kFormatVersion = DocumentFileHeader::kCurrentFormat;
// The second format, with the archive stream stored as it is.
constexpr uint32_t kFormatUnpacked = 2;
// The first format, without the model's checksum.
constexpr uint32_t kFormatWithoutChecksum = 1;
// Episode GUIDs are 38 characters; anything much longer is not a header of ours. The
// model's history refuses such GUIDs too, so that every document read stores again.
constexpr uint32_t kMaxGuidBytes = kMaxEpisodeGuidBytes;
// The longest header: magic, format, two GUIDs at their longest, size and checksum.
constexpr size_t kMaxHeaderBytes = 8 + 4 + 2 * (4 + kMaxGuidBytes) + 8 + 4;
// The name an unsaved document is proposed under, and how many numbered variants of it
// are tried where none may be replaced.
constexpr const char* kUnsavedName = "Untitled.zmo";
constexpr int kMaxNumberedNames = 100;
// Documents larger than this are refused before they are read.
constexpr uint64_t kMaxDocumentBytes = uint64_t(1) << 31;
// The checksum of a file is taken in pieces of this size before the file is read whole.
constexpr uint64_t kChecksumPieceBytes = uint64_t(1) << 20;
constexpr const char* kDamaged = "the document is damaged: it does not match its checksum";
// The stream of the container that holds the document, and the class identifier of the
// container's root.
const std::string kContentsStream = "Contents";
constexpr StorageClassId kDocumentClassId = {0x5a, 0x4f, 0x4c, 0x4d, 0x4f, 0x44, 0x43, 0x11,
                                             0x93, 0x2e, 0x4b, 0x6a, 0x8d, 0x01, 0x7c, 0x35};

void storeText(CArchive& ar, const AString& text, const char* what) {
  std::string utf8 = text.astr();
  if (utf8.size() > kMaxGuidBytes)
    throw Archive::Exception(std::string("the document cannot be stored: its ") + what +
                             " is too long");
  ar.writeUInt32(static_cast<uint32_t>(utf8.size()));
  ar.write(utf8);
}

AString loadText(CArchive& ar, const char* what) {
  uint32_t size = ar.readUInt32(what);
  if (size > kMaxGuidBytes)
    throw Archive::Exception(std::string("the document header is corrupt: its ") + what +
                             " is too long");
  const std::string bytes(ar.read(size, what));
  // The checksum is taken over the text as it is stored again: bytes that are no UTF-8
  // would not come back, and the header would be blamed on its checksum.
  AString text(bytes);
  if (text.astr() != bytes)
    throw Archive::Exception(std::string("the document header is corrupt: its ") + what +
                             " is not UTF-8 text");
  return text;
}

// Undo of the model is disabled while it is stored and must come back on every path.
class UndoDisabledWhileStoring {
public:
  explicit UndoDisabledWhileStoring(UndoMgrInterface* mgr) : m_pMgr(mgr) {
    if (m_pMgr) m_pMgr->disableUndo(false);
  }
  ~UndoDisabledWhileStoring() {
    if (m_pMgr) m_pMgr->enableUndo(false);
  }
  UndoDisabledWhileStoring(const UndoDisabledWhileStoring&) = delete;
  UndoDisabledWhileStoring& operator=(const UndoDisabledWhileStoring&) = delete;

private:
  UndoMgrInterface* m_pMgr;
};

} // namespace

std::string shortName(const AString& path) {
  std::string p = path.astr();
  size_t slash = p.find_last_of("/\\");
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

namespace {

// Reads the stream "Contents" of a document's root storage for loading. The header and the
// lengths it states are checked against the stream before the model is read, so that a
// file that is no document, or one whose model would not fit, costs neither the time nor
// the memory of reading it.
CArchive readContents(StorageRoot& root, const std::string& path) {
  std::unique_ptr<StorageInStream> in = root.openStream(kContentsStream);
  if (!in) throw Archive::Exception("not a document file: it holds no stream \"Contents\"");
  const uint64_t streamSize = in->size();

  std::string head(static_cast<size_t>(std::min<uint64_t>(streamSize, kMaxHeaderBytes)), '\0');
  in->readAt(0, head.data(), head.size());
  CArchive prefix(CArchive::load, head);
  DocumentFileHeader header = DocumentFileHeader::load(prefix);
  const uint64_t headerSize = head.size() - prefix.remaining();
  if (header.modelSize > kMaxDocumentBytes)
    throw Archive::Exception("the document file " + path + " is too large");
  if (header.modelSize > streamSize - headerSize)
    throw Archive::Exception("the document file ends inside the model");
  if (header.modelSize < streamSize - headerSize)
    throw Archive::Exception("the document file has data after the model");

  // The checksum first, a piece at a time: a damaged file, however large, is refused in
  // little memory and before any of its model is kept. Serialize checks the bytes it is
  // given once more, so a file changed between the two reads is refused too.
  if (header.hasChecksum) {
    std::string piece(
        static_cast<size_t>(std::min<uint64_t>(header.modelSize, kChecksumPieceBytes)), '\0');
    uint32_t crc = header.fieldsChecksum();
    for (uint64_t at = headerSize; at < streamSize;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), streamSize - at));
      in->readAt(at, piece.data(), n);
      crc = crc32c(std::string_view(piece.data(), n), crc);
      at += n;
    }
    if (crc != header.modelChecksum) throw Archive::Exception(kDamaged);
  }
  return CArchive(CArchive::load, in->readAll(kMaxDocumentBytes + kMaxHeaderBytes));
}

// Why a storage operation failed, as the user is told.
std::string storageReason(const StorageError& e) {
  switch (e.cause()) {
  case StorageError::accessDenied: return std::string("access is denied (") + e.what() + ")";
  case StorageError::mediumFull:
    return std::string("there is not enough room on the disk (") + e.what() + ")";
  case StorageError::fileNotFound: return std::string("the file was not found (") + e.what() + ")";
  case StorageError::invalidFile: return std::string("not a document file: ") + e.what();
  case StorageError::failed: break;
  }
  return e.what();
}

SaveLoadCause saveLoadCauseOf(const StorageError& e) {
  switch (e.cause()) {
  case StorageError::accessDenied: return SaveLoadCause::kAccessDenied;
  case StorageError::mediumFull: return SaveLoadCause::kMediumFull;
  default: return SaveLoadCause::kOther;
  }
}

// Only a document is replaced by a save: a file of today's format or of an earlier one
// (the stream alone, not in a container), or a compound file whose "Contents" is one.
bool isDocumentFile(const std::string& path) {
  try {
    std::unique_ptr<StorageRoot> root = openStorageForReading(path, kContentsStream);
    std::unique_ptr<StorageInStream> in = root->openStream(kContentsStream);
    if (!in || in->size() < kMagic.size()) return false;
    std::string head(kMagic.size(), '\0');
    in->readAt(0, head.data(), head.size());
    return head == kMagic;
  } catch (const StorageError&) {
    return false;
  }
}
} // namespace

void DocumentFileHeader::storeBeforeChecksum(CArchive& ar) const {
  ar.write(kMagic);
  ar.writeUInt32(format);
  storeText(ar, firstEpisodeGuid, "first episode GUID");
  storeText(ar, currentEpisodeGuid, "current episode GUID");
  ar.writeUInt64(modelSize);
}

void DocumentFileHeader::store(CArchive& ar) const {
  storeBeforeChecksum(ar);
  ar.writeUInt32(modelChecksum);
}

uint32_t DocumentFileHeader::fieldsChecksum() const {
  CArchive fields(CArchive::store);
  storeBeforeChecksum(fields);
  return crc32c(fields.getBuffer());
}

uint32_t DocumentFileHeader::checksumWith(std::string_view model) const {
  return crc32c(model, fieldsChecksum());
}

DocumentFileHeader DocumentFileHeader::load(CArchive& ar) {
  if (ar.remaining() < kMagic.size() || ar.read(kMagic.size(), "the header") != kMagic)
    throw Archive::Exception("not a document file: the document header is missing");
  uint32_t format = ar.readUInt32("the header");
  if (format != kFormatVersion && format != kFormatUnpacked && format != kFormatWithoutChecksum)
    throw Archive::Exception("the document header has format " + std::to_string(format) +
                             ", which this program cannot read");
  DocumentFileHeader header;
  header.firstEpisodeGuid = loadText(ar, "first episode GUID");
  header.currentEpisodeGuid = loadText(ar, "current episode GUID");
  header.modelSize = ar.readUInt64("the model's length");
  header.hasChecksum = format != kFormatWithoutChecksum;
  header.packedModel = format == kFormatVersion;
  header.format = format;
  if (header.hasChecksum) header.modelChecksum = ar.readUInt32("the model's checksum");
  return header;
}

std::string DocumentFileHeader::packModel(std::string_view archive) {
  if (archive.size() > kMaxDocumentBytes)
    throw Archive::Exception("the document is too large to store");
  CArchive stored(CArchive::store);
  stored.writeUInt64(archive.size());
  stored.write(packBytes(archive));
  return stored.getBuffer();
}

std::string DocumentFileHeader::archiveOf(std::string_view model) const {
  if (!packedModel) return std::string(model);
  CArchive in(CArchive::load, std::string(model.substr(0, std::min<size_t>(model.size(), 8))));
  const uint64_t size = in.readUInt64("the model's unpacked length");
  if (size > kMaxDocumentBytes) throw Archive::Exception("the document's model is too large");
  std::string archive, why;
  if (!unpackBytes(model.substr(8), size, archive, why))
    throw Archive::Exception("the document is damaged: its model cannot be unpacked (" + why + ")");
  return archive;
}

void DocumentFileHeader::checkModel(std::string_view model) const {
  if (hasChecksum && checksumWith(model) != modelChecksum) throw Archive::Exception(kDamaged);
}

namespace {
std::unordered_set<const MFCDoc*>& liveDocuments() {
  static std::unordered_set<const MFCDoc*> s_live;
  return s_live;
}
} // namespace

MFCDoc::MFCDoc() {
  liveDocuments().insert(this);
  registerCommands();
}

bool MFCDoc::isDoneLoading() const {
  return m_doneLoading && !(m_pDocTemplate && m_pDocTemplate->isLoading());
}

void MFCDoc::SetPathName(const AString& path) {
  m_pathName = path;
  // The text after the last separator; the path's bytes need not be a valid name of the
  // file system's own encoding.
  const std::wstring& text = path.wstr();
  const size_t slash = text.find_last_of(L"/\\");
  SetTitle(path.isEmpty() ? AString(L"Untitled")
                          : AString(slash == std::wstring::npos ? text : text.substr(slash + 1)));
}

void MFCDoc::SetTitle(const AString& title) {
  if (isDoneLoading()) JournalMgr::postDocumentReference(m_pathName);
  m_title = title;
}

bool MFCDoc::isLive(const MFCDoc* doc) { return doc && liveDocuments().count(doc) > 0; }

MFCDoc* MFCDoc::ofDocument(const ADocument* doc) {
  return doc ? dynamic_cast<MFCDoc*>(doc->getShellDocument()) : nullptr;
}

MFCDoc::~MFCDoc() {
  JournalMgr::unpostDocumentReference(m_pathName);
  if (MFCMainFrame* frame = MFCMainFrame::get()) frame->closeProjectBrowser(this);
  liveDocuments().erase(this);
  DeleteContents();
  // The main frame's command route must not keep a document that is gone.
  if (MFCMainFrame* main = MFCMainFrame::get(); main && main->GetActiveDocument() == this)
    main->SetActiveView(main->GetActiveView(), nullptr);
}

bool MFCDoc::OnNewDocument(UnitsType units) {
  DeleteContents();
  m_pADoc = ADocument::createADocument(this, units);
  if (!m_pADoc) return false;
  m_pADoc->getUndoMgrForWrite()->enableUndo(false);
  m_pADoc->setIsUserChanging(true);
  m_pADoc->getHistoryForWrite().markCurrentEpisodeUsed();
  return true;
}

void MFCDoc::DeleteContents() {
  // The windows go first: their canvases still reach the model as they close.
  while (!m_views.isEmpty()) m_views.removeAt(m_views.size() - 1);
  if (m_pADoc) tellModelClosing(m_pADoc);
  if (m_pADoc) ADocument::destroyADocument(m_pADoc);
  m_pADoc = nullptr;
}

void MFCDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    DBG_ASSERT_MSG(m_pADoc, "storing a shell document without model");
    m_pADoc->preStoreDocument();
    m_pADoc->endEpisode(true);
    {
      UndoDisabledWhileStoring undoOff(m_pADoc->getUndoMgrForWrite());
      DocumentFileHeader header;
      DocumentHistory& history = m_pADoc->getHistoryForWrite();
      // The current episode first: a history without a valid one gets one here, which
      // may become its first too, and the header must name what the model then holds,
      // or the next store of the same document would give other bytes.
      header.currentEpisodeGuid = history.currentEpisodeGuid();
      header.firstEpisodeGuid = history.firstEpisodeGuid();
      // Never stored beyond what the reader takes.
      std::string model = DocumentFileHeader::packModel(AArchive::store(*m_pADoc));
      if (model.size() > kMaxDocumentBytes)
        throw Archive::Exception("the document is too large to store");
      header.modelSize = model.size();
      header.modelChecksum = header.checksumWith(model);
      header.store(ar);
      ar.write(model);
    }
    m_pADoc->setIsUserChanging(true);
    return;
  }

  DBG_ASSERT_MSG(!m_pADoc, "loading into a shell document that has a model");
  bindModel(readModel(ar));
}

Owner<ADocument> MFCDoc::readModel(CArchive& ar) {
  DocumentFileHeader header = DocumentFileHeader::load(ar);
  uint64_t size = header.modelSize;
  if (size != ar.remaining())
    throw Archive::Exception(size > ar.remaining() ? "the document file ends inside the model"
                                                   : "the document file has data after the model");
  std::string_view bytes = ar.read(static_cast<size_t>(size), "the model");
  header.checkModel(bytes);
  Owner<ADocument> model = AArchive::loadAs<ADocument>(header.archiveOf(bytes));
  // Binding a read document needs the building module; without it the document cannot be
  // opened, which is said here rather than stopping the program later.
  if (!lookupDllFnc(kMauvelDll, "reloadLinkedInstances"))
    throw Archive::Exception(std::string("the building module ") + kMauvelDll +
                             " is missing or cannot be loaded (reloadLinkedInstances)");
  return model;
}

void MFCDoc::bindModel(Owner<ADocument> model) {
  DBG_ASSERT_MSG(!m_pADoc, "binding a model to a shell document that has one");
  // Bound and reopened while this object holds it, so that the windows it opens find it;
  // a failure on the way leaves this object without a model, as before.
  m_pADoc = model.get();
  try {
    m_pADoc->postLoadDocument(this, !m_firstLoad);
    m_pADoc->clearDocFailureInfo();
  } catch (...) {
    m_pADoc = nullptr;
    throw;
  }
  static_cast<void>(model.release());
  m_firstLoad = false;
  m_graphToBuild = true;
  m_pADoc->getUndoMgrForWrite()->enableUndo(false);
  m_pADoc->setIsUserChanging(true);
}

CArchive MFCDoc::readDocumentContents(const std::string& path) {
  try {
    std::unique_ptr<StorageRoot> root = openStorageForReading(path, kContentsStream);
    CArchive ar = readContents(*root, path);
    root->release();
    return ar;
  } catch (const StorageError& e) {
    throw Archive::Exception(storageReason(e));
  }
}

CArchive MFCDoc::readDocumentContents(StorageRoot& root, const std::string& path) {
  try {
    return readContents(root, path);
  } catch (const StorageError& e) {
    throw Archive::Exception(storageReason(e));
  }
}

void MFCDoc::writeDocumentContents(StorageRoot& root, std::string_view contents) {
  root.setClassId(kDocumentClassId);
  std::unique_ptr<StorageOutStream> out = root.createStream(kContentsStream);
  out->write(contents);
  // The stream is closed before its root is committed.
  out->close();
  out.reset();
  root.commit();
}

void MFCDoc::writeDocumentFile(const std::string& path, std::string_view contents, bool exclusive,
                               SaveLoadCause* cause) {
  CompoundFileRules rules;
  rules.exclusive = exclusive;
  rules.mayReplace = isDocumentFile;
  try {
    std::unique_ptr<StorageRoot> root = createCompoundFile(path, rules);
    writeDocumentContents(*root, contents);
  } catch (const StorageError& e) {
    if (cause) *cause = saveLoadCauseOf(e);
    throw Archive::Exception(storageReason(e));
  }
}

void MFCDoc::takeReadyModel(ADocument* model) {
  DeleteContents();
  m_pADoc = model;
  m_pADoc->postLoadDocument(this, !m_firstLoad);
  m_pADoc->clearDocFailureInfo();
  m_firstLoad = false;
  m_pADoc->getUndoMgrForWrite()->enableUndo(false);
  m_pADoc->setIsUserChanging(true);
  SetModifiedFlag(false);
}

ADocument* MFCDoc::releaseModel() {
  // The windows go first: their canvases still reach the model as they close.
  while (!m_views.isEmpty()) m_views.removeAt(m_views.size() - 1);
  ADocument* model = m_pADoc;
  m_pADoc = nullptr;
  return model;
}

void MFCDoc::closeDocument() {
  if (MFCDocTemplate* owner = m_pDocTemplate) {
    for (MFCDoc* doc : owner->documents())
      if (doc == this) {
        owner->closeDocument(this); // deletes this document
        return;
      }
  }
  DeleteContents();
  OnCloseDocument();
}

bool MFCDoc::OnOpenDocument(const AString& path) {
  DeleteContents();
  m_lastError.clear();
  // Read, then let go of the file at once: an open document holds no handle on its file,
  // and opening never writes to it.
  try {
    CArchive ar = readDocumentContents(fileNameBytes(path));
    Serialize(ar);
  } catch (const Archive::Exception& e) {
    DeleteContents();
    m_lastError = "Failed to open " + shortName(path) + ": " + e.what();
    return false;
  }
  SetModifiedFlag(false);
  SetPathName(path);
  return true;
}

bool MFCDoc::revertToFile(const AString& path) {
  m_lastError.clear();
  // The whole file is read and checked before this document lets go of anything: a file
  // that fails to read leaves the document, its model and its windows as they were.
  Owner<ADocument> fresh;
  try {
    CArchive ar = readDocumentContents(fileNameBytes(path));
    fresh = readModel(ar);
  } catch (const Archive::Exception& e) {
    m_lastError = "Failed to revert to " + shortName(path) + ": " + e.what();
    return false;
  }
  // The windows close with the model they show; the old model is kept until the new one
  // is bound, and comes back should binding fail.
  ADocument* old = releaseModel();
  try {
    bindModel(std::move(fresh));
  } catch (const Archive::Exception& e) {
    m_pADoc = old;
    m_lastError = "Failed to revert to " + shortName(path) + ": " + e.what();
    return false;
  }
  ADocument::destroyADocument(old);
  SetModifiedFlag(false);
  SetPathName(path);
  return true;
}

bool MFCDoc::openDocumentFrom(StorageRoot& root, const AString& path) {
  DeleteContents();
  m_lastError.clear();
  try {
    CArchive ar = readDocumentContents(root, fileNameBytes(path));
    root.release();
    Serialize(ar);
  } catch (const Archive::Exception& e) {
    root.release();
    DeleteContents();
    m_lastError = "Failed to open " + shortName(path) + ": " + e.what();
    return false;
  }
  SetModifiedFlag(false);
  SetPathName(path);
  return true;
}

bool MFCDoc::OnSaveDocument(const AString& path) { return saveDocument(path, false); }

bool MFCDoc::saveDocument(const AString& path, bool exclusive) {
  CompoundFileRules rules;
  rules.exclusive = exclusive;
  rules.mayReplace = isDocumentFile;
  return saveDocumentTo(*createCompoundFile(fileNameBytes(path), rules), path);
}

bool MFCDoc::saveDocumentTo(StorageRoot& root, const AString& path) {
  m_lastError.clear();
  m_lastCause = SaveLoadCause::kOther;
  if (!m_pADoc) {
    m_lastError = "Failed to save " + shortName(path) + ": the document holds no model";
    return false;
  }
  // The path and the modified flag change only once the whole file is in place.
  try {
    CArchive ar(CArchive::store);
    Serialize(ar);
    writeDocumentContents(root, ar.getBuffer());
  } catch (const Archive::Exception& e) {
    root.release();
    m_lastError = "Failed to save " + shortName(path) + ": " + e.what();
    return false;
  } catch (const StorageError& e) {
    root.release();
    m_lastError = "Failed to save " + shortName(path) + ": " + storageReason(e);
    m_lastCause = saveLoadCauseOf(e);
    return false;
  }
  root.release();
  SetPathName(path);
  m_pADoc->getUndoMgrForWrite()->setCurrSaveLoc();
  SetModifiedFlag(false);
  return true;
}

void MFCDoc::ReportSaveLoadException(const AString& path, bool saving,
                                     unsigned defaultMessage) const {
  reportSaveLoadFailure(path, m_lastError, m_lastCause, saving, defaultMessage);
}

CView* MFCDoc::addView(Owner<CView> view) {
  CView* added = view.get();
  m_views.append(std::move(view));
  return added;
}

void MFCDoc::removeView(CView* view) {
  if (view && view == m_pEditingView) m_pEditingView = nullptr;
  int index = m_views.find(view);
  if (index >= 0) m_views.removeAt(index);
}

void MFCDoc::updateAllViews(CView* sender, long hint, AObject*) {
  ++m_updateAllViewsCount;
  m_lastUpdateHint = hint;
  updateViewWindows(this, sender, hint);
  // The browser's tree is a view of the document too, kept in the main frame's frame.
  MFCMainFrame* main = MFCMainFrame::get();
  MFCDockableFrame* browser = main ? main->getProjectBrowserFrame() : nullptr;
  if (MFCTreeView* tree = browser ? browser->getTreeView() : nullptr;
      tree && tree->GetDocument() == this)
    tree->OnUpdate();
}

namespace {
constexpr uint32_t kNoEditor = 0xFFFFFFFFu;

uint32_t docTailUid() {
  Editor* tail = getDocEditMgr()->getTailEditor();
  return tail ? tail->getUID() : kNoEditor;
}

// Commands that may follow while transient elements remain: none, Modify, the two pastes,
// Roof and Extrusion.
bool keepsTransients(int command) {
  for (int c : {0, cmd::kModify, cmd::kPaste, cmd::kPasteAligned, cmd::kRoof, cmd::kExtrusion})
    if (command == c) return true;
  return false;
}
} // namespace

void MFCDoc::setRestart(int action, bool required) {
  if (action >= 1) return;
  int command = 0;
  if (action == 0) {
    m_restartCommand = 0;
    m_restartRequired = false;
    m_restartTailUid = kNoEditor;
    return;
  }
  if (action == -3) {
    EditMgr* stack = getDocEditMgr();
    if (!stack->getRoot()) return;
    command = stack->getRestartCommand();
  } else if (action == -1) {
    command = cmd::kModify;
  } else if (action < -32767) {
    command = -action;
  } else {
    dbgWarn(__LINE__, __FILE__, "Unknown restartAction");
    return;
  }
  const bool requiredPending = m_restartRequired && m_restartCommand != 0;
  if (requiredPending && !required) return;
  if (requiredPending && required)
    dbgWarn(__LINE__, __FILE__, "mutliple required restart not allowed");
  m_restartCommand = command;
  m_restartRequired = required;
  m_restartTailUid = docTailUid();
}

int MFCDoc::getRestartCommand() const {
  EditMgr* stack = getDocEditMgr();
  if (Editor* tail = stack->getTailEditor()) {
    Canvas* canvas = tail->getCanvas();
    if (!canvas || canvas->getADocument() == m_pADoc) return stack->getRestartCommand();
  }
  return m_restartCommand;
}

void MFCDoc::endEditing(int action) {
  setRestart(action, false);
  MFCView* view = m_pEditingView ? m_pEditingView : getActiveMFCView();
  Canvas* canvas = view && view->GetDocument() == this ? view->getCanvas() : nullptr;
  // The stacks are the process's: only a tool that runs in this document is ended.
  auto ofThisDocument = [this, canvas](EditMgr* stack) {
    Editor* tail = stack->getTailEditor();
    if (!tail) return false;
    Canvas* running = tail->getCanvas() ? tail->getCanvas() : canvas;
    return !running || running->getADocument() == m_pADoc;
  };
  if (ofThisDocument(getViewEditMgr())) {
    getViewEditMgr()->killEditors(canvas);
    if (view) view->refreshPrompt();
  }
  if (ofThisDocument(getDocEditMgr())) {
    getDocEditMgr()->killEditors(canvas);
    if (view) view->refreshPrompt();
  }
  m_pEditingView = nullptr;
  if (m_pADoc && !keepsTransients(m_restartCommand)) m_pADoc->assertNoTransients();
}

void MFCDoc::onIdle() {
  // A model just bound built its graph as it was bound; whatever still left it out of date
  // (its graph cleared since, say) is brought up to date here, between the user's actions,
  // so that the first edit finds it ready. Not while a transaction is open, where the model
  // may be part way through a change.
  if (m_graphToBuild && m_pADoc && !m_pADoc->getUndoMgr()->isInATransaction()) {
    m_graphToBuild = false;
    getUpdatedElemDep(m_pADoc);
  }
  if (m_restartCommand != 0 && m_restartTailUid != kNoEditor && docTailUid() == m_restartTailUid)
    endEditing(1);
  if (getDocEditMgr()->getRoot()) return;
  if (m_restartCommand == 0) return;
  const int command = m_restartCommand;
  if (isCommandEnabled(this, command)) {
    postCommand(static_cast<unsigned>(command));
    setRestart(0, false);
    return;
  }
  if (m_pADoc && m_pADoc->isInFailureMode()) return;
  const int fallback = getMainFrameDefaultCommand();
  setRestart(0, false);
  if (command != fallback) m_restartCommand = fallback;
}

void MFCDoc::OnEditUndo() {
  if (!m_pADoc) return;
  UndoMgrInterface* undo = m_pADoc->getUndoMgrForWrite();
  bool wasClean = undo->isTransactionClean();
  endEditing(-3);
  if (wasClean) undo->undoTransactions(1);
}

void MFCDoc::OnEditRedo() {
  if (m_pADoc) m_pADoc->getUndoMgrForWrite()->redoTransactions(1);
}

void MFCDoc::OnSimulateMultiUndo() {
  if (m_pADoc) m_pADoc->getUndoMgrForWrite()->performMultiUndo(true, 0);
}

void MFCDoc::OnSimulateMultiRedo() {
  if (m_pADoc) m_pADoc->getUndoMgrForWrite()->performMultiUndo(false, 0);
}

AString MFCDoc::getUndoMenuText() const {
  // While a tool has changed the model inside its transaction, Undo aborts the tool.
  if (m_pADoc && !m_pADoc->getUndoMgr()->isTransactionClean()) return AString::loadString(38660);
  AString name = m_pADoc ? m_pADoc->getUndoMgr()->getUndoTransactionName(0) : AString();
  return AString::format(AString::loadString(33039).c_str(), name.c_str());
}

AString MFCDoc::getRedoMenuText() const {
  AString name = m_pADoc ? m_pADoc->getUndoMgr()->getRedoTransactionName(0) : AString();
  return AString::format(AString::loadString(33040).c_str(), name.c_str());
}

void MFCDoc::setAppendedSaveName(bool on, const AString& text) {
  m_appendToSaveName = on;
  m_appendedSaveText = text;
}

AString MFCDoc::getProposedSaveName() const {
  // In bytes, as the system names files: a name that is not UTF-8 keeps its bytes.
  std::string name = fileNameBytes(m_pathName);
  // An unsaved document is proposed in the temporary folder; with none usable (TMPDIR
  // naming no folder), nothing is proposed.
  if (name.empty()) {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) return AString();
    name = (temp / kUnsavedName).string();
  }
  if (!m_appendToSaveName) return fileNameFromBytes(name);
  // Before the extension's dot, unless the file name starts with it; else at the end.
  size_t fileStart = name.find_last_of('/');
  fileStart = fileStart == std::string::npos ? 0 : fileStart + 1;
  size_t dot = name.rfind('.');
  std::string appended = fileNameBytes(m_appendedSaveText);
  if (dot != std::string::npos && dot > fileStart)
    name.insert(dot, appended);
  else
    name += appended;
  return fileNameFromBytes(name);
}

bool MFCDoc::onFileSaveAs() {
  m_lastError.clear();
  if (!m_pADoc) return false;
  if (refuseCorruptSave()) return false;
  // The recovery copy (a proposal with an appended text) is saved under the proposed name
  // without a question; any other Save As asks for the name.
  if (!m_appendToSaveName) return DoSave(AString(), true);
  if (!m_pathName.isEmpty()) return saveDocument(getProposedSaveName(), false);
  // In the shared temporary folder nothing is ever replaced: the first free name is taken.
  const std::string proposal = fileNameBytes(getProposedSaveName());
  if (proposal.empty()) {
    m_lastError = "there is no temporary folder to save in";
    return false;
  }
  const size_t dot = proposal.rfind('.');
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    std::string name =
        n == 1 ? proposal
               : proposal.substr(0, dot) + " " + std::to_string(n) + proposal.substr(dot);
    if (saveDocument(fileNameFromBytes(name), true)) return true;
    if (m_lastError.find("the file exists") == std::string::npos) return false;
  }
  return false;
}
