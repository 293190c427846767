/*
 * Constructs the drawing record, moving the graphics into its own ownership.
 */
#include "vospin/DisplayInfo.h"

DisplayInfo::DisplayInfo(Owner<GRep> grep, ElementId elementId)
    : m_pGRep(std::move(grep)), m_elementId(elementId) {}
