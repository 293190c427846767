/// \file LightMgr.h
/// The document's light record (record type 12): the ids of its lights and lighting
/// fixtures, its ambient light level, and the light data it builds for lighting fixtures.
#pragma once

#include "model/AppInfo.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"

class Element;
class LightData;

/// The building modules' category of lighting fixtures, and the two parameters through
/// which a fixture is read: its instance's on switch and its type's lumens.
inline constexpr int kLightingFixturesCategory = -2001120;
inline constexpr int kFixtureOnParam = -1010502;
inline constexpr int kFixtureLumensParam = -1010503;

class LightMgr : public AppInfo {
  DECLARE_SERIAL(LightMgr)
public:
  explicit LightMgr(ADocument* doc = nullptr);
  ~LightMgr() override;

  AppInfoType getInfoType() const override { return AIT_LightMgr; }
  /// Drops the ids removed here, then takes the other record's lights that are not left
  /// out and that the id map maps, under their new ids. Ambient light and fixture data stay.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  const qel::Set<ElementId>& getAllLights() const { return m_lights; }
  const qel::Set<ElementId>& getLights() const { return m_lights; }
  /// Pre-touches the record.
  qel::Set<ElementId>& getAllLightsForWrite();
  void addLight(ElementId id);
  void removeLight(ElementId id);
  double getAmbientLight() const { return m_ambientLight; }
  /// Pre-touches the record.
  void setAmbientLight(double level);
  /// Lights on or off.
  int getNumLights() const { return static_cast<int>(m_lights.size()); }
  /// Adds to `out` (not emptied first) the lights that are on: fixtures whose switch reads
  /// non-zero, light elements switched on.
  void getOnLights(ADocument* doc, qel::Set<ElementId>& out) const;
  /// The light data of a fixture, brought up to date with its origin and its type's lumens;
  /// the record keeps it until the fixture goes.
  LightData* getLightDataForLightingFixture(ADocument* doc, ElementId fixtureId);

protected:
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) override;
  Err onElementAddition(ElementId id, ADocument* doc) override;
  Err onElementSetTransient(ElementId id, ADocument* doc) override;

private:
  /// A fixture or an own light element goes from the list (and a fixture loses its data).
  void forget(const Element* element);

  qel::Set<ElementId> m_lights;
  double m_ambientLight = 0.2;
  /// Built on request, never stored.
  qel::Map<ElementId, Owner<LightData>> m_fixtureData;
};
