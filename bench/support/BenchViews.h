/// \file BenchViews.h
/// What the view benchmarks share: an element drawn as one short line, a view of a chosen
/// type, and the square grid their elements are laid out on.
#pragma once

#include "model/Element.h"
#include "tarnel/VecMath.h"
#include "views/DBView.h"

/// An element whose graphics in every view are one line from `m_at` along `m_extent`; a
/// move shifts it (recorded for undo).
class BenchLineElem : public Element {
  DECLARE_SERIAL(BenchLineElem)
public:
  BenchLineElem() = default;
  BenchLineElem(const ControlledDocAccess& access, const Vec3& at,
                const Vec3& extent = {0.5, 0, 0.5})
      : Element(access), m_at(at), m_extent(extent) {}
  void move(const double* const v, Arr<Atom>* atoms) override;
  GRep* generateGRep(const DBView*, bool*, qel::Set<ElementId>*) override;

  Vec3 m_at{};
  Vec3 m_extent{0.5, 0, 0.5};
};

/// A view of the type it was made with (stored).
class BenchTypedView : public DBView {
  DECLARE_SERIAL(BenchTypedView)
public:
  BenchTypedView() = default;
  BenchTypedView(ADocument* doc, ViewType type)
      : DBView(doc, ElementId(), ElementId()), m_type(type) {}
  ViewType getViewType() const override { return m_type; }

  ViewType m_type = ViewType(1);
};

/// The side of the smallest square grid that holds n elements.
int benchGridSide(int n);

/// Adds n line elements along `extent` to the document, in its open transaction, on the
/// square grid of benchGridSide(n): element i starts at place(i % side, i / side). Answers
/// their ids in order.
Arr<ElementId> addBenchLines(ADocument* doc, int n, Vec3 (*place)(double column, double row),
                             const Vec3& extent = {0.5, 0, 0.5});
