#include "model/HeightHelper.h"

HeightHelper::~HeightHelper() = default;
