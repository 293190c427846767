/// \file RegenDriver.h
/// The document's regeneration: touched atoms become pending steps while a transaction
/// runs; regenerate carries them over to everything that depends on them, orders the steps
/// parents first, refuses circular dependencies, prepares the affected elements for undo,
/// executes the steps and lets the views catch up, leaving the repository empty.
#pragma once

#include "regen/Atom.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/QelClosure.h"
#include "tarnel/QelSet.h"

class ADocument;
class ADumpContext;
class Element;
class Pick;

/// What regeneration asks of the layers above the document model. The default answers as
/// a program without them: no journal plays, nothing is shown, no temporary elements, and
/// the serious-error prompt offers only to continue.
class RegenServices {
public:
  virtual ~RegenServices() = default;
  /// Whether a journal older than `version` is being played.
  virtual bool journalPlayingIsOlderThan(const char* version) const;
  /// Debug mode 0: shows the elements about to regenerate in the active canvas.
  virtual void showElementsAboutToRegenerate(ADocument* doc, const Arr<ElementId>& changed);
  /// Brings the modification scope's temporary elements up to date for the view.
  virtual void updateTempElements(ADocument* doc, ElementId viewId);
  /// Posts the serious-error prompt after an exception inside regeneration.
  virtual void postSeriousError(ADocument* doc);
  /// Posts a failure of the regeneration against the elements; by default to the document.
  virtual Err postFailure(ADocument* doc, unsigned messageId, const qel::Set<ElementId>& ids);

  /// The services in use; `install` replaces them (null: the defaults) and answers the
  /// ones it replaced.
  static RegenServices& get();
  static RegenServices* install(RegenServices* services);
};

class RegenDriver {
public:
  static void markAtomTouched(ADocument* doc, const Atom& atom);
  static void markAtomFixed(ADocument* doc, const Atom& atom);
  static Err regenerate(ADocument* doc, const qel::Closure1<Element*, bool>* filter);
  static Err regenerateAndUpdateTempElements(ADocument* doc, ElementId viewId);
  static Err getAffectedAtoms(ADocument* doc, Arr<Atom>* atoms, Arr<ElementId>* elements,
                              Arr<ElementId>* constrainedElements);
  static Err getAffectedAtomsForMove(ADocument* doc, const Arr<Pick*>& picks, Arr<Atom>* atoms,
                                     Arr<ElementId>* elements, Arr<ElementId>* constrainedElements);
  static void debugSteps(const ADocument* doc, ADumpContext& ctx, bool sorted);

private:
  /// One regeneration, one member function per phase (RegenDriver.cpp).
  class Run;
};

/// The element's deterministic steps, then a do-nothing step for every other atom of it.
Err markAllAtomsTouched(Element* element, ADocument* doc);
/// Every deterministic step of the element, not counted as the user's change.
Err addDetermStepsToRegen(Element* element, ADocument* doc);
/// Touches the atoms of every element in id order (with `allElements` false, only those of
/// the owner family), or only their deterministic steps.
Err markAllAtomsTouched(ADocument* doc, bool determOnly, bool allElements);
/// markAllAtomsTouched, then regenerate.
Err regenEverything(ADocument* doc, bool determOnly, bool allElements);
