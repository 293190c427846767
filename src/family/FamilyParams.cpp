// A family's named parameters and its type table: finding a parameter by name or id, the
// values of each type, adding and deleting parameters and types, and the current type.

#include "family/FamilyParams.h"

#include "params/ParamId.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"

namespace {

// The name of the unnamed type, before and after version 2 of the stored type.
constexpr int kOldDefaultTypeName = 10544;
// Written over kOldDefaultTypeName by postRead when an older type is read.
constexpr int kUnnamedTypeName = 38741;

// The storage type the entry's value is read by: the definition's, a double for a built-in
// parameter without one.
StorageTypeEnum storageTypeOf(const ControlledConstDocAccess& access, ElementId paramId) {
  // A definition decides whenever there is one. The lines below run only for an id without a
  // definition, which must then belong to a built-in parameter; only the success of the conversion
  // matters, not the converted value.
  if (const ParamDef* def = getParamDef(access, paramId)) return def->getStorageType();
  ParamEnum ignored;
  DBG_ASSERT_MSG(paramEnumFromParamId(paramId, &ignored), "a user parameter without definition");
  return StorageTypeDouble;
}

// Reads just the slot that the type selects. The entry's two other slots may hold defaults or
// leftovers and are not looked at.
void readValue(const NamedParam& entry, StorageTypeEnum type, ParamStorage* value) {
  switch (type) {
  case StorageTypeInt: *value = ParamStorage(entry.getValueInt()); break;
  case StorageTypeDouble: *value = ParamStorage(entry.getValueDbl()); break;
  case StorageTypeString: *value = ParamStorage(entry.getValueStr()); break;
  default: dbgCrash(__LINE__, __FILE__, "UnknownType!");
  }
}

} // namespace

IMPLEMENT_VALUE_CLASS(NamedParam)

ADDTable NamedParam::describe() {
  // Entries stored under the older key m_paramDefId pass through convertOldParamDefId, which fills
  // m_paramId, so the rest of the code sees one kind of id.
  return ADDTable(1)
      .field<&NamedParam::m_name>("m_name")
      .field<&NamedParam::m_paramId>("m_paramId")
      .field<&NamedParam::m_value>("m_value")
      .field<&NamedParam::m_int>("m_int")
      .field<&NamedParam::m_str>("m_str")
      .oldField<&NamedParam::convertOldParamDefId>("m_paramDefId");
}

void NamedParam::convertOldParamDefId(int32_t& paramEnum) {
  // The range test has to come before the cast: a stored number outside the enumeration would
  // otherwise become an id that stands for no parameter. On a throw m_paramId is unchanged.
  if (!isParamEnumValue(paramEnum))
    throw Archive::Exception("named parameter: stored key " + std::to_string(paramEnum) +
                             " is no built-in parameter");
  m_paramId = paramIdFromParamEnum(static_cast<ParamEnum>(paramEnum));
}

// ---------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(FamilyParams, AObject)

ADDTable FamilyParams::describe() { return ADDTable(1).field<&FamilyParams::m_params>("m_params"); }

// Relies on m_params being sorted by the same compare. The range still to search is [low, high),
// and on a miss low is where the name belongs. With A, C, E and the name D, mid 1 gives low 2, mid
// 2 gives high 2, and the result 2 puts D between C and E.
int FamilyParams::findString(const AString& name, bool* found) const {
  // Halving over the sorted names; an empty set has nothing to compare with.
  int low = 0, high = m_params.size();
  while (low < high) {
    int mid = low + (high - low) / 2;
    int c = name.compare(m_params[mid].getName());
    if (c == 0) {
      if (found) *found = true;
      return mid;
    }
    if (c < 0)
      high = mid;
    else
      low = mid + 1;
  }
  if (found) *found = false;
  return low;
}

// The order is by name, so an id needs a walk over the entries. addParam refuses only a repeated
// name, so two entries can share an id; the first in name order is the one found.
int FamilyParams::findParamId(ElementId paramId, bool* found) const {
  for (int i = 0; i < m_params.size(); ++i)
    if (m_params[i].getParamId() == paramId) {
      if (found) *found = true;
      return i;
    }
  if (found) *found = false;
  return -1;
}

// The slot is chosen by the value's own storage type, not by the parameter's definition. Callers
// must pass a value of the type the entry is read by, or the reader will look at a different slot.
void FamilyParams::setValue(NamedParam& entry, const ParamStorage& value) {
  switch (value.getStorageType()) {
  case StorageTypeInt: entry.setValueInt(value.getInt()); break;
  case StorageTypeDouble: entry.setValueDbl(value.getDbl()); break;
  case StorageTypeString: entry.setValueStr(value.getStr()); break;
  default: dbgCrash(__LINE__, __FILE__, "a family parameter value without storage type");
  }
}

