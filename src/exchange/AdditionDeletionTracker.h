/// \file AdditionDeletionTracker.h
/// The per-document record (type 19) with which a merge's Apply learns which elements it
/// added and deleted: it records only while tracking, and stores none of it.
#pragma once

#include "model/AppInfo.h"
#include "tarnel/QelSet.h"

class AdditionDeletionTracker : public AppInfo {
  DECLARE_SERIAL(AdditionDeletionTracker)
public:
  explicit AdditionDeletionTracker(ADocument* doc = nullptr) : AppInfo(doc) {}
  ~AdditionDeletionTracker() override;

  AppInfoType getInfoType() const override { return AIT_AdditionDeletionTracker; }
  /// Nothing to merge: the sets are the running merge's own.
  void mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo*, const qel::Set<ElementId>&,
                     const qel::Map<Identifier, Identifier>&) override {}

  bool m_isTracking = false;
  qel::Set<ElementId> m_deletedIds;
  qel::Set<ElementId> m_addedIds;

protected:
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) override;
  Err onElementAddition(ElementId id, ADocument* doc) override;
};
