/// \file UndoCanvas.h
/// The undo record of a window's view state, which opens every transaction made while a
/// window of the document is active, and its registration with the undo manager.
#pragma once

#include "undo/UndoItem.h"

class Canvas;
class UndoMgr;

/// The zoom, pan and active viewport of the window that was active when a transaction
/// began. Undone with swap it exchanges that state with the window's, so that undo puts
/// back the state before the transaction and redo the one after it.
class UndoCanvas : public UndoView {
public:
  /// Reads the canvas's view state now.
  UndoCanvas(Canvas* canvas, UndoMgr* mgr);

  void undo(bool swap) override;
  Canvas* getCanvas() const { return m_pCanvas; }
  bool isOfWindow(const UndoWindow* window) const override;
  std::string undoPrintThis() const override;
  size_t heldBytes() const override { return sizeof(*this); }

  /// The same viewport, an almost equal scale and origins at almost no distance.
  bool almostEqual(const UndoCanvas& other) const;

  double getSavedScale() const { return m_scale; }
  const double* getSavedOrigin() const { return m_origin; }
  int getSavedViewportIndex() const { return m_viewport; }

private:
  Canvas* m_pCanvas;
  UndoMgr* m_pMgr;
  double m_scale = 1.0;
  double m_origin[3] = {0.0, 0.0, 0.0};
  int m_viewport = 0;
};

/// Registers the window records with the undo manager (at the program's start).
void registerWindowUndoRecords();
