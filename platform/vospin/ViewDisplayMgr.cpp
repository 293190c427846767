#include "vospin/ViewDisplayMgr.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(ViewDisplayMgr, AObject)

ADDTable ViewDisplayMgr::describe() {
  return ADDTable(1)
      .field<&ViewDisplayMgr::m_polygonMode>("m_polygonMode")
      .field<&ViewDisplayMgr::m_useGDI>("m_useGDI")
      .field<&ViewDisplayMgr::m_renderType>("m_renderType")
      .field<&ViewDisplayMgr::m_useOpenGL>("m_useOpenGL");
}

IMPLEMENT_SERIAL(IckyExcludedCategoriesSetPtrWrapper, AObject)

ADDTable IckyExcludedCategoriesSetPtrWrapper::describe() {
  return ADDTable(1).field<&IckyExcludedCategoriesSetPtrWrapper::m_set>("m_set");
}

bool IckyExcludedCategoriesSetPtrWrapper::isExcluded(const StyleSettings*, ElementId category) const {
  return category.isValid() && m_set.contains(category);
}
