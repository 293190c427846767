/// \file AccuRenderDoc.h
/// The rendering document of a 3D view: the rendering library's document, which the view
/// owns and fills with its faces, sun and lights before raytracing.
#pragma once

#include "render/CAr3Doc.h"

class AccuRenderDoc : public CAr3Doc {
public:
  AccuRenderDoc() = default;
};
