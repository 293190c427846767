/// \file AccuRenderDoc.h
/// The rendering document of a 3D view: the rendering library's document, which the view
/// owns and fills with its faces, sun and lights before raytracing.
#pragma once

#include "render/CAr3Doc.h"

class AccuRenderDoc : public CAr3Doc {
public:
  AccuRenderDoc() = default;
};

/// The application's rendering toolkit, null when the rendering library is unavailable:
/// the process's toolkit until the application says otherwise.
CAr3Toolkit* getRenderingToolkit();
/// Sets the application's rendering toolkit (null: none); answers the previous one.
CAr3Toolkit* setRenderingToolkit(CAr3Toolkit* toolkit);
