// The view's Visibility dialog: categories and subcategories as a check list under their
// two groups; the checks are written into the view's excluded categories on Apply and OK.

#include "dialogs/CategoryVisibilityDialog.h"

#include "dialogs/DialogTemplate.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/StyleSettings.h"
#include "vospin/ViewDisplayMgr.h"

#include <algorithm>

namespace {

// Pixels allowed per character when the list's scroll width is estimated from text length: a
// longest row of 30 characters gives an extent of 240.
constexpr int kCharWidth = 8;

// Registers the template during static initialization; the bool exists only so that the lambda
// runs. The registry it reaches is a function-local static, so the order in which source files are
// initialized does not matter.
const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(DialogTemplate{
      CategoryVisibilityDialog::kTemplateId,
      {{0, K::Static,
        L"Items matching checked descriptions are visible.\nOtherwise they are invisible."},
       {CategoryVisibilityDialog::kList, K::CheckListBox, L"", WS_GROUP},
       {IDOK, K::Button, L"OK", WS_GROUP},
       {IDCANCEL, K::Button, L"Cancel"},
       {CategoryVisibilityDialog::kApply, K::Button, L"&Apply"}},
      L"Visibility"});
  return true;
}();

} // namespace

CategoryVisibilityDialog::CategoryVisibilityDialog(CWnd* parent) : ADialog(kTemplateId, parent) {
  // Apply is enabled only while a change is pending, and greys again once apply() has closed the
  // transaction.
  onCommand(
      kApply, [this](unsigned) { apply(); }, [this](CCmdUI& ui) { ui.Enable(m_transactionOpen); });
  onCommand(
      IDOK, [this](unsigned) { OnOK(); }, [](CCmdUI& ui) { ui.Enable(true); });
}

CategoryVisibilityDialog::~CategoryVisibilityDialog() {
  // A dialog destroyed without its end (an exception through the modal run) leaves no
  // transaction behind.
  if (m_transactionOpen && m_pDoc) setTransactionOpen(false, false);
}

CCheckListBox* CategoryVisibilityDialog::list() const {
  return dynamic_cast<CCheckListBox*>(getControl(kList));
}

// The caller must set m_pDoc and m_pView before running the dialog. The view's state is read
// before the list is filled because addGroup takes each row's check from it.
bool CategoryVisibilityDialog::OnInitDialog() {
  const bool result = ADialog::OnInitDialog();
  DBG_ASSERT_MSG(m_pDoc && m_pView, "the visibility dialog has its document and view");
  readViewState();
  fillList();
  return result;
}

void CategoryVisibilityDialog::readViewState() {
  // Cleared first, so a view without an exclusion object shows every entry checked.
  m_hidden.clear();
  m_allAnnotationHidden = m_allModelHidden = false;
  if (const IckyExcludedCategoriesSetPtrWrapper* excluded = m_pView->getExclusionMgr()) {
    m_hidden = excluded->getSet();
    m_allAnnotationHidden = excluded->getAllAnnotationHidden();
    m_allModelHidden = excluded->getAllModelHidden();
  }
}

// Appends one group row, then its categories, each followed directly by its subcategories.
// updateEnabling depends on this parent-before-child order.
void CategoryVisibilityDialog::addGroup(CategoryType type) {
  CCheckListBox* checks = list();
  const CategoryTableInterface* table = m_pDoc->getStyleSettings().getCategoryTable();
  DBG_ASSERT_MSG(table, "the document has a category table");
  const bool annotation = type == CT_Annotation;
  // Adds a row and its entry together, or neither when the list refuses the text, so that a row
  // number can be used as an index into m_entries.
  auto add = [&](const AString& text, Level level, ElementId id, int check) {
    const int row = checks->AddString(text);
    if (row < 0) return false;
    checks->SetItemData(row, static_cast<uintptr_t>(row));
    checks->SetCheck(row, check);
    m_entries.push_back(Entry{level, id, annotation});
    return true;
  };
  const bool groupHidden = annotation ? m_allAnnotationHidden : m_allModelHidden;
  add(AString(annotation ? L"Annotation Objects" : L"Model Objects"), Level::Group, ElementId(),
      groupHidden ? 0 : 1);
  Arr<ElementId> ids;
  table->getCategoryIds(type, true, &ids);
  for (ElementId id : ids) {
    const Category* category = table->getCategory(id);
    // Skipping a category here also leaves out its subcategories.
    if (!category || category->isNotShownToUsers()) continue;
    if (!add(AString(L"     ") + category->getName(), Level::Category, id,
             m_hidden.contains(id) ? 0 : 1))
      continue;
    Arr<ElementId> subIds;
    table->getSubcategoryIds(id, true, &subIds);
    for (ElementId subId : subIds) {
      const Category* sub = table->getCategory(subId);
      if (!sub || sub->isNotShownToUsers()) continue;
      add(AString(L"          ") + sub->getName(), Level::Subcategory, subId,
          m_hidden.contains(subId) ? 0 : 1);
    }
  }
}

