/// \file PrintPreviewDlg.h
/// "Print Preview": the page a print of the view would make, shown before it is printed,
/// with Print (the dialog ends with IDOK: the caller prints) and Close (IDCANCEL).
/// Journaled like every dialog.
#pragma once

#include "dialogs/ADialog.h"

class PixelImage;

class PrintPreviewDlg : public ADialog {
public:
  /// The framework's preview bar and its buttons, by their resource symbols.
  static constexpr unsigned kTemplateId = 30721;
  static constexpr int kPage = 1212;
  static constexpr int kClose = 65281;
  static constexpr int kPrint = 65285;
  /// `page` is not owned and must outlive the dialog.
  PrintPreviewDlg(const PixelImage* page, CWnd* parent);
  /// The page shown.
  const PixelImage* getPage() const { return m_pPage; }

  void onCommand(int id) override;

protected:
  bool OnInitDialog() override;

private:
  const PixelImage* m_pPage;
};
