#include "model/MoveHelper.h"

MoveHelper::~MoveHelper() = default;
