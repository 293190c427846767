/// \file ShellDocument.h
/// The shell document as the document model sees it: the windows and canvases that show the
/// model, and the shell's state around it. The shell implements it; a model without one is
/// headless (no window, no canvas, nothing to save or close).
#pragma once

#include <string>

#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

#include <cstdint>

class ADocument;
class ADocumentMerge;
class AObject;
class Canvas;
class CanvasBase;
enum ViewDataType : int32_t;

class ShellDocument {
public:
  virtual ~ShellDocument();

  // --- the document's windows and canvases -----------------------------------------------
  /// The canvases of the windows that show a drawing and a view, in window order.
  virtual void getCanvases(Arr<CanvasBase*>& canvases) const = 0;
  /// The drawings the windows show.
  virtual void getOpenDBDrawings(qel::Set<ElementId>* drawings) const = 0;
  /// Hands an update to every window; a sender is the canvas that caused it.
  virtual void updateAllViewsFrom(Canvas* sender, long hint, AObject* object) = 0;
  /// Shows the view in a window, now or from the message loop.
  virtual void showDBView(ElementId view, ViewDataType viewDataType, bool flag, bool now) = 0;
  /// The graphic canvases forget the pens they made from the style tables.
  virtual void clearCanvasPens() = 0;
  /// Before storing: the window states of the open windows go into the drawing record.
  virtual void saveOpenWindowStates(ADocument* doc) = 0;
  /// After loading: the saved windows open again (all of them, or all but the first, which
  /// the shell opens itself).
  virtual void reopenSavedWindows(ADocument* doc, bool openAllWindows) = 0;
  virtual void updateToolbarAndMenu() = 0;
  virtual void updateFrameCounts() = 0;

  // --- the shell's state -------------------------------------------------------------------
  virtual bool isDoneLoading() const = 0;
  virtual int SaveModified() = 0;
  virtual void OnCloseDocument() = 0;
  virtual void SetModifiedFlag(bool modified = true) = 0;
  virtual const AString& GetPathName() const = 0;
  virtual bool isInMerge() const = 0;
  virtual ADocumentMerge* merge() const = 0;
  virtual void setRestart(int action, bool required) = 0;
  virtual int getRestartCommand() const = 0;
  virtual void endEditing(int action) = 0;
  virtual void setAppendedSaveName(bool on, const AString& text) = 0;
  virtual bool onFileSaveAs() = 0;
  /// Why the last open or save failed (empty when it did not).
  virtual const std::string& getLastError() const = 0;
};
