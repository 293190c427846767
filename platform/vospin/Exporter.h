/// \file Exporter.h
/// Exports graphics trees to a drawing exchange file. The exporter carries what the export
/// of a view sets up (its `GView`, style settings, view type, projection and solid flags),
/// the category of the graphics being exported and the export kind. What is exported goes
/// to the exporter's drawing (ExportDrawing.h), or without one of its own to the current
/// drawing; copies share it. Headless, an `ExportRecord` records every call it receives.
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/Trf.h"
#include "tarnel/VecMath.h"
#include "vospin/ExportDrawing.h"

#include <cstdint>
#include <string>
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

/// One call a drawing received: its name and its arguments as text, in the order given.
struct ExportCall {
  std::string m_name;
  std::string m_args;
  /// "name(args)".
  std::string text() const { return m_name + "(" + m_args + ")"; }
};

/// The recording drawing: every call it receives, in order, with its arguments, the curves
/// exported, and the transforms pushed on it.
class ExportRecord : public ExportDrawing {
public:
  void startSave(int32_t units, const Vec3& direction, bool flag) override;
  /// Records the exporter's set-up with the other arguments.
  void resetSave(bool notDrafting, bool startSave, const Exporter& exporter, const Vec3& outlineMin,
                 const Vec3& outlineMax, ElementId viewId) override;
  void createViewport(const Exporter& exporter, const Vec3& sheetCentre, double height,
                      double width, const Vec3& viewCentre, const Vec3& target, double modelHeight,
                      ElementId viewId) override;
  void curve(const Exporter& exporter, const GCurve& curve) override;
  void pushTransform(const Exporter&, const Trf& trf) override { push(trf); }
  bool popTransform(const Exporter&) override { return pop(); }

  const std::vector<ExportCall>& getCalls() const { return m_calls; }
  /// Every call as "name(args)", in order.
  std::vector<std::string> getCallTexts() const;
  /// The calls of one name, in order.
  std::vector<ExportCall> callsNamed(const std::string& name) const;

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
  void log(const char* name, std::string args) { m_calls.push_back({name, std::move(args)}); }

  std::vector<ExportCall> m_calls;
  std::vector<ExportedCurve> m_curves;
  std::vector<ExportedViewport> m_viewports;
  std::vector<Trf> m_pushed;
  int m_pushCount = 0;
  int m_popCount = 0;
};

class Exporter {
public:
  Exporter(GView* view, const StyleSettings* settings, int32_t viewType, bool projected,
           ExportDrawing* drawing = nullptr)
      : m_view(view), m_settings(settings), m_viewType(viewType), m_projected(projected),
        m_drawing(drawing) {}

  /// Takes every setting of `other`, its drawing included.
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
  /// Its own drawing, or the current one; null when there is none.
  ExportDrawing* getDrawing() const { return m_drawing ? m_drawing : getCurrentExportDrawing(); }
  /// The drawing when it is a recording one.
  ExportRecord* getRecord() const { return dynamic_cast<ExportRecord*>(getDrawing()); }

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
  ExportDrawing* m_drawing = nullptr;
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