// The returned reference is the entry's own string; copy it if it is needed after parameters are
// added, deleted or renamed.
const AString& FamilyParams::getNamedParam(int i, ElementId* paramId) const {
  DBG_ASSERT_MSG(i >= 0 && i < m_params.size(), "the parameter index is in range");
  if (paramId) *paramId = m_params[i].getParamId();
  return m_params[i].getName();
}

const AString& FamilyParams::getNamedParam(const ControlledConstDocAccess& access, int i,
                                           ElementId* paramId, ParamStorage* value) const {
  // The shorter overload checks the index, so this call must stay ahead of the direct access to
  // m_params[i].
  const AString& name = getNamedParam(i, paramId);
  if (value) readValue(m_params[i], storageTypeOf(access, m_params[i].getParamId()), value);
  return name;
}

bool FamilyParams::lookup(const AString& name, ElementId* paramId) const {
  bool found;
  int i = findString(name, &found);
  // When the name is missing, the caller's id is left as it was.
  if (found && paramId) *paramId = m_params[i].getParamId();
  return found;
}

bool FamilyParams::lookupDbl(const AString& name, ElementId* paramId, double* value) const {
  bool found;
  int i = findString(name, &found);
  if (!found) return false;
  if (paramId) *paramId = m_params[i].getParamId();
  // Takes the double slot without asking for a definition. For an integer or text parameter that
  // slot is not the one that counts.
  if (value) *value = m_params[i].getValueDbl();
  return true;
}

Err FamilyParams::addParam(const AString& name, ElementId paramId, const ParamStorage& value) {
  bool found;
  int i = findString(name, &found);
  if (found) return ErrFailure;
  NamedParam entry(name, paramId);
  setValue(entry, value);
  // The index from the failed search is the sorted position; it holds only while m_params is
  // unchanged since that search.
  m_params.insertAt(i, entry);
  return ErrSuccess;
}

Err FamilyParams::deleteParam(const AString& name) {
  bool found;
  int i = findString(name, &found);
  if (!found) return ErrFailure;
  m_params.removeAt(i);
  return ErrSuccess;
}

// The index moves on only past an entry that stays, because a removal brings the next one to the
// same place. With ids 5, 7, 9 and a test that holds for 5 and 7, i stays 0 for two removals and
// then passes 9. For negative ids the test is not even called.
void FamilyParams::deleteParams(const qel::Closure1<ElementId, bool>& test) {
  for (int i = 0; i < m_params.size();) {
    ElementId id = m_params[i].getParamId();
    if (id.asInt() >= 0 && test(id))
      m_params.removeAt(i);
    else
      ++i;
  }
}

Err FamilyParams::setParam(ElementId paramId, const ParamStorage& value) {
  bool found;
  int i = findParamId(paramId, &found);
  if (!found) return ErrFailure;
  setValue(m_params[i], value);
  return ErrSuccess;
}

Err FamilyParams::setParam(const AString& name, const ParamStorage& value) {
  bool found;
  int i = findString(name, &found);
  if (!found) return ErrFailure;
  setValue(m_params[i], value);
  return ErrSuccess;
}

Err FamilyParams::changeName(const AString& oldName, const AString& newName, ElementId newParamId) {
  bool found;
  int i = findString(oldName, &found);
  if (!found) return ErrNotFound;
  bool taken;
  int j = findString(newName, &taken);
  // Finding the new name at the entry's own index is no clash, so a call with an unchanged name
  // can replace the id alone.
  if (taken && j != i) return ErrDuplicate;
  // The copy is needed because removeAt takes the entry out of the array before it is changed.
  NamedParam entry = m_params[i];
  m_params.removeAt(i);
  entry.setName(newName);
  entry.setParamId(newParamId);
  // The position is searched anew, since j was counted with the old entry still in place. Renaming
  // A to D among A, B, C gave j = 3, but after the removal D belongs at 2.
  m_params.insertAt(findString(newName, nullptr), entry);
  return ErrSuccess;
}

Err FamilyParams::getParam(const ControlledConstDocAccess& access, ElementId paramId,
                           ParamStorage* value) const {
  bool found;
  int i = findParamId(paramId, &found);
  if (!found) return ErrFailure;
  const ParamDef* def = getParamDef(access, paramId);
  // The definition is required even when no value is asked for; the double that storageTypeOf
  // assumes for built-in parameters does not apply here.
  DBG_ASSERT_MSG(def, "a family parameter without definition");
  if (value) readValue(m_params[i], def->getStorageType(), value);
  return ErrSuccess;
}

