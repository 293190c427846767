/// \file GridViewDialogBar.h
/// The bar a schedule view docks while its grid is active: "Headers:" with the Group and
/// Ungroup buttons, enabled as the view's selection allows.
#pragma once

#include "dialogs/ADialogBar.h"

class AGridView;

class GridViewDialogBar : public ADialogBar {
public:
  static constexpr unsigned kTemplateId = 1370;
  static constexpr unsigned kTitleId = 10755;
  static constexpr unsigned kGroup = 1392, kUngroup = 1393;

  explicit GridViewDialogBar(AGridView* view);
  ~GridViewDialogBar() override;
  AGridView* getView() const { return m_pView; }

  /// The bar's template, known to the dialogs from the grid layer's registration.
  static void registerTemplate();

private:
  AGridView* m_pView;
};
