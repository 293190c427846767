#include "model/PasteHelper.h"

PasteHelper::~PasteHelper() = default;
