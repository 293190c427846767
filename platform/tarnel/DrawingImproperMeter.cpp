#include "tarnel/DrawingImproperMeter.h"

namespace {
// Meters nest (the termination hook and the recovery offer each hold one), hence a count.
int s_liveMeters = 0;
} // namespace

DrawingImproperMeter::DrawingImproperMeter() { ++s_liveMeters; }
DrawingImproperMeter::~DrawingImproperMeter() { --s_liveMeters; }
bool DrawingImproperMeter::isDrawingImproper() { return s_liveMeters > 0; }
