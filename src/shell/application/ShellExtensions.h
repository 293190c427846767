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
#include "tarnel/Owner.h"

#include <vector>

class ADocument;
class Canvas;
class CToolBar;
class CView;
struct CRect;
class MFCDoc;
class PixelImage;
class PostSaveAction;

/// The dialogs the shell opens.
enum class ShellDialog : int {
  Splash = 1,         ///< the start-up splash window (modeless; ends when start-up ends)
  NewProject = 2,     ///< NewProjectDlg: template file, use a template, make a project template
  About = 3,          ///< AboutDlg
  Options = 4,        ///< OptionsDialog: reports whether the rendering folder changed
  DebugMode = 5,      ///< DebugModeDlg
  DontShowAgain = 6,  ///< DontShowAgainDlg: a text and its check box
  CheckFileSize = 7,  ///< CheckFileSizeDlg
  MemoryUsage = 8,    ///< MemoryUsageDlg of the active document
  OpenView = 9,       ///< the Views dialog opening a view of the document (`document`)
  Units = 10,         ///< UnitsDlg: the five unit settings in `units`, in and out
  LineWeights = 11,   ///< the line-weight sheet; `annotationOnly`: no model page
  LinePatterns = 12,  ///< the named-list grid of line patterns; names its transaction
  RenderStyles = 13,  ///< the named-list grid of render styles; names its transaction
  ObjectStyles = 14,  ///< ObjectStylesDlg with `styles`
  ExportLayers = 15,  ///< the Export Layers dialog
  Colors = 16,        ///< the Colors dialog
  SheetTitle = 17,    ///< SheetTitleDialog: `sheetNumber` and `sheetName`, in and out
  Print = 18,         ///< QelPrintDlg: `printSetupOnly` in, `printRange` out
  VersionInfo = 19,   ///< VersionInfoDlg showing `text`
  Projection = 20,    ///< ProjectionDialog of `document` on the camera `element`
  Lighting = 21,      ///< LightMgrDialog of `document` (it opens its own transactions)
  TimeDatePlace = 22, ///< TimeDatePlaceDialog of `document` (it opens its own transactions)
  AddView = 23,       ///< the Views dialog placing a view of `document` on the sheet of `canvas`
  FileName = 24,      ///< the file dialog of the document manager: `file`, in and out
  CategoryVisibility =
      25,            ///< Visibility of the view `element` of `document` (its own transactions)
  LinkedFiles = 26,  ///< the linked drawing files of `document`'s drawing `element`
  InitialUnits = 27, ///< the unit system of a project without template: IDOK imperial, else metric
  SplashEnd = 28,    ///< ends the start-up splash window, when it is still shown
  PrintPreview = 29, ///< the print preview of `page`: IDOK for its Print, IDCANCEL for Close
};

/// What a dialog is given and gives back; each dialog reads and sets the fields it names.
struct ShellDialogData {
  AString templateFile;               ///< NewProject: in and out
  bool useTemplate = false;           ///< NewProject: in and out
  bool createProjectTemplate = false; ///< NewProject: out
  bool accuRenderChanged = false;     ///< Options: out
  AString text;                       ///< DontShowAgain: the message; VersionInfo: the text
  int element = -1;     ///< Projection: the camera element's id; CategoryVisibility: the view's
  bool checked = false; ///< DontShowAgain: the check box, in and out
  MFCDoc* document = nullptr; ///< MemoryUsage and the document's dialogs: the document
  Canvas* canvas = nullptr;   ///< AddView: the active canvas, whose sheet takes the view
  /// Units: display units type, display accuracy, angle display units type, angle display
  /// accuracy, rise-run-or-angle type.
  int units[5] = {0, 0, 0, 0, 0};
  bool annotationOnly = false; ///< LineWeights
  int transactionName = -2;    ///< LinePatterns, RenderStyles: out
  struct ObjectStylesArgs {
    int mode = 1;
    std::vector<int> listed; ///< empty: every category
    std::vector<int> leftOut;
    bool listTagCategories = false; ///< the tag categories are listed too
    int helpId = 0;
    int flags = 0;
    int captionId = 0;
  } styles;                         ///< ObjectStyles
  AString sheetNumber;              ///< SheetTitle: in and out
  AString sheetName;                ///< SheetTitle: in and out
  bool printSetupOnly = false;      ///< Print: the printer's setup only
  int printRange = 0;               ///< Print: out, 0 the current window
  const PixelImage* page = nullptr; ///< PrintPreview: the page the print would make
  struct FileNameArgs {
    AString path;             ///< the proposed name in, the chosen path out
    unsigned titleId = 0;     ///< the dialog's title string
    unsigned flags = 0;       ///< OFN_ flags
    bool open = true;         ///< an Open dialog, else Save As
    AString filter;           ///< "Name|*.ext|...||"
    AString defaultExtension; ///< without its dot
    int filterIndex = 0;      ///< in: the default type (1-based, 0 none); out: the chosen
    bool journaled = false;   ///< the dialog journals its own answer ("FileDialog")
  } file;                     ///< FileName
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
  /// The drop-down list of the Undo (33032, `undo` true) or Redo (33031) toolbar button of
  /// the document, opened under the button (its rectangle in screen pixels) unless one is
  /// open already; true when it opened.
  virtual bool openUndoList(ADocument* doc, bool undo, CToolBar* toolbar, int buttonIndex,
                            const CRect& buttonOnScreen) {
    return false;
  }
  /// Warns when opening one more window makes too many; false cancels the opening.
  virtual bool warnIfManyOpenViews(MFCDoc* document) { return true; }

