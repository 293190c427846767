/// \file GeomStep.h
/// Geometry steps, the generators of an element's faces, edges and curves, and the list in
/// which an element keeps them: five lists by kind, the BRep ones forming one chain.
#pragma once

#include "kelgar/GeomGenerator.h"
#include "regen/Atom.h"
#include "regen/GeomRef.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelMap.h"
#include "tarnel/StoredDomain.h"

#include <cstdint>

class ADumpContext;
class EdgeLoop;
class Element;
class GeomTable;

/// The list a step belongs in. The BRep chain is lists 2 to 5 in this order.
enum GStepType : int32_t {
  GStepNonBRep = 1,    ///< geometry outside the BRep chain
  GStepBRepForm = 2,   ///< forms the BRep
  GStepBRepAdjust = 3, ///< adjusts it
  GStepBRepCutOut = 4, ///< cuts openings out of it
  GStepBRepTweak = 5,  ///< final touches
};
template <> struct StoredDomain<GStepType> : StoredRange<GStepNonBRep, GStepBRepTweak> {};

class GeomStep : public GeomGenerator {
  DECLARE_SERIAL(GeomStep)
public:
  GeomStep() = default;
  explicit GeomStep(Element* element) : m_pElem(element) {}

  /// "GeomStep Id =", the id, a blank and the class name.
  virtual void dump(ADumpContext& ctx) const;
  virtual GStepType getGStepType() const = 0;
  /// Appends the atoms the step depends on, given its element's id. None by default.
  virtual void getParents(Arr<Atom>* atoms, ElementId element) const {}
  /// Generates the step's geometry into the element, appending the edge loops it made.
  /// A step that generates nothing succeeds.
  virtual Err generateGeometry(Element* element, Arr<EdgeLoop*>* newLoops) { return ErrSuccess; }
  /// Whether faces the step leaves without area are removed when it completes (a BRep
  /// step only); its loop tests then let degenerate loops pass.
  virtual bool removeDegenFacesOnCompletion() const { return false; }
  /// Whether edges the step made without a visibility type get one guessed from their faces.
  virtual bool guessEdgeVisibility() const { return true; }
  /// Posts failure 10193 "Geometry could not be rebuilt" against the element; answers what
  /// the posting answered (0: go on without the bad loop).
  virtual Err postLoopIntersectError(Element* element);
  /// True when deleting an element this step depends on must not remove the step.
  virtual bool ignoreParentsInElemDelUpdate() const { return false; }
  /// Whether the step can heal what the steps before it left.
  virtual bool canHeal() const { return false; }

  /// Regenerates the step on its own element (any other is a broken invariant): the
  /// element's geometry credits this step with what it makes, the new loops are tested
  /// (a bad loop is dropped or fails the step), degenerate faces are cleaned up and the
  /// edges' visibility guessed.
  Err regenStep(Element* element, bool isBRep);

  /// The element whose geometry the step makes (not owned).
  Element* getElemPtr() const { return m_pElem; }
  void setElemPtr(Element* element) { m_pElem = element; }

protected:
  /// The owning element's geometry table; the write form pre-touches the element for undo.
  const GeomTable* getGeomTable() const override;
  GeomTable* getGeomTableForWrite() override;
  /// Another element of the owning element's document, or null.
  Element* getOtherElement(ElementId id) const;

private:
  Element* m_pElem = nullptr;
};

/// The tag of the history in the generator: the known one, or a new one registered without
/// geometry (the regeneration that later makes that face, edge or curve fills the tag).
int getOrAddTagForFaceHist(GeomGenerator* generator, const FaceHist& hist);
int getOrAddTagForEdgeHist(GeomGenerator* generator, const EdgeHist& hist);
int getOrAddTagForCurveHist(GeomGenerator* generator, const CurveHist& hist);

