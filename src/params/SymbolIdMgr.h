/// \file SymbolIdMgr.h
/// The default types registry (record type 2): the types new elements of each kind get by
/// default, the default family type of each category, and parameter sets by key.
#pragma once

#include "model/AppInfo.h"
#include "params/CategoryToIdMap.h"
#include "params/ParamSet.h"
#include "tarnel/ElementId.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelClosure.h"
#include "tarnel/StoredDomain.h"
#include "vospin/ObjectStyleId.h"

#include <cstdint>

class ControlledConstDocAccessInterface;

/// Values chosen by the building modules; this program only stores and compares them.
enum ParamSetType : int32_t {};
template <> struct StoredDomain<ParamSetType> : StoredAnyValue {};

/// The key of a parameter set: equal when all three fields are.
class ParamSetKey : public AObject {
  DECLARE_SERIAL(ParamSetKey)
public:
  /// For reading: category -1.
  ParamSetKey() = default;
  ParamSetKey(ParamSetType type, ElementId category, int other)
      : m_type(type), m_categoryId(category), m_other(other) {}
  ParamSetKey(const ParamSetKey& other)
      : AObject(), m_type(other.m_type), m_categoryId(other.m_categoryId), m_other(other.m_other) {}

  friend bool operator==(const ParamSetKey& a, const ParamSetKey& b) {
    return a.m_type == b.m_type && a.m_categoryId == b.m_categoryId && a.m_other == b.m_other;
  }

  ParamSetType m_type = ParamSetType(0);
  ElementId m_categoryId;
  int32_t m_other = 0;

private:
  /// Older keys named only an object style; their type and other number are 0.
  void convertOldObjectStyle(ObjectStyleId& old);
};

// The 22 default ids, in field order: each gets getDefX() and setDefX(id).
// clang-format off
#define ZOLMO_SYMBOL_ID_MGR_DEFAULTS(X) \
  X(WallAttrId) \
  X(RoofAttrId) \
  X(FloorAttrId) \
  X(CeilingAttrId) \
  X(StairsAttrId) \
  X(SectionAttrId) \
  X(GridAttrId) \
  X(LevelAttrId) \
  X(DimStyleId) \
  X(TextNoteAttrId) \
  X(TagNoteAttrId) \
  X(LevelId) \
  X(MullionTypeId) \
  X(ColorFillSymbolId) \
  X(ElevTypeId) \
  X(RailingAttrId) \
  X(ViewportAttrId) \
  X(CalloutAttrId) \
  X(RampAttrId) \
  X(BalusterRailTypeId) \
  X(RailingPanelId) \
  X(LeaderStyleId)
// clang-format on

class SymbolIdMgr : public AppInfo {
  DECLARE_SERIAL(SymbolIdMgr)
public:
  /// Every default invalid, no category map, no parameter sets.
  explicit SymbolIdMgr(ADocument* doc = nullptr);
  ~SymbolIdMgr() override;

  AppInfoType getInfoType() const override { return AIT_SymbolIdMgr; }
  /// The receiving document's defaults stay.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  // Each setter compares first: only a different id pre-touches the record.
#define ZOLMO_DEFAULT_ACCESSORS(name)                                                              \
  ElementId getDef##name() const { return m_def##name; }                                           \
  void setDef##name(ElementId id) { setDefault(m_def##name, id); }
  ZOLMO_SYMBOL_ID_MGR_DEFAULTS(ZOLMO_DEFAULT_ACCESSORS)
#undef ZOLMO_DEFAULT_ACCESSORS

  /// -1 without a map or when the category is not in it.
  ElementId getDefFamilySymId(ElementId category) const;
  /// Always pre-touches; the railing panel default follows the panels category while unset.
  void setDefFamilySymId(ElementId category, ElementId type);
  void invalidateDefFamilySymIds(const qel::Closure1<ElementId, bool>& pred, ADocument* doc);
  const CategoryToIdMap* getDefCatSymIds() const { return m_defCatSymIds.get(); }

  /// The set of the equal key, or null.
  const ParamSet* getParamSet(const ParamSetKey& key) const;
  /// Always pre-touches; the set of the equal key, made empty when there is none.
  ParamSet* getParamSetForWrite(const ParamSetKey& key);
  int getNumParamSets() const { return m_paramSets.size(); }

protected:
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) override;

private:
  void setDefault(ElementId& field, ElementId id);
  int findKey(const ParamSetKey& key) const;
  /// Older records: the railing panel default follows the panels category; keys and sets
  /// pair up.
  void postRead(uint32_t storedVersion);

  ElementId m_defWallAttrId, m_defRoofAttrId, m_defFloorAttrId, m_defCeilingAttrId,
      m_defStairsAttrId, m_defSectionAttrId, m_defGridAttrId, m_defLevelAttrId, m_defDimStyleId,
      m_defTextNoteAttrId, m_defTagNoteAttrId, m_defLevelId, m_defMullionTypeId,
      m_defColorFillSymbolId, m_defElevTypeId, m_defRailingAttrId, m_defViewportAttrId,
      m_defCalloutAttrId, m_defRampAttrId, m_defBalusterRailTypeId, m_defRailingPanelId,
      m_defLeaderStyleId;
  Owner<CategoryToIdMap> m_defCatSymIds;
  OwnerArr<ParamSetKey> m_paramSetKeys;
  OwnerArr<ParamSet> m_paramSets;
};

/// The document's registry, or null when its record of type 2 is no SymbolIdMgr.
const SymbolIdMgr* getSymbolIdMgr(const ADocument* doc);
const SymbolIdMgr* getSymbolIdMgr(const ControlledConstDocAccessInterface& access);
/// For change: the record's own modifying operations pre-touch it.
SymbolIdMgr* getSymbolIdMgrForWrite(ADocument* doc);
/// An upgrade step: default family types the document no longer has are replaced.
void invalidateDeletedDefFamilySymIds(ADocument* doc);
