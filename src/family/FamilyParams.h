/// \file FamilyParams.h
/// A family's named parameters (its defaults, and each type's values), and its ordered table
/// of types with the current one. Owned and pre-touched by the family element.
#pragma once

#include "model/ControlledDocAccess.h"
#include "params/ParamStorage.h"
#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/QelClosure.h"

#include <cstdint>

/// One named parameter; which of the three values counts follows from the storage type of
/// the parameter's definition.
class NamedParam {
  DECLARE_VALUE_CLASS(NamedParam)
public:
  NamedParam() = default;
  NamedParam(const AString& name, ElementId paramId) : m_name(name), m_paramId(paramId) {}
  void assign(const NamedParam& other) { *this = other; }

  const AString& getName() const { return m_name; }
  void setName(const AString& name) { m_name = name; }
  ElementId getParamId() const { return m_paramId; }
  void setParamId(ElementId id) { m_paramId = id; }
  double getValueDbl() const { return m_value; }
  void setValueDbl(double v) { m_value = v; }
  void setValue(double v) { m_value = v; }
  int getValueInt() const { return m_int; }
  void setValueInt(int v) { m_int = v; }
  const AString& getValueStr() const { return m_str; }
  void setValueStr(const AString& v) { m_str = v; }

private:
  /// Older data named a built-in parameter by its enumeration value.
  void convertOldParamDefId(int32_t& paramEnum);

  AString m_name;
  ElementId m_paramId;
  double m_value = 0.0;
  int32_t m_int = 0;
  AString m_str;
};

/// Named parameters sorted by name, one entry per name.
class FamilyParams : public AObject {
  DECLARE_SERIAL(FamilyParams)
public:
  FamilyParams() = default;
  FamilyParams(const FamilyParams& other) : AObject(), m_params(other.m_params) {}
  FamilyParams& operator=(const FamilyParams& other) {
    m_params = other.m_params;
    return *this;
  }
  void assign(const FamilyParams& other) { m_params = other.m_params; }

  int getNumNamedParams() const { return m_params.size(); }
  /// The name of entry i in name order; its parameter id into `paramId` when given.
  const AString& getNamedParam(int i, ElementId* paramId) const;
  /// The same, and the value by the storage type of the parameter's definition.
  const AString& getNamedParam(const ControlledConstDocAccess& access, int i, ElementId* paramId,
                               ParamStorage* value) const;
  bool lookup(const AString& name, ElementId* paramId) const;
  bool lookupDbl(const AString& name, ElementId* paramId, double* value) const;
  /// Err 1 when the name is there; otherwise a new entry with the holder's value.
  Err addParam(const AString& name, ElementId paramId, const ParamStorage& value);
  Err deleteParam(const AString& name);
  /// Removes the user parameters (ids 0 and above) for which `test` holds.
  void deleteParams(const qel::Closure1<ElementId, bool>& test);
  /// The first entry in name order with the parameter id takes the value.
  Err setParam(ElementId paramId, const ParamStorage& value);
  Err setParam(const AString& name, const ParamStorage& value);
  /// Err 11 when the old name is absent, Err 13 when the new name is another entry's.
  Err changeName(const AString& oldName, const AString& newName, ElementId newParamId);
  Err getParam(const ControlledConstDocAccess& access, ElementId paramId,
               ParamStorage* value) const;
  /// Sets the names both sets have, adds the others. A value whose storage type differs from
  /// that of the entry it would go to is refused (Err 1); the other entries still merge.
  Err setOrAddParams(const ControlledConstDocAccess& access, const FamilyParams& other);
  /// The valid parameter ids in name order.
  Err listParams(Arr<ElementId>* ids) const;

private:
  /// Where the name is (`found` true) or would be inserted.
  int findString(const AString& name, bool* found) const;
  /// The first index with the parameter id, or -1.
  int findParamId(ElementId paramId, bool* found) const;
  static void setValue(NamedParam& entry, const ParamStorage& value);

  Arr<NamedParam> m_params;
};

/// One type of a family: a name and its parameter values.
class FamilyTypePair {
  DECLARE_VALUE_CLASS(FamilyTypePair)
public:
  FamilyTypePair() = default;
  FamilyTypePair(const AString& typeName, const FamilyParams& typeParams)
      : name(typeName), params(typeParams) {}

  AString name;
  FamilyParams params;

private:
  /// Types stored before version 2 called the unnamed type "Default".
  void postRead(uint32_t storedVersion);
};

/// The family's types in the order they were appended, with the current one.
class FamilyTypeTable : public AObject {
  DECLARE_SERIAL(FamilyTypeTable)
public:
  FamilyTypeTable() = default;
  FamilyTypeTable(const FamilyTypeTable& other)
      : AObject(), m_idx(other.m_idx), m_pairs(other.m_pairs) {}

  int size() const { return m_pairs.size(); }
  bool isEmpty() const { return m_pairs.isEmpty(); }
  /// The current type's index, or -1 when the stored index names no type (an empty table,
  /// an index set out of range, or the current type removed).
  int getIndex() const;
  /// Stores the index whatever it is; true when it names a type.
  bool setIndex(int index);
  /// The same on a table held as constant: the current type is no undoable change.
  bool setIndexOnConst(int index) const;
  /// Searches from the last type to the first.
  bool exists(const AString& name, int* index) const;
  /// The index of a type that must exist.
  int index(const AString& name) const;
  FamilyTypePair& operator[](const AString& name) { return m_pairs[index(name)]; }
  const FamilyTypePair& operator[](const AString& name) const { return m_pairs[index(name)]; }
  FamilyTypePair& operator[](int i) { return m_pairs[i]; }
  const FamilyTypePair& operator[](int i) const { return m_pairs[i]; }
  /// Appends a copy and returns the stored one; `growBy` is the array's growth step.
  FamilyTypePair* appendOne(const FamilyTypePair& pair, int growBy);
  /// Removes `count` types from `first`. The current type stays current when it is not
  /// removed; when it is, no type is current.
  void remove(int first, int count);

private:
  mutable int32_t m_idx = 0;
  Arr<FamilyTypePair> m_pairs;
};
