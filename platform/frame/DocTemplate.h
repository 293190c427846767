/// \file DocTemplate.h
/// The framework's multi-document template: how it opens a document in a frame of its own.
/// A template says how its documents and frames are made and how a document is read or
/// started; the framework runs the steps in their order and undoes them when one fails.
#pragma once

#include "tarnel/AString.h"

class CCmdTarget;
class CFrameWnd;

class CMultiDocTemplate {
public:
  virtual ~CMultiDocTemplate() = default;

protected:
  CMultiDocTemplate() = default;
  CMultiDocTemplate(const CMultiDocTemplate&) = delete;
  CMultiDocTemplate& operator=(const CMultiDocTemplate&) = delete;

  /// The framework's open: a new document, a new frame for it, then the document started
  /// (an empty path) or read from the path, then the frame's initial update. When the
  /// document cannot be made, framed, started or read, nothing of the open is left: the
  /// frame and the document are discarded. The document, or null.
  CCmdTarget* openDocumentInFrame(const AString& path, bool makeVisible);

  /// A new document of the template, not yet started or read.
  virtual CCmdTarget* createDocumentToOpen() = 0;
  /// A new frame for the document (`other`: a frame whose kind it copies, or null); null
  /// when it cannot be made.
  virtual CFrameWnd* CreateNewFrame(CCmdTarget* document, CFrameWnd* other) = 0;
  /// Starts the document (empty path) or reads it from the file; false when that fails.
  virtual bool startOrReadDocument(CCmdTarget* document, const AString& path) = 0;
  /// The frame's first update once its document is ready; the framework's own runs the
  /// frame's (CFrameWnd::InitialUpdateFrame).
  virtual void InitialUpdateFrame(CFrameWnd* frame, CCmdTarget* document, bool makeVisible);
  /// A document that failed to open goes with its frame (either may be null).
  virtual void discardFailedOpen(CCmdTarget* document, CFrameWnd* frame) = 0;
  /// A document that opened is kept by the template.
  virtual void keepOpenedDocument(CCmdTarget* document) = 0;
};
