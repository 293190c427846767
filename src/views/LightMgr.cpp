#include "views/LightMgr.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(LightMgr, AppInfo)

ADDTable LightMgr::describe() {
  return ADDTable(2)
      .field<&LightMgr::m_lights>("m_lights")
      .field<&LightMgr::m_ambientLight>("m_ambientLight");
}

LightMgr::LightMgr(ADocument* doc) : AppInfo(doc) {}

LightMgr::~LightMgr() = default;

void LightMgr::mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo*,
                             const qel::Set<ElementId>&, const qel::Map<Identifier, Identifier>&) {
}

void LightMgr::setAmbientLight(double level) {
  preTouchAppInfo();
  m_ambientLight = level;
}
