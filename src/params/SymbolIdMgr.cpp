/*
 * Keeps a document's default type ids, its default family type for each category, and parameter
 * sets found by key. Single defaults are normally changed through setDefault, which pre-touches
 * the record only for a different id. Keys and parameter sets lie in two parallel arrays, where
 * index i of one belongs to index i of the other; postRead restores that pairing after reading and
 * getParamSetForWrite keeps it by appending to both. The railing panel default is tied to the
 * panels category: it is filled from there while unset, and again when its own type is deleted.
 */
#include "params/SymbolIdMgr.h"

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "tarnel/ADDTable.h"

namespace {
// The panels category, whose default family type the railing panel default follows.
const ElementId kPanels(-2000170);
} // namespace

IMPLEMENT_SERIAL(ParamSetKey, AObject)

ADDTable ParamSetKey::describe() {
  return ADDTable(2)
      .field<&ParamSetKey::m_type>("m_type")
      .field<&ParamSetKey::m_categoryId>("m_categoryId")
      .field<&ParamSetKey::m_other>("m_other")
      .oldField<&ParamSetKey::convertOldObjectStyle>("m_osi");
}

// Only the category comes from the old style; the type and the other number stay 0. Such a key is
// therefore found again by a ParamSetKey of type 0, the same category and 0.
void ParamSetKey::convertOldObjectStyle(ObjectStyleId& old) {
  m_categoryId = categoryIdFromObjectStyleId(old);
}

// ---------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(SymbolIdMgr, AppInfo)

ADDTable SymbolIdMgr::describe() {
  return ADDTable(4)
      .field<&SymbolIdMgr::m_defWallAttrId>("m_defWallAttrId")
      .field<&SymbolIdMgr::m_defRoofAttrId>("m_defRoofAttrId")
      .field<&SymbolIdMgr::m_defFloorAttrId>("m_defFloorAttrId")
      .field<&SymbolIdMgr::m_defCeilingAttrId>("m_defCeilingAttrId")
      .field<&SymbolIdMgr::m_defSectionAttrId>("m_defSectionAttrId")
      .field<&SymbolIdMgr::m_defGridAttrId>("m_defGridAttrId")
      .field<&SymbolIdMgr::m_defLevelAttrId>("m_defLevelAttrId")
      .field<&SymbolIdMgr::m_defDimStyleId>("m_defDimStyleId")
      .field<&SymbolIdMgr::m_defTextNoteAttrId>("m_defTextNoteAttrId")
      .field<&SymbolIdMgr::m_defTagNoteAttrId>("m_defTagNoteAttrId")
      .field<&SymbolIdMgr::m_defStairsAttrId>("m_defStairsAttrId")
      .field<&SymbolIdMgr::m_defCatSymIds>("m_defCatSymIds")
      .field<&SymbolIdMgr::m_paramSetKeys>("m_paramSetKeys")
      .field<&SymbolIdMgr::m_paramSets>("m_paramSets")
      .field<&SymbolIdMgr::m_defLevelId>("m_defLevelId")
      .field<&SymbolIdMgr::m_defMullionTypeId>("m_defMullionTypeId")
      .field<&SymbolIdMgr::m_defColorFillSymbolId>("m_defColorFillSymbolId")
      .field<&SymbolIdMgr::m_defElevTypeId>("m_defElevTypeId")
      .field<&SymbolIdMgr::m_defRailingAttrId>("m_defRailingAttrId")
      .field<&SymbolIdMgr::m_defViewportAttrId>("m_defViewportAttrId")
      .field<&SymbolIdMgr::m_defCalloutAttrId>("m_defCalloutAttrId")
      .field<&SymbolIdMgr::m_defRampAttrId>("m_defRampAttrId")
      .field<&SymbolIdMgr::m_defBalusterRailTypeId>("m_defBalusterRailTypeId")
      .field<&SymbolIdMgr::m_defRailingPanelId>("m_defRailingPanelId")
      .field<&SymbolIdMgr::m_defLeaderStyleId>("m_defLeaderStyleId")
      .postRead<&SymbolIdMgr::postRead>();
}

SymbolIdMgr::SymbolIdMgr(ADocument* doc) : AppInfo(doc) {}

SymbolIdMgr::~SymbolIdMgr() = default;

// Lengths are matched first and null entries filled afterwards, so both loops below see the final
// arrays. The number of keys decides: 3 keys with 1 set gain two empty sets, while 1 key with 3
// sets loses the last two, which no key could reach.
void SymbolIdMgr::postRead(uint32_t storedVersion) {
  // Every key must have its set: a damaged stream may hold more of one than of the other.
  while (m_paramSets.size() > m_paramSetKeys.size()) m_paramSets.removeAt(m_paramSets.size() - 1);
  while (m_paramSets.size() < m_paramSetKeys.size()) m_paramSets.append(new ParamSet());
  // findKey dereferences every key it passes without a null test, so a missing one is replaced by
  // a default key.
  for (int i = 0; i < m_paramSetKeys.size(); ++i)
    if (!m_paramSetKeys[i]) m_paramSetKeys.setAt(i, new ParamSetKey());
  for (int i = 0; i < m_paramSets.size(); ++i)
    if (!m_paramSets[i]) m_paramSets.setAt(i, new ParamSet());
  // A stored railing panel id that is valid is kept. If the panels category has no entry, the
  // lookup gives -1 and a field that is already -1 stays untouched.
  if (storedVersion < 4 && !m_defRailingPanelId.isValid())
    setDefault(m_defRailingPanelId, getDefFamilySymId(kPanels));
}

