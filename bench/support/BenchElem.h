/// \file BenchElem.h
/// The element the benchmarks fill their documents with: a few stored fields, as a simple
/// building element has, and an optional dependency on one other element for deletion.
#pragma once

#include "model/DependencySets.h"
#include "model/Element.h"
#include "tarnel/AString.h"

#include <cstdint>

class BenchElem : public Element {
  DECLARE_SERIAL(BenchElem)
public:
  BenchElem() = default;
  explicit BenchElem(const ControlledDocAccess& access) : Element(access) {}

  void move(const double* const vector, Arr<Atom>*) override { m_x += vector[0]; }
  /// The element depends on m_dependsOn: totally, or through a group of weight one.
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* sets,
                          qel::Set<ElementId>* referenced) override;
  /// A recorded change.
  void setX(double x) {
    preTouchElement();
    m_x = x;
  }

  double m_x = 0;
  double m_y = 0;
  int32_t m_kind = 0;
  AString m_mark;
  ElementId m_dependsOn;
  bool m_throughGroup = false;
};
