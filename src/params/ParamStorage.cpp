/*
 * Guards the slots of the tagged value and names the members of the records and sets that are
 * stored. Generic code makes a ParamStorage of the definition's type, has an element getter or the
 * text scanner fill the slot through a pointer, and reads it back with the getter of the same
 * type. The tag chosen at construction decides which slot may be used, and filling a slot does not
 * change it.
 */
#include "params/ParamStorage.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/VecMath.h"

int ParamStorage::getInt() const {
  DBG_ASSERT_MSG(m_type == StorageTypeInt, "the stored value is an integer");
  return m_int;
}

int* ParamStorage::getIntPtr() {
  DBG_ASSERT_MSG(m_type == StorageTypeInt, "the stored value is an integer");
  return &m_int;
}

double ParamStorage::getDbl() const {
  DBG_ASSERT_MSG(m_type == StorageTypeDouble, "the stored value is a double");
  return m_dbl;
}

double* ParamStorage::getDblPtr() {
  DBG_ASSERT_MSG(m_type == StorageTypeDouble, "the stored value is a double");
  return &m_dbl;
}

const AString& ParamStorage::getStr() const {
  DBG_ASSERT_MSG(m_type == StorageTypeString, "the stored value is a string");
  return m_str;
}

AString* ParamStorage::getStrPtr() {
  DBG_ASSERT_MSG(m_type == StorageTypeString, "the stored value is a string");
  return &m_str;
}

void* ParamStorage::getVoidPtr() {
  switch (m_type) {
  case StorageTypeInt: return &m_int;
  case StorageTypeDouble: return &m_dbl;
  case StorageTypeString: return &m_str;
  default: break;
  }
  // Nothing is returned after this call, so it must not come back.
  dbgCrash(__LINE__, __FILE__, "unkown type");
}

// The tags are compared first, so the integer 1 and the double 1.0 are unequal.
bool ParamStorage::operator==(const ParamStorage& other) const {
  if (m_type != other.m_type) return false;
  switch (m_type) {
  case StorageTypeInt: return m_int == other.m_int;
  case StorageTypeDouble: return almostEqual(m_dbl, other.m_dbl);
  // "A1" and "a1" are equal here, so the comparing loop of isUniqueParamValue treats them as the
  // same value.
  case StorageTypeString: return m_str.compareNoCase(other.m_str) == 0;
  default: return false; // a button carries no value to be equal
  }
}

IMPLEMENT_VALUE_CLASS(ParamValueDouble)
ADDTable ParamValueDouble::describe() {
  return ADDTable(1)
      .field<&ParamValueDouble::m_paramId>("m_paramId")
      .field<&ParamValueDouble::m_value>("m_value");
}

IMPLEMENT_VALUE_CLASS(ParamValueInt)
ADDTable ParamValueInt::describe() {
  return ADDTable(1)
      .field<&ParamValueInt::m_paramId>("m_paramId")
      .field<&ParamValueInt::m_value>("m_value");
}

IMPLEMENT_VALUE_CLASS(ParamValueAString)
ADDTable ParamValueAString::describe() {
  return ADDTable(1)
      .field<&ParamValueAString::m_paramId>("m_paramId")
      .field<&ParamValueAString::m_value>("m_value");
}

// The member lives in the shared base template, yet each set describes it under its own class.
IMPLEMENT_SERIAL(ParamValueSetDouble, AObject)
ADDTable ParamValueSetDouble::describe() {
  return ADDTable(1).field<&ParamValueSetDouble::m_paramSet>("m_paramSet");
}

IMPLEMENT_SERIAL(ParamValueSetInt, AObject)
ADDTable ParamValueSetInt::describe() {
  return ADDTable(1).field<&ParamValueSetInt::m_paramSet>("m_paramSet");
}

IMPLEMENT_SERIAL(ParamValueSetAString, AObject)
ADDTable ParamValueSetAString::describe() {
  return ADDTable(1).field<&ParamValueSetAString::m_paramSet>("m_paramSet");
}
