/// \file MFCDocTemplate.h
/// Document templates: a kind of document file (its strings, filter and extension) and how
/// a document of it is made, opened without a frame, or created around a model built
/// elsewhere; the family templates, and the template the application keeps per window kind.
#pragma once

#include "frame/DocTemplate.h"
#include "tarnel/AString.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"

#include <vector>

class ADocument;
class CView;
class MFCChildFrame;
class MFCDoc;

/// The framework's confidence that a template opens a path.
enum class MatchConfidence {
  NoAttempt = 0,
  MaybeAttemptNative = 1,
  YesAttemptForeign = 2,
  YesAttemptNative = 3,
  YesAlreadyOpen = 4
};

class MFCDocTemplate : public CMultiDocTemplate {
public:
  enum DocString {
    WindowTitle = 0,
    DocName,
    FileNewName,
    FilterName,
    FilterExt,
    RegFileTypeId,
    RegFileTypeName
  };

  /// The template of menu `menuId` with the document strings of `documentStringId`; the
  /// view kind it supplies windows for (0: model views).
  MFCDocTemplate(unsigned menuId, unsigned documentStringId, bool forTemplateFiles,
                 int viewKind = 0);
  virtual ~MFCDocTemplate();
  MFCDocTemplate(const MFCDocTemplate&) = delete;
  MFCDocTemplate& operator=(const MFCDocTemplate&) = delete;

  /// One of the document strings ("\n"-separated); empty when missing.
  AString getDocString(DocString which) const;
  /// The framework's match, except that a file of another type is never attempted: an open
  /// document of the path is YesAlreadyOpen, a file with this template's extension (any
  /// case) YesAttemptNative, anything else NoAttempt.
  MatchConfidence MatchDocType(const AString& path, MFCDoc** open) const;

  /// A new document (`path` empty: from the template file, or a new project without one)
  /// or the file opened, in a frame of its own that shows the view the document reserves
  /// for its first window and becomes the active one; null when the template is not user
  /// visible or opening fails (the reason in getLastError()), leaving no document and no
  /// frame.
  MFCDoc* OpenDocumentFile(const AString& path, bool makeVisible = true);
  /// The document object a file of this template is read into: a header reader while
  /// headers only are loaded, a family document for family files, else a project's.
  MFCDoc* CreateNewDocument() const;
  /// A new document of this template around `model`, made elsewhere (taken); no path.
  MFCDoc* openReadyDocument(ADocument* model);
  /// The frame's first update once its document is ready: nothing while loading;
  /// otherwise a window of the template's view class for the view the document reserved
  /// (none when it reserved none), the framework's initial update, then replaceView.
  void InitialUpdateFrame(CFrameWnd* frame, CCmdTarget* document, bool makeVisible) override;
  /// The frame's view when it keeps a canvas; otherwise the window is replaced, in the same
  /// frame and place, by a window of the kind the document's next window shows (the grid of
  /// a schedule), updated and activated, and the document is told it is active. A kind no
  /// layer makes leaves the window as it was. Null for a frame without a view.
  CView* replaceView(MFCChildFrame* frame, bool makeVisible);
  /// Opens without updating frames (loading set for the call); null when it fails.
  MFCDoc* accessDocumentFile(const AString& path);
  void releaseAccessedDocument(MFCDoc* doc);
  /// Closes and forgets a document of this template.
  void closeDocument(MFCDoc* doc);

  void acquireReadyDocument(ADocument* doc);
  ADocument* relinquishReadyDocument();
  bool hasReadyDocument() const { return m_pReadyDocument != nullptr; }

  bool isLoading() const { return m_loading; }
  void setLoading(bool loading) { m_loading = loading; }
  void setLoadHeadersOnly(bool on) { m_loadHeadersOnly = on; }
  bool isForTemplateFiles() const { return m_forTemplateFiles; }
  const AString& getTemplateFileName() const { return m_templateFileName; }
  void assignTemplateFileName(const AString& path) { m_templateFileName = path; }
  int getFlags() const { return m_flags; }
  int setFlags(int flags) {
    int previous = m_flags;
    m_flags = flags;
    return previous;
  }
  bool preserveADocument() const { return m_preserveADocument; }
  virtual bool isUserVisible() const { return true; }
  virtual bool isFamilyTemplate() const { return false; }
  int getViewKind() const { return m_viewKind; }
  unsigned getMenuId() const { return m_menuId; }

  /// The open documents, oldest first.
  std::vector<MFCDoc*> documents() const;
  /// The last document's failure.
  const std::string& getLastError() const { return m_lastError; }

protected:
  CCmdTarget* createDocumentToOpen() override;
  CFrameWnd* CreateNewFrame(CCmdTarget* document, CFrameWnd* other) override;
  bool startOrReadDocument(CCmdTarget* document, const AString& path) override;
  void discardFailedOpen(CCmdTarget* document, CFrameWnd* frame) override;
  void keepOpenedDocument(CCmdTarget* document) override;

private:
  /// Makes `doc` a new document: from the template file when it exists, else empty.
  bool openNewDocument(MFCDoc& doc) const;

  // The document and the frame of the open in progress, until the template keeps the
  // document and a view window takes the frame.
  Owner<MFCDoc> m_pOpening;
  Owner<MFCChildFrame> m_pOpeningFrame;

  unsigned m_menuId;
  std::vector<AString> m_strings;
  bool m_loading = false;
  bool m_loadHeadersOnly = false;
  bool m_forTemplateFiles;
  AString m_templateFileName;
  ADocument* m_pReadyDocument = nullptr;
  bool m_preserveADocument = false;
  int m_flags = 0;
  int m_viewKind;
  OwnerArr<MFCDoc> m_documents;
  std::string m_lastError;
};

/// Family documents: a family-template template is visible only while debug switch 16 is on.
class MFCFamDocTemplate : public MFCDocTemplate {
public:
  using MFCDocTemplate::MFCDocTemplate;
  bool isUserVisible() const override;
  bool isFamilyTemplate() const override { return true; }
};

bool isFamilyTemplate(const MFCDocTemplate* t);
