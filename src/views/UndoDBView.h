/// \file UndoDBView.h
/// The undo record of a view element's frame, and its registration with the undo manager.
#pragma once

#include "undo/UndoItem.h"

/// The frame of one view element: its origin, horizontal and vertical directions and scale.
class UndoDBView : public UndoElementBase {
public:
  /// Reads the view's frame now, unless the action is a creation.
  UndoDBView(ADocument* doc, ElementId id, UndoElementAction action);

  std::string undoPrintThis() const override;
  size_t heldBytes() const override { return sizeof(*this); }
  void changeElement(UndoMgr& mgr, bool swap) override;
  bool shouldRestoreHistory() const override { return getAction() == UEA_Modify; }

  struct Frame {
    double scale = 0.0;
    double origin[3] = {0.0, 0.0, 0.0};
    double horz[3] = {0.0, 0.0, 0.0};
    double vert[3] = {0.0, 0.0, 0.0};
  };
  const Frame& getSavedFrame() const { return m_frame; }

private:
  Frame readFrame(ADocument* doc) const;
  void writeFrame(ADocument* doc, const Frame& frame) const;

  Frame m_frame;
};

/// Registers the view frame records with the undo manager (at the program's start).
void registerViewUndoRecords();
