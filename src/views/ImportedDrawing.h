/// \file ImportedDrawing.h
/// What the views know of an imported drawing's symbol, which the exchange layer
/// implements: whether it is the file's master, the view it was imported into and the
/// category it is drawn in.
#pragma once

#include "tarnel/ElementId.h"

class ImportedDrawing {
public:
  virtual ~ImportedDrawing() = default;
  /// The symbol of the whole file (not one of its blocks).
  virtual bool isImportedDrawingMaster() const = 0;
  virtual ElementId getImportedDrawingViewId() const = 0;
  virtual ElementId getImportedDrawingCategoryId() const = 0;
};