void SymbolIdMgr::mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo*,
                                const qel::Set<ElementId>&,
                                const qel::Map<Identifier, Identifier>&) {}

// The comparison keeps an unchanged default from touching the record, and the pre-touch has to
// come before the assignment, while the field still holds its old value.
void SymbolIdMgr::setDefault(ElementId& field, ElementId id) {
  if (field == id) return;
  preTouchAppInfo();
  field = id;
}

ElementId SymbolIdMgr::getDefFamilySymId(ElementId category) const {
  return m_defCatSymIds ? m_defCatSymIds->getId(category) : ElementId();
}

void SymbolIdMgr::setDefFamilySymId(ElementId category, ElementId type) {
  preTouchAppInfo();
  if (!m_defCatSymIds) m_defCatSymIds.reset(new CategoryToIdMap());
  m_defCatSymIds->setId(category, type);
  // The railing panel default follows only until it is valid. If the first panels type is 500,
  // both become 500; a later change to 600 alters the map alone. The field is written directly
  // because the record was pre-touched above.
  if (category == kPanels && !m_defRailingPanelId.isValid() && m_defRailingPanelId != type)
    m_defRailingPanelId = type;
}

void SymbolIdMgr::invalidateDefFamilySymIds(const qel::Closure1<ElementId, bool>& pred,
                                            ADocument* doc) {
  // Asking first whether an id matches avoids pre-touching the record when there is nothing to
  // replace.
  if (!m_defCatSymIds || !m_defCatSymIds->containsSomeOf(pred)) return;
  preTouchAppInfo();
  m_defCatSymIds->invalidateIds(pred, doc);
}

// A linear search that gives the first equal key; the index serves both parallel arrays.
int SymbolIdMgr::findKey(const ParamSetKey& key) const {
  for (int i = 0; i < m_paramSetKeys.size(); ++i)
    if (*m_paramSetKeys[i] == key) return i;
  return -1;
}

const ParamSet* SymbolIdMgr::getParamSet(const ParamSetKey& key) const {
  int i = findKey(key);
  return i < 0 ? nullptr : m_paramSets[i];
}

// Pre-touches even when the set exists, because the caller may change it through the returned
// pointer. The registry keeps ownership of the set.
ParamSet* SymbolIdMgr::getParamSetForWrite(const ParamSetKey& key) {
  preTouchAppInfo();
  int i = findKey(key);
  if (i >= 0) return m_paramSets[i];
  // The key is copied, so the caller's may go away. Key and set must be appended together, or
  // later indexes would pair a key with the wrong set.
  m_paramSetKeys.append(new ParamSetKey(key));
  m_paramSets.append(new ParamSet());
  return m_paramSets[m_paramSets.size() - 1];
}

Err SymbolIdMgr::onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) {
  // A default is cleared on deletion only if its field is listed here. The railing panel default
  // is handled separately below, because it falls back to another type instead of simply becoming
  // invalid.
  ElementId* const followed[] = {
      &m_defWallAttrId,        &m_defRoofAttrId,    &m_defFloorAttrId,        &m_defStairsAttrId,
      &m_defRampAttrId,        &m_defCeilingAttrId, &m_defSectionAttrId,      &m_defGridAttrId,
      &m_defLevelAttrId,       &m_defDimStyleId,    &m_defTextNoteAttrId,     &m_defLevelId,
      &m_defColorFillSymbolId, &m_defRailingAttrId, &m_defBalusterRailTypeId, &m_defLeaderStyleId};
  for (ElementId* field : followed)
    if (deleted.contains(*field)) setDefault(*field, ElementId());
  qel::Closure1<ElementId, bool> isDeleted([&](ElementId id) { return deleted.contains(id); });
  // The category map must be updated before the railing panel default is read from it; otherwise
  // the fallback could be the type just deleted.
  invalidateDefFamilySymIds(isDeleted, doc);
  if (deleted.contains(m_defRailingPanelId))
    setDefault(m_defRailingPanelId, getDefFamilySymId(kPanels));
  return ErrSuccess;
}

const SymbolIdMgr* getSymbolIdMgr(const ADocument* doc) {
  return downcastAppInfo<SymbolIdMgr>(AppInfo::getAppInfo(doc, AIT_SymbolIdMgr));
}

const SymbolIdMgr* getSymbolIdMgr(const ControlledConstDocAccessInterface& access) {
  return downcastAppInfo<SymbolIdMgr>(access.getAppInfo(AIT_SymbolIdMgr));
}

SymbolIdMgr* getSymbolIdMgrForWrite(ADocument* doc) {
  return getAppInfoAs<SymbolIdMgr>(doc, AIT_SymbolIdMgr);
}

void invalidateDeletedDefFamilySymIds(ADocument* doc) {
  SymbolIdMgr* record = getSymbolIdMgrForWrite(doc);
  if (!record) return;
  // Invalid ids do not count as missing, so a category entry that is merely unset does not cause a
  // change.
  qel::Closure1<ElementId, bool> missing(
      [doc](ElementId id) { return id.isValid() && !doc->isElementValid(id); });
  record->invalidateDefFamilySymIds(missing, doc);
}
