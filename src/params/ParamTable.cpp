// The master parameter table: adding and finding built-in definitions, the definition of a
// user parameter from its element, an element's parameter as text, and the test that a
// value is unique among the elements that have the parameter.

#include "params/ParamTable.h"

#include "model/AppInfo.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "params/ElementTrackingQuery.h"
#include "params/ParamElem.h"
#include "params/ParamId.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"

// ---------------------------------------------------------------------------------------
// The table

IMPLEMENT_SERIAL(ParamTable, AObject)

ADDTable ParamTable::describe() {
  return ADDTable(1).field<&ParamTable::m_paramDefs>("m_paramDefs");
}

ParamTable::~ParamTable() = default;

Err ParamTable::addParam(ParamDef* def) {
  DBG_ASSERT_MSG(def, "a parameter definition is added");
  // Only built-in parameters live here; a user parameter's definition is its element's.
  DBG_ASSERT_MSG(paramEnumFromParamId(def->getParamId(), nullptr),
                 "the master table holds built-in parameters only");
  if (findParamDef(def->getParamId(), nullptr)) {
    // The first registration wins.
    dbgWarn(__LINE__, __FILE__, "duplicate data");
    delete def;
    return ErrDuplicate;
  }
  m_paramDefs.append(def);
  return ErrSuccess;
}

Err ParamTable::deleteParam(ElementId id, ParamDef** out) {
  int index = -1;
  if (!findParamDef(id, &index)) return ErrNotFound;
  Owner<ParamDef> removed = m_paramDefs.takeAt(index);
  if (out) *out = removed.release();
  return ErrSuccess;
}

ParamDef* ParamTable::findParamDef(ElementId id, int* index) const {
  for (int i = 0; i < m_paramDefs.size(); ++i) {
    if (m_paramDefs[i]->getParamId() == id) {
      if (index) *index = i;
      return m_paramDefs[i];
    }
  }
  if (index) *index = -1;
  return nullptr;
}

ParamTableInit::ParamTableInit(void (*registrar)(ParamTable* table)) {
  registrar(getMasterParamTable());
}

ParamTable* getMasterParamTable() {
  static ParamTable master;
  return &master;
}

namespace {
// Built by static initialisation, before any start-up code asks for it.
[[maybe_unused]] ParamTable* const s_masterBuiltEarly = getMasterParamTable();
} // namespace

// ---------------------------------------------------------------------------------------
// Definitions of any parameter

const ParamDef* getParamDef(const ControlledConstDocAccess& access, ElementId id) {
  if (paramEnumFromParamId(id, nullptr)) return getMasterParamTable()->findParamDef(id, nullptr);
  DBG_ASSERT_MSG(isParamElemId(id), "a user parameter's id");
  Element* element = access.getElement(id);
  if (!element) {
    // Parameter sets keep the ids of user parameters whose elements have since been
    // deleted; such an id has no definition any more.
    dbgWarn(__LINE__, __FILE__, "parameter element not found");
    return nullptr;
  }
  const auto* paramElem = dynamic_cast<const ParamElem*>(element);
  DBG_ASSERT_MSG(paramElem, "a user parameter id names a parameter element");
  return paramElem->getParamDef();
}

// ---------------------------------------------------------------------------------------
// An element's parameter as a value and as text

namespace {
// The element's parameter getters are not const; reading changes nothing.
Element* forReading(const Element* element) { return const_cast<Element*>(element); }
} // namespace

Err getParamValue(Element* element, const ParamDef& def, ParamStorage* value) {
  const ElementId id = def.getParamId();
  switch (def.getStorageType()) {
  case StorageTypeInt: return element->getParamInt(id, value->getIntPtr());
  case StorageTypeDouble: return element->getParamDouble(id, value->getDblPtr());
  case StorageTypeString: return element->getParamAString(id, value->getStrPtr());
  default: break;
  }
  dbgWarn(__LINE__, __FILE__, "unkown storage type");
  return ErrSuccess;
}

Err getParamValueFormatted(const Element* element, const ParamDef& def, AString* text) {
  const ControlledConstDocAccess token(element->getControlledDocAccess());
  Element* reader = forReading(element);
  const ElementId id = def.getParamId();
  switch (def.getStorageType()) {
  case StorageTypeInt: {
    int value = 0;
    Err err = reader->getParamInt(id, &value);
    if (err == ErrSuccess) def.formatString(token, &value, text);
    return err;
  }
  case StorageTypeDouble: {
    double value = 0.0;
    Err err = reader->getParamDouble(id, &value);
    if (err == ErrSuccess) def.formatString(token, &value, text);
    return err;
  }
  case StorageTypeString: {
    AString value;
    Err err = reader->getParamAString(id, &value);
    if (err == ErrSuccess) def.formatString(token, &value, text);
    return err;
  }
  default: return ErrFailure;
  }
}

