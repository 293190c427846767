// Parameter sets: holding the three kinds of values apart from an element, comparing and
// subtracting sets, and copyParams between sets and elements.

#include "params/ParamSet.h"

#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "params/ParamId.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"

#include <string>

IMPLEMENT_SERIAL(ParamSet, AObject)

ADDTable ParamSet::describe() {
  // The three value sets are the stored fields. The six old arrays have no member of their own:
  // each goes to a converter that merges it into those sets, where the key and value at one index
  // become one record.
  return ADDTable(2)
      .field<&ParamSet::m_pDoubleParams>("m_pDoubleParams")
      .field<&ParamSet::m_pIntParams>("m_pIntParams")
      .field<&ParamSet::m_pAStringParams>("m_pAStringParams")
      .oldField<&ParamSet::convertOldIntKeys>("m_intKeys")
      .oldField<&ParamSet::convertOldIntValues>("m_intValues")
      .oldField<&ParamSet::convertOldDoubleKeys>("m_doubleKeys")
      .oldField<&ParamSet::convertOldDoubleValues>("m_doubleValues")
      .oldField<&ParamSet::convertOldAStringKeys>("m_astringKeys")
      .oldField<&ParamSet::convertOldAStringValues>("m_astringValues")
      .postRead<&ParamSet::postRead>();
}

// Three empty sets are made at once, because the getters, setters and listParams dereference the
// owners without testing them.
ParamSet::ParamSet()
    : m_pDoubleParams(new ParamValueSetDouble()), m_pIntParams(new ParamValueSetInt()),
      m_pAStringParams(new ParamValueSetAString()) {}

ParamSet::~ParamSet() = default;

// Makes only what is missing, so values already read or converted stay. That is why each converter
// can call it again at no loss, whichever array arrives first.
void ParamSet::ensureSets() {
  if (!m_pDoubleParams) m_pDoubleParams.reset(new ParamValueSetDouble());
  if (!m_pIntParams) m_pIntParams.reset(new ParamValueSetInt());
  if (!m_pAStringParams) m_pAStringParams.reset(new ParamValueSetAString());
}

void ParamSet::postRead(uint32_t) { ensureSets(); }

// Puts new sets in place of the old ones instead of emptying them, so a reference taken earlier
// from getIntParams() or its siblings must not be used afterwards.
void ParamSet::clear() {
  m_pDoubleParams.reset(new ParamValueSetDouble());
  m_pIntParams.reset(new ParamValueSetInt());
  m_pAStringParams.reset(new ParamValueSetAString());
}

// An id that sits in two of the sets is listed twice. What `ids` already holds stays in front.
Err ParamSet::listParams(Arr<ElementId>* ids) const {
  m_pDoubleParams->listParams(ids);
  m_pIntParams->listParams(ids);
  m_pAStringParams->listParams(ids);
  return ErrSuccess;
}

Err ParamSet::getParamDouble(ElementId id, double* value) const {
  return m_pDoubleParams->getParam(id, value);
}
Err ParamSet::getParamInt(ElementId id, int* value) const {
  return m_pIntParams->getParam(id, value);
}
Err ParamSet::getParamAString(ElementId id, AString* value) const {
  return m_pAStringParams->getParam(id, value);
}

// addParam reports ErrDuplicate when it replaces a value; that result is dropped here and in the
// two setters below, since replacing counts as success. A value under the same id in another of
// the three sets is not touched.
Err ParamSet::setParamDouble(ElementId id, double value) {
  m_pDoubleParams->addParam(id, value);
  return ErrSuccess;
}
Err ParamSet::setParamInt(ElementId id, int value) {
  m_pIntParams->addParam(id, value);
  return ErrSuccess;
}
Err ParamSet::setParamAString(ElementId id, const AString& value) {
  m_pAStringParams->addParam(id, value);
  return ErrSuccess;
}

// ---------------------------------------------------------------------------------------
// Reading the oldest layout

