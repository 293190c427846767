// The start of a merge and the document's merge mode: the Merge command, the start from a
// file (also reached from a save over a file changed elsewhere), the link between the two
// documents, and the entry into and exit from merge mode that undoing and redoing the
// start go through. The merge itself is the exchange layer's (ShellMerge.h).
#include "shell/document/MFCDoc.h"
#include "shell/document/MergeBookend.h"

#include "frame/MessageBox.h"
#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/UpgradeElementHistorySet.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCDocManager.h"
#include "shell/application/MFCDocTemplate.h"
#include "shell/application/ShellExtensions.h"
#include "tarnel/AutoName.h"
#include "tarnel/Debug.h"
#include "tarnel/Options.h"
#include "undo/UndoItem.h"
#include "undo/UndoMgr.h"
#include "undo/UndoMgrInterface.h"

namespace {

constexpr int kBeginMerge = 38639;
constexpr int kMergeReferenceTitle = 38637;
constexpr int kNoSharedHistory = 10655;
constexpr int kYourVersion = 38592;
constexpr int kUnsavedChangesLost = 38638;
constexpr int kAlreadyMerging = 38644;
constexpr int kCannotMergeInSketch = 10672;
constexpr unsigned kMergeDialogTitle = 10664;
// OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST
constexpr unsigned kMergeDialogFlags = 0x4 | 0x800 | 0x1000;
// Both models' views are updated in full when merge mode starts or ends.
constexpr long kFullUpdate = 1;

ShellMergeMaker& mergeMaker() {
  static ShellMergeMaker maker;
  return maker;
}

int messageBox(unsigned id, unsigned style, const AString& first = AString(),
               const AString& second = AString()) {
  MessageBoxIdScope named(id);
  return AfxMessageBox(
      AString::format(AString::loadString(id).c_str(), first.c_str(), second.c_str()), style);
}

} // namespace

MergeBookend::MergeBookend(MFCDoc* doc, UpgradeElementHistorySet* liveHistories)
    : m_pDoc(doc), m_pLive(liveHistories) {
  if (m_pLive) {
    m_pSaved.reset(new UpgradeElementHistorySet);
    m_pSaved->m_set = m_pLive->m_set;
  }
}

MergeBookend::~MergeBookend() {
  if (m_pOther) ADocument::destroyADocument(m_pOther);
  m_pSaved.reset();
  m_pMerge.reset();
}

void MergeBookend::undo(bool swap) {
  if (m_pSaved && m_pLive) m_pLive->swap(*m_pSaved);
  if (m_pOther) {
    m_pDoc->enterMergeMode(m_pOther, m_pMerge);
  } else if (m_pDoc->isInMerge()) {
    // An aborted start that never entered merge mode has nothing to close or keep.
    if (swap)
      m_pDoc->leaveMergeMode(&m_pOther, &m_pMerge);
    else
      m_pDoc->leaveMergeMode(nullptr, nullptr);
  }
  m_pDoc->activateOwnCanvas();
}

void setShellMergeMaker(ShellMergeMaker maker) { mergeMaker() = std::move(maker); }
const ShellMergeMaker& getShellMergeMaker() { return mergeMaker(); }

ADocumentMerge* MFCDoc::merge() const {
  ShellMerge* running = getMerge();
  return running ? running->documentMerge() : nullptr;
}

void MFCDoc::takeMerge(Owner<ShellMerge> merge) { m_pMerge = std::move(merge); }

void MFCDoc::linkMergePartner(MFCDoc* other) {
  DBG_ASSERT_MSG(!isInMerge() && !other->isInMerge(),
                 "linking documents that are in a merge already");
  other->m_isMergeReference = true;
  m_pMergePartner = other;
  other->m_pMergePartner = this;
  SetModifiedFlag(true);
  other->SetModifiedFlag(true);
  other->setTitle(AString::loadString(kMergeReferenceTitle));
}

