// Document templates.

#include "shell/MFCDocTemplate.h"

#include "model/ADocument.h"
#include "shell/MFCDoc.h"
#include "tarnel/DebugModeTable.h"

#include <cwctype>
#include <filesystem>

namespace {
std::wstring lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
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
  return i < m_strings.size() ? m_strings[i] : AString();
}

MatchConfidence MFCDocTemplate::MatchDocType(const AString& path, MFCDoc** open) const {
  if (open) *open = nullptr;
  std::error_code ec;
  for (MFCDoc* doc : documents())
    if (!doc->GetPathName().isEmpty() &&
        std::filesystem::equivalent(doc->GetPathName().astr(), path.astr(), ec)) {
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

MFCDoc* MFCDocTemplate::OpenDocumentFile(const AString& path, bool) {
  m_lastError.clear();
  if (!isUserVisible()) {
    m_lastError = "this kind of document is not available";
    return nullptr;
  }
  Owner<MFCDoc> doc(new MFCDoc);
  doc->setDocTemplate(this);
  bool ok;
  if (!path.isEmpty()) {
    ok = doc->OnOpenDocument(path);
    if (ok) doc->SetPathName(path);
  } else if (!m_templateFileName.isEmpty()) {
    // A new document starts as a copy of the template file, untitled.
    ok = doc->OnOpenDocument(m_templateFileName);
    if (ok) {
      doc->SetPathName(AString());
      doc->SetModifiedFlag(false);
    }
  } else {
    ok = doc->OnNewDocument(UT_Metric);
  }
  if (!ok) {
    m_lastError = doc->getLastError();
    return nullptr;
  }
  MFCDoc* raw = doc.get();
  m_documents.append(std::move(doc));
  return raw;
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
