// The header reader of document files.

#include "shell/document/BogusMFCDoc.h"

#include "shell/document/CArchive.h"
#include "tarnel/AArchive.h"
#include "tarnel/Debug.h"
#include "tarnel/FileName.h"

BogusMFCDoc::BogusMFCDoc() = default;

BogusMFCDoc::~BogusMFCDoc() = default;

void BogusMFCDoc::Serialize(CArchive& ar) {
  DBG_ASSERT_MSG(!ar.IsStoring(), "a header reader stores nothing");
  // Loaded into a local first, so a header that throws leaves both GUIDs as they were. The model's
  // bytes stay unread in the archive.
  const DocumentFileHeader header = DocumentFileHeader::load(ar);
  m_firstEpisodeGuid = header.firstEpisodeGuid;
  m_currentEpisodeGuid = header.currentEpisodeGuid;
}

bool BogusMFCDoc::OnOpenDocument(const AString& path) {
  DocumentFileHeader header;
  // Failure returns before the GUIDs or the path change, which is what lets revertToFile keep the
  // earlier values.
  if (!readDocumentHeader(fileNameBytes(path), header)) {
    setLastError("Failed to open " + shortName(path) + ": it has no readable document header");
    return false;
  }
  m_firstEpisodeGuid = header.firstEpisodeGuid;
  m_currentEpisodeGuid = header.currentEpisodeGuid;
  // Clears the reason left by an earlier failed open.
  setLastError(std::string());
  SetPathName(path);
  return true;
}

bool BogusMFCDoc::OnNewDocument(UnitsType) {
  setLastError("a header reader makes no new document");
  return false;
}
