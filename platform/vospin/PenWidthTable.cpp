#include "vospin/PenWidthTable.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(PenWidthTable, AObject)

ADDTable PenWidthTable::describe() {
  return ADDTable(1)
      .field<&PenWidthTable::m_scales>("m_scales")
      .field<&PenWidthTable::m_modelWidths>("m_modelWidths")
      .field<&PenWidthTable::m_draftWidths>("m_draftWidths")
      .postRead<&PenWidthTable::postRead>();
}

namespace {
bool validPen(int pen) { return pen >= 1 && pen <= PenWidthTable::kPenCount; }
size_t at(int scaleIndex, int pen) {
  return size_t(scaleIndex) * PenWidthTable::kPenCount + size_t(pen - 1);
}
} // namespace

PenWidthTable::PenWidthTable() { m_draftWidths.setSize(kPenCount); }

int PenWidthTable::scaleIndex(double scale) const {
  // Scales are fractions such as 1/96 computed anew by each caller; a relative tolerance
  // lets the same fraction find its column whatever rounding it went through.
  for (int i = 0; i < m_scales.size(); ++i)
    if (std::fabs(m_scales[i] - scale) <= 1e-9 * std::max(std::fabs(m_scales[i]), std::fabs(scale)))
      return i;
  return -1;
}

void PenWidthTable::addScale(double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) {
    dbgWarn(__LINE__, __FILE__, "pen scale must be a positive number");
    return;
  }
  if (scaleIndex(scale) >= 0) return;
  m_scales.append(scale);
  m_modelWidths.setSize(m_scales.size() * kPenCount);
}

void PenWidthTable::getPenScales(Arr<double>* scales) const {
  if (scales) *scales = m_scales;
}

void PenWidthTable::clearModelPens() {
  m_scales.clear();
  m_modelWidths.clear();
}

void PenWidthTable::setModelPen(int pen, double scale, double width) {
  if (!validPen(pen)) {
    dbgWarn(__LINE__, __FILE__, "pen number out of range");
    return;
  }
  addScale(scale);
  int i = scaleIndex(scale);
  if (i >= 0) m_modelWidths.vec()[at(i, pen)] = width;
}

bool PenWidthTable::getModelPen(int pen, double scale, double* width) const {
  int i = validPen(pen) ? scaleIndex(scale) : -1;
  if (width) *width = i >= 0 ? m_modelWidths.vec()[at(i, pen)] : 0.0;
  return i >= 0;
}

void PenWidthTable::setDraftPen(int pen, double width) {
  if (!validPen(pen)) {
    dbgWarn(__LINE__, __FILE__, "pen number out of range");
    return;
  }
  m_draftWidths[pen - 1] = width;
}

bool PenWidthTable::getDraftPen(int pen, double* width) const {
  bool ok = validPen(pen);
  if (width) *width = ok ? m_draftWidths[pen - 1] : 0.0;
  return ok;
}

void PenWidthTable::assign(const PenWidthTable& other) {
  if (&other == this) return;
  m_scales = other.m_scales;
  m_modelWidths = other.m_modelWidths;
  m_draftWidths = other.m_draftWidths;
}

void PenWidthTable::postRead(uint32_t) {
  // The three arrays are read one by one: a damaged stream could leave them out of step,
  // and every access above indexes by pen and scale without checking again.
  m_modelWidths.setSize(m_scales.size() * kPenCount);
  m_draftWidths.setSize(kPenCount);
}
