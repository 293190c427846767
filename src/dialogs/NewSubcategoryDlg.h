/// \file NewSubcategoryDlg.h
/// "New Subcategory": the name of a subcategory to add and the category it goes under,
/// picked from a sorted drop-down list; both read back as texts after OK.
#pragma once

#include "dialogs/ADialog.h"
#include "tarnel/Arr.h"

class NewSubcategoryDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 235;
  static constexpr int kName = 1011;
  static constexpr int kParent = 1157;

  /// `categoryNames` fill the parent list; the first entry beginning with `defaultParent`
  /// (without regard to case) is chosen when one is given. Both stay with the caller.
  NewSubcategoryDlg(const Arr<AString>* categoryNames, const AString* defaultParent, CWnd* parent);

  /// After OK: the name as typed and the chosen parent's name.
  AString m_name;
  AString m_parent;

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

private:
  const Arr<AString>* m_pCategoryNames;
  const AString* m_pDefaultParent;
};
