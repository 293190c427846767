/*
 * Picks a dialog by the ShellDialog value, builds it on the stack for the shell's document, runs
 * it modally and puts the result of doModal in `answer`. A false return means that no dialog ran,
 * either because the value is not handled here or because there is no document, and `answer` is
 * then untouched. `data` brings the arguments in and, for line patterns and render styles, takes a
 * transaction name back out.
 */
#include "grid/SettingsDialogs.h"

#include "grid/ColorsGrid.h"
#include "grid/DraftPensGrid.h"
#include "grid/ExportLayersGrid.h"
#include "grid/LineStyleColGridSource.h"
#include "grid/MaterialColGridSource.h"
#include "grid/ModelPensGrid.h"
#include "grid/ObjectStylesDlg.h"
#include "model/ADocument.h"
#include "params/CategoryUtil.h"
#include "shell/document/MFCDoc.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/StyleSettings.h"

#include <memory>

bool runGridSettingsDialog(ShellDialog dialog, ShellDialogData& data, int* answer) {
  ADocument* doc = data.document ? data.document->getADocument() : nullptr;
  switch (dialog) {
  case ShellDialog::ExportLayers: {
    if (!doc) return false;
    ExportLayersDlg dlg(doc, nullptr);
    *answer = dlg.doModal();
    return true;
  }
  case ShellDialog::Colors: {
    if (!doc) return false;
    ColorsDlg dlg(doc, nullptr);
    *answer = dlg.doModal();
    return true;
  }
  case ShellDialog::LineWeights: {
    if (!doc) return false;
    APropertySheet sheet(10215);
    // The sheet receives the pages' addresses, so both pages must live until doModal returns.
    ModelPensDlg model(doc);
    DraftPensDlg annotation(doc);
    // An annotation family has no model pens to show.
    if (!data.annotationOnly) sheet.addPage(&model);
    sheet.addPage(&annotation);
    *answer = sheet.doModal();
    return true;
  }
  case ShellDialog::LinePatterns: {
    if (!doc) return false;
    std::unique_ptr<ColGridSource> source(createLineStyleColGridSource(doc));
    // Set before the dialog runs, so the caller finds the name however the dialog ends. The dialog
    // below borrows `source`, which is declared first and so outlives it.
    data.transactionName = source->getCaptionId();
    ColGridDlg dlg(source.get(), nullptr);
    *answer = dlg.doModal();
    return true;
  }
  case ShellDialog::RenderStyles: {
    if (!doc) return false;
    std::unique_ptr<ColGridSource> source(createMaterialColGridSource(doc));
    data.transactionName = source->getCaptionId();
    ColGridDlg dlg(source.get(), nullptr);
    *answer = dlg.doModal();
    return true;
  }
  case ShellDialog::ObjectStyles: {
    if (!doc) return false;
    const ShellDialogData::ObjectStylesArgs& a = data.styles;
    // Mode 2 alone selects annotation; any other value gives model categories.
    const CategoryType type = a.mode == 2 ? CT_Annotation : CT_Model;
    qel::Set<ElementId> included, excluded;
    for (int id : a.listed) included.insert(ElementId(id));
    for (int id : a.leftOut) excluded.insert(ElementId(id));
    // Adds the tag categories to the listed ids, whatever `type` is. The excluded ids are not
    // subtracted here; the dialog gets both sets.
    if (a.listTagCategories) {
      Arr<ElementId> annotation;
      doc->getStyleSettings().getCategoryTable()->getCategoryIds(CT_Annotation, true, &annotation);
      for (ElementId id : annotation)
        if (isTagCategory(id)) included.insert(id);
    }
    ObjectStylesDlg dlg(doc, type, included, excluded, static_cast<unsigned>(a.helpId), a.flags,
                        static_cast<unsigned>(a.captionId), nullptr);
    *answer = dlg.doModal();
    return true;
  }
  default: return false;
  }
}
