/// \file ExtrusionHelper.h
/// The base of the helpers of extruded elements, stored with the element that owns it;
/// the concrete helpers and their operations belong to the element kinds.
#pragma once

#include "regen/Atom.h"
#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/QelSet.h"

class CurveLoop;
class DBView;
class Element;
class Face;
class GeomStep;
class RegenStep;
class Sketch;

class ExtrusionHelper : public AObject {
  DECLARE_SERIAL(ExtrusionHelper)
public:
  ~ExtrusionHelper() override;

  ElementId getSketchId() const { return m_sketchId; }
  /// Pre-touches the owning element, then sets; no comparison, no atom.
  void setSketchId(ElementId id);
  bool isComplete() const { return m_complete; }
  void setComplete(bool complete);
  Element* getElement() const { return m_pElement; }
  /// The atom of an element's extrusion curves.
  static Atom getCurvesAtom(ElementId id) { return Atom(AtomType::ExtrusionCurves, id, -1); }

  // What the element kinds' helpers answer; the base answers as an empty extrusion.
  virtual bool isZeroDepth() const;
  virtual Sketch* getSketch() const;
  virtual int numCurveLoopsSet() const;
  virtual Err regenGeometry();
  virtual int getEndFaceId(int end) const;
  virtual Face* getEndFace(int end) const;
  virtual const GeomStep* getBaseGStep(int* index) const;
  virtual const CurveLoop* getFirstCurveLoop() const;
  // Called by the owning kinds from their own operations of the same purpose.
  virtual bool extrusionMaybeVisible(const DBView* view) const;
  virtual void extrusionGetDetermRegenSteps(Arr<RegenStep*>* steps) const;
  virtual void extrusionGetAllAtoms(Arr<Atom>* atoms) const;
  virtual void extrusionAddDeletionParents(qel::Set<ElementId>* parents,
                                           qel::Set<ElementId>* referenced);

protected:
  ExtrusionHelper() = default;
  /// The flag is the derived helpers' own; the base starts complete whatever it says.
  ExtrusionHelper(Element* element, bool flag);
  void preTouchElement();

private:
  ElementId m_sketchId;
  bool m_complete = true;
  Element* m_pElement = nullptr;
};