namespace {

// Parking ids: keys wait in the int set at 1x000000 + index, values in their own set at
// 2x000000 + index (x = 1 int, 2 double, 3 string).
constexpr int32_t kIntKeyPark = 11000000, kIntValuePark = 21000000;
// For example, the double key at index 3 waits at 12000003 and the double value at index 3 at
// 22000003, so either half finds its partner from the index alone.
constexpr int32_t kDoubleKeyPark = 12000000, kDoubleValuePark = 22000000;
constexpr int32_t kAStringKeyPark = 13000000, kAStringValuePark = 23000000;
// The parking blocks are a million ids apart; so are the built-in parameters.
constexpr int kMaxOldEntries = 1000000;

// Exactly a million entries still fit: the last index, 999999, parks an int key at 11999999, one
// below the first double key. One more would run into the next block.
template <class T> void checkOldArray(const Arr<T>& stored) {
  if (stored.size() > kMaxOldEntries)
    throw Archive::Exception("parameter set: an old array holds " + std::to_string(stored.size()) +
                             " entries, more than there are parameters");
}

// A stored key that is no built-in parameter has no id to be kept under: the data is
// refused rather than read into a wrong id.
ElementId paramIdOfStoredKey(int32_t key) {
  // Tested before the cast below, so that only a real enumeration value becomes a ParamEnum.
  if (!isParamEnumValue(key))
    throw Archive::Exception("parameter set: stored key " + std::to_string(key) +
                             " is no built-in parameter");
  return paramIdFromParamEnum(static_cast<ParamEnum>(key));
}

} // namespace

// Pairs each key with the value of the same index if the values came first, and parks the key
// otherwise. Say the int values {7} were read first: 7 waits at 21000000. The keys then arrive,
// index 0 finds it there, removes it and stores 7 under the id of keys[0].
template <class Set>
void ParamSet::convertOldKeys(Set& values, int32_t keyPark, int32_t valuePark,
                              const Arr<int32_t>& keys) {
  checkOldArray(keys);
  for (int i = 0; i < keys.size(); ++i) {
    typename Set::Value value{};
    const ElementId parked(valuePark + i);
    if (values.getParam(parked, &value) == ErrSuccess) {
      // The parked record has to go, or it would remain as a value under an id that names no
      // parameter.
      values.removeParam(parked);
      values.addParam(paramIdOfStoredKey(keys[i]), value);
    } else {
      // Keys of all three storage types wait in the int set, because a key is an integer whatever
      // its value is. It is parked unchecked; paramIdOfStoredKey tests it once its value turns up.
      m_pIntParams->addParam(ElementId(keyPark + i), keys[i]);
    }
  }
}

// The mirror of convertOldKeys: a parked key is looked up in the int set and gives the value its
// real id; without one, the value waits in the set of its own type. For ints both sets are the
// same object, which is why keys and values need separate blocks.
template <class Set, class T>
void ParamSet::convertOldValues(Set& values, int32_t keyPark, int32_t valuePark,
                                const Arr<T>& stored) {
  checkOldArray(stored);
  for (int i = 0; i < stored.size(); ++i) {
    int key = 0;
    const ElementId parked(keyPark + i);
    if (m_pIntParams->getParam(parked, &key) == ErrSuccess) {
      m_pIntParams->removeParam(parked);
      values.addParam(paramIdOfStoredKey(key), stored[i]);
    } else {
      values.addParam(ElementId(valuePark + i), stored[i]);
    }
  }
}

