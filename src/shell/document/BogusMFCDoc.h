/// \file BogusMFCDoc.h
/// A document that reads only the header of a document file: the GUIDs of the first and of
/// the current editing episode, which tell whether a file shares an open document's
/// history and whether someone changed it since. It never holds a model.
#pragma once

#include "shell/document/MFCDoc.h"

class BogusMFCDoc : public MFCDoc {
public:
  BogusMFCDoc();
  ~BogusMFCDoc() override;

  /// Loading only: the header's two GUID texts. A stream without a readable header throws
  /// Archive::Exception, as a full open would.
  void Serialize(CArchive& ar) override;
  /// Reads the header of the file at `path` (the file is never written, no handle kept);
  /// false, with the reason in getLastError(), when it has none.
  bool OnOpenDocument(const AString& path) override;
  /// Reads the header again; a file without one leaves the GUIDs read before.
  bool revertToFile(const AString& path) override { return OnOpenDocument(path); }
  /// A header reader makes no new document.
  bool OnNewDocument(UnitsType units = UT_Metric) override;

  const AString& getFirstEpisodeGuid() const { return m_firstEpisodeGuid; }
  const AString& getCurrentEpisodeGuid() const { return m_currentEpisodeGuid; }

private:
  AString m_firstEpisodeGuid;
  AString m_currentEpisodeGuid;
};
