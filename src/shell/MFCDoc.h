/// \file MFCDoc.h
/// The shell document of the headless shell: it wraps one model (ADocument), lists its view
/// windows, keeps the shell's per-document state and stores the model in a document file.
#pragma once

#include "model/MessageIds.h"
#include "frame/CmdTarget.h"
#include "model/ShellDocument.h"
#include "shell/CArchive.h"
#include "shell/ShellCommands.h"
#include "tarnel/AString.h"
#include "tarnel/AUnits.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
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

  // --- the framework document ------------------------------------------------------------------
  /// A new project: the units dialog would ask for the unit system; `units` is its answer
  /// (cancelling it gives metric). Undo of the new model is enabled once.
  virtual bool OnNewDocument(UnitsType units = UT_Metric);
  /// Reads the document file at `path` into this document (which loses its model first).
  /// False, with the reason in getLastError(), when the file cannot be read.
  virtual bool OnOpenDocument(const AString& path);
  /// Stores the model in the file at `path`; on success the document is saved there and
  /// not modified. False, with the reason in getLastError(), when the store fails.
  virtual bool OnSaveDocument(const AString& path);
  /// The document stream: the header, then the model.
  virtual void Serialize(CArchive& ar);
  /// Closes every window and destroys the model.
  virtual void DeleteContents();
  /// The framework would close the document; the headless shell notes the request for the
  /// owner of this object, which must not be deleted under the model calling it.
  void OnCloseDocument() override { m_closeRequested = true; }
  bool isCloseRequested() const { return m_closeRequested; }
  /// The framework's ask-to-save: an unmodified document may close; a modified one asks,
  /// and without an answer the close is cancelled (0).
  int SaveModified() override;

  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true) override { m_modified = modified; }
  const AString& GetPathName() const override { return m_pathName; }
  void SetPathName(const AString& path) { m_pathName = path; }
  /// Why the last open or save failed.
  const std::string& getLastError() const override { return m_lastError; }
  /// False while a document template is loading a document.
  bool isDoneLoading() const override { return m_doneLoading; }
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
  void updateToolbarAndMenu() override { ++m_toolbarUpdates; }
  int getToolbarUpdates() const { return m_toolbarUpdates; }
  /// Would activate a window showing the view, or open one; recorded.
  void gotoDBView(ElementId view, ViewDataType viewDataType, bool flag);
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

  // --- modes and commands --------------------------------------------------------------------------
  bool isInMerge() const override { return m_pMergePartner != nullptr; }
  /// The running merge, or null.
  ADocumentMerge* merge() const override { return nullptr; }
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
  /// The idle step of the message loop: ends a tool that is still the one running when the
  /// restart was set, then, once the document stack is idle, posts the pending command when
  /// it is enabled. A disabled one waits while the document is in failure mode, else gives
  /// way to the main window's default command (and is dropped when it is that one).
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
  /// Stores the model at `path`; with `exclusive` only where no file is.
  bool saveDocument(const AString& path, bool exclusive);

  ADocument* m_pADoc = nullptr;
  // A new document starts the default tool when it first becomes idle.
  int m_restartCommand = cmd::kModify;
  bool m_restartRequired = false;
  // The uid of the document stack's tail editor when the restart was set (none: ~0).
  uint32_t m_restartTailUid = 0xFFFFFFFFu;
  bool m_firstLoad = true;
  bool m_appendToSaveName = false;
  AString m_appendedSaveText;
  MFCDoc* m_pMergePartner = nullptr;

  OwnerArr<CView> m_views;
  AString m_pathName;
  bool m_modified = false;
  bool m_doneLoading = true;
  bool m_closeRequested = false;
  std::string m_lastError;
  int m_updateAllViewsCount = 0;
  long m_lastUpdateHint = 0;
  int m_frameCountUpdates = 0;
  int m_toolbarUpdates = 0;
  Arr<GotoDBViewRequest> m_gotoRequests;
  MFCView* m_pEditingView = nullptr;
  MFCDocTemplate* m_pDocTemplate = nullptr;
};

// The posted calls of the main frame (postQueuedFunction, runQueuedFunctions) are
// declared in shell/ShellCommands.h.