void ParamSet::convertOldIntKeys(Arr<int32_t>& keys) {
  ensureSets();
  convertOldKeys(*m_pIntParams, kIntKeyPark, kIntValuePark, keys);
}
void ParamSet::convertOldIntValues(Arr<int32_t>& values) {
  ensureSets();
  convertOldValues(*m_pIntParams, kIntKeyPark, kIntValuePark, values);
}
// Needs two sets, the doubles for the values and the ints for the parked keys, so ensureSets must
// come before the dereference.
void ParamSet::convertOldDoubleKeys(Arr<int32_t>& keys) {
  ensureSets();
  convertOldKeys(*m_pDoubleParams, kDoubleKeyPark, kDoubleValuePark, keys);
}
void ParamSet::convertOldDoubleValues(Arr<double>& values) {
  ensureSets();
  convertOldValues(*m_pDoubleParams, kDoubleKeyPark, kDoubleValuePark, values);
}
void ParamSet::convertOldAStringKeys(Arr<int32_t>& keys) {
  ensureSets();
  convertOldKeys(*m_pAStringParams, kAStringKeyPark, kAStringValuePark, keys);
}
void ParamSet::convertOldAStringValues(Arr<AString>& values) {
  ensureSets();
  convertOldValues(*m_pAStringParams, kAStringKeyPark, kAStringValuePark, values);
}

// ---------------------------------------------------------------------------------------
// Copying, comparing, subtracting

namespace {

// The element's parameter getters are not const; reading changes nothing.
Element* forReading(const Element* element) { return const_cast<Element*>(element); }

// These overloads give sets and elements one face, so that copyValue can be written once for each
// pairing of source and target. The type of `v` picks the storage type.
Err getValue(const ParamSet* s, ElementId id, int* v) { return s->getParamInt(id, v); }
Err getValue(const ParamSet* s, ElementId id, double* v) { return s->getParamDouble(id, v); }
Err getValue(const ParamSet* s, ElementId id, AString* v) { return s->getParamAString(id, v); }
Err getValue(Element* e, ElementId id, int* v) { return e->getParamInt(id, v); }
Err getValue(Element* e, ElementId id, double* v) { return e->getParamDouble(id, v); }
Err getValue(Element* e, ElementId id, AString* v) { return e->getParamAString(id, v); }

void setValue(ParamSet* s, ElementId id, int v) { s->setParamInt(id, v); }
void setValue(ParamSet* s, ElementId id, double v) { s->setParamDouble(id, v); }
void setValue(ParamSet* s, ElementId id, const AString& v) { s->setParamAString(id, v); }
void setValue(Element* e, ElementId id, int v) { e->setParamInt(id, v); }
void setValue(Element* e, ElementId id, double v) { e->setParamDouble(id, v); }
void setValue(Element* e, ElementId id, const AString& v) { e->setParamAString(id, v); }

// Exact comparisons: a copy writes whatever is not bit for bit (or character for character)
// the same.
bool sameValue(int a, int b) { return a == b; }
bool sameValue(double a, double b) { return a == b; }
// Case counts here, unlike in ParamStorage::operator==: copying "Wall" over "wall" does write.
bool sameValue(const AString& a, const AString& b) { return a.compare(b) == 0; }

Err listIds(const ParamSet* s, Arr<ElementId>* ids) { return s->listParams(ids); }
Err listIds(Element* e, Arr<ElementId>* ids) { return e->listParams(ids); }

// Only T is named by the caller; source and target are deduced. Absence is told by the Err and not
// by the value, since a missing number reads as -1, which may also be a real value.
template <class T, class Source, class Target>
void copyValue(Source source, Target target, ElementId id) {
  T value{};
  if (getValue(source, id, &value) != ErrSuccess) return;
  T current{};
  // An equal value is not written again, which spares an element a setter call that would change
  // nothing.
  if (getValue(target, id, &current) == ErrSuccess && sameValue(current, value)) return;
  setValue(target, id, value);
}

// Steps 2 to 4 of copying, for each id in order.
template <class Source, class Target>
void copyIds(const ControlledConstDocAccess& access, Source source, Target target,
             const Arr<ElementId>& ids) {
  for (ElementId id : ids) {
    const ParamDef* def = getParamDef(access, id);
    // This happens, for example, with a user parameter whose element has been deleted while a set
    // still holds its id.
    if (!def) continue;
    // The definition decides the type, not the set the value lies in: a double kept under an id
    // defined as an integer is not copied.
    switch (def->getStorageType()) {
    case StorageTypeInt: copyValue<int>(source, target, id); break;
    case StorageTypeDouble: copyValue<double>(source, target, id); break;
    case StorageTypeString: copyValue<AString>(source, target, id); break;
    default: break; // a button carries no value
    }
  }
}

// A null `ids` means everything the source lists; an empty list means nothing at all.
template <class Source, class Target>
void copyAll(const ControlledConstDocAccess& access, Source source, Target target,
             const Arr<ElementId>* ids) {
  Arr<ElementId> list;
  if (ids)
    list = *ids;
  else
    listIds(source, &list);
  copyIds(access, source, target, list);
}

template <class Set> bool setsAreEqual(const Set& x, const Set& y) {
  // With equal sizes and unique ids, finding each record of x in y is enough. Without this test,
  // {1: 5} would pass as equal to {1: 5, 2: 6}.
  if (x.getParamSet().size() != y.getParamSet().size()) return false;
  for (const auto& record : x.getParamSet()) {
    typename Set::Value other{};
    if (y.getParam(record.getParamId(), &other) != ErrSuccess) return false;
    if (!sameValue(record.getValue(), other)) return false;
  }
  return true;
}

} // namespace

