/// \file ADialog.h
/// The base of every journaled dialog: a window of real controls made from its template,
/// run modally or modelessly, recorded into the journal through its journaling core and
/// answered, where a user would click, by the answer source or the playing journal.
#pragma once

#include "frame/AnswerSource.h"
#include "frame/DataExchange.h"
#include "frame/FrameMessages.h"
#include "frame/Wnd.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"

#include <cstdint>
#include <memory>
#include <vector>

class MFCDialogCore;

/// The window procedure follows the journaling protocol: a click from a control first
/// gives that control the focus (WM_NEXTDLGCTL), then the core may turn the message into a
/// control event that stays open one journal level deeper while the message is handled.
/// A modal run is the framework's modal loop: on each idle turn (WM_KICKIDLE) the controls'
/// update handlers run, a playing journal plays the next event recorded inside the dialog,
/// and otherwise the answer source is asked; it may act on the controls through the
/// control driver and then names a button, which is clicked. With no source, no answer, or
/// an answer that names nothing the dialog offers, the dialog gets Escape (IDCANCEL), so an
/// unanswered dialog always refuses safely. A modeless window is answered from the message
/// loop (a posted call), so that it stays open across its caller; while a journal plays,
/// the journal answers it instead.
class ADialog : public CWnd, public DialogAsker {
public:
  ADialog(unsigned templateId, CWnd* parent, bool journaled = true);
  ~ADialog() override;
  ADialog(const ADialog&) = delete;
  ADialog& operator=(const ADialog&) = delete;
  using CCmdTarget::onCommand;

  /// The modal run; returns the end code (the id of the button that ended the dialog).
  int doModal();
  /// Opens the window modelessly on `templateId`; nonzero on success. The answer comes when
  /// the message loop next runs.
  int create(unsigned templateId, CWnd* parent);
  int getDialogId() const { return static_cast<int>(m_templateId); }
  /// The framework's data exchange; false when a value was refused.
  bool updateData(bool saveAndValidate) { return UpdateData(saveAndValidate); }
  bool UpdateData(bool saveAndValidate = true);

  /// Every dialog constructed and not yet destroyed, in construction order.
  static const Arr<ADialog*>& dialogBoxes() { return s_dialogBoxes; }
  /// The first live dialog of that template (modeless journal lines find their window so).
  static ADialog* findDialog(unsigned templateId);
  /// The journaling core (the journal's locators find the window through it).
  MFCDialogCore* journalCore() const { return m_pCore.get(); }

  // --- the window ----------------------------------------------------------------------------
  bool isWindowOpen() const { return IsWindow(); }
  bool isInModalRun() const { return m_inModalRun; }

  /// The control of that id, or null (also before the window opens).
  CWnd* getControl(int id) const { return GetDlgItem(static_cast<unsigned>(id)); }
  AString getControlText(int id) const;
  void setControlText(int id, const AString& text);
  void showControl(int id, bool show);
  void enableControl(int id, bool enable);
  /// Shown and enabled: a user could press it.
  bool isControlOffered(int id) const;

  /// A click on control `id` (or Escape, IDCANCEL), as the framework's message map hands it
  /// on: the base ends the dialog on IDOK and IDCANCEL and ignores the rest.
  virtual void onCommand(int id);
  /// A notification of a control other than a click (EN_CHANGE, LBN_SELCHANGE, ...); the
  /// base ignores it.
  virtual void onNotification(int id, unsigned code) {}
  /// What the dialog shows its answer source: its template, its offered buttons, the text
  /// of its first edit control, and its window.
  virtual DialogQuestion getQuestion() const;

  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;
  bool OnCmdMsg(unsigned id, int code, void* extra) override;

protected:
  /// The window has its controls; the base fills them from the fields.
  virtual bool OnInitDialog();
  virtual void DoDataExchange(CDataExchange* dx) {}
  /// Reads the fields back; refused values keep the dialog open.
  virtual void OnOK();
  virtual void OnCancel();
  /// Idle: the controls' update handlers; 0.
  virtual LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
  /// Without the grid kit there is nothing to discard: the default processing.
  virtual bool OnNcActivate(bool active) { return true; }
  /// Ends a modal run with `code`; a modeless window is destroyed instead.
  void EndDialog(int code);
  /// Closes the window; PostNcDestroy follows.
  void closeWindow();
  /// After the window has gone; a dialog that deletes itself does it here.
  virtual void PostNcDestroy() {}
  MFCDialogCore* dialogCore() const { return m_pCore.get(); }
  /// Runs the update handlers of the controls (`UpdateDialogControls`).
  void updateDialogControls();

private:
  /// Makes the controls of the template and opens the window.
  bool openWindow();
  /// Asks the answer source once and clicks the answer, or Escape.
  void pressAnswer();
  /// Escape: IDCANCEL, from the Cancel button when the dialog has one.
  void pressEscape();
  /// One idle turn of the modal loop; nonzero when it did something.
  LRESULT modalIdleTurn();
  /// Answers a modeless dialog until its window closes (or it is deleted).
  static void answerModeless(uint64_t serial);
  static void runPostedAnswer(void* serial);
  static ADialog* findBySerial(uint64_t serial);

  static Arr<ADialog*> s_dialogBoxes;

  unsigned m_templateId;
  CWnd* m_pParent;
  Owner<MFCDialogCore> m_pCore;
  std::vector<std::unique_ptr<CWnd>> m_controls;
  uint64_t m_serial;
  bool m_inModalRun = false;
  /// The run was ended, possibly before its loop began (from OnInitDialog).
  bool m_modalEnded = false;
  int m_endCode = IDCANCEL;
  int m_answersThisRun = 0;
};
