/// \file GLinkFilter.h
/// The marker of graphics that come from a linked file: a group of one child, drawn and
/// exported as its child, in place of the plain filter that held it.
#pragma once

#include "vospin/GNode.h"

class GLinkFilter : public GGroup {
  DECLARE_SERIAL(GLinkFilter)
public:
  GLinkFilter() = default;
};
