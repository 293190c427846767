/// \file CanvasRender.h
/// What the raytraced rendering of a canvas asks of the layers above it: the modal progress
/// dialog and the queued offer to recalculate a stale image, which the dialogs layer
/// installs; and the identity by which a queued call finds its window again.
#pragma once

#include "tarnel/ElementId.h"

#include <cstdint>
#include <memory>

class Canvas;
class DBView;

/// The modal progress dialog of a raytrace, as the canvas and the progress callback see it.
class RenderWaitDialogInterface {
public:
  virtual ~RenderWaitDialogInterface();
  /// 0 to 100; repaints when it changed.
  virtual void setPercent(int percent) = 0;
  /// Closes the dialog (ends its modal run).
  virtual void close() = 0;
  /// Runs the dialog modally until it is closed or stopped.
  virtual int doModal() = 0;
};

/// The dialogs of rendering. With none installed a raytrace runs without a progress dialog
/// and a stale image is offered to nobody.
class CanvasRenderDialogs {
public:
  virtual ~CanvasRenderDialogs();
  /// A new progress dialog of `view`, owned by the caller.
  virtual std::unique_ptr<RenderWaitDialogInterface> makeRenderWaitDialog(DBView* view) = 0;
  /// Queues the Recalculate Raytrace dialog for the canvas of `windowIdentity`; when the
  /// queued call runs, a window that has closed meanwhile is not found and nothing happens.
  virtual void postRecalcRaytrace(uint64_t windowIdentity) = 0;
};

/// Installs the dialogs (null uninstalls); the previous ones are returned.
CanvasRenderDialogs* setCanvasRenderDialogs(CanvasRenderDialogs* dialogs);
CanvasRenderDialogs* getCanvasRenderDialogs();

/// A canvas's identity for calls queued past its lifetime: unique in the process, never
/// reused, and forgotten when the canvas goes.
class CanvasIdentity {
public:
  explicit CanvasIdentity(Canvas* canvas);
  ~CanvasIdentity();
  CanvasIdentity(const CanvasIdentity&) = delete;
  CanvasIdentity& operator=(const CanvasIdentity&) = delete;
  uint64_t value() const { return m_value; }
  /// The live canvas of that identity, or null.
  static Canvas* find(uint64_t identity);
  /// Every live canvas, oldest first.
  static std::vector<Canvas*> liveCanvases();

private:
  uint64_t m_value;
};

/// The raytrace's developer messages, in order ("Raytrace updated: ...", "Raytrace
/// complete.\n", ...), for tests and the debugger.
#include <string>
#include <vector>
std::vector<std::string>& canvasRenderTrace();