Err FamilyParams::setOrAddParams(const ControlledConstDocAccess& access,
                                 const FamilyParams& other) {
  Err result = ErrSuccess;
  for (int i = 0; i < other.getNumNamedParams(); ++i) {
    ElementId otherId;
    ParamStorage value;
    const AString& name = other.getNamedParam(access, i, &otherId, &value);
    bool found;
    int own = findString(name, &found);
    if (found) {
      // The entry keeps its own parameter: a value of another storage type would land in a
      // slot that entry never reads.
      if (storageTypeOf(access, m_params[own].getParamId()) != value.getStorageType()) {
        // The refusal is remembered while the loop goes on, so ErrFailure can come with a partly
        // merged set.
        result = ErrFailure;
        continue;
      }
      setValue(m_params[own], value);
    } else {
      // Only a new entry takes over the other set's parameter id.
      Err added = addParam(name, otherId, value);
      DBG_ASSERT_MSG(added == ErrSuccess, "the family parameter is added");
    }
  }
  return result;
}

Err FamilyParams::listParams(Arr<ElementId>* ids) const {
  // Appends to whatever the caller's array already holds.
  for (const NamedParam& p : m_params)
    if (p.getParamId().isValid()) ids->append(p.getParamId());
  return ErrSuccess;
}

// ---------------------------------------------------------------------------------------

IMPLEMENT_VALUE_CLASS(FamilyTypePair)

ADDTable FamilyTypePair::describe() {
  return ADDTable(2)
      .field<&FamilyTypePair::name>("name")
      .field<&FamilyTypePair::params>("params")
      .postRead<&FamilyTypePair::postRead>();
}

void FamilyTypePair::postRead(uint32_t storedVersion) {
  // The version test keeps a type stored at version 2 or later from losing a name that happens to
  // equal the old text.
  if (storedVersion < 2 && name == AString::loadString(kOldDefaultTypeName))
    name = AString::loadString(kUnnamedTypeName);
}

IMPLEMENT_SERIAL(FamilyTypeTable, AObject)

ADDTable FamilyTypeTable::describe() {
  return ADDTable(1).field<&FamilyTypeTable::m_pairs>("m_pairs").field<&FamilyTypeTable::m_idx>(
      "m_idx");
}

int FamilyTypeTable::getIndex() const {
  // m_idx may hold any number, so the range is tested at each reading.
  return (m_idx >= 0 && m_idx < m_pairs.size()) ? m_idx : -1;
}

bool FamilyTypeTable::setIndex(int index) { return setIndexOnConst(index); }

bool FamilyTypeTable::setIndexOnConst(int index) const {
  // m_idx is mutable for this. A false result does not mean the former index was kept: the new one
  // is stored, and getIndex then gives -1.
  m_idx = index;
  return index >= 0 && index < m_pairs.size();
}

bool FamilyTypeTable::exists(const AString& name, int* index) const {
  // appendOne accepts a repeated name; going backwards, the type appended last is found.
  for (int i = m_pairs.size() - 1; i >= 0; --i)
    if (m_pairs[i].name.compare(name) == 0) {
      if (index) *index = i;
      return true;
    }
  return false;
}

int FamilyTypeTable::index(const AString& name) const {
  int i = -1;
  bool found = exists(name, &i);
  DBG_ASSERT_MSG(found, "no family type of that name");
  return i;
}

FamilyTypePair* FamilyTypeTable::appendOne(const FamilyTypePair& pair, int growBy) {
  (void)growBy; // the array grows as it needs
  m_pairs.append(pair);
  // The pointer leads into the array, so use it before the next append or removal.
  return &m_pairs[m_pairs.size() - 1];
}

void FamilyTypeTable::remove(int first, int count) {
  DBG_ASSERT_MSG(first >= 0, "the type to remove is in the table");
  if (first >= m_pairs.size() || count <= 0) return;
  // Comparing with size minus first avoids a sum that could overflow. With 5 types, first 3 and
  // count 10, count becomes 2.
  if (count > m_pairs.size() - first) count = m_pairs.size() - first;
  for (int i = 0; i < count; ++i) m_pairs.removeAt(first);
  // With first 1 and count 2, a current index of 4 becomes 2, an index of 2 becomes -1 and an
  // index of 0 stays.
  if (m_idx >= first + count)
    m_idx -= count;
  else if (m_idx >= first)
    m_idx = -1;
}
