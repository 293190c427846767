/// \file Exporter.h
/// Exports graphics trees to a drawing exchange file. The exporter carries what the export
/// of a view sets up (its `GView`, style settings, view type, projection and solid flags),
/// the category of the graphics being exported and the export kind. Headless, what is
/// exported goes to an `ExportRecord` when the exporter has one; copies share it.
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/Trf.h"
#include "tarnel/VecMath.h"

#include <cstdint>
#include <vector>

class GCurve;
class GView;
class StyleSettings;

/// One curve as exported: its ends after the pushed transforms, the category and export
/// kind it was exported under, and how many transforms were pushed.
struct ExportedCurve {
  ElementId m_category;
  int32_t m_exportKind = 0;
  bool m_arc = false;
  Vec3 m_start;
  Vec3 m_end;
  int m_depth = 0;
};

/// One viewport of a sheet as exported: where it sits on the sheet and what of its view it
/// shows, and how many transforms were pushed.
struct ExportedViewport {
  Vec3 m_sheetCentre;
  double m_height = 0.0;
  double m_width = 0.0;
  Vec3 m_viewCentre;
  Vec3 m_target;
  double m_modelHeight = 0.0;
  ElementId m_viewId;
  int m_depth = 0;
};

/// What an export wrote, in order, and the transforms pushed on it.
class ExportRecord {
public:
  const std::vector<ExportedCurve>& getCurves() const { return m_curves; }
  void add(const ExportedCurve& curve) { m_curves.push_back(curve); }
  const std::vector<ExportedViewport>& getViewports() const { return m_viewports; }
  void add(const ExportedViewport& viewport) { m_viewports.push_back(viewport); }
  int getDepth() const { return static_cast<int>(m_pushed.size()); }
  int getPushCount() const { return m_pushCount; }
  int getPopCount() const { return m_popCount; }
  Trf getPushedTrf() const { return m_pushed.empty() ? Trf() : m_pushed.back(); }
  void push(const Trf& trf);
  /// False (nothing popped) when nothing is pushed.
  bool pop();

private:
  std::vector<ExportedCurve> m_curves;
  std::vector<ExportedViewport> m_viewports;
  std::vector<Trf> m_pushed;
  int m_pushCount = 0;
  int m_popCount = 0;
};

class Exporter {
public:
  Exporter(GView* view, const StyleSettings* settings, int32_t viewType, bool projected,
           ExportRecord* record = nullptr)
      : m_view(view), m_settings(settings), m_viewType(viewType), m_projected(projected), m_record(record) {}

  /// Takes every setting of `other`, its record included.
  void assign(const Exporter& other) { *this = other; }

  GView* getView() const { return m_view; }
  const StyleSettings* getStyleSettings() const { return m_settings; }
  int32_t getViewType() const { return m_viewType; }
  bool isProjected() const { return m_projected; }
  const Vec3& getProjDir() const { return m_projDir; }
  void setProjDir(const Vec3& direction) { m_projDir = direction; }
  const Vec3& getProjOrig() const { return m_projOrig; }
  void setProjOrig(const Vec3& origin) { m_projOrig = origin; }
  bool isSolid() const { return m_solid; }
  void setSolid(bool solid) { m_solid = solid; }
  /// 0 for model graphics; other kinds are the callers' (2: a viewport's title).
  int32_t getExportKind() const { return m_exportKind; }
  void setExportKind(int32_t kind) { m_exportKind = kind; }
  /// The category whose graphics are being exported.
  ElementId getCurrentCategory() const { return m_category; }
  void setCurrentCategory(ElementId category) { m_category = category; }
  ExportRecord* getRecord() const { return m_record; }

  /// Exports `curve` under the transforms pushed on the export.
  void exportCurve(const GCurve& curve) const;

private:
  GView* m_view = nullptr;
  const StyleSettings* m_settings = nullptr;
  int32_t m_viewType = 0;
  bool m_projected = false;
  Vec3 m_projDir{0, 0, 1};
  Vec3 m_projOrig;
  bool m_solid = false;
  int32_t m_exportKind = 0;
  ElementId m_category;
  ExportRecord* m_record = nullptr;
};

/// Places what is exported next in the frame of `trf` (after any pushed before), until the
/// matching pop. Popping more than was pushed is refused.
void exportPushTransform(const Exporter& exporter, const Trf& trf);
void exportPopTransform(const Exporter& exporter);
/// A viewport of the sheet being exported: its centre on the sheet, its height and width
/// there, the centre of its view's projection, the view's target, the height in the model
/// and the view shown.
void exportCreateViewport(const Exporter& exporter, const Vec3& sheetCentre, double height,
                          double width, const Vec3& viewCentre, const Vec3& target,
                          double modelHeight, ElementId viewId);