void MFCDoc::leaveMergeMode(ADocument** keepOther, Owner<ShellMerge>* keepMerge) {
  if (ShellMerge* running = m_pMerge.get()) running->removeImageClickCallbacks();
  DBG_ASSERT_MSG(!m_isMergeReference,
                 "the reference document leaves merge mode through its partner");
  if (MFCDoc* partner = m_pMergePartner) {
    ADocument* kept = nullptr;
    if (keepOther && partner->m_pADoc) {
      // The reference model stays for a redo; its window states go with it.
      partner->m_pADoc->preStoreDocument();
      kept = partner->releaseModel();
      kept->getUndoMgrForWrite()->disableUndo(false);
    }
    partner->m_pMergePartner = nullptr;
    partner->m_isMergeReference = false;
    m_pMergePartner = nullptr;
    if (m_pMerge && partner->m_pADoc) m_pMerge->applyStyleOverrider(partner->m_pADoc, false);
    partner->closeDocument();
    if (keepOther) *keepOther = kept;
  }
  m_pMergePartner = nullptr;
  if (m_pMerge && m_pADoc) m_pMerge->applyStyleOverrider(m_pADoc, false);
  if (keepMerge)
    *keepMerge = std::move(m_pMerge);
  else
    m_pMerge.reset();
  updateAllViews(nullptr, kFullUpdate, nullptr);
  updateToolbarAndMenu();
}

void MFCDoc::enterMergeMode(ADocument*& other, Owner<ShellMerge>& merge) {
  MFCDocTemplate* docTemplate = getDocTemplate();
  DBG_ASSERT_MSG(docTemplate, "a document in a merge has its template");
  // The kept model gets a window of its own again, under no path: nothing of it enters
  // the recent files.
  MFCDoc* reference = docTemplate->openReadyDocument(other);
  other = nullptr;
  if (!reference) return;
  linkMergePartner(reference);
  m_pMerge = std::move(merge);
  m_pMerge->setOtherDoc(reference);
  m_pMerge->applyStyleOverrider(m_pADoc, true);
  m_pMerge->applyStyleOverrider(reference->m_pADoc, true);
  updateAllViews(nullptr, kFullUpdate, nullptr);
  reference->updateAllViews(nullptr, kFullUpdate, nullptr);
  updateToolbarAndMenu();
  m_restartCommand = cmd::kModify;
  reference->m_restartCommand = cmd::kModify;
  m_pMerge->installImageClickCallbacks();
}

void MFCDoc::onMerge() {
  DBG_ASSERT_MSG(!isInMerge(), "the Merge command is disabled while the document merges");
  MFCDocTemplate* docTemplate = getDocTemplate();
  if (!docTemplate) return;
  const AString ext = docTemplate->getDocString(MFCDocTemplate::FilterExt);
  ShellDialogData data;
  data.file.titleId = kMergeDialogTitle;
  data.file.flags = kMergeDialogFlags;
  data.file.open = true;
  data.file.journaled = true;
  data.file.defaultExtension = AString(ext.wstr().empty() ? std::wstring() : ext.wstr().substr(1));
  data.file.filter = AString(docTemplate->getDocString(MFCDocTemplate::FilterName).wstr() + L"|*" +
                             ext.wstr() + L"||");
  const AString projectFolder = Options::instance().getProjectPath();
  if (!projectFolder.isEmpty()) AutoName::setCurrentDirectory(projectFolder);
  const int answer = runShellDialog(ShellDialog::FileName, data);
  // The chooser leaves the program in the folder the file was chosen in, which the next
  // Merge or Open starts from.
  if (answer == IDOK && !data.file.path.isEmpty())
    AutoName::currentDirectoryFromFile(data.file.path);
  Options::instance().setProjectPath(AutoName::currentDirectory());
  if (answer == IDOK && !data.file.path.isEmpty()) mergeWithFile(data.file.path, true, true);
}

