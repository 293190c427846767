/// \file RunView.h
/// The model view that a recorded run of the program opens its window on: a plain 3D view,
/// stored with no fields of its own. Defined here, inline, so that each test program that
/// replays a run takes it from one place.
#pragma once

#include "model/ADocument.h"
#include "tarnel/ADDTable.h"
#include "views/DBView.h"

class RunView : public DBView {
  DECLARE_SERIAL(RunView)
public:
  RunView() = default;
  explicit RunView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
// One runtime class for the whole program, whichever sources include this header.
inline IMPLEMENT_SERIAL(RunView, DBView) inline ADDTable RunView::describe() { return ADDTable(1); }