Err setParamValueFormatted(Element* element, const ParamDef& def, const AString& text) {
  const StorageTypeEnum type = def.getStorageType();
  ParamStorage storage(type);
  const ControlledConstDocAccess token(element->getControlledDocAccess());
  // A value without storage has no slot; its definition is handed none.
  void* slot = type == StorageTypeNone ? nullptr : storage.getVoidPtr();
  if (!def.scanString(token, text, slot, nullptr)) return ErrFailure;
  const ElementId id = def.getParamId();
  Err err = ErrSuccess;
  switch (type) {
  case StorageTypeInt: err = element->setParamInt(id, storage.getInt()); break;
  case StorageTypeDouble: err = element->setParamDouble(id, storage.getDbl()); break;
  case StorageTypeString: err = element->setParamAString(id, storage.getStr()); break;
  default: break;
  }
  if (err != ErrSuccess) dbgWarn(__LINE__, __FILE__, "Parameter cannot be set.");
  return ErrSuccess;
}

// ---------------------------------------------------------------------------------------
// Unique values

namespace {

/// The tracked ids of the category's elements or types; null without tracking data.
const qel::Set<ElementId>* trackedIds(const ControlledConstDocAccess& access, ElementId category,
                                      ElemOrSymbol kind) {
  const auto* tracking =
      dynamic_cast<const ElementTrackingQuery*>(access.getAppInfo(AIT_ElementTracking));
  return tracking ? tracking->getElemsOfType(category, kind) : nullptr;
}

ElemOrSymbol kindOf(const Element* element) {
  return isSymbolElement(element) ? EOS_Symbol : EOS_Elem;
}

/// The element's value of a parameter into `value`; false when it has none or the read
/// failed otherwise (a developer warning).
bool readOwnValue(Element* element, const ParamDef& def, ParamStorage* value) {
  const Err err = getParamValue(element, def, value);
  if (err == ErrSuccess) return true;
  if (err != ErrNotFound) dbgWarn(__LINE__, __FILE__, "unexpected error from getParamValue");
  return false;
}

} // namespace

bool isUniqueParamValue(const ControlledConstDocAccess& access, ElementId category,
                        ElemOrSymbol kind, const ParamDef* def, const ParamStorage* value) {
  const auto* tracking =
      dynamic_cast<const ElementTrackingQuery*>(access.getAppInfo(AIT_ElementTracking));
  const qel::Set<ElementId>* ids = tracking ? tracking->getElemsOfType(category, kind) : nullptr;
  if (!ids) return true;
  if (std::optional<bool> used = tracking->isValueInUse(category, kind, *def, *value))
    return !*used;
  for (ElementId id : *ids) {
    Element* other = access.getElement(id);
    // The tracking record lets go of deleted elements.
    DBG_ASSERT_MSG(other, "the element compared with is given");
    ParamStorage theirs(def->getStorageType());
    if (!readOwnValue(other, *def, &theirs)) continue;
    if (theirs == *value) return false;
  }
  return true;
}

bool checkUniqueParamValues(const ControlledConstDocAccess& access, Element* element) {
  Arr<ElementId> ids;
  element->listParams(&ids);
  const ElemOrSymbol kind = kindOf(element);
  const ElementId category = element->getCategoryId();
  if (!category.isValid()) return true;
  for (ElementId id : ids) {
    const ParamDef* def = getParamDef(access, id);
    if (!def || !def->getRequireUnique()) continue;
    ParamStorage own(def->getStorageType());
    if (!readOwnValue(element, *def, &own)) continue;
    if (!isUniqueParamValue(access, category, kind, def, &own)) return false;
  }
  return true;
}

void initUniqueParamValues(const ControlledConstDocAccess& access, Element* element) {
  Arr<ElementId> ids;
  element->listParams(&ids);
  const ElemOrSymbol kind = kindOf(element);
  const ElementId category = element->getCategoryId();
  if (!category.isValid()) {
    dbgWarn(__LINE__, __FILE__, "can't init unique value with bogus object style");
    return;
  }
  for (ElementId id : ids) {
    const ParamDef* def = getParamDef(access, id);
    if (!def || !def->getRequireUnique()) continue;
    const StorageTypeEnum type = def->getStorageType();
    if (type == StorageTypeDouble) {
      dbgWarn(__LINE__, __FILE__, "cant make unique double value");
      continue;
    }
    if (type != StorageTypeInt && type != StorageTypeString) continue;
    auto candidate = [type](int n) {
      return type == StorageTypeInt ? ParamStorage(n) : ParamStorage(AString::format(L"%d", n));
    };
    ParamStorage value = candidate(1);
    if (const qel::Set<ElementId>* tracked = trackedIds(access, category, kind)) {
      // The tracked elements hold at most size() values, so one of the size() + 1 numbers
      // after size() is free.
      int n = tracked->size();
      do value = candidate(++n);
      while (!isUniqueParamValue(access, category, kind, def, &value));
    }
    const Err err = type == StorageTypeInt ? element->setParamInt(id, value.getInt())
                                           : element->setParamAString(id, value.getStr());
    if (err != ErrSuccess) dbgWarn(__LINE__, __FILE__, "Parameter cannot be set.");
  }
}
