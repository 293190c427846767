/// \file OpenViewNotificationDlg.h
/// The warning that a document has more open views than the options' threshold, and the
/// test made when a view window opens; the user may raise the threshold or stop the
/// warning. Not journaled; changes no document.
#pragma once

#include "dialogs/ADialog.h"

class MFCDoc;

class OpenViewNotificationDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 458;
  enum : int { kNumber = 1560, kSpin = 1561, kDontNotify = 1562 };
  explicit OpenViewNotificationDlg(CWnd* parent);

  bool doNotNotify() const { return m_doNotNotify; }
  /// The test made when a view window opens (served to the shell through its seam): shows
  /// the notification when the document has more open view windows than the options'
  /// number and the warning is on; never while a journal plays.
  static void warnIfManyOpenViews(MFCDoc* document);
  using CCmdTarget::onCommand;
  void onCommand(int id) override;

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  bool m_doNotNotify = false;
};
