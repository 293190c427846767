/// \file ElemDep.h
/// The document's element dependency graph: for each element the elements that depend on
/// it, and those that depend on every element of a class; and the debug consistency check.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

class ADocument;
class ControlledConstDocAccess;
class DependencySets;
class Element;

class ElemDep {
public:
  virtual ~ElemDep() = default;

  /// The ids of the elements that depend on `id`, ascending; empty when none. Valid until
  /// the graph changes.
  virtual const Arr<ElementId>& getDependents(ElementId id) const = 0;
  /// Appends the elements registered as depending on every element of a class of which
  /// element `id` is one. Nothing for a transient element, nor when the graph keeps no
  /// such registrations.
  virtual void getClassWatchers(const ControlledConstDocAccess& access, ElementId id,
                                Arr<ElementId>* out) const = 0;
  /// Brings the graph up to date with the elements' current parents.
  virtual void update(ADocument* doc) = 0;
};

/// A new, empty graph; the caller owns it.
ElemDep* createElemDep();

/// The document's graph after bringing it up to date (not forced). Defined with the
/// document, which owns the graph.
ElemDep* getUpdatedElemDep(ADocument* doc);

/// In debug mode 21 only: warns when a member of one of the element's dependency groups is
/// missing from the elements it reports as referenced (its partial parents).
void checkDependencyConsistency(const Element* element, const qel::Set<ElementId>& referenced,
                                const DependencySets& dependencySets,
                                const qel::Set<ElementId>& parents);
