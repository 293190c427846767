/// \file TimeDatePlaceMgr.h
/// The document's sun position record (record type 13): the ids of its time, date and
/// place elements, ascending, as the "Time, Date & Place" dialog lists them.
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
  /// Drops the ids removed here, then takes the other record's ids that are not left out
  /// and that the id map maps, under their new ids. An id the map does not hold belongs to
  /// the other document and is not taken.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  const qel::Set<ElementId>& getAllTDPElements() const { return m_tdpElems; }
  /// Pre-touches the record.
  qel::Set<ElementId>& getAllTDPElementsForWrite();
  const qel::Set<ElementId>& getTimeDatePlaceElements() const { return m_tdpElems; }
  int getTDPElementSize() const { return static_cast<int>(m_tdpElems.size()); }
  /// The n-th id in ascending order from 0; the invalid id out of range.
  ElementId getTDPElementId(int n) const;
  void addTDPElement(ElementId id);
  void removeTDPElement(ElementId id);

protected:
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) override;
  Err onElementAddition(ElementId id, ADocument* doc) override;

private:
  qel::Set<ElementId> m_tdpElems;
};
