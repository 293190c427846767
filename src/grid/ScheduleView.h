/// \file ScheduleView.h
/// The view element of a schedule that the building module makes: a view without a scale
/// whose windows are grids; what it lists is the schedule definition its document keeps.
#pragma once

#include "views/DBView.h"

class ScheduleView : public DBView {
  DECLARE_SERIAL(ScheduleView)
public:
  /// The kind of window a schedule shows in: the grid view.
  static constexpr ViewDataType kWindowKind = static_cast<ViewDataType>(2);

  ScheduleView() = default;
  explicit ScheduleView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_NoScale; }
  ViewDataType getViewDataType() const override { return kWindowKind; }
};
