/*
 * Orders, matches, checks and names atoms. compare gives the order behind operator<, and
 * isMatchedBy uses it for atoms of one element, while a wildcard is tested against the class of
 * the other atom's element. stillValid asks the document whether the fact an atom names is still
 * there.
 */
#include "regen/Atom.h"

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "regen/GeomStep.h"
#include "tarnel/Debug.h"

#include <cstdint>

namespace {

// Compares instead of subtracting, so values far apart cannot overflow.
template <class T> int compareValues(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// The position in the table is the AtomType value: entry 3 is "GeomStep". A new kind needs its
// name at the matching place and a larger kNumAtomTypes; with too few names the table still
// compiles and ends in null pointers.
const char* const kAtomTypeNames[Atom::kNumAtomTypes] = {
    "NoType",
    "Finish",
    "Appearance",
    "GeomStep",
    "ElementParam",
    "GroupPlacement",
    "InstPlacement",
    "OffsetValue",
    "OffsetConstr",
    "HostParam",
    "InstElevation",
    "UnboundedCurve",
    "CurveEndParam",
    "CurveEndPoint",
    "CheckMidJoinParams",
    "AtomicElement",
    "SymbolId",
    "WindowExterior",
    "DatumPlane",
    "RoofEndParam",
    "Sketch",
    "SketchPosition",
    "SketchPlane",
    "CurveElem",
    "CurveElemTrf",
    "InstanceParams",
    "ExtrusionCurves",
    "ExtrusionPosition",
    "InstanceOrigin",
    "InstanceRefDir",
    "WallAttrFixed",
    "AtomWallCnstr",
    "AtomWallUpToLevelId",
    "ControlIconPos",
    "RoofFPCurves",
    "ConstraintModified",
    "FamilyRefPlanes",
    "WallGrid",
    "WallGridLine",
    "Flipped",
    "AssocFloor",
    "GridPosition",
    "DimTrf",
    "DimPosition",
    "ColorFillLegendId",
    "SlopeDefiningCurve",
    "MullionOnSeg",
    "MullionJoinType",
    "AxisOfRotation",
    "AtomWallBaseCnstr",
    "AtomRoofUptoLevel",
    "JoinOrder",
    "AtomAssocCeiling",
    "SquareOffJoin",
    "AtomViewParams",
    "AssociatedLevelId",
    "AtomGenericNonDeterm",
    "AtomSketchPosModified",
};

} // namespace

// The first field that differs decides: two GeomStep atoms of element 10 with indexes 7 and 9 give
// -1.
int Atom::compare(const Atom& other) const {
  if (int c = compareValues(static_cast<int32_t>(m_type), static_cast<int32_t>(other.m_type)))
    return c;
  if (int c = compareValues(m_elementId.asInt(), other.m_elementId.asInt())) return c;
  if (int c = compareValues(m_otherData, other.m_otherData)) return c;
  // The order among classes is arbitrary but fixed while the program runs.
  return compareValues(reinterpret_cast<uintptr_t>(m_runtimeClass),
                       reinterpret_cast<uintptr_t>(other.m_runtimeClass));
}

const char* Atom::getAtomTypeName(AtomType type) {
  int index = static_cast<int>(type);
  DBG_ASSERT_MSG(index >= 0 && index < kNumAtomTypes, "a known atom type");
  return kAtomTypeNames[index];
}

bool Atom::isMatchedBy(const ControlledConstDocAccess& access, const Atom& other) const {
  if (!isWildcard()) return compare(other) == 0;
  // Kind and index are compared before the element is looked up, so most mismatches need no
  // document access. A wildcard for index 5 rejects an atom with index 6 whatever its element's
  // class.
  if (other.m_type != m_type || other.m_otherData != m_otherData) return false;
  const Element* element = access.getElement(other.m_elementId);
  return element && !element->isTransient() && element->IsKindOf(m_runtimeClass);
}

bool Atom::stillValid(const ADocument& doc) const {
  // Tested before the wildcard case, so a wildcard of kind NoType is not valid either.
  if (m_type == AtomType::NoType) return false;
  if (isWildcard()) return true;
  const Element* element = doc.getElement(m_elementId);
  if (!element) return false;
  // Only a GeomStep atom has its index checked, as a step can vanish while its element remains.
  if (m_type == AtomType::GeomStep)
    return element->getGeomSteps().findGStep(m_otherData) != nullptr;
  return true;
}
