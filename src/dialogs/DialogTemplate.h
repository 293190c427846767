/// \file DialogTemplate.h
/// The dialog templates of the program as data: each template's caption and style and its
/// controls in tab order, with their ids, window classes, style bits (groups among them)
/// and the texts they start with; a dialog's window is made from them.
#pragma once

#include "frame/Wnd.h"
#include "tarnel/Arr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CWnd;

struct DialogControlTemplate {
  enum Kind : int32_t {
    Button = 0,
    Edit = 1,
    Static = 2,
    CheckBox = 3,
    RadioButton = 4,
    GroupBox = 5,
    ComboBox = 6,
    ListBox = 7,
    CheckListBox = 8,
    Spin = 9,
    Tab = 10,
    Tree = 11,
    /// A window of the class named below, made by the factory registered for it.
    Custom = 12,
  };

  int id;
  Kind kind;
  const wchar_t* text;
  /// Style bits beyond the kind's own: WS_GROUP starts a group, WS_DISABLED makes the
  /// control disabled, LBS_ and ES_ bits shape lists and edit boxes.
  unsigned style = 0;
  /// The window class of a custom control.
  const wchar_t* className = nullptr;
  /// The control's place in the dialog, in pixels.
  CRect rect = {};
};

struct DialogTemplate {
  unsigned id;
  Arr<DialogControlTemplate> controls;
  const wchar_t* caption = L"";
  /// The template's own style (a dialog bar's must carry WS_DISABLED).
  unsigned style = 0;
  /// The window's size in pixels (a dialog bar's width is its share of a row).
  int width = 0;
  int height = 0;
};

/// The template of that id, or null when the program has none.
const DialogTemplate* findDialogTemplate(unsigned id);
/// The ids of every template the program has, in the order they were added.
std::vector<unsigned> dialogTemplateIds();
/// Adds a template (a building module's bar, a test's dialog); one of the same id is
/// replaced.
void registerDialogTemplate(const DialogTemplate& dialogTemplate);
/// The window class of a kind ("Button", "Edit", "ListBox", ...).
const wchar_t* windowClassOf(DialogControlTemplate::Kind kind);

/// Makes the window of a custom control class.
using DialogControlFactory = std::function<std::unique_ptr<CWnd>()>;
void registerDialogControlFactory(const wchar_t* className, DialogControlFactory factory);

/// Makes the controls of the template as children of `window`, in tab order, and hands
/// them to `owned`; false (nothing made) when there is no such template.
bool createTemplateControls(CWnd& window, unsigned templateId,
                            std::vector<std::unique_ptr<CWnd>>& owned);
