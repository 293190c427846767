// Document templates.

#include "shell/MFCDocTemplate.h"

#include "model/ADocument.h"
#include "model/DocumentHistory.h"
#include "shell/BogusMFCDoc.h"
#include "shell/MFCDoc.h"
#include "shell/MFCFamDoc.h"
#include "shell/ShellExtensions.h"
#include "tarnel/FileName.h"
#include "tarnel/DebugModeTable.h"

#include <cwctype>
#include <filesystem>

namespace {
// Creates, opens, lists and closes the documents of one kind. OpenDocumentFile makes a document
// object to suit the template's settings, loads a file into it or starts a new one, and adds it to
// m_documents only if that succeeded; the template then owns it until closeDocument removes it.
// MatchDocType tells a caller whether a path is already open here or has the template's extension.
// Apart from that list, m_pReadyDocument holds one model that the template owns until
// relinquishReadyDocument hands it out.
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
  // The resource text is split at line feeds, and getDocString uses a piece's position as its
  // index. Empty pieces therefore keep their place: "a\n\nb" gives "a", "" and "b".
  const std::wstring text = AString::loadString(static_cast<int>(documentStringId)).wstr();
  size_t start = 0;
  while (true) {
    size_t lf = text.find(L'\n', start);
    m_strings.push_back(AString(text.substr(start, lf == std::wstring::npos ? std::wstring::npos : lf - start)));
    if (lf == std::wstring::npos) break;
    start = lf + 1;
  }
}

MFCDocTemplate::~MFCDocTemplate() {
  if (m_pReadyDocument) ADocument::destroyADocument(m_pReadyDocument);
}

AString MFCDocTemplate::getDocString(DocString which) const {
  const size_t i = static_cast<size_t>(which);
  // A resource with fewer pieces than DocString has values answers an empty string for the rest.
  return i < m_strings.size() ? m_strings[i] : AString();
}

MatchConfidence MFCDocTemplate::MatchDocType(const AString& path, MFCDoc** open) const {
  if (open) *open = nullptr;
  std::error_code ec;
  // Documents without a path are skipped. The comparison is of the files themselves, so another
  // spelling of the same path still matches, and the error_code overload answers false instead of
  // throwing when a file is missing.
  for (MFCDoc* doc : documents())
    if (!doc->GetPathName().isEmpty() &&
        std::filesystem::equivalent(doc->GetPathName().astr(), path.astr(), ec)) {
      if (open) *open = doc;
      return MatchConfidence::YesAlreadyOpen;
    }
  const AString ext = getDocString(FilterExt);
  const std::wstring p = lower(path.wstr());
  const std::wstring e = lower(ext.wstr());
  // The path must be longer than the extension, so a name made of the extension alone does not
  // match, and a template without an extension matches nothing here.
  if (!e.empty() && p.size() > e.size() && p.compare(p.size() - e.size(), e.size(), e) == 0)
    return MatchConfidence::YesAttemptNative;
  // A file of another type: the framework would try it; this template never does.
  return MatchConfidence::NoAttempt;
}

MFCDoc* MFCDocTemplate::OpenDocumentFile(const AString& path, bool) {
  m_lastError.clear();
  if (!isUserVisible()) {
    m_lastError = "this kind of document is not available";
    return nullptr;
  }
  Owner<MFCDoc> doc(CreateNewDocument());
  doc->setDocTemplate(this);
  bool ok;
  if (!path.isEmpty()) {
    ok = doc->OnOpenDocument(path);
    // The path is set only once the file has loaded.
    if (ok) doc->SetPathName(path);
  } else {
    ok = openNewDocument(*doc);
  }
  if (!ok) {
    // The error text is fetched now because the document dies with its Owner on return.
    m_lastError = doc->getLastError();
    return nullptr;
  }
  // The plain pointer is taken before the move, which leaves the local Owner empty.
  MFCDoc* raw = doc.get();
  m_documents.append(std::move(doc));
  return raw;
}

MFCDoc* MFCDocTemplate::CreateNewDocument() const {
  // Loading headers only takes precedence, even for a family template.
  if (m_loadHeadersOnly) return new BogusMFCDoc;
  if (isFamilyTemplate()) return new MFCFamDoc;
  return new MFCDoc;
}

bool MFCDocTemplate::openNewDocument(MFCDoc& doc) const {
  // A template file that is gone makes a new document as if none were set.
  AString templateFile = m_templateFileName;
  std::error_code ec;
  // A directory or a path that cannot be examined counts as gone too, since the error_code
  // overload then answers false.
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
  // The family step comes last because it works on the copy already loaded and untitled.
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
  // The earlier value is restored rather than false, so an access made during another one does not
  // end the outer one's loading state.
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
  // The template holds one ready model at most; a new one displaces and destroys the last.
  if (m_pReadyDocument) ADocument::destroyADocument(m_pReadyDocument);
  m_pReadyDocument = doc;
}

ADocument* MFCDocTemplate::relinquishReadyDocument() {
  ADocument* doc = m_pReadyDocument;
  // Clearing the member passes ownership to the caller and keeps the destructor from destroying
  // the model.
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
