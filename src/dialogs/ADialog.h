/// \file ADialog.h
/// The base of every journaled dialog, headless: a window of controls made from its
/// template, run modally or modelessly, whose buttons are pressed by the answer source.
#pragma once

#include "frame/AnswerSource.h"
#include "frame/FrameMessages.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"

#include <cstdint>
#include <vector>

class CWnd;
class MFCDialogCore;

/// A dialog's window is its controls (made from the template when the window opens) and
/// whether it is open. Where a user would click, the dialog asks the program's answer
/// source and presses what it says: `IDCANCEL` (Escape) when there is no source, no answer,
/// or an answer that names nothing the dialog offers, so that an unanswered dialog always
/// refuses safely. A modal run asks until the dialog ends; a modeless window is answered
/// from the message loop (a posted call), so that it stays open across its caller.
class ADialog : public DialogAsker {
public:
  ADialog(unsigned templateId, CWnd* parent, bool journaled = true);
  virtual ~ADialog();
  ADialog(const ADialog&) = delete;
  ADialog& operator=(const ADialog&) = delete;

  /// The modal run; returns the end code (the id of the button that ended the dialog).
  int doModal();
  /// Opens the window modelessly on `templateId`; nonzero on success. The answer comes when
  /// the message loop next runs.
  int create(unsigned templateId, CWnd* parent);
  int getDialogId() const { return static_cast<int>(m_templateId); }

  /// Every dialog constructed and not yet destroyed, in construction order.
  static const Arr<ADialog*>& dialogBoxes() { return s_dialogBoxes; }

  // --- the window ----------------------------------------------------------------------------
  bool isWindowOpen() const { return m_windowOpen; }
  bool isInModalRun() const { return m_inModalRun; }

  struct Control {
    int id = 0;
    AString text;
    bool visible = true;
    bool enabled = true;
  };
  /// The control of that id, or null (also before the window opens).
  const Control* getControl(int id) const;
  AString getControlText(int id) const;
  void setControlText(int id, const AString& text);
  void showControl(int id, bool show);
  void enableControl(int id, bool enable);
  /// Shown and enabled: a user could press it.
  bool isControlOffered(int id) const;

  /// A click on control `id`, as the framework's message map hands it on: the base ends the
  /// dialog on IDOK and IDCANCEL and ignores the rest.
  virtual void onCommand(int id);
  /// What the dialog shows its answer source: its template, its offered buttons, and the
  /// text of its first edit control.
  virtual DialogQuestion getQuestion() const;


protected:
  /// The window has its controls; the dialog sets them up. The base does nothing.
  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  /// Ends a modal run with `code`; a modeless window is destroyed instead.
  void EndDialog(int code);
  /// Closes the window; PostNcDestroy follows.
  void DestroyWindow();
  /// After the window has gone; a dialog that deletes itself does it here.
  virtual void PostNcDestroy() {}
  MFCDialogCore* dialogCore() const { return m_pCore.get(); }

private:
  /// Makes the controls of the template and opens the window.
  void openWindow();
  /// Asks the answer source once and presses the answer, or Escape.
  void pressAnswer();
  Control* findControl(int id);
  /// Answers a modeless dialog until its window closes (or it is deleted).
  static void answerModeless(uint64_t serial);
  static void runPostedAnswer(void* serial);
  static ADialog* findBySerial(uint64_t serial);

  static Arr<ADialog*> s_dialogBoxes;

  unsigned m_templateId;
  CWnd* m_pParent;
  Owner<MFCDialogCore> m_pCore;
  std::vector<Control> m_controls;
  uint64_t m_serial;
  bool m_windowOpen = false;
  bool m_inModalRun = false;
  bool m_modalEnded = false;
  int m_endCode = 0;
};
