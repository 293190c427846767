/// \file MFCDoc.h
/// The shell document of the headless shell: it wraps one model (ADocument), lists its view
/// windows, keeps the shell's per-document state and stores the model in a document file.
#pragma once

#include "frame/CmdTarget.h"
#include "model/MessageIds.h"
#include "model/ShellDocument.h"
#include "shell/application/SaveLoadReport.h"
#include "shell/application/ShellCommands.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/CArchive.h"
#include "shell/document/ShellMerge.h"
#include "tarnel/AString.h"
#include "tarnel/AUnits.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"

#include <cstdint>
#include <string>
#include <string_view>

class ADocument;
class ADocumentMerge;
class AObject;
class CView;
class MFCView;
class CCmdUI;
class ShellMerge;
class StorageRoot;
enum ViewDataType : int32_t;

/// What a document file holds before the model: the GUIDs of the first and the current
/// editing episode of its history, by which copies of one project recognise each other,
/// and the model's length and checksum.
struct DocumentFileHeader {
  AString firstEpisodeGuid;
  AString currentEpisodeGuid;
  uint64_t modelSize = 0;
  /// CRC-32C of the header's other fields and of the model; files of the first format have
  /// none.
  uint32_t modelChecksum = 0;
  bool hasChecksum = true;
  /// The model is stored packed (the current format); files of the first two formats hold
  /// the archive stream as it is.
  bool packedModel = true;
  /// The format documents are stored in.
  static constexpr uint32_t kCurrentFormat = 3;
  /// The header's format, which its checksum covers: the current one unless read.
  uint32_t format = kCurrentFormat;

  void store(CArchive& ar) const;
  /// The checksum of this header's other fields followed by `model`.
  uint32_t checksumWith(std::string_view model) const;
  /// The checksum of this header's other fields alone, which the model's bytes continue.
  uint32_t fieldsChecksum() const;
  /// Throws Archive::Exception, with a message that says what is wrong, for a stream that
  /// does not start with a readable header.
  static DocumentFileHeader load(CArchive& ar);
  /// Throws Archive::Exception ("the document is damaged") when `model` does not match the
  /// checksum.
  void checkModel(std::string_view model) const;
  /// The model as the current format stores it: the archive stream's length, then the
  /// stream packed. Throws Archive::Exception for a stream larger than the reader takes.
  static std::string packModel(std::string_view archive);
  /// The archive stream of the model as this header's format stores it, unpacked when it
  /// is packed, never beyond the length it states. Throws Archive::Exception for a model
  /// that does not unpack.
  std::string archiveOf(std::string_view model) const;

private:
  void storeBeforeChecksum(CArchive& ar) const;
};

/// A request to show a model view in a window, as gotoDBView received it.
struct GotoDBViewRequest {
  ElementId view;
  ViewDataType viewDataType;
  bool flag;
};

/// Where a real shell would open windows, show dialogs and route commands, this one records
/// what it was asked, and answers as a user who cancels would (no dialog has an answer yet).
class MFCDocTemplate;

class MFCDoc : public ShellDocument, public CCmdTarget {
public:
  MFCDoc();
  ~MFCDoc() override;
  MFCDoc(const MFCDoc&) = delete;
  MFCDoc& operator=(const MFCDoc&) = delete;

  ADocument* getADocument() const { return m_pADoc; }
  /// The template the document was made by (null for one made without).
  MFCDocTemplate* getDocTemplate() const { return m_pDocTemplate; }
  void setDocTemplate(MFCDocTemplate* t) { m_pDocTemplate = t; }
  /// The shell document that wraps `doc`, or null (a document being read, or one made
  /// without a shell).
  static MFCDoc* ofDocument(const ADocument* doc);
  /// Whether `doc` is a shell document not yet being destroyed: objects that outlive one of
  /// the documents they name (a merge kept by the other's undo) ask before touching it.
  static bool isLive(const MFCDoc* doc);

