/// \file UserParamDlg.h
/// "Field Properties": the name, value type and storage of a user parameter. The building
/// modules preset the public fields, run the dialog modally and read the fields back.
#pragma once

#include "dialogs/ADialog.h"

class CButton;
class CComboBox;
class CEdit;

class UserParamDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 416;
  enum : int { kName = 1011, kParamType = 1455, kRadioElement = 1456, kRadioSymbol = 1457 };
  /// The value types the list offers.
  enum : int { kText = 1, kNumber = 2, kLength = 3 };
  /// Where the value is stored.
  enum : int { kByInstance = 1, kByType = 2 };

  explicit UserParamDlg(CWnd* parent = nullptr);
  ~UserParamDlg() override;

  AString m_name;
  int m_type = kText;
  int m_storedBy = kByInstance;
  bool m_typeChoiceEnabled = true;
  bool m_storedByChoiceEnabled = true;

  void OnUpdateName(CCmdUI& ui);
  void OnUpdateParamType(CCmdUI& ui);
  void OnUpdateRadioElement(CCmdUI& ui);
  void OnUpdateRadioSymbol(CCmdUI& ui);
  void OnUpdateOK(CCmdUI& ui);

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

private:
  CEdit* nameEdit() const;
  CComboBox* typeList() const;
  CButton* radio(int id) const;
};
