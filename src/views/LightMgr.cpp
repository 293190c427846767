// The light record: the list of lights kept up to date as elements come, go and become
// transient, the lights that are on, and the light data of lighting fixtures.

#include "views/LightMgr.h"

#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/Element.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "views/LightElement.h"
#include "vospin/LightData.h"

IMPLEMENT_SERIAL(LightMgr, AppInfo)

ADDTable LightMgr::describe() {
  // The fixture light data is left out of the described fields; getLightDataForLightingFixture
  // builds it again on request.
  return ADDTable(2)
      .field<&LightMgr::m_lights>("m_lights")
      .field<&LightMgr::m_ambientLight>("m_ambientLight");
}

LightMgr::LightMgr(ADocument* doc) : AppInfo(doc) {}

LightMgr::~LightMgr() = default;

qel::Set<ElementId>& LightMgr::getAllLightsForWrite() {
  // The pre-touch comes before the set is handed out, so addLight and removeLight get it by going
  // through here, even when the id is already listed or absent.
  preTouchAppInfo();
  return m_lights;
}

void LightMgr::addLight(ElementId id) { getAllLightsForWrite().insert(id); }

void LightMgr::removeLight(ElementId id) { getAllLightsForWrite().erase(id); }

void LightMgr::setAmbientLight(double level) {
  preTouchAppInfo();
  m_ambientLight = level;
}

namespace {
bool isFixture(const Element* element) {
  return element->getCategoryId().asInt() == kLightingFixturesCategory;
}

const LightElement* asOwnLight(const Element* element) {
  auto* light = dynamic_cast<const LightElement*>(element);
  // Light elements inside a non-owner family are treated as no light at all. Addition and removal
  // both ask here, so they agree on which elements belong in the list.
  return light && !light->isInNonOwnerFamily() ? light : nullptr;
}

/// The fixture's origin through the building module, which must offer the function.
int fixtureOrigin(const Element* fixture, double* origin) {
  // Two outcomes are kept apart: an empty optional means the module lacks the function and
  // asserts, while a non-zero number is passed on for the caller to judge; onElementAddition takes
  // 0 as success.
  std::optional<int> result = buildingModules::getFamilyInstanceOrigin(fixture, origin);
  DBG_ASSERT_MSG(result.has_value(), "the building module offers no \"getFamilyInstanceOrigin\"");
  return *result;
}
} // namespace

// The element must still be readable, since its category or class decides what is dropped. A
// fixture loses its cached light data along with its list entry, which ends the life of any
// pointer getLightDataForLightingFixture gave out for it.
void LightMgr::forget(const Element* element) {
  if (isFixture(element)) {
    m_fixtureData.erase(element->id());
    removeLight(element->id());
  } else if (asOwnLight(element)) {
    removeLight(element->id());
  }
}

Err LightMgr::onElementAddition(ElementId id, ADocument* doc) {
  DBG_ASSERT_MSG(doc, "the light record is told of an addition without its document");
  Element* element = doc->getElement(id);
  // Transient elements are not listed; one that stops being transient comes back here through
  // onElementSetTransient.
  if (!element || element->isTransient()) return ErrSuccess;
  if (isFixture(element)) {
    double origin[3] = {0, 0, 0};
    // A fixture is listed only if its origin can be had, but its switch is turned on either way.
    if (fixtureOrigin(element, origin) == 0) addLight(id);
    ControlledDocAccess(doc).registerElementForUserChange(id);
    if (element->setParamInt(ElementId(kFixtureOnParam), 1) != ErrSuccess)
      dbgWarn(__LINE__, __FILE__, "Can't turn light on", "the fixture stays as it is");
  } else if (asOwnLight(element)) {
    addLight(id);
  }
  return ErrSuccess;
}

