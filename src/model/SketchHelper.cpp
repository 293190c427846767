/*
 * Supplies the defaults of both sketch classes: no owner, no suppressing helper.
 */
#include "model/SketchHelper.h"

SketchHelper::~SketchHelper() = default;

SketchOwner* SketchHelper::getOwner(int) { return nullptr; }

SketchOwner::~SketchOwner() = default;

MoveHelper* SketchOwner::getSuppressingHelper() { return nullptr; }
