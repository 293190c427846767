/// \file ShellViewCanvasLink.h
/// The headless shell's answer to what views ask of their windows: the canvases of a
/// document's windows, the active one, frame titles, commands sent to a window, closing.
#pragma once

#include "views/ViewCanvasLink.h"

#include <map>
#include <vector>

class CView;

class ShellViewCanvasLink : public ViewCanvasLink {
public:
  void getCanvases(const ADocument* doc, Arr<CanvasBase*>& out) const override;
  CanvasBase* getActiveCanvas() const override;
  ElementId getDBDrawingId(const CanvasBase* canvas) const override;
  ADocument* getADocument(const CanvasInterface* canvas) const override;
  ElementId getDBViewId(const CanvasBase* canvas) const override;
  int getActiveViewportIndex(const CanvasBase* canvas) const override;
  bool isGraphic(const CanvasBase* canvas) const override;
  bool isClean(const CanvasBase* canvas) const override;
  void signalContentsUpdate(CanvasBase* canvas) override;
  void relinquishToUndrawList(CanvasBase* canvas, Arr<DisplayInfo>& infos) override;
  void clearCachedCanvasPens(CanvasBase* canvas) override;
  void updateFrameTitle(CanvasBase* canvas) override;
  /// The headless window has no message loop: the command is recorded for the window.
  void sendCommand(CanvasBase* canvas, int command) override;
  void setActiveViewport(CanvasBase* canvas, int index) override;
  void destroyCanvas(CanvasBase* canvas) override;
  /// The picking editors drop the candidates of the changed elements.
  void pickEditorElementsChanged(ADocument* doc, const Arr<ElementId>& ids) override;

  /// The commands each window was sent, in order.
  const std::vector<int>& getSentCommands(const CView* window) const;

private:
  std::map<const CView*, std::vector<int>> m_sent;
};

/// The process's link (registered by the program at start-up).
ShellViewCanvasLink& registerShellViewCanvasLink();
