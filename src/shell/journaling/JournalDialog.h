/// \file JournalDialog.h
/// How the journal names the kinds of journaled windows: the window type that a window's
/// journaling core keeps and that journal lines spell out.
#pragma once

#include <cstdint>

class JournalDialog {
public:
  /// The kinds of journaled windows; the names are written into journal lines.
  enum DialogType : int32_t {
    Invalid = 0,
    ToolBar = 1,
    Modal = 2,
    Modeless = 3,
    View = 4,
    Page = 5,
  };
};
