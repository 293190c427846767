/// \file ElementCutting.h
/// What travels with a cut or copied selection: the closure of the requested elements, the
/// parents and types the copies keep referring to, and detached copies of every element
/// cut, which a paste copies again under new ids.
#pragma once

#include "model/DependencySets.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"

class ADocument;
class ADumpContext;
class DBView;
class Editor;
class Element;

/// What a building module keeps with a cutting made from a view window: the paste command
/// asks it for the editor that places the pasted copies, and Paste Aligned pastes through
/// it at the places the copies came from. The base offers neither.
class CuttingEnvironment {
public:
  virtual ~CuttingEnvironment();
  /// The editor that places the pasted copies into `doc` (the caller starts and keeps it),
  /// or null.
  virtual Editor* makePasteEditor(ADocument* doc) { return nullptr; }
  /// Pastes the copies aligned into `view` inside the caller's transaction; 0 when it did.
  virtual int pasteAligned(ADocument* doc, DBView* view) { return 1; }
  /// Whether aligned pasting into `view` is possible.
  virtual bool canPasteAligned(ADocument* doc, DBView* view) const { return false; }
};

/// The choices of one cut or copy; a plain value.
struct ElementCuttingOptions {
  ElementCuttingOptions() = default;
  ElementCuttingOptions(bool copyChildren, bool optionalChildren,
                        const qel::Set<ElementId>* viewIds, bool allDesiredRefs,
                        bool viewDesiredRefs)
      : m_copyChildren(copyChildren), m_optionalChildren(optionalChildren), m_viewIds(viewIds),
        m_allDesiredRefs(allDesiredRefs), m_viewDesiredRefs(viewDesiredRefs) {}

  /// Also cut the copy children the elements report, recursively.
  bool m_copyChildren = true;
  /// Also cut the dependents that may travel with the cut as optional children.
  bool m_optionalChildren = false;
  /// The views a cut made from a view belongs to (not owned), or null.
  const qel::Set<ElementId>* m_viewIds = nullptr;
  /// Every reference a paste helper desires stays a parent of the copy.
  bool m_allDesiredRefs = false;
  /// The desired references that are among the views stay parents of the copy.
  bool m_viewDesiredRefs = false;
};

class ElementCutting {
public:
  /// Works out every set and makes the copies. Ids that name no element are passed over
  /// with a developer warning. Posts nothing: whether the cutting is usable is its
  /// caller's decision (Clipboard::clip).
  ElementCutting(ADocument* doc, const qel::Set<ElementId>& request,
                 const ElementCuttingOptions& options);
  ~ElementCutting();
  ElementCutting(const ElementCutting&) = delete;
  ElementCutting& operator=(const ElementCutting&) = delete;

  /// The elements outside the cut that the copies depend on; a paste maps each of them.
  const qel::Set<ElementId>& totalParents() const { return m_totalParents; }
  /// The types and retained groups the copies refer to without copying them.
  const qel::Set<ElementId>& externalSymbolsAndGroups() const { return m_externalSymbolsAndGroups; }
  /// The requested elements that depend on no other requested element outside their cycle.
  const qel::Set<ElementId>& roots() const { return m_roots; }
  const qel::Set<ElementId>& cutRequest() const { return m_cutRequest; }
  /// Every element cut and copied.
  const qel::Set<ElementId>& cutElements() const { return m_cutElements; }
  /// The optional children that joined the cut.
  const qel::Set<ElementId>& optionalChildren() const { return m_optionalChildren; }
  /// The requested elements that had to leave the cut with a copy child whose references
  /// would break; a cutting with any is refused by the clipboard.
  const qel::Set<ElementId>& droppedRequest() const { return m_droppedRequest; }
  /// The detached copies, one per cut element in ascending id order.
  int copyCount() const { return m_copies.size(); }
  const Element* copyAt(int i) const { return m_copies[i]; }

  CuttingEnvironment* getCuttingEnvironment() const { return m_pEnvironment.get(); }
  /// Takes ownership; the current environment, when another, is destroyed first.
  void setCuttingEnvironment(CuttingEnvironment* environment);

  /// Copies the stored copies again into `target` under new ids: consecutive ones in
  /// ascending order of the cut elements, or those of `fixedIds`, whose records the copies
  /// then take over. Each total parent is referred to as `parentMap` says; references
  /// between the copies go to the new ids. `oldToNew`, when given, gets an entry per cut
  /// element. 1 with nothing changed for a map that sends two parents to one element, for a
  /// target other than the source document, a total parent without a mapping, or a fixed
  /// id naming no element. Runs inside an open transaction of the target.
  Err pasteInto(ADocument* target, const qel::Map<ElementId, ElementId>& parentMap,
                qel::Map<ElementId, ElementId>* oldToNew, bool asTransient,
                const qel::Map<ElementId, ElementId>* fixedIds) const;

  void dump(ADumpContext& ctx) const;

private:
  ADocument* m_pADoc;
  qel::Set<ElementId> m_externalSymbolsAndGroups;
  qel::Set<ElementId> m_cutRequest;
  qel::Set<ElementId> m_cutElements;
  qel::Set<ElementId> m_optionalChildren;
  qel::Set<ElementId> m_roots;
  qel::Set<ElementId> m_totalParents;
  qel::Set<ElementId> m_droppedRequest;
  /// Parallel to the cut elements; an element that could not be copied has none.
  OwnerArr<Element> m_copies;
  Owner<CuttingEnvironment> m_pEnvironment;
};

// The closure's functions on sets of ids.

/// True for an existing type, or a group whose helper keeps it as a parent of a cut.
bool isSymbolOrRetainedGroup(ADocument* doc, ElementId id);
/// Types and retained groups into `symbolsAndGroups` (dropped when null), the rest into
/// `others`.
void splitSymbolsAndGroups(const qel::Set<ElementId>& ids, ADocument* doc,
                           qel::Set<ElementId>* symbolsAndGroups, qel::Set<ElementId>* others);
/// The union of the elements' direct deletion parents, less the given elements.
void directDeletionParents(ADocument* doc, const qel::Set<ElementId>& ids,
                           qel::Set<ElementId>* out);
/// The deletion closure of the ids, the ids included.
void deletionClosureOf(ADocument* doc, const qel::Set<ElementId>& ids, qel::Set<ElementId>* out);
/// Whether some group, the last tested first, has members outside `travelling` weighing
/// at least its threshold.
bool wouldLoseReferences(const qel::Set<ElementId>& travelling, const DependencySets& sets);
/// The cut elements a group of which would lose references outside `travelling`; whether
/// there are any.
bool findElementsLosingReferences(ADocument* doc, const qel::Set<ElementId>& cutElements,
                                  const qel::Set<ElementId>& travelling, qel::Set<ElementId>* out);
