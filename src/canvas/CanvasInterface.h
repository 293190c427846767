/// \file CanvasInterface.h
/// The abstract face of a canvas, which editors, in-canvas controls and the command
/// handlers of elements and views receive: the window's document, drawing and view.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"

#include <cstdint>

class ADocument;
class Canvas;
class DBDrawing;
class DBView;
enum ViewType : int32_t;
enum ViewDataType : int32_t;

class CanvasInterface : public AObject {
public:
  virtual ADocument* getADocument() const = 0;
  virtual DBView* getDBView() const = 0;
  virtual ElementId getDBViewId() const = 0;
  virtual DBDrawing* getDBDrawing() const = 0;
  virtual ElementId getDBDrawingId() const = 0;
  virtual ViewType getViewType() const = 0;
  virtual ViewDataType getViewDataType() const = 0;

private:
  friend class CanvasBase;
  /// The graphic canvas this is, or null: how a holder of the interface learns whether it
  /// may draw.
  virtual Canvas* getCanvas() { return nullptr; }
};
