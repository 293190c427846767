/*
 * Stores an extrusion's sketch id and completeness flag along with a pointer back to the element
 * that owns the helper. Both setters go through preTouchElement before they write, so the document
 * hears of the change while the old value is still in place. The virtual methods give neutral
 * answers that a concrete helper overrides.
 */
#include "model/ExtrusionHelper.h"

#include "model/Element.h"
#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(ExtrusionHelper, AObject)

ADDTable ExtrusionHelper::describe() {
  return ADDTable(1)
      .field<&ExtrusionHelper::m_pElement>("m_pElement")
      .field<&ExtrusionHelper::m_sketchId>("m_sketchId")
      .field<&ExtrusionHelper::m_complete>("m_complete");
}

ExtrusionHelper::ExtrusionHelper(Element* element, bool) : m_pElement(element) {}

ExtrusionHelper::~ExtrusionHelper() = default;

// Does nothing while there is no element or its id is not yet valid, so a helper can be filled in
// before its element has an id.
void ExtrusionHelper::preTouchElement() {
  if (m_pElement && m_pElement->id().isValid())
    m_pElement->getControlledDocAccess().preTouchElement(m_pElement->id());
}

void ExtrusionHelper::setSketchId(ElementId id) {
  preTouchElement();
  m_sketchId = id;
}

void ExtrusionHelper::setComplete(bool complete) {
  preTouchElement();
  m_complete = complete;
}

bool ExtrusionHelper::isZeroDepth() const { return false; }
Sketch* ExtrusionHelper::getSketch() const { return nullptr; }
int ExtrusionHelper::numCurveLoopsSet() const { return 0; }
Err ExtrusionHelper::regenGeometry() { return ErrSuccess; }
int ExtrusionHelper::getEndFaceId(int) const { return 0; }
Face* ExtrusionHelper::getEndFace(int) const { return nullptr; }
// The index output is left unwritten here, so a caller must not read it after a null result.
const GeomStep* ExtrusionHelper::getBaseGStep(int*) const { return nullptr; }
const CurveLoop* ExtrusionHelper::getFirstCurveLoop() const { return nullptr; }
bool ExtrusionHelper::extrusionMaybeVisible(const DBView*) const { return true; }
void ExtrusionHelper::extrusionGetDetermRegenSteps(Arr<RegenStep*>*) const {}
void ExtrusionHelper::extrusionGetAllAtoms(Arr<Atom>*) const {}
void ExtrusionHelper::extrusionAddDeletionParents(qel::Set<ElementId>*, qel::Set<ElementId>*) {}
