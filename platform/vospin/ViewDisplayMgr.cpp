/*
 * Describes how a view's display settings and hidden categories are stored, and decides whether a
 * category is hidden. isExcluded asks the view's own set first, which needs no settings, and then
 * looks the category up in the settings' category table to test its group and its parent.
 */
#include "vospin/ViewDisplayMgr.h"

#include "tarnel/ADDTable.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/StyleSettings.h"

IMPLEMENT_SERIAL(ViewDisplayMgr, AObject)

ADDTable ViewDisplayMgr::describe() {
  return ADDTable(2)
      .field<&ViewDisplayMgr::m_polygonMode>("m_polygonMode")
      .field<&ViewDisplayMgr::m_useGDI>("m_useGDI")
      .field<&ViewDisplayMgr::m_renderType>("m_renderType")
      .field<&ViewDisplayMgr::m_useOpenGL>("m_useOpenGL")
      .field<&ViewDisplayMgr::m_lighting>("m_lighting")
      .field<&ViewDisplayMgr::m_showNormals>("m_showNormals")
      .field<&ViewDisplayMgr::m_hiddenLineRemoval>("m_hiddenLineRemoval");
}

IMPLEMENT_SERIAL(IckyExcludedCategoriesSetPtrWrapper, AObject)

ADDTable IckyExcludedCategoriesSetPtrWrapper::describe() {
  return ADDTable(2)
      .field<&IckyExcludedCategoriesSetPtrWrapper::m_set>("m_set")
      .field<&IckyExcludedCategoriesSetPtrWrapper::m_allAnnotationHidden>("m_allAnnotationHidden")
      .field<&IckyExcludedCategoriesSetPtrWrapper::m_allModelHidden>("m_allModelHidden");
}

bool IckyExcludedCategoriesSetPtrWrapper::isExcluded(const StyleSettings* settings,
                                                     ElementId category) const {
  if (!category.isValid()) return false;
  if (m_set.contains(category)) return true;
  const CategoryTableInterface* table = settings ? settings->getCategoryTable() : nullptr;
  const Category* record = table ? table->getCategory(category) : nullptr;
  // A category the table doesn't know can be hidden by the set alone, as its group and parent are
  // unknown.
  if (!record) return false;
  if (record->getCategoryType() == CT_Annotation && m_allAnnotationHidden) return true;
  if (record->getCategoryType() == CT_Model && m_allModelHidden) return true;
  // Looks one level up: with 7 in the set, subcategory 12 of parent 7 is hidden though 12 itself
  // isn't in the set.
  return record->isSubcategory() && m_set.contains(record->getParentId());
}