  // --- in-place families ------------------------------------------------------------------
  /// Whether the model is an in-place family being edited in its project.
  virtual bool isInPlaceFamilyDocument(ADocument* doc) { return false; }
  /// Before a save: puts an in-place family's work aside for the time of the save (asking
  /// first), with what brings it back in `resume`; non-zero refuses the save.
  virtual int suspendInPlaceFamilyForSave(ADocument* doc, Owner<PostSaveAction>* resume) {
    return 0;
  }
  /// Quits the in-place family being edited (asking first when it has changes).
  virtual void quitInPlaceFamily(ADocument* doc) {}

  // --- saving -----------------------------------------------------------------------------
  /// The answers of the Replace or Merge question.
  enum class ReplaceOrMerge { Replace, SaveAs, Merge, Cancel };
  /// Asks whether to replace a file that holds changes made elsewhere, merge it, or save
  /// under another name; `text` is the question. Without an answer: Cancel.
  virtual ReplaceOrMerge askReplaceOrMerge(const AString& text) { return ReplaceOrMerge::Cancel; }
  /// Cancels the document's open warning dialog, when there is one.
  virtual void cancelDocumentWarningDialog(ADocument* /*document*/) {}
  /// The model is about to go (its shell document closes it): what a layer above keeps for
  /// it goes first.
  virtual void modelClosing(ADocument* /*document*/) {}

  // --- dialog bars ------------------------------------------------------------------------
  /// Offers a command (code CN_COMMAND) or its update (CN_UPDATE_COMMAND_UI, `extra` the
  /// CCmdUI) to the application's dialog bars in their order; true when one handled it.
  virtual bool routeCommandToDialogBars(unsigned /*id*/, int /*code*/, void* /*extra*/) {
    return false;
  }
};

/// The dialog through the runner registered for its kind, else through the registered
/// extensions; IDCANCEL when there are neither.
int runShellDialog(ShellDialog dialog, ShellDialogData& data);
/// A dialog of a layer above the dialogs (the exchange's linked files): registered for its
/// kind, it runs before the extensions are asked. Null withdraws it.
using ShellDialogRunner = int (*)(ShellDialogData& data);
void registerShellDialogRunner(ShellDialog dialog, ShellDialogRunner runner);
/// A window of the view kind; null (refused) with no extensions or no such kind.
CView* createShellViewOfKind(int viewDataType, MFCDoc* document);
bool warnIfManyOpenViews(MFCDoc* document);
/// The Undo or Redo drop-down list through the registered extensions; false with none.
bool openShellUndoList(ADocument* doc, bool undo, CToolBar* toolbar, int buttonIndex,
                       const CRect& buttonOnScreen);
/// Tells the layers above that the model is about to go.
void tellModelClosing(ADocument* document);
void cancelShellDocumentWarningDialog(ADocument* document);
/// The command through the registered extensions' dialog bars; false with none.
bool routeCommandToDialogBars(unsigned id, int code, void* extra);