void copyParams(const ControlledConstDocAccess& access, const ParamSet& source, ParamSet* target,
                const Arr<ElementId>* ids) {
  // A set copied onto itself stays as it is; emptying it first would lose it all.
  if (&source == target) return;
  target->clear();
  copyAll(access, &source, target, ids);
}

void copyParams(const ControlledConstDocAccess& access, const Element* source, ParamSet* target,
                const Arr<ElementId>* ids) {
  // Must come before the clearing, so that a null source leaves the target as it was.
  if (!source) return;
  target->clear();
  copyAll(access, forReading(source), target, ids);
}

void copyParams(const ControlledConstDocAccess& access, const ParamSet& source, Element* target,
                const Arr<ElementId>* ids) {
  if (!target) return;
  copyAll(access, &source, target, ids);
}

void copyParams(const ControlledConstDocAccess& access, const Element* source, Element* target,
                const Arr<ElementId>* ids) {
  if (!source || !target) return;
  copyAll(access, forReading(source), target, ids);
}

// Compares set with set, so the same id holding 1 as an integer in x and 1.0 as a double in y
// makes them unequal.
bool ParamSet::paramSetsAreEqual(const ParamSet& x, const ParamSet& y) {
  return setsAreEqual(*x.m_pDoubleParams, *y.m_pDoubleParams) &&
         setsAreEqual(*x.m_pIntParams, *y.m_pIntParams) &&
         setsAreEqual(*x.m_pAStringParams, *y.m_pAStringParams);
}

// Works on ids; the values in `b` play no part. If `a` holds 1, 2 and 3 and `b` holds 2 and 4,
// then 1 and 3 are left, and the 4 turns the result into ErrNotFound.
Err ParamSet::subtractParams(const ControlledConstDocAccess& access, const ParamSet& a,
                             const ParamSet& b, ParamSet* result) {
  Arr<ElementId> left;
  a.listParams(&left);
  Arr<ElementId> taken;
  b.listParams(&taken);
  Err err = ErrSuccess;
  for (ElementId id : taken) {
    const int at = left.find(id);
    if (at < 0)
      err = ErrNotFound;
    else
      left.removeAt(at);
  }
  // Writing into an operand while reading both would change what is read.
  const bool aliased = result == &a || result == &b;
  // Null unless needed; the owner frees the temporary set on return.
  Owner<ParamSet> temporary(aliased ? new ParamSet() : nullptr);
  ParamSet* target = aliased ? temporary.get() : result;
  // copyIds is used directly because copyParams would first empty a separate `result`, which is to
  // keep its other values.
  copyIds(access, &a, target, left);
  // Here the emptying in copyParams is wanted: it drops the subtracted ids from the operand, which
  // is no longer read by now.
  if (aliased) copyParams(access, *temporary, result, nullptr);
  return err;
}
