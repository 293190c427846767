/// \file ParamElems.h
/// A record of the element parameter list of older documents (a parameter enumeration value
/// and a double), read only to convert it into the element's parameter values.
#pragma once

#include "tarnel/AObject.h"

#include <cstdint>

class ParamElems {
  DECLARE_VALUE_CLASS(ParamElems)
public:
  ParamElems() = default;
  ParamElems(int32_t key, double value) : m_key(key), m_value(value) {}

  int32_t m_key = 0;
  double m_value = -1e30;
};
