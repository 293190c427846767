#include "model/PasteHelper.h"

PasteHelper::~PasteHelper() = default;

bool PasteHelper::canCopy(const qel::Set<ElementId>&, int*) const { return true; }
