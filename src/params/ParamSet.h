/// \file ParamSet.h
/// Parameter sets: the three value sets of an element without the element, to hold,
/// compare, subtract and apply groups of parameter values; copyParams moves values between
/// sets and elements in any direction.
#pragma once

#include "params/ParamStorage.h"
#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/Owner.h"

#include <cstdint>

class ControlledConstDocAccess;
class Element;

/// The three sets always exist. One id may in principle sit in more than one of them.
class ParamSet : public AObject {
  DECLARE_SERIAL(ParamSet)
public:
  ParamSet();
  ~ParamSet() override;
  ParamSet(const ParamSet&) = delete;
  ParamSet& operator=(const ParamSet&) = delete;

  void clear();
  /// Appends the ids of the double, then the int, then the string set, each ascending;
  /// always ErrSuccess.
  Err listParams(Arr<ElementId>* ids) const;

  /// ErrNotFound when absent, with -1 written for the numbers and the text left alone.
  Err getParamDouble(ElementId id, double* value) const;
  Err getParamInt(ElementId id, int* value) const;
  Err getParamAString(ElementId id, AString* value) const;
  /// Replaces or adds; always ErrSuccess.
  Err setParamDouble(ElementId id, double value);
  Err setParamInt(ElementId id, int value);
  Err setParamAString(ElementId id, const AString& value);

  const ParamValueSetDouble& getDoubleParams() const { return *m_pDoubleParams; }
  const ParamValueSetInt& getIntParams() const { return *m_pIntParams; }
  const ParamValueSetAString& getAStringParams() const { return *m_pAStringParams; }

  /// The same ids with exactly the same values: doubles without tolerance, text with case.
  static bool paramSetsAreEqual(const ParamSet& x, const ParamSet& y);
  /// Gives `result` the values of `a` whose ids `b` does not hold (through their
  /// definitions, as copyParams writes). A `result` that is `a` or `b` ends up holding
  /// exactly those; another keeps what it held besides. ErrNotFound when `b` holds an id that
  /// `a` lacks, the work done all the same.
  static Err subtractParams(const ControlledConstDocAccess& access, const ParamSet& a,
                            const ParamSet& b, ParamSet* result);

private:
  // The oldest layout kept built-in parameters in six arrays: keys (enumeration values) and
  // values by index, per storage type. A converter gets one array and does not know whether
  // its partner came first: the half that waits is parked under an id of its own.
  void convertOldIntKeys(Arr<int32_t>& keys);
  void convertOldIntValues(Arr<int32_t>& values);
  void convertOldDoubleKeys(Arr<int32_t>& keys);
  void convertOldDoubleValues(Arr<double>& values);
  void convertOldAStringKeys(Arr<int32_t>& keys);
  void convertOldAStringValues(Arr<AString>& values);
  template <class Set>
  void convertOldKeys(Set& values, int32_t keyPark, int32_t valuePark, const Arr<int32_t>& keys);
  template <class Set, class T>
  void convertOldValues(Set& values, int32_t keyPark, int32_t valuePark, const Arr<T>& stored);
  /// A stream may leave a set out: the set is made again.
  void ensureSets();
  void postRead(uint32_t storedVersion);

  Owner<ParamValueSetDouble> m_pDoubleParams;
  Owner<ParamValueSetInt> m_pIntParams;
  Owner<ParamValueSetAString> m_pAStringParams;
};

/// Copies parameter values from the source to the target: the given ids, or all the
/// source's. Each id is copied by its definition's storage type, only when the source has a
/// value of that type and the target has none or another; ids without a definition are
/// skipped. A parameter set target is emptied first; an element target keeps its other
/// values and is written through its setters (recorded for undo, atoms marked).
void copyParams(const ControlledConstDocAccess& access, const ParamSet& source, ParamSet* target,
                const Arr<ElementId>* ids);
/// A null source copies nothing.
void copyParams(const ControlledConstDocAccess& access, const Element* source, ParamSet* target,
                const Arr<ElementId>* ids);
void copyParams(const ControlledConstDocAccess& access, const ParamSet& source, Element* target,
                const Arr<ElementId>* ids);
void copyParams(const ControlledConstDocAccess& access, const Element* source, Element* target,
                const Arr<ElementId>* ids);
