/// \file CategoryTracking.h
/// Category tracking (record type 28): the ids of the document's user category elements and
/// of its style elements, which the category table consults.
#pragma once

#include "model/AppInfo.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

class CategoryTracking : public AppInfo {
  DECLARE_SERIAL(CategoryTracking)
public:
  explicit CategoryTracking(ADocument* doc = nullptr);
  ~CategoryTracking() override;

  AppInfoType getInfoType() const override { return AIT_CategoryTracking; }
  /// Drops the ids this document loses, then adds the other's that come over, renumbered.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  const qel::Set<ElementId>& getCategoryIds() const { return m_categoryIds; }
  const qel::Set<ElementId>& getStyleIds() const { return m_styleIds; }

protected:
  // The category and style elements come with the category table's elements; additions
  // find none to track until then.
  /// Deleted ids leave both sets.
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) override;

private:
  qel::Set<ElementId> m_categoryIds;
  qel::Set<ElementId> m_styleIds;
  ADocument* m_pADoc = nullptr;
};
