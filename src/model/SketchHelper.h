/// \file SketchHelper.h
/// The sketch helper of element kinds that are edited through a sketch. The element base
/// only owns and destroys it; its operations belong to the kinds that make one.
#pragma once

class SketchHelper {
public:
  virtual ~SketchHelper();

protected:
  SketchHelper() = default;
};
