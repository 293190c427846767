/// \file DBDrawingInfo.h
/// The document's drawing index (record type 6): the ids of all its drawings, and the
/// placements of the windows open at the last store with the screen resolution of then.
#pragma once

#include "model/AppInfo.h"
#include "tarnel/ElementId.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelSet.h"
#include "views/WindowState.h"

#include <cstdint>

class DBDrawingInfo : public AppInfo {
  DECLARE_SERIAL(DBDrawingInfo)
public:
  explicit DBDrawingInfo(ADocument* doc = nullptr);
  ~DBDrawingInfo() override;

  AppInfoType getInfoType() const override { return AIT_DBDrawingInfo; }
  /// Drops the ids (and their window states) this document loses, then brings over the
  /// other's drawings whose ids the map translates; the other's window states stay there.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  const qel::Set<ElementId>& getAllDBDrawings() const { return m_DBDrawingsIndex; }
  /// Records the record for undo first.
  qel::Set<ElementId>& getAllDBDrawingsForWrite();
  void addDBDrawing(ElementId id);
  void removeDBDrawing(ElementId id);
  /// The saved window states, for change; no pre-touch (they are rebuilt before storing).
  OwnerArr<WindowState>& getOpenWindowStates() { return m_openWindowStates; }

  /// Stores the current screen resolution.
  void setDeviceResolution();
  /// On a screen of another resolution, the saved states lose their screen coordinates, so
  /// that reopened windows keep the framework's placement.
  void updateForCurrentDeviceResolution();
  int getHorzRes() const { return m_horzRes; }
  int getVertRes() const { return m_vertRes; }

  /// The resolution of the (headless) screen the program runs on.
  static void getScreenResolution(int* horz, int* vert);
  static void setScreenResolution(int horz, int vert);

protected:
  /// Drawings being deleted leave the index.
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) override;

private:
  qel::Set<ElementId> m_DBDrawingsIndex;
  OwnerArr<WindowState> m_openWindowStates;
  // Nothing meaningful until the first store; zero until then.
  int32_t m_horzRes = 0;
  int32_t m_vertRes = 0;
};
