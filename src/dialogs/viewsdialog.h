/// \file viewsdialog.h
/// "Views": the document's views by name. Mode 1 opens, closes, copies, deletes or renames
/// the selected view; mode 2 places it on the sheet of the given canvas, and lists only
/// views that are on no sheet yet.
#pragma once

#include "dialogs/ADialog.h"
#include "tarnel/ElementId.h"

class ADocument;
class Canvas;
class CListBox;
class DBDrawing;
class DBView;

class viewsdialog : public ADialog {
public:
  static constexpr unsigned kTemplateId = 196;
  enum : int {
    kList = 1070,
    kOpenView = 1071,
    kDeleteView = 1072,
    kCloseView = 1075,
    kRenameView = 1218,
    kAddViewToSheet = 1224,
    kCancel = 1343,
    kCopyView = 1344,
  };
  enum Mode : int { kOpenMode = 1, kAddToSheetMode = 2 };
  static constexpr int kDeleteViewTransaction = 33076;
  static constexpr int kNameViewTransaction = 33170;

  viewsdialog(ADocument* doc, int mode, CWnd* parent);
  ~viewsdialog() override;

  /// Mode 2: the canvas whose sheet takes the view.
  void setCanvas(Canvas* canvas) { m_pCanvas = canvas; }
  int getMode() const { return m_mode; }

  using CCmdTarget::onCommand;
  void onCommand(int id) override;
  void onNotification(int id, unsigned code) override;

  void OnOpenView();
  void OnCloseView();
  void OnCopyView();
  void OnDeleteView();
  void OnRenameView();
  void OnAddViewToSheet();

  /// The list's drawings, in list order (for tests and the benchmark).
  std::vector<ElementId> listedDrawings() const;

protected:
  bool OnInitDialog() override;

private:
  CListBox* list() const;
  void fillList();
  /// The drawing of the current item, or null.
  DBDrawing* selectedDrawing() const;
  /// The view of the selected drawing's base viewport, or null.
  DBView* selectedView() const;
  bool hasCurrentItem() const;

  ADocument* m_pDoc;
  int m_mode;
  Canvas* m_pCanvas = nullptr;
};
