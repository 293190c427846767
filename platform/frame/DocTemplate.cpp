// The framework's open of a document in a frame of its own.

#include "frame/DocTemplate.h"

#include "frame/WinApp.h"

CCmdTarget* CMultiDocTemplate::openDocumentInFrame(const AString& path, bool makeVisible) {
  CCmdTarget* document = createDocumentToOpen();
  if (!document) return nullptr;
  CFrameWnd* frame = CreateNewFrame(document, nullptr);
  if (!frame) {
    discardFailedOpen(document, nullptr);
    return nullptr;
  }
  if (!startOrReadDocument(document, path)) {
    discardFailedOpen(document, frame);
    return nullptr;
  }
  // Kept only once it has loaded, and before the frame's first update, so each failure path above
  // discards a document that keepOpenedDocument has not been given.
  keepOpenedDocument(document);
  InitialUpdateFrame(frame, document, makeVisible);
  return document;
}

void CMultiDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CCmdTarget* document,
                                           bool makeVisible) {
  frame->InitialUpdateFrame(document, makeVisible);
}
