// The schedule view's bar: grouping and ungrouping header cells.

#include "grid/GridViewDialogBar.h"

#include "dialogs/DialogTemplate.h"
#include "grid/AGridView.h"

GridViewDialogBar::GridViewDialogBar(AGridView* view)
    : ADialogBar(kTemplateId, kTitleId), m_pView(view) {
  // The first function runs the command and the second sets the button's state. Both capture this
  // and reach the view through m_pView, which the bar does not own, so the view has to outlive
  // their use.
  onCommand(
      kGroup, [this](unsigned) { m_pView->onGroup(); },
      [this](CCmdUI& ui) { m_pView->onUpdateGroup(&ui); });
  onCommand(
      kUngroup, [this](unsigned) { m_pView->onUngroup(); },
      [this](CCmdUI& ui) { m_pView->onUpdateUngroup(&ui); });
}

GridViewDialogBar::~GridViewDialogBar() = default;

void GridViewDialogBar::registerTemplate() {
  // The static's initializer runs once, so repeated calls register the template a single time.
  static const bool registered = [] {
    using K = DialogControlTemplate;
    registerDialogTemplate(
        DialogTemplate{kTemplateId,
                       {{1394, K::Static, L"Headers:"},
                        {static_cast<int>(kGroup), K::Button, L"Group", WS_GROUP},
                        {static_cast<int>(kUngroup), K::Button, L"Ungroup"}},
                       L"",
                       WS_DISABLED,
                       220,
                       30});
    return true;
  }();
  (void)registered;
}