/// Maps the references to the old step's faces, edges and curves (in that order) onto the
/// geometry of the new step with the same histories, adding tags to the new step for
/// histories it does not know yet. Without a new step every reference maps to the empty
/// reference. Entries already in the map are replaced.
void addRefsToMapFromGStepSwap(ElementId oldElement, const GeomStep* oldStep, ElementId newElement,
                               GeomStep* newStep, qel::Map<GeomRef, GeomRef>* map);

/// An element's geometry steps. Step ids come from a counter that only grows, so an id is
/// never given twice. Every change pre-touches the owning element for undo and marks the
/// affected geometry-step atoms touched.
class GeomStepList : public AObject {
  DECLARE_SERIAL(GeomStepList)
public:
  GeomStepList() = default;

  /// The list of one kind, in order; a type outside 1 to 5 is a broken invariant.
  const OwnerArr<GeomStep>& getGList(GStepType type) const;
  /// Whether some list holds a step.
  bool hasSteps() const {
    return !(m_nonBRepGList.isEmpty() && m_bRepFormGList.isEmpty() && m_bRepAdjustGList.isEmpty() &&
             m_bRepCutOutGList.isEmpty() && m_bRepTweakGList.isEmpty());
  }
  int getIdCounter() const { return m_idCounter; }

  /// The owning element of the list and of every step in it.
  void setElemPtr(Element* element);
  Element* getElemPtr() const { return m_pElem; }

  /// The step with that id, or null. The write form pre-touches the owning element first,
  /// since the caller may change the step.
  const GeomStep* findGStep(int id) const { return findStep(id); }
  GeomStep* findGStepForWrite(int id) const;
  /// ErrSuccess with the step's index and list; otherwise -1, 0 and ErrNotFound.
  Err findGStepIdxAndList(int id, int* index, GStepType* type) const;
  /// The id of the step before a BRep step in the chain, or -1 for the first. Any other id
  /// gets a developer warning and -1.
  int parentGStep(int id) const;
  /// The first and the last step of the BRep chain, or -1 when the chain is empty.
  int firstBRepGStep() const;
  int lastBRepGStep() const;
  /// The last step of the last non-empty BRep list at or before `type`; -1 when none or
  /// when the type is below 2.
  int lastBRepGStepFromType(GStepType type) const;

  /// Takes the step, gives it the next id and files it in the list of its kind; the new
  /// step's atom is marked touched.
  void addGStep(GeomStep* step);
  /// Removes and deletes the step at `index` of one list (an index outside it does
  /// nothing). The step before it in the chain and, for a BRep step, the step now first in
  /// the chain are marked touched, since what they build on changed.
  void removeGStepByIdx(int index, GStepType type);
  /// removeGStepByIdx in every list that holds the id.
  void removeGStep(int id);
  /// Moves the step with that id (which must be in the list) so that it ends before the
  /// step that stood at `position` (the size appends). No atom is touched.
  void moveGStep(GStepType type, int id, int position);
  /// Exchanges two steps of one list; the indices must differ and lie inside the list.
  void swapGSteps(GStepType type, int index1, int index2);
  /// Regenerates one BRep step, making the element's geometry when the chain's first step
  /// runs on an element that has none.
  Err regenBRepGStep(int id);

private:
  GeomStep* findStep(int id) const;
  int findGStepIdxInList(int id, GStepType type) const;
  OwnerArr<GeomStep>& listFor(GStepType type) const;
  OwnerArr<GeomStep>& getGListForWrite(GStepType type);
  void setIdCounter(int counter);
  void preTouchElement() const;
  void markStepAtomTouched(int stepId) const;
  void convertOldGList(OwnerArr<GeomStep>& steps);
  void postRead(uint32_t version);

  OwnerArr<GeomStep> m_nonBRepGList;
  OwnerArr<GeomStep> m_bRepFormGList;
  OwnerArr<GeomStep> m_bRepAdjustGList;
  OwnerArr<GeomStep> m_bRepCutOutGList;
  OwnerArr<GeomStep> m_bRepTweakGList;
  Element* m_pElem = nullptr;
  int32_t m_idCounter = 1;
};