Err LightMgr::onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) {
  DBG_ASSERT_MSG(doc, "the light record is told of a deletion without its document");
  for (ElementId id : deleted) {
    // Deletion has to be reported while the document still holds the elements, because forget
    // inspects each of them.
    const Element* element = doc->getElement(id);
    DBG_ASSERT_MSG(element, "a deleted element the document does not hold");
    forget(element);
  }
  return ErrSuccess;
}

Err LightMgr::onElementSetTransient(ElementId id, ADocument* doc) {
  DBG_ASSERT_MSG(doc, "the light record is told of a transient element without its document");
  const Element* element = doc->getElement(id);
  if (!element) return ErrSuccess;
  // The call serves both directions: an element that is no longer transient is treated as a fresh
  // addition, which for a fixture also turns its switch on again.
  if (!element->isTransient()) return onElementAddition(id, doc);
  forget(element);
  return ErrSuccess;
}

void LightMgr::mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                             const qel::Set<ElementId>& notTaken,
                             const qel::Map<Identifier, Identifier>& idMap) {
  // Removals come first, so an id that is both removed here and brought in by the other record
  // ends up listed. The other record's ids are translated: if its light 40 maps to 95, then 95 is
  // added. Ids in `notTaken` or without a mapping are skipped, and the ambient level stays this
  // record's own.
  for (ElementId id : removedHere) removeLight(id);
  const auto* theirs = downcastAppInfo<LightMgr>(other);
  if (!theirs) return;
  for (ElementId id : theirs->m_lights) {
    if (notTaken.contains(id)) continue;
    if (const Identifier* mapped = idMap.find(id)) addLight(*mapped);
  }
}

void LightMgr::getOnLights(ADocument* doc, qel::Set<ElementId>& out) const {
  DBG_ASSERT_MSG(doc, "the lights that are on are asked without a document");
  for (ElementId id : m_lights) {
    Element* element = doc->getElement(id);
    // A listed id whose element is gone counts as off.
    if (!element) continue;
    if (isFixture(element)) {
      // A switch that cannot be read counts as off, as does a value of 0.
      int on = 0;
      if (element->getParamInt(ElementId(kFixtureOnParam), &on) == ErrSuccess && on != 0)
        out.insert(id);
      continue;
    }
    auto* light = dynamic_cast<const LightElement*>(element);
    DBG_ASSERT_MSG(light, "a listed light that is neither a fixture nor a light element");
    if (light->getOn()) out.insert(id);
  }
}

// The record keeps ownership of the returned data. Position and lumens are written anew on each
// call, so a changed fixture or type shows up at the next request, and values set by a caller in
// between are overwritten.
LightData* LightMgr::getLightDataForLightingFixture(ADocument* doc, ElementId fixtureId) {
  DBG_ASSERT_MSG(doc, "a fixture's light data is asked without a document");
  Owner<LightData>* slot = m_fixtureData.find(fixtureId);
  if (!slot) {
    m_fixtureData.insert(fixtureId, Owner<LightData>(new LightData));
    // Looked up again because the first search found no slot to point at.
    slot = m_fixtureData.find(fixtureId);
  }
  LightData* data = slot->get();
  Element* fixture = doc->getElement(fixtureId);
  DBG_ASSERT_MSG(fixture, "a fixture's light data is asked for an id without element");
  double origin[3] = {0, 0, 0};
  fixtureOrigin(fixture, origin);
  data->setPosition(origin);
  // Lumens belong to the type, so fixtures of one type share them, whereas the on switch is read
  // from the fixture itself. A type whose parameter cannot be read gives 0 lumens.
  ElementId typeId = fixture->getSymbolId();
  DBG_ASSERT_MSG(typeId.isValid(), "a lighting fixture without its type");
  Element* type = doc->getElement(typeId);
  DBG_ASSERT_MSG(type, "a lighting fixture's type is missing");
  double lumens = 0.0;
  if (type->getParamDouble(ElementId(kFixtureLumensParam), &lumens) != ErrSuccess) lumens = 0.0;
  data->setLumens(static_cast<float>(lumens));
  return data;
}