bool MFCDoc::mergeWithFile(const AString& givenPath, bool lookForOpenCopy, bool pathDiffers) {
  if (!m_pADoc) return false;
  if (m_pADoc->inSketchMode()) {
    messageBox(kCannotMergeInSketch, MB_OK);
    return false;
  }
  // A document takes part in one merge at a time: starting another (a save over a file
  // changed elsewhere offers it) would drop the running merge with its block still open.
  if (isInMerge()) {
    messageBox(kAlreadyMerging, MB_OK, GetPathName());
    return false;
  }
  if (!getShellMergeMaker()) {
    dbgWarn(__LINE__, __FILE__, "no merge is available", "the file is not merged");
    return false;
  }
  const AString path = MFCDocManager::expandPathName(givenPath);
  const bool sameFile = path == GetPathName();
  MFCDocTemplate* docTemplate = getDocTemplate();
  if (!docTemplate) return false;

  MFCDoc* other = nullptr;
  MFCApp* app = MFCApp::get();
  MFCDocManager* manager = app ? app->getDocManager() : nullptr;
  if (lookForOpenCopy && !sameFile && manager) other = manager->findOpenedDocument(path);
  if (other) {
    if (other->getDocTemplate() != docTemplate) {
      messageBox(kNoSharedHistory, MB_OK, GetPathName(), other->GetPathName());
      return false;
    }
    // A copy that runs a merge of its own cannot be the reference of this one.
    if (other->isInMerge() || other == this) {
      messageBox(kAlreadyMerging, MB_OK, other->GetPathName());
      return false;
    }
    if (!MFCDocManager::documentIsSameAsFile(other) && other->IsModified() &&
        messageBox(kUnsavedChangesLost, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2,
                   other->GetPathName()) == IDNO)
      return false;
    // A copy whose file no longer reads is not merged; it keeps what it held.
    if (!MFCDocManager::revertDocument(other, path)) return false;
  } else {
    other = docTemplate->OpenDocumentFile(path, true);
    if (!other) return false;
  }
  if (!other->m_pADoc) return false;

  Owner<ShellMerge> merge = getShellMergeMaker()(this, other, pathDiffers);
  if (!merge) return false;
  UndoMgrInterface* undo = m_pADoc->getUndoMgrForWrite();
  undo->beginUndoTransactionBlock();
  m_pADoc->beginUndoTransaction(kBeginMerge, ElementId(), false);
  if (auto* records = dynamic_cast<UndoMgr*>(undo))
    records->addUndoItem(Owner<UndoItem>(
        new MergeBookend(this, &m_pADoc->getElemTableForWrite().getUpgradeHistoriesForWrite())));
  m_pMerge = std::move(merge);

  m_pMerge->createElementCorrespondence();
  if (m_pMerge->findChangesAndConflicts() == ShellMerge::kNoSharedHistory) {
    messageBox(kNoSharedHistory, MB_OK,
               sameFile ? AString::loadString(kYourVersion) : GetPathName(), other->GetPathName());
    m_pADoc->endOrAbortUndoTransaction(EoaType::kEnd, kBeginMerge);
    undo->endOrAbortUndoTransactionBlock(EoaType::kAbort, false);
    m_pMerge.reset();
    return false;
  }

  linkMergePartner(other);
  ADocument* theirs = other->m_pADoc;
  UndoMgrInterface* theirUndo = theirs->getUndoMgrForWrite();
  theirUndo->flushUndoManager();
  theirUndo->beginUndoTransactionBlock();
  theirs->beginUndoTransaction(kBeginMerge, ElementId(), false);
  m_pADoc->endEpisode(false);
  theirs->endEpisode(true);
  // Each step runs for the active side first, then for the other, before the next step.
  m_pMerge->importEpisodes(1, m_pADoc, theirs);
  m_pMerge->importEpisodes(0, theirs, m_pADoc);
  m_pMerge->mergeStyleSettings(1, m_pADoc, theirs);
  m_pMerge->mergeStyleSettings(0, theirs, m_pADoc);
  m_pMerge->reserveGhostIds(1, m_pADoc, theirs);
  m_pMerge->reserveGhostIds(0, theirs, nullptr);
  m_pMerge->collectChangesPerView(1, m_pADoc);
  m_pMerge->collectChangesPerView(0, theirs);
  m_pMerge->createUnpairedGhosts(1, m_pADoc, theirs);
  m_pMerge->createUnpairedGhosts(0, theirs, m_pADoc);
  m_pMerge->createPairedGhosts(1, m_pADoc, theirs);
  m_pMerge->createPairedGhosts(0, theirs, m_pADoc);
  m_pADoc->endOrAbortUndoTransaction(EoaType::kEnd, kBeginMerge);
  theirs->endOrAbortUndoTransaction(EoaType::kEnd, kBeginMerge);
  theirUndo->endOrAbortUndoTransactionBlock(EoaType::kEnd, false);
  theirUndo->flushUndoManager();

  updateToolbarAndMenu();
  m_pMerge->applyStyleOverrider(m_pADoc, true);
  m_pMerge->applyStyleOverrider(theirs, true);
  updateAllViews(nullptr, kFullUpdate, nullptr);
  other->updateAllViews(nullptr, kFullUpdate, nullptr);
  m_restartCommand = cmd::kModify;
  other->m_restartCommand = cmd::kModify;
  activateOwnCanvas();
  m_pMerge->installImageClickCallbacks();
  // The active model's block stays open while the merge runs: the merge ends or aborts it.
  return true;
}
