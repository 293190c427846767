/// \file UndoListDlg.h
/// The drop-down list of the Undo and Redo toolbar buttons: the names of the steps that
/// can be undone (or redone), most recent first; the mouse selects the first n entries and
/// releasing it undoes (or redoes) them as one command. A modeless borderless popup that
/// deletes itself when it closes; it closes when it loses activation.
#pragma once

#include "dialogs/ADialog.h"
#include "frame/Controls.h"

class ADocument;
class CToolBar;
class UndoListDlg;

/// The popup's list: it turns the mouse and the arrow keys into selections of the popup.
class UndoListBox : public CListBox {
public:
  explicit UndoListBox(UndoListDlg* owner = nullptr) : m_pOwner(owner) {}
  void setOwner(UndoListDlg* owner) { m_pOwner = owner; }
  /// Every entry is this many pixels high, the first at the top of the list.
  static constexpr int kItemHeight = 16;
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;

private:
  UndoListDlg* m_pOwner;
};

class UndoListDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 216;
  static constexpr int kList = 1107;
  static constexpr int kStatus = 1106;
  /// How far beyond the list (above, right, below) the mouse still picks an entry.
  static constexpr int kSlack = 30;

  /// The entry point of the toolbar's drop-down arrow (33032 Undo, 33031 Redo): opens the
  /// popup under the button, whose rectangle is given in screen pixels, unless one is open
  /// already; the popup or null. It owns itself from then on.
  static UndoListDlg* openUnderButton(ADocument* doc, bool undo, CToolBar* toolbar, int buttonIndex,
                                      const CRect& buttonOnScreen, CWnd* parent);
  /// Closes the open list of a document that is going away.
  static void closeForDocument(const ADocument* doc);
  /// Whether an undo list is open (only one at a time).
  static bool isOpen() { return s_open; }

  UndoListDlg(ADocument* doc, bool undo, CToolBar* toolbar, int buttonIndex, CWnd* parent);
  ~UndoListDlg() override;

  int getCurrentIndex() const { return m_currentIndex; }
  AString getStatusText() const { return getControlText(kStatus); }
  UndoListBox* list() const;

  /// Selects the entries 0 to k (none for -1), k taken into the list; with `perform`, OK.
  void selectIndex(int k, bool perform);
  /// The entry under a point in the list's own pixels, or -1 outside the list and its
  /// slack (a point at or left of its left edge is outside).
  int itemFromPoint(int x, int y) const;

  // What the list tells its popup.
  void onListMouseMove(int x, int y);
  void onListButtonDown(int x, int y);
  void onListButtonUp(int x, int y);
  void onListKey(unsigned key);

  void onCommand(int id) override;
  void onNotification(int id, unsigned code) override;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnNcActivate(bool active) override;
  void PostNcDestroy() override;

private:
  void showStatus();
  /// The first show: under the button, 2 pixels right of its left edge and 3 below it.
  void placeUnderButton(const CRect& buttonOnScreen);

  static bool s_open;
  ADocument* m_pDoc;
  bool m_undo;
  CToolBar* m_pToolbar;
  int m_buttonIndex;
  int m_currentIndex = -1;
  int m_count = 0;
  bool m_firstShow = true;
  bool m_inHandler = false;
  bool m_performing = false;
  /// Made by openUnderButton: deletes itself when its window goes.
  bool m_ownsItself = false;
};
