/// \file ParamStorage.h
/// Parameter values: the tagged value generic code passes around (ParamStorage), and the
/// three ordered sets of (parameter id, value) records in which elements keep their values.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/QelSet.h"

#include <cstdint>
#include <type_traits>

/// The kind of value a parameter carries; a parameter's definition decides it.
enum StorageTypeEnum : int32_t {
  StorageTypeNone = 0,   ///< no value (button parameters)
  StorageTypeInt = 1,    ///< 32-bit signed: integers and every choice parameter
  StorageTypeDouble = 2, ///< numbers, lengths in internal units, angles in radians, areas
  StorageTypeString = 3, ///< text
};

/// One value of any storage type. All three slots exist; only the one the storage type
/// selects is meaningful, the others stay cleared.
class ParamStorage {
public:
  ParamStorage() : ParamStorage(StorageTypeNone) {}
  explicit ParamStorage(StorageTypeEnum type) : m_type(type) {}
  explicit ParamStorage(int value) : m_int(value), m_type(StorageTypeInt) {}
  explicit ParamStorage(double value) : m_dbl(value), m_type(StorageTypeDouble) {}
  explicit ParamStorage(const AString& value) : m_str(value), m_type(StorageTypeString) {}

  ParamStorage(const ParamStorage&) = default;
  ParamStorage& operator=(const ParamStorage&) = default;
  ParamStorage& assign(const ParamStorage& other) { return *this = other; }

  StorageTypeEnum getStorageType() const { return m_type; }

  /// The typed slots; asking for the slot of another storage type is a broken invariant.
  int getInt() const;
  int* getIntPtr();
  double getDbl() const;
  double* getDblPtr();
  const AString& getStr() const;
  AString* getStrPtr();
  /// The slot of the current type, untyped, for the definition's text scanner to fill.
  /// A value of type none has no slot: a broken invariant.
  void* getVoidPtr();

  /// Same type and an equal value: doubles within the model's tolerance, text without
  /// regard to case. A value of type none equals nothing, not even itself.
  bool operator==(const ParamStorage& other) const;

private:
  int32_t m_int = 0;
  double m_dbl = 0.0;
  AString m_str;
  StorageTypeEnum m_type = StorageTypeNone;
};

// ---------------------------------------------------------------------------------------
// The records: one value of one parameter, ordered by the parameter id alone.

class ParamValueDouble {
  DECLARE_VALUE_CLASS(ParamValueDouble)
public:
  using Value = double;
  ParamValueDouble() = default;
  ParamValueDouble(ElementId id, double value) : m_paramId(id), m_value(value) {}

  ElementId getParamId() const { return m_paramId; }
  double getValue() const { return m_value; }
  friend bool operator<(const ParamValueDouble& a, const ParamValueDouble& b) {
    return a.m_paramId < b.m_paramId;
  }

private:
  ElementId m_paramId;
  double m_value = 0.0;
};

class ParamValueInt {
  DECLARE_VALUE_CLASS(ParamValueInt)
public:
  using Value = int;
  ParamValueInt() = default;
  ParamValueInt(ElementId id, int value) : m_paramId(id), m_value(value) {}

  ElementId getParamId() const { return m_paramId; }
  int getValue() const { return m_value; }
  friend bool operator<(const ParamValueInt& a, const ParamValueInt& b) {
    return a.m_paramId < b.m_paramId;
  }

private:
  ElementId m_paramId;
  int32_t m_value = 0;
};

class ParamValueAString {
  DECLARE_VALUE_CLASS(ParamValueAString)
public:
  using Value = AString;
  ParamValueAString() = default;
  ParamValueAString(ElementId id, const AString& value) : m_paramId(id), m_value(value) {}

  ElementId getParamId() const { return m_paramId; }
  const AString& getValue() const { return m_value; }
  friend bool operator<(const ParamValueAString& a, const ParamValueAString& b) {
    return a.m_paramId < b.m_paramId;
  }

private:
  ElementId m_paramId;
  AString m_value;
};

// ---------------------------------------------------------------------------------------
// The sets: at most one record per parameter id. The sets accept any id; which storage
// type a parameter has is its definition's business, not theirs.

/// The operations the three sets share. The sets derive from AObject only because an
/// owner pointer in a stored object must hold one; they have no virtual operations of
/// their own.
template <class Record> class ParamValueSetBase : public AObject {
public:
  using Value = typename Record::Value;
  using ValueArg = std::conditional_t<std::is_class_v<Value>, const Value&, Value>;

  /// Stores the value; a value already stored under the id is replaced and the result is
  /// ErrDuplicate (the new value is stored all the same).
  Err addParam(ElementId id, ValueArg value) {
    bool replaced = m_paramSet.erase(probe(id));
    m_paramSet.insert(Record(id, value));
    return replaced ? ErrDuplicate : ErrSuccess;
  }
  /// Replaces the value stored under the id; ErrNotFound, changing nothing, when none is.
  Err setParam(ElementId id, ValueArg value) {
    if (!m_paramSet.erase(probe(id))) return ErrNotFound;
    m_paramSet.insert(Record(id, value));
    return ErrSuccess;
  }
  /// The stored value into `out` (which may be null). Absent: ErrNotFound, and the number
  /// sets write -1 to `out` while the text set leaves it as it was.
  Err getParam(ElementId id, Value* out) const {
    if (const Record* r = m_paramSet.find(probe(id))) {
      if (out) *out = r->getValue();
      return ErrSuccess;
    }
    if constexpr (std::is_arithmetic_v<Value>)
      if (out) *out = Value(-1);
    return ErrNotFound;
  }
  Err removeParam(ElementId id) { return m_paramSet.erase(probe(id)) ? ErrSuccess : ErrNotFound; }
  /// Appends the id of every record, ascending, behind what `out` already holds.
  void listParams(Arr<ElementId>* out) const {
    for (const Record& r : m_paramSet) out->append(r.getParamId());
  }

  const qel::Set<Record>& getParamSet() const { return m_paramSet; }

protected:
  static Record probe(ElementId id) { return Record(id, Value()); }

  qel::Set<Record> m_paramSet;
};

class ParamValueSetDouble : public ParamValueSetBase<ParamValueDouble> {
  DECLARE_SERIAL(ParamValueSetDouble)
public:
  ParamValueSetDouble() = default;
};

class ParamValueSetInt : public ParamValueSetBase<ParamValueInt> {
  DECLARE_SERIAL(ParamValueSetInt)
public:
  ParamValueSetInt() = default;
};

class ParamValueSetAString : public ParamValueSetBase<ParamValueAString> {
  DECLARE_SERIAL(ParamValueSetAString)
public:
  ParamValueSetAString() = default;
};
