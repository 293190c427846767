#include "model/SketchHelper.h"

SketchHelper::~SketchHelper() = default;
