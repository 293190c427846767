/// \file UndoLayers.h
/// What the undo manager asks of the layers above the model. The records of view frames
/// and of the windows' view state live with the views and the canvases; the shell
/// document, the journal and the dialogs are reached through parts of their own. Each of
/// those layers implements its part here and registers it when the program starts. With a part
/// unregistered (a headless program, a test of the model alone) the manager does without
/// it: no view frame records, no window records, no journal values and no refreshing of
/// windows and shell documents.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "undo/UndoMgrInterface.h"

#include <functional>

class ADocument;
class Element;
class UndoItem;
class UndoMgr;

/// The view layer: the frame records of view elements.
class UndoViewRecords {
public:
  virtual ~UndoViewRecords() = default;
  /// Whether `element` is a view element (its frame is recorded by a record of its own).
  virtual bool isView(const Element* element) const = 0;
  /// The view's stamp: the transaction id counter when its frame was last recorded.
  virtual int viewStamp(const Element* view) const = 0;
  virtual void setViewStamp(Element* view, int stamp) const = 0;
  /// A record of the frame of view `id` (a creation record reads no frame).
  virtual Owner<UndoItem> makeRecord(ADocument* doc, ElementId id,
                                     UndoElementAction action) const = 0;
  /// Every view element shown in an open window of `doc` cleans itself.
  virtual void cleanOpenViews(ADocument* doc) const = 0;
};

/// The canvas layer: the view state of the window the user works in.
class UndoWindowRecords {
public:
  virtual ~UndoWindowRecords() = default;
  /// A record of the zoom, pan and viewport of the active window when it shows `doc`;
  /// null otherwise.
  virtual Owner<UndoItem> makeRecord(UndoMgr* mgr, ADocument* doc) const = 0;
  /// Before a multi-step undo or redo: the active window keeps its view as the previous one.
  virtual void pushActiveWindowView() const = 0;
  /// After an undo: the document's selection is emptied.
  virtual void clearSelection(ADocument* doc) const = 0;
};

/// The shell: the shell document of a model document and its windows.
class UndoShell {
public:
  virtual ~UndoShell() = default;
  /// The running editor of the document's windows ends (before undo, redo and aborts).
  virtual void endEditing(ADocument* doc) const = 0;
  virtual void setModified(ADocument* doc, bool modified) const = 0;
  /// Whether the document's window takes part in a merge.
  virtual bool isWindowInMerge(ADocument* doc) const = 0;
  /// After an undo: every window of the document updates its title.
  virtual void updateWindowTitles(ADocument* doc) const = 0;
};

/// The journal.
class UndoJournal {
public:
  virtual ~UndoJournal() = default;
  /// A transaction was committed: the journal records its display name.
  virtual void journalCommit(int nameId, const AString& displayName) const = 0;
  /// The journaled multi-step undo or redo: the command event and the count are recorded,
  /// or the count of the replayed command is taken; then the running editor ends and `run`
  /// undoes or redoes that many.
  virtual void journaledMultiUndo(ADocument* doc, bool undo, int count,
                                  const std::function<void(int)>& run) const = 0;
  /// Runs `fn` with journal values muted: what undo puts back is not the user's input.
  virtual void withValuesMuted(const std::function<void()>& fn) const = 0;
};

/// The dialogs.
class UndoDialogs {
public:
  virtual ~UndoDialogs() = default;
  /// The developer's look at what a commit recorded (`ids`), in the active window.
  virtual void showRecordedElements(ADocument* doc, const Arr<ElementId>& ids) const = 0;
};

/// The registered parts (null: none); each layer's registration sets its own.
void setUndoViewRecords(const UndoViewRecords* records);
const UndoViewRecords* undoViewRecords();
void setUndoWindowRecords(const UndoWindowRecords* records);
const UndoWindowRecords* undoWindowRecords();
void setUndoShell(const UndoShell* shell);
const UndoShell* undoShell();
void setUndoJournal(const UndoJournal* journal);
const UndoJournal* undoJournal();
void setUndoDialogs(const UndoDialogs* dialogs);
const UndoDialogs* undoDialogs();
