/// \file PenWidthTable.h
/// The widths of a document's pens, in feet: model pens with one width per drawing scale,
/// and annotation ("draft") pens whose width does not depend on the scale.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/Arr.h"

#include <cstdint>

class PenWidthTable : public AObject {
  DECLARE_SERIAL(PenWidthTable)
public:
  /// Pens are numbered 1 to kPenCount.
  static constexpr int kPenCount = 16;

  PenWidthTable();

  /// Adds a drawing scale (paper length over model length) for which model pens have
  /// widths, all 0 until set. A scale already present (to within 1e-9 of its size) is not
  /// added twice; a scale that is not a positive number is refused with a developer warning.
  void addScale(double scale);
  /// The scales, each once, in the order they were added; `scales` is emptied first.
  void getPenScales(Arr<double>* scales) const;
  /// Removes every scale and with it every model pen width.
  void clearModelPens();

  /// Sets the width of model pen `pen` at `scale`, adding the scale when it is missing.
  /// A pen outside 1 to 16 changes nothing (developer warning).
  void setModelPen(int pen, double scale, double width);
  /// False, and `width` 0, for a pen outside 1 to 16 or a scale the table does not have.
  bool getModelPen(int pen, double scale, double* width) const;

  /// The same for the annotation pens, which start at 0.
  void setDraftPen(int pen, double width);
  bool getDraftPen(int pen, double* width) const;

  void assign(const PenWidthTable& other);

private:
  int scaleIndex(double scale) const;
  void postRead(uint32_t version);

  Arr<double> m_scales;
  /// kPenCount widths per scale, the scales in the order of m_scales.
  Arr<double> m_modelWidths;
  Arr<double> m_draftWidths;
};
