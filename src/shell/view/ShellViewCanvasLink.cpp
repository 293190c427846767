/*
 * Forwards what views ask about a canvas to the canvas itself, to its window or to the pick
 * editors. Calls that need a graphic canvas find it by dynamic_cast and do nothing, or answer
 * false, for another kind of canvas or null. Calls aimed at a window look it up with getCView and
 * are dropped when there is none. The one state kept here is the list of commands recorded per
 * window.
 */
#include "shell/view/ShellViewCanvasLink.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "canvas/PickEditor.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"

void ShellViewCanvasLink::getCanvases(const ADocument* doc, Arr<CanvasBase*>& out) const {
  out.clear();
  if (doc) doc->getCanvases(out);
}

// The leading :: selects the free function; without it the member would call itself without end.
CanvasBase* ShellViewCanvasLink::getActiveCanvas() const { return ::getActiveCanvas(); }

// The canvas must not be null here, nor in getDBViewId and getActiveViewportIndex; getADocument
// does accept null.
ElementId ShellViewCanvasLink::getDBDrawingId(const CanvasBase* canvas) const {
  return canvas->getDBDrawingId();
}

ElementId ShellViewCanvasLink::getDBViewId(const CanvasBase* canvas) const {
  return canvas->getDBViewId();
}

ADocument* ShellViewCanvasLink::getADocument(const CanvasInterface* canvas) const {
  return canvas ? canvas->getADocument() : nullptr;
}

int ShellViewCanvasLink::getActiveViewportIndex(const CanvasBase* canvas) const {
  return canvas->getActiveViewportIndex();
}

bool ShellViewCanvasLink::isGraphic(const CanvasBase* canvas) const {
  return dynamic_cast<const Canvas*>(canvas) != nullptr;
}

// A graphic canvas is clean from a full redraw until its views' contents change.
bool ShellViewCanvasLink::isClean(const CanvasBase* canvas) const {
  auto* graphic = dynamic_cast<const Canvas*>(canvas);
  return graphic && graphic->isCanvasClean();
}

void ShellViewCanvasLink::signalContentsUpdate(CanvasBase* canvas) {
  if (auto* graphic = dynamic_cast<Canvas*>(canvas)) graphic->setCanvasClean(false);
}

void ShellViewCanvasLink::relinquishToUndrawList(CanvasBase* canvas, Arr<DisplayInfo>& infos) {
  if (auto* graphic = dynamic_cast<Canvas*>(canvas)) graphic->relinquishToUndrawList(infos);
}

void ShellViewCanvasLink::clearCachedCanvasPens(CanvasBase* canvas) {
  if (auto* graphic = dynamic_cast<Canvas*>(canvas)) graphic->clearCachedCanvasPens();
}

void ShellViewCanvasLink::updateFrameTitle(CanvasBase* canvas) {
  if (CView* window = getCView(canvas)) window->OnUpdateFrameTitle(false);
}

void ShellViewCanvasLink::sendCommand(CanvasBase* canvas, int command) {
  // The list starts empty at a window's first command, so sending 5 and then 7 leaves {5, 7}.
  if (CView* window = getCView(canvas)) m_sent[window].push_back(command);
}

void ShellViewCanvasLink::setActiveViewport(CanvasBase* canvas, int index) {
  if (auto* graphic = dynamic_cast<Canvas*>(canvas)) graphic->setActiveViewport(index);
}

void ShellViewCanvasLink::destroyCanvas(CanvasBase* canvas) {
  CView* window = getCView(canvas);
  if (window && window->GetDocument()) window->GetDocument()->removeView(window);
}

void ShellViewCanvasLink::pickEditorElementsChanged(ADocument*, const Arr<ElementId>& ids) {
  PickEditor::onElementsChanged(ids);
}

const std::vector<int>& ShellViewCanvasLink::getSentCommands(const CView* window) const {
  // A shared empty list gives the returned reference something lasting to refer to when the window
  // was sent nothing; find, unlike operator[], adds no entry.
  static const std::vector<int> none;
  auto it = m_sent.find(window);
  return it == m_sent.end() ? none : it->second;
}

ShellViewCanvasLink& registerShellViewCanvasLink() {
  // Built on the first call; later calls register the same object again.
  static ShellViewCanvasLink link;
  setViewCanvasLink(&link);
  return link;
}
