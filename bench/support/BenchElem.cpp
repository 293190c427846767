/*
 * Stores a benchmark element's fields through its table and reports its optional dependency for
 * deletion, directly or through a group, before the base class adds its own.
 */
#include "support/BenchElem.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(BenchElem, Element)

ADDTable BenchElem::describe() {
  return ADDTable(1)
      .field<&BenchElem::m_x>("m_x")
      .field<&BenchElem::m_y>("m_y")
      .field<&BenchElem::m_kind>("m_kind")
      .field<&BenchElem::m_mark>("m_mark")
      .field<&BenchElem::m_dependsOn>("m_dependsOn")
      .field<&BenchElem::m_throughGroup>("m_throughGroup");
}

void BenchElem::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* sets,
                                   qel::Set<ElementId>* referenced) {
  if (m_dependsOn.isValid()) {
    // Each output may be null and is tested separately, so a caller can ask for only some.
    if (!m_throughGroup) {
      if (parents) parents->insert(m_dependsOn);
    } else {
      if (referenced) referenced->insert(m_dependsOn);
      if (sets) {
        // The sole member's weight, 1, equals the required weight.
        DependencyGroup group;
        group.m_requiredWeight = 1;
        group.m_memberWeights.insert(m_dependsOn, 1);
        sets->m_groups.append(group);
      }
    }
  }
  Element::addDeletionParents(parents, sets, referenced);
}
