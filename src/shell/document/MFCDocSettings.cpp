// The Settings menu's dialogs of the document's shared tables and settings, each inside one
// undo transaction of its own: opened before the dialog, ended when it ends with OK (all
// views then updated), aborted otherwise. The dialogs are the layers above's.
#include "shell/document/MFCDoc.h"

#include "family/FamilyBase.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "shell/application/ShellExtensions.h"
#include "tarnel/AUnits.h"
#include "undo/UndoMgrInterface.h"

namespace {

// Used as the name of the undo transaction in onUnits. The negative values below are category ids
// that onObjectStyles puts into the dialog's lists.
constexpr int kUnits = 10301;
constexpr int kLines = -2000051;
constexpr int kLinesInSketch = -2000045;
constexpr int kAreaSeparationLines = -2000066;
constexpr int kConstructionLine = -2000530;
constexpr long kStylesChanged = 1;

enum class Kind { Project, ModelFamily, AnnotationFamily };

// The document must not be null; the callers here test m_pADoc first. No valid owner family means
// a project, whatever inAnnotationFamily would say.
Kind kindOf(const ADocument* doc) {
  if (!doc->getOwnerFamilyId().isValid()) return Kind::Project;
  return inAnnotationFamily(*doc) ? Kind::AnnotationFamily : Kind::ModelFamily;
}

} // namespace

// Needs a model: callers test m_pADoc before the call. A name of -2 means the dialog chooses the
// transaction's name itself.
int MFCDoc::runTableDialog(ShellDialog dialog, ShellDialogData& data, int name) {
  const bool namedByDialog = name == -2;
  m_pADoc->beginUndoTransaction(name, ElementId(), false);
  data.document = this;
  const int answer = runShellDialog(dialog, data);
  // The transaction was begun with -2, so the real name, known only once the dialog has returned,
  // goes in with the end or the abort.
  if (namedByDialog) name = data.transactionName;
  if (answer == IDOK) {
    m_pADoc->endOrAbortUndoTransaction(EoaType::kEnd, name);
    m_pADoc->updateAllViews(nullptr, kStylesChanged, nullptr);
  } else {
    m_pADoc->endOrAbortUndoTransaction(EoaType::kAbort, name);
  }
  return answer;
}

void MFCDoc::registerSettingsCommands() {
  onCommand(32950, [this](unsigned) { onUnits(); });
  onCommand(32946, [this](unsigned) {
    if (!m_pADoc) return;
    ShellDialogData data;
    data.annotationOnly = kindOf(m_pADoc) == Kind::AnnotationFamily;
    runTableDialog(ShellDialog::LineWeights, data, 32946);
  });
  onCommand(33120, [this](unsigned) {
    ShellDialogData data;
    if (m_pADoc) runTableDialog(ShellDialog::LinePatterns, data, -2);
  });
  onCommand(33184, [this](unsigned) {
    ShellDialogData data;
    if (m_pADoc) runTableDialog(ShellDialog::RenderStyles, data, -2);
  });
  onCommand(33098, [this](unsigned) {
    ShellDialogData data;
    if (m_pADoc) runTableDialog(ShellDialog::Colors, data, 33098);
  });
  // Runs without a transaction, so the document pointer that runTableDialog would fill in is set
  // here.
  onCommand(33251, [this](unsigned) {
    ShellDialogData data;
    data.document = this;
    if (m_pADoc) runShellDialog(ShellDialog::ExportLayers, data);
  });
  // In a project all three object style commands are enabled, in a model family only 32947, in an
  // annotation family only 33361.
  onCommand(
      32947, [this](unsigned) { onObjectStyles(32947); },
      [this](CCmdUI& ui) { ui.Enable(m_pADoc && kindOf(m_pADoc) != Kind::AnnotationFamily); });
  onCommand(
      33360, [this](unsigned) { onObjectStyles(33360); },
      [this](CCmdUI& ui) { ui.Enable(m_pADoc && kindOf(m_pADoc) == Kind::Project); });
  onCommand(
      33361, [this](unsigned) { onObjectStyles(33361); },
      [this](CCmdUI& ui) { ui.Enable(m_pADoc && kindOf(m_pADoc) != Kind::ModelFamily); });
}

// The dialog edits plain numbers in data.units, so the model stays untouched until OK and the
// transaction can begin after the dialog.
void MFCDoc::onUnits() {
  if (!m_pADoc) return;
  const AUnits& units = m_pADoc->getAUnits();
  ShellDialogData data;
  data.document = this;
  // The slot order is shared with the writes below: slot 0 read here must go back through
  // setDisplayUnitsType, and so on up to slot 4.
  data.units[0] = static_cast<int>(units.getDisplayUnitsType());
  data.units[1] = units.getDisplayAccuracy();
  data.units[2] = static_cast<int>(units.getAngleDisplayUnitsType());
  data.units[3] = units.getAngleDisplayAccuracy();
  data.units[4] = static_cast<int>(units.getRiseRunOrAngleType());
  // Cancel changes nothing and opens no transaction.
  if (runShellDialog(ShellDialog::Units, data) != IDOK) return;
  m_pADoc->beginUndoTransaction(kUnits, ElementId(), false);
  m_pADoc->setDisplayUnitsType(static_cast<DisplayUnitsType>(data.units[0]));
  m_pADoc->setDisplayAccuracy(data.units[1]);
  m_pADoc->setAngleDisplayUnitsType(static_cast<AngleDisplayUnitsType>(data.units[2]));
  m_pADoc->setAngleDisplayAccuracy(data.units[3]);
  m_pADoc->getAUnitsForWrite().setRiseRunOrAngleType(
      static_cast<RiseRunOrAngleType>(data.units[4]));
  m_pADoc->endOrAbortUndoTransaction(EoaType::kEnd, kUnits);
}

// The command number serves three ends: it selects the case, is the dialog's help id and names the
// transaction.
void MFCDoc::onObjectStyles(int command) {
  if (!m_pADoc) return;
  const Kind kind = kindOf(m_pADoc);
  const FamilyBase* family =
      kind == Kind::Project ? nullptr : getOwnerFamilyBase(ControlledConstDocAccess(m_pADoc));
  // Zero stands for no category, in a project or when no family is found; the cases below then add
  // no family category to the list.
  const int familyCategory = family ? family->getFamilyCategoryId().asInt() : 0;
  ShellDialogData data;
  ShellDialogData::ObjectStylesArgs& a = data.styles;
  a.helpId = command;
  switch (command) {
  case 32947:
    a.mode = 1;
    if (familyCategory) a.listed = {familyCategory};
    a.leftOut = {kLines};
    break;
  case 33360:
    a.mode = 1;
    a.listed = {kLines};
    if (kind == Kind::AnnotationFamily) a.leftOut = {kLinesInSketch, kAreaSeparationLines};
    a.flags = 16;
    a.captionId = 10542;
    break;
  // Reached by 33361. A project lists tag categories and the construction line, a family just its
  // own category.
  default:
    a.mode = 2;
    if (kind == Kind::Project) {
      a.listTagCategories = true;
      a.listed = {kConstructionLine};
    } else if (familyCategory) {
      a.listed = {familyCategory};
    }
    a.flags = 16;
    a.captionId = 33365;
    break;
  }
  runTableDialog(ShellDialog::ObjectStyles, data, command);
}