void CategoryVisibilityDialog::fillList() {
  m_entries.clear();
  addGroup(CT_Annotation);
  addGroup(CT_Model);
  // Runs after both groups are in, since the initial checks already decide which rows are greyed.
  updateEnabling();
  CCheckListBox* checks = list();
  int widest = 0;
  for (int row = 0; row < checks->GetCount(); ++row)
    widest = std::max(widest, checks->GetText(row).getLength());
  checks->SetHorizontalExtent(widest * kCharWidth);
}

// One pass from top to bottom, carrying the state of the nearest group and category above. With a
// checked group and an unchecked category, the category stays enabled and its subcategories are
// greyed; the next category row sets the state anew. Greyed rows keep their checks.
void CategoryVisibilityDialog::updateEnabling() {
  CCheckListBox* checks = list();
  bool groupChecked = true, categoryChecked = true;
  for (int row = 0; row < checks->GetCount() && row < static_cast<int>(m_entries.size()); ++row) {
    const bool checked = checks->GetCheck(row) == 1;
    switch (m_entries[row].level) {
    case Level::Group:
      groupChecked = checked;
      categoryChecked = true;
      checks->Enable(row, true);
      break;
    case Level::Category:
      checks->Enable(row, groupChecked);
      categoryChecked = checked;
      break;
    case Level::Subcategory: checks->Enable(row, groupChecked && categoryChecked); break;
    }
  }
}

void CategoryVisibilityDialog::onNotification(int id, unsigned code) {
  if (id == kList && code == CLBN_CHKCHANGE) onCheckChange();
}

void CategoryVisibilityDialog::onCheckChange() {
  // Only the first change opens the transaction; for later ones this call returns at once.
  setTransactionOpen(true, false);
  updateEnabling();
}

// Rebuilds the hidden set from all listed rows, greyed ones included, so choices under an
// unchecked group are kept. A group is stored only as its flag: unchecking "Model Objects" over
// checked categories sets m_allModelHidden and adds no ids.
void CategoryVisibilityDialog::collectChecks() {
  CCheckListBox* checks = list();
  m_hidden.clear();
  for (int row = 0; row < checks->GetCount() && row < static_cast<int>(m_entries.size()); ++row) {
    const Entry& e = m_entries[row];
    const bool unchecked = checks->GetCheck(row) != 1;
    if (e.level == Level::Group) {
      (e.annotation ? m_allAnnotationHidden : m_allModelHidden) = unchecked;
    } else if (unchecked) {
      m_hidden.insert(e.id);
    }
  }
}

// Both callers reach this only with the transaction open, so the change to the view belongs to it.
void CategoryVisibilityDialog::writeViewState() {
  m_pDoc->registerElementForUserChange(m_pView->id());
  IckyExcludedCategoriesSetPtrWrapper* excluded = m_pView->getExclusionMgrForWrite();
  excluded->setAllAnnotationHidden(m_allAnnotationHidden);
  excluded->setAllModelHidden(m_allModelHidden);
  excluded->setExclusionSet(m_hidden);
}

void CategoryVisibilityDialog::apply() {
  if (!m_transactionOpen) return;
  collectChecks();
  writeViewState();
  m_pDoc->updateAllViews(nullptr, 0, nullptr);
  // Commits after the views are updated; the next check change starts a new transaction.
  setTransactionOpen(false, true);
}

void CategoryVisibilityDialog::OnOK() {
  if (!m_transactionOpen) {
    // With nothing pending, OK ends as a cancel and the dialog's result is IDCANCEL, even if Apply
    // was used earlier.
    OnCancel();
    return;
  }
  // The checks are read before the window goes.
  collectChecks();
  EndDialog(IDOK);
  writeViewState();
  m_pDoc->updateAllViews(nullptr, 0, nullptr);
  setTransactionOpen(false, true);
}

// Aborts only what is pending since the last Apply; applied changes were committed and stay.
void CategoryVisibilityDialog::OnCancel() {
  EndDialog(IDCANCEL);
  setTransactionOpen(false, false);
}

// Brings the transaction to the wanted state and does nothing if it is already there, so closing
// is harmless when no change was made. The commit argument counts only when closing.
void CategoryVisibilityDialog::setTransactionOpen(bool open, bool commit) {
  if (open == m_transactionOpen) return;
  if (open) {
    m_pDoc->beginUndoTransaction(kTransactionName, ElementId(), false);
  } else {
    m_pDoc->endOrAbortUndoTransaction(commit ? EoaType::kEnd : EoaType::kAbort, kTransactionName);
  }
  m_transactionOpen = open;
}
