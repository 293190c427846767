/// \file ViewEditors.h
/// The view tools: the zoom-region editor drags a rectangle and zooms the window to it; the
/// dynamic view editor pans, zooms or rotates the view while a button is held, each drag
/// one undo transaction on the view's camera ("Pan", "Zoom", "Rotate"). And the scoped
/// setter of the view mode type offered to the building modules.
#pragma once

#include "canvas/Editor.h"
#include "vospin/GCondition.h"

class ADocument;
class GRep;

class ZoomRegionEditor : public Editor {
public:
  ~ZoomRegionEditor() override;
  int statusPrompt() override { return m_shown ? 10020 : 10019; }
  int getCursor() override { return 147; }
  EditorResult onMouseMove(MouseEvent* e) override;
  EditorResult onLButtonDown(MouseEvent* e) override;
  EditorResult onLButtonUp(MouseEvent* e) override;
  void onAbortEditor() override;
  bool isShown() const { return m_shown; }

private:
  bool m_started = false;
  bool m_shown = false;
  double m_first[3] = {0, 0, 0};
  double m_second[3] = {0, 0, 0};
};

class DynamicViewEditor : public Editor {
public:
  enum Mode { kPan = 1, kZoom = 2, kRotate = 3 };
  ~DynamicViewEditor() override;
  int statusPrompt() override;
  int getCursor() override;
  EditorResult onMouseMove(MouseEvent* e) override;
  EditorResult onLButtonDown(MouseEvent* e) override;
  EditorResult onLButtonUp(MouseEvent* e) override;
  EditorResult onMButtonDown(MouseEvent* e) override;
  EditorResult onMButtonUp(MouseEvent* e) override { return onLButtonUp(e); }
  EditorResult onChar(unsigned ch, bool shift, bool ctrl) override;
  EditorResult onMetaKey(unsigned key, bool down) override;
  EditorResult onLoadEditor() override;
  /// A command ending the tool mid-drag ends the drag: its transaction is aborted and
  /// the mouse released.
  void onAbortEditor() override;
  int getMode() const { return m_mode; }
  bool isDragging() const { return m_buttonDown; }

private:
  bool rotationAllowed() const;
  int transactionName() const;

  int m_mode = kPan;
  int m_lastX = 0;
  int m_lastY = 0;
  bool m_buttonDown = false;
  bool m_viewChanged = false;
  bool m_insideOpenChanges = false;
  bool m_ownTransaction = false;
  bool m_panned = false;
  bool m_zoomed = false;
  bool m_rotated = false;
};

/// Sets the graphics library's view mode type for as long as it lives, updating all views
/// of the document when it sets and when it puts the remembered type back.
class ViewModeTypeSetter {
public:
  explicit ViewModeTypeSetter(ADocument* doc);
  ~ViewModeTypeSetter();
  ViewModeTypeSetter(const ViewModeTypeSetter&) = default;
  ViewModeTypeSetter& operator=(const ViewModeTypeSetter&) = default;
  void set(GViewModeType type);

private:
  GViewModeType m_saved;
  ADocument* m_pADoc;
};

/// The factories of the two tools (commands 32780 and 32962).
Editor* newZoomRegionEditor();
Editor* newDynamicViewEditor();
