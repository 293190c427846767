/// \file RenderMaterial.h
/// What a render style points at for its rendering-library material: the library's own
/// material class derives from it, so the graphics library needs nothing of the renderer.
#pragma once

class RenderMaterial {
public:
  virtual ~RenderMaterial() = default;
};
