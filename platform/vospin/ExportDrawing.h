/// \file ExportDrawing.h
/// The drawing an export writes into. Every export call reaches the drawing with its
/// arguments: the start of a new drawing, the reset that opens one view's part of it, the
/// viewports placed on a sheet, the curves and the transforms pushed around placed content.
/// A writer of an exchange file implements it; `ExportRecord` (Exporter.h) records the calls.
/// The export functions of this header and an exporter without a drawing of its own write
/// into the current drawing.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/ElementId.h"
#include "tarnel/Trf.h"
#include "tarnel/VecMath.h"

#include <cstdint>

class Exporter;
class GCurve;

class ExportDrawing {
public:
  virtual ~ExportDrawing() = default;

  /// A new drawing in `units` (0 metric, 1 imperial) looking along `direction`.
  virtual void startSave(int32_t units, const Vec3& direction, bool flag) = 0;
  /// Opens the part of one view: `notDrafting` unless the view is a drafting view,
  /// `startSave` as the export was started, the view's model outline and its id.
  virtual void resetSave(bool notDrafting, bool startSave, const Exporter& exporter,
                         const Vec3& outlineMin, const Vec3& outlineMax, ElementId viewId) = 0;
  /// A viewport placed on a sheet: its centre on the sheet, its height and width there, its
  /// centre in the view's projection, the camera's target, the height in model units, the view.
  virtual void createViewport(const Exporter& exporter, const Vec3& sheetCentre, double height,
                              double width, const Vec3& viewCentre, const Vec3& target,
                              double modelHeight, ElementId viewId) = 0;
  /// One curve under the exporter's category and export kind, in the frame of the
  /// transforms pushed so far.
  virtual void curve(const Exporter& exporter, const GCurve& curve) = 0;
  /// One line of text at `position` along `direction`, `height` high (nothing by default).
  virtual void text(const Exporter& exporter, const AString& contents, const Vec3& position,
                    const Vec3& direction, double height) {}
  virtual void pushTransform(const Exporter& exporter, const Trf& trf) = 0;
  /// False (nothing popped) when nothing is pushed.
  virtual bool popTransform(const Exporter& exporter) = 0;
};

/// The drawing that the export functions write into (null: none, they do nothing).
ExportDrawing* getCurrentExportDrawing();
/// Makes `drawing` current and answers the one current before.
ExportDrawing* setCurrentExportDrawing(ExportDrawing* drawing);

/// Makes a drawing current for a scope and gives back the previous one at its end.
class ScopedExportDrawing {
public:
  explicit ScopedExportDrawing(ExportDrawing* drawing)
      : m_previous(setCurrentExportDrawing(drawing)) {}
  ~ScopedExportDrawing() { setCurrentExportDrawing(m_previous); }
  ScopedExportDrawing(const ScopedExportDrawing&) = delete;
  ScopedExportDrawing& operator=(const ScopedExportDrawing&) = delete;

private:
  ExportDrawing* m_previous;
};

/// Starts a new save in the current drawing.
void exportStartSave(int32_t units, const Vec3& direction, bool flag);
/// Opens one view's part in the exporter's drawing. (Exporter.h declares the other calls.)
void exportResetSave(bool notDrafting, bool startSave, const Exporter& exporter,
                     const Vec3& outlineMin, const Vec3& outlineMax, ElementId viewId);
