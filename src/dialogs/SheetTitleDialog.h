/// \file SheetTitleDialog.h
/// "Sheet Title": the name and number of a drawing sheet, preset by the project browser's
/// sheet rename and read back after OK.
#pragma once

#include "dialogs/ADialog.h"

class SheetTitleDialog : public ADialog {
public:
  static constexpr unsigned kTemplateId = 404;
  enum : int { kNumber = 1450, kName = 1451 };
  explicit SheetTitleDialog(CWnd* parent);
  AString m_name;
  AString m_number;

protected:
  void DoDataExchange(CDataExchange* dx) override;
};
