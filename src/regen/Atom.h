/// \file Atom.h
/// Atoms: the regenerable facts of the model, each a kind of fact, the element it belongs
/// to and an index within that element; a wildcard atom stands for every element of a class.
#pragma once

#include "tarnel/ElementId.h"

#include <cstdint>

class ADocument;
class ARuntimeClass;
class ControlledConstDocAccess;

/// The kinds of fact. The core gives meaning to NoType, Finish, Appearance, GeomStep (index:
/// the geometry step id), ElementParam (index: the parameter id), AtomicElement and
/// AssociatedLevelId; the other kinds are facts of the building modules' element kinds,
/// which the core only stores, orders and prints.
enum class AtomType : int32_t {
  NoType = 0,
  Finish = 1,
  Appearance = 2,
  GeomStep = 3,
  ElementParam = 4,
  GroupPlacement = 5,
  InstPlacement = 6,
  OffsetValue = 7,
  OffsetConstr = 8,
  HostParam = 9,
  InstElevation = 10,
  UnboundedCurve = 11,
  CurveEndParam = 12,
  CurveEndPoint = 13,
  CheckMidJoinParams = 14,
  AtomicElement = 15,
  SymbolId = 16,
  WindowExterior = 17,
  DatumPlane = 18,
  RoofEndParam = 19,
  Sketch = 20,
  SketchPosition = 21,
  SketchPlane = 22,
  CurveElem = 23,
  CurveElemTrf = 24,
  InstanceParams = 25,
  ExtrusionCurves = 26,
  ExtrusionPosition = 27,
  InstanceOrigin = 28,
  InstanceRefDir = 29,
  WallAttrFixed = 30,
  AtomWallCnstr = 31,
  AtomWallUpToLevelId = 32,
  ControlIconPos = 33,
  RoofFPCurves = 34,
  ConstraintModified = 35,
  FamilyRefPlanes = 36,
  WallGrid = 37,
  WallGridLine = 38,
  Flipped = 39,
  AssocFloor = 40,
  GridPosition = 41,
  DimTrf = 42,
  DimPosition = 43,
  ColorFillLegendId = 44,
  SlopeDefiningCurve = 45,
  MullionOnSeg = 46,
  MullionJoinType = 47,
  AxisOfRotation = 48,
  AtomWallBaseCnstr = 49,
  AtomRoofUptoLevel = 50,
  JoinOrder = 51,
  AtomAssocCeiling = 52,
  SquareOffJoin = 53,
  AtomViewParams = 54,
  AssociatedLevelId = 55,
  AtomGenericNonDeterm = 56,
  AtomSketchPosModified = 57,
};

/// A small value: copied freely, compared field by field, owning nothing.
class Atom {
public:
  static constexpr int kNumAtomTypes = 58;

  /// {NoType, -1, -1, no class}: no fact.
  Atom() = default;
  /// An atom of one element.
  Atom(AtomType type, ElementId element, int otherData)
      : m_type(type), m_elementId(element), m_otherData(otherData) {}
  /// A wildcard atom: the fact `type`/`otherData` of every element of class `cls`.
  Atom(AtomType type, const ARuntimeClass* cls, int otherData)
      : m_type(type), m_otherData(otherData), m_runtimeClass(cls) {}

  AtomType getType() const { return m_type; }
  ElementId getElementId() const { return m_elementId; }
  int getOtherData() const { return m_otherData; }
  const ARuntimeClass* getRuntimeClass() const { return m_runtimeClass; }
  bool isWildcard() const { return !m_elementId.isValid() && m_runtimeClass != nullptr; }

  /// -1, 0 or 1: by type, element and index as signed numbers, then by the class's address.
  /// So the atoms of one kind sort together, by element and then by index.
  int compare(const Atom& other) const;

  /// Whether `other` is this atom or, for a wildcard, one of the atoms it stands for: the
  /// same kind and index of an existing, non-transient element of the class or a class
  /// derived from it. A wildcard never matches another wildcard.
  bool isMatchedBy(const ControlledConstDocAccess& access, const Atom& other) const;
  /// Whether the fact still exists in the document: never for NoType, always for a
  /// wildcard, otherwise while the element exists (and, for a GeomStep atom, while its
  /// element still holds that geometry step).
  bool stillValid(const ADocument& doc) const;

  /// The kind's name, as debug output prints it; the value must lie in 0 to 57.
  static const char* getAtomTypeName(AtomType type);

  friend bool operator==(const Atom& a, const Atom& b) {
    return a.m_type == b.m_type && a.m_elementId == b.m_elementId &&
           a.m_otherData == b.m_otherData && a.m_runtimeClass == b.m_runtimeClass;
  }
  friend bool operator<(const Atom& a, const Atom& b) { return a.compare(b) < 0; }

private:
  AtomType m_type = AtomType::NoType;
  ElementId m_elementId;
  int32_t m_otherData = -1;
  const ARuntimeClass* m_runtimeClass = nullptr;
};
