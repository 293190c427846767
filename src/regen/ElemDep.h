/// \file ElemDep.h
/// The document's element dependency graph: for each element its parents (the elements it
/// depends on), inverted into its children, and its wildcard parents (a dependence on every
/// element of a class). Never stored; brought up to date lazily from the elements marked
/// dirty. Also the debug consistency checks of what elements report.
#pragma once

#include "regen/Atom.h"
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

  /// The elements whose parents include `id`, ascending; empty when none. Valid until the
  /// graph changes.
  virtual const Arr<ElementId>& getChildren(ElementId id) const = 0;
  /// The parents computed at the element's last update, ascending; empty when none.
  virtual const Arr<ElementId>& getParents(ElementId id) const = 0;
  /// Appends, in ascending order and each once, the elements that depend through a wildcard
  /// atom on a class of which element `id` (which must exist) is one. Nothing for a
  /// transient element.
  virtual void addWildcardChildren(const ControlledConstDocAccess& access, ElementId id,
                                   Arr<ElementId>* out) const = 0;
  /// The elements other than the atom's own whose deterministic steps name the atom among
  /// their parents, ascending: the ones a propagated atom can reach directly.
  virtual const Arr<ElementId>& getAtomChildren(const Atom& atom) const = 0;
  /// Recomputes the parents of the dirty elements (of every element after a clear or on
  /// the first update of a new graph).
  virtual void update(ADocument* doc) = 0;
  /// The element's parents must be recomputed at the next update; nothing for the invalid
  /// id or while marking is suspended.
  virtual void markDirty(ElementId id) = 0;
  /// Returns the graph to a pending full rebuild; nothing while marking is suspended.
  virtual void clear() = 0;
  virtual void setSuspendMarkDirty(bool suspend) = 0;
  virtual bool isSuspendMarkDirty() const = 0;
};

/// A new, empty graph with a full rebuild pending; the caller owns it.
ElemDep* createElemDep();

/// The document's graph after bringing it up to date. Defined with the document, which
/// owns the graph.
ElemDep* getUpdatedElemDep(ADocument* doc);

/// Marks the element dirty in the document's graph.
void markElemDepDirty(ADocument* doc, ElementId id);

/// For its scope nothing marks the document's graph dirty (the graph is brought up to date
/// first). Guards nest: each puts back what it found.
class ElemDepSuspendMarkDirty {
public:
  explicit ElemDepSuspendMarkDirty(const ADocument& doc);
  ~ElemDepSuspendMarkDirty();
  ElemDepSuspendMarkDirty(const ElemDepSuspendMarkDirty&) = delete;
  ElemDepSuspendMarkDirty& operator=(const ElemDepSuspendMarkDirty&) = delete;

private:
  ElemDep* m_pGraph;
  bool m_saved;
};

/// In debug mode 21 only: checks what the element reports as its parents against its
/// dependency sets (checkDependencyConsistency).
void checkElementDependencies(Element* element);

/// In debug mode 21 only: warns when a member of one of the element's dependency groups is
/// missing from the elements it reports as referenced (its partial parents).
void checkDependencyConsistency(const Element* element, const qel::Set<ElementId>& referenced,
                                const DependencySets& dependencySets,
                                const qel::Set<ElementId>& parents);
