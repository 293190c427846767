/// \file StandaloneElement.h
/// The base of elements that stand on nothing: regenerated as one atom that depends on no
/// other and has nothing to compute (lights, sun positions). Such an element changes only
/// when its own setters or editors change it, and the callers mark its atom.
#pragma once

#include "model/Element.h"

class StandaloneElement : public Element {
public:
  bool isAtomic() const override { return true; }
  Err regenAtomic() override { return ErrSuccess; }
  void getParentsAtomic(Arr<Atom>*) override {}

protected:
  using Element::Element;
};