  // --- the framework document ------------------------------------------------------------------
  /// A new project: the units dialog would ask for the unit system; `units` is its answer
  /// (cancelling it gives metric). Undo of the new model is enabled once.
  virtual bool OnNewDocument(UnitsType units = UT_Metric);
  /// Reads the document file at `path` into this document (which loses its model first).
  /// False, with the reason in getLastError(), when the file cannot be read.
  virtual bool OnOpenDocument(const AString& path);
  /// Reads the document file at `path` again in place of the model this document holds,
  /// which goes only once the file has been read whole and bound. False, with the reason in
  /// getLastError(), when the file cannot be read: the document keeps its model, windows,
  /// path and modified flag.
  virtual bool revertToFile(const AString& path);
  /// Stores the model in the file at `path`; on success the document is saved there and
  /// not modified. False, with the reason in getLastError(), when the store fails.
  virtual bool OnSaveDocument(const AString& path);
  /// Opens the document from a root storage of its container, which is released
  /// afterwards; `path` names it in messages and becomes the document's path.
  bool openDocumentFrom(StorageRoot& root, const AString& path);
  /// Stores the document into a root storage and commits it; on success the document is
  /// saved at `path` and not modified, otherwise nothing of the document changed.
  bool saveDocumentTo(StorageRoot& root, const AString& path);
  /// The document stream: the header, then the model.
  virtual void Serialize(CArchive& ar);
  /// The model of a document stream (the header, then the model), read and checked without
  /// touching any document. Throws Archive::Exception.
  static Owner<ADocument> readModel(CArchive& ar);
  /// The document stream of the file at `path`: the stream "Contents" of a compound file,
  /// or the whole of a file of the earlier flat form; its header and checksum are checked
  /// before it is read whole. Throws Archive::Exception; the file is never written.
  static CArchive readDocumentContents(const std::string& path);
  static CArchive readDocumentContents(StorageRoot& root, const std::string& path);
  /// Writes `contents` as the document stream of a root storage: the class identifier,
  /// the stream "Contents", the commit. Throws StorageError.
  static void writeDocumentContents(StorageRoot& root, std::string_view contents);
  /// The same into a new compound file at `path`, which replaces only a document (with
  /// `exclusive`, nothing). Throws Archive::Exception naming the reason.
  /// `cause`, when given, takes what the medium said of a failure.
  static void writeDocumentFile(const std::string& path, std::string_view contents, bool exclusive,
                                SaveLoadCause* cause = nullptr);
  /// Closes every window and destroys the model.
  virtual void DeleteContents();
  /// The framework would close the document; the headless shell notes the request for the
  /// owner of this object, which must not be deleted under the model calling it.
  void OnCloseDocument() override { m_closeRequested = true; }
  bool isCloseRequested() const { return m_closeRequested; }
  /// The framework's ask-to-save: an unmodified (or corrupt) document may close; a
  /// modified one asks "Save changes to NAME?" through the answer source: Yes saves and
  /// may close only when the save succeeded, No may close, Cancel or no answer keeps the
  /// document open (0). In a merge it offers to quit the merge and keeps the document.
  int SaveModified() override;

