/// \file TimeDatePlaceMgr.h
/// The document's sun position record (record type 13): the ids of its time, date and
/// place elements.
#pragma once

#include "model/AppInfo.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

class TimeDatePlaceMgr : public AppInfo {
  DECLARE_SERIAL(TimeDatePlaceMgr)
public:
  explicit TimeDatePlaceMgr(ADocument* doc = nullptr);
  ~TimeDatePlaceMgr() override;

  AppInfoType getInfoType() const override { return AIT_TimeDatePlaceMgr; }
  /// The sun positions follow their elements, which come with the rendering of views.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  const qel::Set<ElementId>& getTimeDatePlaceElements() const { return m_tdpElems; }

private:
  qel::Set<ElementId> m_tdpElems;
};
