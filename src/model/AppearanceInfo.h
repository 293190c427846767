/// \file AppearanceInfo.h
/// The document-wide display switches (record type 9): whether viewports and cameras show,
/// and whether elevations are clipped automatically.
#pragma once

#include "model/AppInfo.h"

class AppearanceInfo : public AppInfo {
  DECLARE_SERIAL(AppearanceInfo)
public:
  /// Automatic clipping on; viewports and cameras shown.
  explicit AppearanceInfo(ADocument* doc = nullptr);
  ~AppearanceInfo() override;

  AppInfoType getInfoType() const override { return AIT_AppearanceInfo; }
  /// The receiving document's switches stay as they are.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  bool getAutoClipElevations() const { return m_autoClipElevations; }
  /// Pre-touches, also when the value does not change.
  void setAutoClipElevations(bool on);
  bool getViewportsVisible() const { return m_viewportsVisible; }
  bool getViewersVisible() const { return m_viewersVisible; }

private:
  bool m_viewportsVisible = true;
  bool m_viewersVisible = true;
  bool m_autoClipElevations = true;
};
