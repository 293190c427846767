/// \file ControlDriver.h
/// What a user does to the controls of a window: click, type, select, check. The scripted
/// answers of tests and the replay of recorded control actions both act through it, so
/// that a control changes only the way a user would change it, notifications included.
#pragma once

#include "tarnel/AString.h"

#include <vector>

class CWnd;

/// Each action names the control by its id among the window's children and returns an
/// empty text when it was done, else why not (no such control, disabled, hidden, not of
/// that kind, no such item); a refused action changes nothing. Every action first gives the
/// control the keyboard focus, as the user's click into it does.
class ControlDriver {
public:
  /// A button is clicked (a check box toggles, a radio button is checked).
  static AString click(CWnd& window, unsigned id);
  /// An edit box's text, or a combo box's edit field, is replaced by typing.
  static AString type(CWnd& window, unsigned id, const AString& text);
  /// The row of the text is clicked in a list or combo box; rows are matched exactly,
  /// without regard to case.
  static AString select(CWnd& window, unsigned id, const AString& item);
  /// Exactly these rows are selected in a multiple-selection list (none deselects all).
  static AString selectItems(CWnd& window, unsigned id, const std::vector<AString>& items);
  /// The row of the text is double-clicked.
  static AString doubleClick(CWnd& window, unsigned id, const AString& item);
  /// A check box is clicked until its state is `state` (0, 1, or 2 for three states);
  /// nothing is clicked when it is already there.
  static AString check(CWnd& window, unsigned id, int state);
  /// A check list's row is toggled until its check is `state`.
  static AString checkItem(CWnd& window, unsigned id, const AString& item, int state);
  /// A tab is clicked.
  static AString selectTab(CWnd& window, unsigned id, int index);
  /// The keyboard focus moves to the control (a click into it, or Tab).
  static AString focus(CWnd& window, unsigned id);
};
