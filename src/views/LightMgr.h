/// \file LightMgr.h
/// The document's light record (record type 12): the ids of its lights and lighting
/// fixtures, and its ambient light level.
#pragma once

#include "model/AppInfo.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

class LightMgr : public AppInfo {
  DECLARE_SERIAL(LightMgr)
public:
  explicit LightMgr(ADocument* doc = nullptr);
  ~LightMgr() override;

  AppInfoType getInfoType() const override { return AIT_LightMgr; }
  /// The lights follow their elements, which come with the light elements of views.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  const qel::Set<ElementId>& getLights() const { return m_lights; }
  double getAmbientLight() const { return m_ambientLight; }
  /// Pre-touches the record.
  void setAmbientLight(double level);

private:
  qel::Set<ElementId> m_lights;
  double m_ambientLight = 0.2;
};
