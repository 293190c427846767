/// \file ShellExtensions.h
/// The one seam through which the shell opens what the layers above it build: the dialogs
/// of start-up and of the application's commands, the grid kit's cell-control factory, the
/// windows of the view kinds the shell does not make itself (1 the HTML schedule, 2 the
/// grid schedule) and the many-open-views warning. The dialogs and grid layers implement
/// it and the program registers it; later layers extend this interface, never a second one.
/// With none registered a dialog cancels and a view kind is refused.
#pragma once

#include "frame/FrameMessages.h"
#include "tarnel/AString.h"

class CView;
class MFCDoc;

/// The dialogs the shell opens.
enum class ShellDialog : int {
  Splash = 1,        ///< the start-up splash window (modeless; ends when start-up ends)
  NewProject = 2,    ///< NewProjectDlg: template file, use a template, make a project template
  About = 3,         ///< AboutDlg
  Options = 4,       ///< OptionsDialog: reports whether the rendering folder changed
  DebugMode = 5,     ///< DebugModeDlg
  DontShowAgain = 6, ///< DontShowAgainDlg: a text and its check box
  CheckFileSize = 7, ///< CheckFileSizeDlg
  MemoryUsage = 8,   ///< MemoryUsageDlg of the active document
};

/// What a dialog is given and gives back; each dialog reads and sets the fields it names.
struct ShellDialogData {
  AString templateFile;          ///< NewProject: in and out
  bool useTemplate = false;      ///< NewProject: in and out
  bool createProjectTemplate = false; ///< NewProject: out
  bool accuRenderChanged = false; ///< Options: out
  AString text;                  ///< DontShowAgain: the message
  bool checked = false;          ///< DontShowAgain: the check box, in and out
  MFCDoc* document = nullptr;    ///< MemoryUsage: the document
};

class ShellExtensions {
public:
  virtual ~ShellExtensions();

  /// The registered extensions, or null.
  static ShellExtensions* get();
  /// Not owned; null removes them.
  static void install(ShellExtensions* extensions);

  /// Runs the dialog and returns how it ended (IDOK, IDCANCEL, ...).
  virtual int runDialog(ShellDialog dialog, ShellDialogData& data) = 0;
  /// The grid kit's cell-control factory, installed once at start-up (null: none).
  virtual void* cellControlFactory() { return nullptr; }
  /// A window of view kind 1 (HTML schedule) or 2 (grid schedule) for the document; null
  /// refuses the kind.
  virtual CView* createViewOfKind(int viewDataType, MFCDoc* document) { return nullptr; }
  /// Warns when opening one more window makes too many; false cancels the opening.
  virtual bool warnIfManyOpenViews(MFCDoc* document) { return true; }
};

/// The dialog through the registered extensions; IDCANCEL when there are none.
int runShellDialog(ShellDialog dialog, ShellDialogData& data);
/// A window of the view kind; null (refused) with no extensions or no such kind.
CView* createShellViewOfKind(int viewDataType, MFCDoc* document);
bool warnIfManyOpenViews(MFCDoc* document);
