/*
 * Fills a document with line elements laid row by row on a square grid, and defines the view type
 * used to show them.
 */
#include "support/BenchViews.h"

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Owner.h"
#include "vospin/GCurve.h"
#include "vospin/GNode.h"
#include "vospin/GRep.h"

IMPLEMENT_SERIAL(BenchLineElem, Element)
ADDTable BenchLineElem::describe() { return ADDTable(1); }

void BenchLineElem::move(const double* const v, Arr<Atom>* atoms) {
  // A call that passes atoms leaves the element untouched.
  if (atoms) return;
  preTouchElement();
  m_at = vecAdd(m_at, Vec3{v[0], v[1], v[2]});
}

GRep* BenchLineElem::generateGRep(const DBView*, bool*, qel::Set<ElementId>*) {
  auto* rep = new GRep;
  rep->setObjectType(GElement::kModelObjectType);
  rep->addNode(Owner<GNode>(new GLine(m_at, vecAdd(m_at, m_extent))));
  return rep;
}

IMPLEMENT_SERIAL(BenchTypedView, DBView)
ADDTable BenchTypedView::describe() { return ADDTable(1).field<&BenchTypedView::m_type>("m_type"); }

// Smallest side whose square holds n: 1000 gives 32, since 31 * 31 is 961; n below 2 gives 1.
int benchGridSide(int n) {
  int side = 1;
  while (side * side < n) ++side;
  return side;
}

Arr<ElementId> addBenchLines(ADocument* doc, int n, Vec3 (*place)(double column, double row),
                             const Vec3& extent) {
  const int side = benchGridSide(n);
  Arr<ElementId> ids;
  for (int i = 0; i < n; ++i) {
    // With side 32, element 40 lands at column 8, row 1.
    auto* e = new BenchLineElem(ControlledDocAccess(doc), place(i % side, i / side), extent);
    doc->addElement(e);
    ids.append(e->id());
  }
  return ids;
}
