/// \file JournalErrorDlg.h
/// "Journal Error": shown when a journal could not be played to its end; its one button
/// returns the program to interactive work. Not journaled.
#pragma once

#include "dialogs/ADialog.h"

class JournalErrorDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 329;
  explicit JournalErrorDlg(CWnd* parent);
};

/// Runs the Journal Error dialog between the hooks' crash-message calls; its result.
int showJournalErrorDialog();
