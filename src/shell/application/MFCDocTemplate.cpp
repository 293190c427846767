// Document templates.

#include "shell/application/MFCDocTemplate.h"

#include "model/ADocument.h"
#include "model/DocumentHistory.h"
#include "shell/application/ShellExtensions.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/document/BogusMFCDoc.h"
#include "shell/document/MFCDoc.h"
#include "shell/document/MFCFamDoc.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/FileName.h"

#include <cwctype>
#include <filesystem>

namespace {
std::wstring lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}
// Without a template the user chooses the unit system: Imperial is the dialog's OK, and
// anything else (Metric, Escape, no dialogs at all) is metric.
UnitsType askInitialUnits() {
  ShellDialogData data;
  return runShellDialog(ShellDialog::InitialUnits, data) == IDOK ? UT_Imperial : UT_Metric;
}
// The debug switch that shows family templates.
constexpr int kFamilyTemplatesVisible = 16;
} // namespace

MFCDocTemplate::MFCDocTemplate(unsigned menuId, unsigned documentStringId, bool forTemplateFiles,
                               int viewKind)
    : m_menuId(menuId), m_forTemplateFiles(forTemplateFiles), m_viewKind(viewKind) {
  const std::wstring text = AString::loadString(static_cast<int>(documentStringId)).wstr();
  size_t start = 0;
  while (true) {
    size_t lf = text.find(L'\n', start);
    m_strings.push_back(
        AString(text.substr(start, lf == std::wstring::npos ? std::wstring::npos : lf - start)));
    if (lf == std::wstring::npos) break;
    start = lf + 1;
  }
}

MFCDocTemplate::~MFCDocTemplate() {
  if (m_pReadyDocument) ADocument::destroyADocument(m_pReadyDocument);
}

AString MFCDocTemplate::getDocString(DocString which) const {
  const size_t i = static_cast<size_t>(which);
  return i < m_strings.size() ? m_strings[i] : AString();
}

MatchConfidence MFCDocTemplate::MatchDocType(const AString& path, MFCDoc** open) const {
  if (open) *open = nullptr;
  std::error_code ec;
  for (MFCDoc* doc : documents())
    if (!doc->GetPathName().isEmpty() &&
        std::filesystem::equivalent(fileNameBytes(doc->GetPathName()), fileNameBytes(path), ec)) {
      if (open) *open = doc;
      return MatchConfidence::YesAlreadyOpen;
    }
  const AString ext = getDocString(FilterExt);
  const std::wstring p = lower(path.wstr());
  const std::wstring e = lower(ext.wstr());
  if (!e.empty() && p.size() > e.size() && p.compare(p.size() - e.size(), e.size(), e) == 0)
    return MatchConfidence::YesAttemptNative;
  // A file of another type: the framework would try it; this template never does.
  return MatchConfidence::NoAttempt;
}

MFCDoc* MFCDocTemplate::OpenDocumentFile(const AString& path, bool makeVisible) {
  m_lastError.clear();
  if (!isUserVisible()) {
    m_lastError = "this kind of document is not available";
    return nullptr;
  }
  // An open may open another of this template's documents on its way (a linked file): the
  // outer open's document and frame wait meanwhile.
  Owner<MFCDoc> outerDocument = std::move(m_pOpening);
  Owner<MFCChildFrame> outerFrame = std::move(m_pOpeningFrame);
  auto* doc = static_cast<MFCDoc*>(openDocumentInFrame(path, makeVisible));
  // A frame no view window took (a document that shows no view, or an open while loading)
  // goes with the open.
  m_pOpeningFrame.reset();
  m_pOpening = std::move(outerDocument);
  m_pOpeningFrame = std::move(outerFrame);
  return doc;
}

CCmdTarget* MFCDocTemplate::createDocumentToOpen() {
  m_pOpening.reset(CreateNewDocument());
  m_pOpening->setDocTemplate(this);
  return m_pOpening.get();
}

CFrameWnd* MFCDocTemplate::CreateNewFrame(CCmdTarget* document, CFrameWnd*) {
  // Shown at its initial update, not before.
  m_pOpeningFrame.reset(new MFCChildFrame(static_cast<MFCDoc*>(document), false));
  return m_pOpeningFrame.get();
}

bool MFCDocTemplate::startOrReadDocument(CCmdTarget* document, const AString& path) {
  auto* doc = static_cast<MFCDoc*>(document);
  bool ok;
  if (!path.isEmpty()) {
    ok = doc->OnOpenDocument(path);
    if (ok) doc->SetPathName(path);
  } else {
    ok = openNewDocument(*doc);
    // The framework's default title of a new document.
    if (ok) doc->SetTitle(AString(L"Untitled"));
  }
  if (!ok) m_lastError = doc->getLastError();
  return ok;
}

void MFCDocTemplate::discardFailedOpen(CCmdTarget*, CFrameWnd*) {
  m_pOpeningFrame.reset();
  m_pOpening.reset();
}

void MFCDocTemplate::keepOpenedDocument(CCmdTarget*) { m_documents.append(std::move(m_pOpening)); }

void MFCDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CCmdTarget* document, bool makeVisible) {
  // A document read for its contents (a family to load, a merge's partner) gets no window.
  if (m_loading) return;
  auto* child = static_cast<MFCChildFrame*>(frame);
  auto* doc = static_cast<MFCDoc*>(document);
  ADocument* model = doc->getADocument();
  // The frame's client: a window of the template's view class, for the view the document
  // reserved for its first window. A document that reserved none shows no view: its frame
  // stays empty and its commands reach it directly.
  if (model && model->getDBViewIdForNextWindow().isValid() && m_pOpeningFrame.get() == child) {
    MFCChildFrame::reserveForNextView(std::move(m_pOpeningFrame));
    doc->createWindowOfKind(m_viewKind);
    if (Owner<MFCChildFrame> unclaimed = MFCChildFrame::takeFrameForNextView())
      m_pOpeningFrame = std::move(unclaimed);
  }
  CMultiDocTemplate::InitialUpdateFrame(frame, document, makeVisible);
  replaceView(child, makeVisible);
}

CView* MFCDocTemplate::replaceView(MFCChildFrame* frame, bool makeVisible) {
  CView* view = frame->getView();
  if (!view) return nullptr;
  MFCDoc* doc = view->GetDocument();
  DBG_ASSERT_MSG(doc, "a document's frame holds a view of its document");
  if (getCanvasBaseOfView(view)) return view;
  ADocument* model = doc->getADocument();
  if (!model || !model->getDBViewIdForNextWindow().isValid()) return view;
  // The window kind of the view the document reserved, in the same frame and place.
  const int kind = static_cast<int>(model->getViewDataTypeForNextWindow());
  const WindowRect place = view->getFrameRect();
  MFCChildFrame::reserveForNextView(view->releaseFrame());
  CView* replacement = doc->createWindowOfKind(kind);
  Owner<MFCChildFrame> unclaimed = MFCChildFrame::takeFrameForNextView();
  if (!replacement) {
    // No layer makes that kind: the window keeps its frame and stays as it was.
    view->adoptFrame(std::move(unclaimed));
    return view;
  }
  model->setDBViewIdForNextWindow(ElementId());
  if (getActiveCView() == view) setActiveCView(nullptr);
  doc->removeView(view);
  replacement->moveWindow(place, false);
  // The frame is the replacement's now; a window that made a frame of its own shows in
  // that one, and the frame left over goes.
  if (MFCChildFrame* shown = replacement->getChildFrame())
    shown->InitialUpdateFrame(doc, makeVisible);
  doc->onActivateDoc(nullptr);
  return replacement;
}

MFCDoc* MFCDocTemplate::CreateNewDocument() const {
  if (m_loadHeadersOnly) return new BogusMFCDoc;
  if (isFamilyTemplate()) return new MFCFamDoc;
  return new MFCDoc;
}

bool MFCDocTemplate::openNewDocument(MFCDoc& doc) const {
  // A template file that is gone makes a new document as if none were set.
  AString templateFile = m_templateFileName;
  std::error_code ec;
  if (!templateFile.isEmpty() && !std::filesystem::is_regular_file(fileNameBytes(templateFile), ec))
    templateFile = AString();
  if (templateFile.isEmpty()) return doc.OnNewDocument(askInitialUnits());
  // A new document starts as an untitled copy of the template file, whose first episode
  // it does not keep: its own first episode is the one it starts with.
  if (!doc.OnOpenDocument(templateFile)) return false;
  doc.SetPathName(AString());
  doc.SetModifiedFlag(false);
  ADocument* model = doc.getADocument();
  model->getHistoryForWrite().clearFirstEpisode();
  model->getHistoryForWrite().markCurrentEpisodeUsed();
  if (auto* family = dynamic_cast<MFCFamDoc*>(&doc)) return family->makeNewFamily(templateFile);
  return true;
}

MFCDoc* MFCDocTemplate::openReadyDocument(ADocument* model) {
  Owner<MFCDoc> doc(new MFCDoc);
  doc->setDocTemplate(this);
  doc->takeReadyModel(model);
  MFCDoc* raw = doc.get();
  m_documents.append(std::move(doc));
  return raw;
}

MFCDoc* MFCDocTemplate::accessDocumentFile(const AString& path) {
  const bool previous = m_loading;
  m_loading = true;
  MFCDoc* doc = OpenDocumentFile(path, false);
  m_loading = previous;
  return doc;
}

void MFCDocTemplate::releaseAccessedDocument(MFCDoc* doc) { closeDocument(doc); }

void MFCDocTemplate::closeDocument(MFCDoc* doc) {
  for (int i = 0; i < m_documents.size(); ++i)
    if (m_documents[i] == doc) {
      m_documents.removeAt(i);
      return;
    }
}

void MFCDocTemplate::acquireReadyDocument(ADocument* doc) {
  if (m_pReadyDocument) ADocument::destroyADocument(m_pReadyDocument);
  m_pReadyDocument = doc;
}

ADocument* MFCDocTemplate::relinquishReadyDocument() {
  ADocument* doc = m_pReadyDocument;
  m_pReadyDocument = nullptr;
  return doc;
}

std::vector<MFCDoc*> MFCDocTemplate::documents() const {
  std::vector<MFCDoc*> out;
  for (int i = 0; i < m_documents.size(); ++i) out.push_back(m_documents[i]);
  return out;
}

bool MFCFamDocTemplate::isUserVisible() const {
  return !isForTemplateFiles() || DebugModeTable::isSet(kFamilyTemplatesVisible);
}

bool isFamilyTemplate(const MFCDocTemplate* t) { return t && t->isFamilyTemplate(); }
