#include "vospin/ADC.h"


int ADC::getDeviceCaps(int index) const {
  if (index == kHorzRes) return m_horzRes;
  if (index == kVertRes) return m_vertRes;
  return 0;
}

void ADC::setBkColor(uint32_t colour) {
  m_bkColor = colour;
  m_log.push_back("bk");
}

void ADC::setRubberBand(bool on) {
  m_rubberBand = on;
  // Setting the rubber-band flag ends underlay drawing.
  m_underlay = false;
  m_log.push_back(on ? "rubber 1" : "rubber 0");
}

void ADC::setUnderlayDraw(bool on) {
  m_underlay = on;
  m_log.push_back(on ? "underlay 1" : "underlay 0");
}

void ADC::clipRectangle(double x0, double y0, double x1, double y1) {
  m_clipped = true;
  m_clip[0] = x0;
  m_clip[1] = y0;
  m_clip[2] = x1;
  m_clip[3] = y1;
  m_log.push_back("clip");
}

void ADC::selectClipRgn(const void* region) {
  if (region) return;
  m_clipped = false;
  m_log.push_back("noclip");
}

void ADC::getClip(double* x0, double* y0, double* x1, double* y1) const {
  *x0 = m_clip[0];
  *y0 = m_clip[1];
  *x1 = m_clip[2];
  *y1 = m_clip[3];
}

void ADC::MoveTo(int x, int y) {
  m_penPath.emplace_back(x, y);
  m_log.push_back("move " + std::to_string(x) + " " + std::to_string(y));
}

void ADC::LineTo(int x, int y) {
  m_penPath.emplace_back(x, y);
  m_log.push_back("line " + std::to_string(x) + " " + std::to_string(y));
}

void ADC::drawLine(const DCLine& line) {
  DCLine drawn = line;
  drawn.m_rubberBand = m_rubberBand;
  drawn.m_underlay = m_underlay;
  drawn.m_clipped = m_clipped;
  m_lines.push_back(drawn);
  m_log.push_back("draw " + std::to_string(line.m_element.asInt()));
}

void ADC::clearRecord() {
  m_log.clear();
  m_lines.clear();
  m_penPath.clear();
}