  // --- saving (MFCDocSave.cpp) ------------------------------------------------------------
  /// Save: never a corrupt document; a document without a file that may be written is
  /// saved as a new name.
  bool onFileSave();
  /// One save: `path` empty asks for the name (Save As); with `replace` the document takes
  /// the new path, unless the file is of a type not its own (then a copy is written). An
  /// existing target is checked against the document's history first. The guards of a
  /// sketch and of an in-place family are brought back on every path.
  bool DoSave(const AString& path, bool replace);
  /// Writes the document to `path` without taking it as the document's file.
  bool saveCopy(const AString& path);
  /// Asks for a save name, proposing getProposedSaveName (or the title cut before the first
  /// character no file name takes); false when cancelled.
  bool promptSaveFileName(AString& name, bool replace);
  /// Whether the save over `name` goes ahead; `saveAsInstead` asks for another name.
  bool checkSaveTarget(bool pathGiven, bool sketchGuard, bool inPlaceGuard, bool& saveAsInstead,
                       const AString& name);
  /// What the file at a path says of the document's history: it holds the document's
  /// first episode, and an episode the document does not know.
  struct HistoryComparison {
    bool sharesHistory = false;
    bool changedElsewhere = false;
  };
  HistoryComparison compareHistoryWithFile(const AString& path) const;
  /// The header of the document file at `path`; false when it has none.
  static bool readDocumentHeader(const std::string& path, DocumentFileHeader& header);

  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true) override { m_modified = modified; }
  const AString& GetPathName() const override { return m_pathName; }
  /// The path, and the title it gives (its file name; "Untitled" without a path).
  void SetPathName(const AString& path);
  /// The framework's title of the document. Once the document has finished loading, a
  /// journal being recorded writes the document's variable when the open top-level scope
  /// closes, so that later lines can name the document by it.
  void SetTitle(const AString& title);
  /// Why the last open or save failed.
  const std::string& getLastError() const override { return m_lastError; }
  /// Tells the user that the last save (`saving`) or open of `path` failed, and why: the
  /// medium's own messages for a refused write or a full medium, else `defaultMessage`
  /// with the reason.
  void ReportSaveLoadException(const AString& path, bool saving, unsigned defaultMessage) const;
  /// False while the document's template is loading it (a file read for its contents,
  /// which opens none of its saved windows).
  bool isDoneLoading() const override;
  void setDoneLoading(bool done) { m_doneLoading = done; }
  /// Whether no load has happened in this object yet.
  bool isFirstLoad() const { return m_firstLoad; }

  // --- view windows ----------------------------------------------------------------------------
  int getViewCount() const { return m_views.size(); }
  CView* getView(int index) const { return m_views[index]; }
  /// Takes the window into the document's list, in the order windows are opened.
  CView* addView(Owner<CView> view);
  /// Closes (destroys) one window of this document.
  void removeView(CView* view);
  void updateAllViews(CView* sender, long hint, AObject* object);
  int getUpdateAllViewsCount() const { return m_updateAllViewsCount; }
  /// The hint of the last update of all views (1 asks each view for a full update).
  long getLastUpdateHint() const { return m_lastUpdateHint; }
  void updateFrameCounts() override { ++m_frameCountUpdates; }
  int getFrameCountUpdates() const { return m_frameCountUpdates; }
  /// Switches the main frame's menu and mode toolbar to this document's (getToolbarId).
  void updateToolbarAndMenu() override;
  int getToolbarUpdates() const { return m_toolbarUpdates; }
  /// The mode toolbar the last update chose (0 before the first).
  int getShownToolbarId() const { return m_shownToolbarId; }
  /// Activates the window that shows the view (with `skipDraftingBases`, not one whose
  /// base view is a drafting view), or opens one; every request is also recorded.
  void gotoDBView(ElementId view, ViewDataType viewDataType, bool skipDraftingBases);
  /// Opens a window of the view: kind 3 (the project browser) only while the main frame
  /// shows the browser, kinds 1 and 2 through the layers above; null when none opened.
  CView* openViewWindow(ElementId view, ViewDataType viewDataType);
  /// A new window of the view kind for the view the model reserved for its next window
  /// (0 a model view, 1 an HTML schedule, 2 a grid schedule through the layers above);
  /// null when none can be made. It is neither activated nor initially updated.
  CView* createWindowOfKind(int kind);
  /// Activates a canvas of this document unless the active one already shows its model.
  void activateOwnCanvas();
  /// Activates (or opens) the window of the model's project browser view, when the main
  /// frame shows the browser.
  void showBrowserView();
  /// Opens or activates a window of every view of the model.
  void openAllViews();
  /// Loads the family file at `path` into `target` (static: the view's dropped files use
  /// it too). The family is named after the file name without its extension; Err 1 when
  /// the file does not open as a family.
  static Err loadFamilyDocument(ADocument* target, const AString& path, ElementId* familyId);
  /// Asks for a family file (the journaled file dialog) and loads it; Err 1 when cancelled.
  static Err loadFamily(ADocument* target);
  /// Starts an in-place family of `category`: a transaction block that stays open while
  /// the family is edited.
  void beginInPlaceFamily(ElementId category);
  /// Marks the model corrupt (it is then never saved) or clears the mark.
  void setModelCorrupt(bool corrupt);
  /// A family document (of a family file) rather than a project.
  void setFamilyDocument(bool on) { m_isFamilyDocument = on; }
  bool isFamilyDocument() const { return m_isFamilyDocument; }
  /// Why the last open or save failed, as the derived documents tell it.
  void setLastError(std::string reason) { m_lastError = std::move(reason); }
  const Arr<GotoDBViewRequest>& getGotoDBViewRequests() const { return m_gotoRequests; }

  // --- the model's windows and canvases (MFCDocWindows.cpp) -----------------------------------
  void getCanvases(Arr<CanvasBase*>& canvases) const override;
  void getOpenDBDrawings(qel::Set<ElementId>* drawings) const override;
  void updateAllViewsFrom(Canvas* sender, long hint, AObject* object) override;
  /// Now, or posted to the main frame's message loop.
  void showDBView(ElementId view, ViewDataType viewDataType, bool flag, bool now) override;
  void clearCanvasPens() override;
  void saveOpenWindowStates(ADocument* doc) override;
  void reopenSavedWindows(ADocument* doc, bool openAllWindows) override;

  // --- undo and redo ----------------------------------------------------------------------------
  /// Undo: ends the running editor, then undoes one transaction only when the editor had
  /// left nothing open (otherwise ending it was the undo).
  void OnEditUndo();
  void OnEditRedo();
  /// ID_SIMULATE_MULTIUNDO and ID_SIMULATE_MULTIREDO: a replayed command takes its count
  /// from the journal.
  void OnSimulateMultiUndo();
  void OnSimulateMultiRedo();
  /// The menu texts, "&Undo %s\tCtrl+Z" and "&Redo %s\tCtrl+Y" with the transaction names.
  AString getUndoMenuText() const;
  AString getRedoMenuText() const;

  // --- command routing (MFCDocCommands.cpp) -----------------------------------------------
  /// Every command that reaches the document: help goes straight to the document's own
  /// map; a command the document's mode disables is swallowed (its update disabled); a
  /// command that ends the document tool ends it (and asks to restart it); in merge mode
  /// the merge sees the command first; then the document's own handlers.
  bool OnCmdMsg(unsigned id, int code, void* extra) override;
  /// Whether the document's mode disables the command: failure mode, merge mode, a
  /// raytraced or a perspective active view. Window-list, system-menu and help commands
  /// never are.
  bool isCommandDisabled(int id) const;
  /// Swallows the command when it is disabled (see disableCommand); true when it did.
  bool disableCommandIfNeeded(unsigned id, int code, void* extra);
  /// The model exists and shows the document warning dialog.
  bool isInFailureMode() const;
  /// The mode toolbar of the document: 373 in merge mode, the sketch's in sketch mode, 415
  /// for a project (or with debug mode 31), 286 for an annotation family, else 191.
  virtual int getToolbarId() const;
  /// The menu of the document's kind: 126 for a project (or with debug mode 31), 289 for
  /// an annotation family, else 193 (the menus with the family popup).
  int GetDefaultMenu() const;
  /// The document's frame became active (`other` was) or stops being active.
  void onActivateDoc(MFCDoc* other);
  void onDeactivateDoc(MFCDoc* other);

  // --- tool commands (MFCDocTools.cpp) ------------------------------------------------------
  /// One tool command: the editor factory of a building module, whether it takes the active
  /// canvas's view, the command the editor is started with (0: its own), and the rule that
  /// enables it (null: the command has no update handler).
  struct ToolRow {
    int command;
    const char* module;
    const char* factory;
    bool takesView;
    int startedId;
    bool (*rule)(ADocument* doc);
  };
  static const ToolRow* toolRows(int* count);
  static const ToolRow* findToolRow(int command);
  /// Starts the factory's editor (with the model; the view variant with the model and the
  /// active canvas's view) under `commandId`; false when none started.
  bool startToolEditor(const char* module, const char* factory, int commandId);
  bool startViewToolEditor(const char* module, const char* factory, int commandId);
  /// Modify: the merge's pick tool in merge mode, else the arrow tool.
  void onModify();

  // --- modes and commands --------------------------------------------------------------------------
  bool isInMerge() const override { return m_pMergePartner != nullptr; }
  /// The kernel's view of the running merge: the exchange layer's class, unknown here.
  ADocumentMerge* merge() const override;
  /// The running merge of this document's pair: its own, else its partner's; null outside
  /// a merge.
  ShellMerge* getMerge() const;
  /// Makes `other` this document's merge reference: both are linked and marked modified,
  /// and the reference is titled "(Merge reference document)".
  void linkMergePartner(MFCDoc* other);
  /// The document runs `merge` (its partner shares it).
  void takeMerge(Owner<ShellMerge> merge);
  /// Leaves merge mode: the reference document closes (its model handed out through
  /// `keepOther` when given), the merge is handed out through `keepMerge` or deleted.
  void leaveMergeMode(ADocument** keepOther, Owner<ShellMerge>* keepMerge);
  /// Enters merge mode again with a kept reference model, shown in a new window of its
  /// own (under no path), and the kept merge; both pointers are taken.
  void enterMergeMode(ADocument*& other, Owner<ShellMerge>& merge);
  /// Starts merging the file at `path` into this document: the reference is an open copy
  /// (with `lookForOpenCopy`, reverted to its file) or the file opened anew. True when
  /// merge mode started.
  bool mergeWithFile(const AString& path, bool lookForOpenCopy, bool pathDiffers);
  /// The Merge command: asks for the other copy with the journaled file dialog titled
  /// "Merge", starting in the options' project folder, which then becomes the folder the
  /// file was chosen in, and merges it.
  void onMerge();
  /// Takes a model made elsewhere (a kept merge reference) as this document's, bound and
  /// reopened as a read one is.
  void takeReadyModel(ADocument* model);
  /// Hands the model out; the document keeps none.
  [[nodiscard]] ADocument* releaseModel();
  /// Closes the document: through its template (which deletes it), else its contents go.
  void closeDocument();
  const AString& getTitle() const { return m_title; }
  void setTitle(const AString& title) { m_title = title; }
  MFCDoc* getMergePartner() const { return m_pMergePartner; }
  bool isMergeReference() const { return m_isMergeReference; }
  /// Sets the command started when the document editor stack becomes idle: 1 or more does
  /// nothing, 0 clears it, -3 takes the running tool's command (nothing while the stack is
  /// idle), -1 the default command (Modify), below -32767 the command whose id is the
  /// negation; other values are refused with a warning. A restart that is not required
  /// never replaces a required one, and a second required one is reported.
  void setRestart(int action, bool required) override;
  /// The pending command (0 when none).
  int getPendingCommand() const { return m_restartCommand; }
  /// The command of the document tool running in this document (which names the
  /// transactions its editors open under the name -2), else the pending command.
  int getRestartCommand() const override;
  bool isRestartRequired() const { return m_restartRequired; }
  /// Sets the restart (not required), then ends the view tool and the document tool that
  /// run in this document, with the canvas of the view they were started in; afterwards the
  /// model must hold no transient elements unless the pending command is none, the default
  /// command or one of a few that keep them.
  void endEditing(int action) override;
  /// The idle step of the message loop: builds the dependency graph of a model just read
  /// (at the first turn outside a transaction, so that the first edit does not pay for
  /// it); ends a tool that is still the one running when the restart was set, then, once
  /// the document stack is idle, posts the pending command when it is enabled. A disabled
  /// one waits while the document is in failure mode, else gives way to the main window's
  /// default command (and is dropped when it is that one).
  void onIdle();
  /// The graphic view the running document tool was started in (forgotten by endEditing
  /// and when the window goes).
  void setEditingView(MFCView* view) { m_pEditingView = view; }
  MFCView* getEditingView() const { return m_pEditingView; }
  void setAppendedSaveName(bool on, const AString& text) override;
  bool isAppendingToSaveName() const { return m_appendToSaveName; }
  const AString& getAppendedSaveText() const { return m_appendedSaveText; }
  /// The name Save As proposes: the document's path, or an unsaved document's name in the
  /// temporary folder, with the appended text (when on) before the extension; empty for an
  /// unsaved document when there is no usable temporary folder.
  AString getProposedSaveName() const;
  /// Save As: a corrupt document is never saved. The name would be asked for; the headless
  /// shell has no file dialog and saves under the proposed name only when a text is
  /// appended to it (the recovery copy), never replacing a file in the temporary folder.
  /// True when saved: the document then has the new path; otherwise getLastError() says why.
  bool onFileSaveAs() override;

