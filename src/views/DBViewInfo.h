/// \file DBViewInfo.h
/// The document's view index (record type 3): the ids of all its model views, so that the
/// views can be walked without walking the element table.
#pragma once

#include "model/AppInfo.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"
#include "vospin/Pick.h"

class DBView;

class DBViewInfo : public AppInfo {
  DECLARE_SERIAL(DBViewInfo)
public:
  /// Empty; the runtime class creates it without a document.
  explicit DBViewInfo(ADocument* doc = nullptr);
  ~DBViewInfo() override;

  AppInfoType getInfoType() const override { return AIT_DBViewInfo; }
  /// Drops the ids this document loses, then brings over the other's views whose ids the
  /// map translates.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  const qel::Set<ElementId>& getAllDBViews() const { return m_DBViewsIndex; }
  /// Records the record for undo first.
  qel::Set<ElementId>& getAllDBViewsForWrite();
  /// Pre-touch, then insert (nothing when present).
  void addDBView(ElementId id);
  /// Pre-touch, then erase (nothing when absent).
  void removeDBView(ElementId id);

  /// The ids of all DBView elements of the document, ascending.
  qel::Set<ElementId> m_DBViewsIndex;
};

/// Whether `id` is the view or its camera.
bool isDBViewOrViewerId(const DBView* view, ElementId id);
/// Whether the pick names the whole view or its whole camera (a pick of a part never does).
bool isDBViewOrViewerId(const DBView* view, const Pick& pick);
bool findDBViewOrViewerInPicks(const DBView* view, const Arr<Pick*>& picks);
bool findDBViewOrViewerInElems(const DBView* view, const Arr<ElementId>& ids);
/// Removes the view and its camera from the ids.
void deleteDBViewOrViewerFromElems(const DBView* view, Arr<ElementId>& ids);
/// Whether the window's Delete applies to every pick: never with the view or its camera
/// among them; each element must exist and let its pick go.
bool allPicksDeletable(const DBView* view, ADocument* doc, const Arr<Pick*>& picks);
/// Whether some pick other than the view or its camera can be deleted.
bool anyPickDeletable(const DBView* view, ADocument* doc, const Arr<Pick*>& picks);
