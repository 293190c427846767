// Activating and closing a view window's frame, and the title the frame shows.

#include "shell/MFCChildFrame.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "model/ADocument.h"
#include "shell/CView.h"
#include "shell/MFCDoc.h"
#include "tarnel/AString.h"

#include <filesystem>

// Names a view window after its document's file, and activates and closes such windows. Activation
// stamps the canvas left and the one entered; closing destroys the window and then may delete its
// unnamed view.
AString CView::getFrameDocumentTitle() const {
  AString path = m_pDocument ? m_pDocument->GetPathName() : AString();
  if (path.isEmpty()) return AString(L"Untitled");
  return AString(std::filesystem::path(path.wstr()).filename().wstring());
}

void activateChildFrame(CView* window) {
  CView* previous = getActiveCView();
  // Activating the active window again does nothing, not even a new time stamp.
  if (window == previous) return;
  if (CanvasBase* left = getCanvasBaseOfView(previous)) left->setTimeStamp();
  auto* graphic = dynamic_cast<MFCView*>(window);
  // A null window fails the cast too and takes the plain branch.
  if (graphic)
    activateGraphicView(graphic);
  else
    setActiveCView(window);
  CanvasBase* canvas = getCanvasBaseOfView(window);
  if (!canvas) return;
  canvas->setTimeStamp();
  if (auto* drawn = dynamic_cast<Canvas*>(canvas)) drawn->popupRaytraceImageDirtyMBox();
}

void closeChildFrame(CView* window) {
  if (!window) return;
  // The document, canvas and view id are read first, because destroyFrame takes the window and its
  // canvas away.
  MFCDoc* shell = window->GetDocument();
  CanvasBase* canvas = window->getCanvasBase();
  ADocument* doc = canvas ? canvas->getADocument() : nullptr;
  ElementId nameless = canvas ? canvas->isSingleNamelessView() : ElementId();
  window->destroyFrame();
  // The document may have gone with its last window.
  if (nameless.isValid() && shell && shell->getADocument() == doc) CanvasBase::deleteDBView(doc, nameless);
}