private:
  /// Binds a read model to this document, which holds none, and reopens its windows.
  void bindModel(Owner<ADocument> model);
  /// The document's message map (MFCDocCommands.cpp), and the commands of its views,
  /// saving, editing, settings, families and merging (MFCDocActions.cpp).
  void registerCommands();
  void registerDocumentCommands();
  void registerToolCommands();
  void registerEditingCommands();
  void registerSettingsCommands();
  void onUnits();
  void onObjectStyles(int command);
  /// A dialog of the layers above inside a transaction named `name` (-2: the dialog names
  /// it); ended with OK (all views updated), aborted otherwise. The dialog's answer.
  int runTableDialog(ShellDialog dialog, ShellDialogData& data, int name);
  /// Paste (57637): the clipboard's paste editor; Paste Aligned (33320): the cutting pasted
  /// aligned into the active view in one transaction, then Modify.
  void onPaste();
  void onPasteAligned();
  bool canPasteAligned() const;
  /// Review Warnings (33352): the warnings the user ignored are posted again and shown in
  /// the warning dialog.
  void onReviewWarnings();
  void onFinishSketch();
  void onRegenAll();
  void onDefaultTypeAttributes(bool leaders);
  void onFinishFamily();
  void onDefault3dView();
  void onViewProperties();
  void onProjectBrowser();
  void closeBrowserWindows();
  bool inAnnotationFamilyDocument() const;
  /// Refuses a corrupt model's save with "File not saved."; true when refused.
  bool refuseCorruptSave();
  /// Stores the model at `path`; with `exclusive` only where no file is.
  bool saveDocument(const AString& path, bool exclusive);

  ADocument* m_pADoc = nullptr;
  // A new document starts the default tool when it first becomes idle.
  int m_restartCommand = cmd::kModify;
  bool m_restartRequired = false;
  // The uid of the document stack's tail editor when the restart was set (none: ~0).
  uint32_t m_restartTailUid = 0xFFFFFFFFu;
  bool m_firstLoad = true;
  // A model was bound since the last idle turn: its dependency graph is brought up to date
  // at the next one.
  bool m_graphToBuild = false;
  bool m_appendToSaveName = false;
  AString m_appendedSaveText;
  MFCDoc* m_pMergePartner = nullptr;
  bool m_isMergeReference = false;
  bool m_isFamilyDocument = false;
  Owner<ShellMerge> m_pMerge;
  int m_shownToolbarId = 0;

  OwnerArr<CView> m_views;
  AString m_pathName;
  AString m_title;
  bool m_modified = false;
  bool m_doneLoading = true;
  bool m_closeRequested = false;
  std::string m_lastError;
  /// What the medium said of the last failed save: refused, full, or nothing particular.
  SaveLoadCause m_lastCause = SaveLoadCause::kOther;
  int m_updateAllViewsCount = 0;
  long m_lastUpdateHint = 0;
  int m_frameCountUpdates = 0;
  int m_toolbarUpdates = 0;
  Arr<GotoDBViewRequest> m_gotoRequests;
  MFCView* m_pEditingView = nullptr;
  MFCDocTemplate* m_pDocTemplate = nullptr;
};

/// The file name of a path: what follows its last "/" or "\\".
std::string shortName(const AString& path);

/// Whether the active canvas's view is shown raytraced; a canvas without its view or
/// display settings is not.
bool isActiveViewRaytraced();

/// The update of a tool command: enabled when `enable` holds and a model view is active,
/// checked while the command is the running tool's.
void updateToolCommandUI(CCmdUI* ui, bool enable, int commandId);

/// Registers the shell document's journal values (the project browser's state).
void registerShellDocumentJournalValues();

/// The name a family file is loaded under: its file name without the extension ("Door"
/// for "lib.v2/Door.zfa"; the whole name when it has no dot).
AString familyNameOfPath(const AString& path);

// The posted calls of the main frame (postQueuedFunction, runQueuedFunctions) are
// declared in shell/ShellCommands.h.
