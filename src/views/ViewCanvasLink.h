/// \file ViewCanvasLink.h
/// What the views ask of the view windows: which canvases show which drawing, the active
/// canvas, and the few things a view tells a canvas (its contents or transform changed,
/// graphics to erase, a window title or a command). The canvases implement it and the
/// program registers that at start-up; with nothing registered there are no canvases.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"

class ADocument;
class CanvasBase;
class CanvasInterface;
class DisplayInfo;

class ViewCanvasLink {
public:
  virtual ~ViewCanvasLink() = default;

  /// The canvases of the document, in its order.
  virtual void getCanvases(const ADocument* doc, Arr<CanvasBase*>& out) const;
  /// The canvas the user works in, or null.
  virtual CanvasBase* getActiveCanvas() const { return nullptr; }
  virtual ElementId getDBDrawingId(const CanvasBase*) const { return ElementId(); }
  /// The document of the window that a command handler was given.
  virtual ADocument* getADocument(const CanvasInterface*) const { return nullptr; }
  virtual ElementId getDBViewId(const CanvasBase*) const { return ElementId(); }
  virtual int getActiveViewportIndex(const CanvasBase*) const { return 0; }
  /// Whether the canvas is a graphic canvas (one that draws).
  virtual bool isGraphic(const CanvasBase*) const { return false; }
  /// Whether the canvas's drawing of its contents is up to date.
  virtual bool isClean(const CanvasBase*) const { return false; }

  virtual void signalContentsUpdate(CanvasBase*) {}
  virtual void updateModelToProjTransformInfo(CanvasBase*) {}
  virtual void clearCachedCanvasPens(CanvasBase*) {}
  /// The canvas takes the old graphics of changed elements, to erase their images.
  virtual void relinquishToUndrawList(CanvasBase*, Arr<DisplayInfo>&) {}
  virtual void addToAuxDrawList(CanvasBase*, const Arr<ElementId>&) {}
  /// The pick editor of the canvas hears of changed or deleted elements.
  virtual void pickEditorElementsChanged(ADocument*, const Arr<ElementId>&) {}
  /// The frame around the canvas's window updates its title.
  virtual void updateFrameTitle(CanvasBase*) {}
  /// A command sent to the canvas's window, synchronously.
  virtual void sendCommand(CanvasBase*, int) {}
  virtual void setActiveViewport(CanvasBase*, int) {}
  /// Whether the document's selection shows the secret nodes of elements.
  virtual bool showSecretNodes(ADocument*) const { return false; }
  virtual void destroyCanvas(CanvasBase*) {}
};

/// The registered link, or the headless one (no canvases).
ViewCanvasLink& viewCanvasLink();
/// Registers `link` (not owned; null restores the headless one); the previous one.
ViewCanvasLink* setViewCanvasLink(ViewCanvasLink* link);
