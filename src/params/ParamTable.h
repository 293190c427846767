/// \file ParamTable.h
/// The master parameter table (one definition per built-in parameter for the whole
/// process), the look-up of any parameter's definition, an element's parameter as text,
/// and unique parameter values.
#pragma once

#include "params/ElemOrSymbol.h"
#include "params/ParamStorage.h"
#include "params/Params.h"
#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/OwnerArr.h"

class ControlledConstDocAccess;
class Element;

/// Definitions in the order of addition, at most one per id, owned by the table.
class ParamTable : public AObject {
  DECLARE_SERIAL(ParamTable)
public:
  ParamTable() = default;
  ~ParamTable() override;

  /// Takes `def` and appends it: ErrSuccess. An id the table holds already: the developer
  /// warning "duplicate data", `def` deleted, ErrDuplicate (the first definition stays). An
  /// id that is no built-in parameter is a broken invariant; `def` stays the caller's.
  Err addParam(ParamDef* def);
  /// Removes the definition of `id`; the caller receives it through `out` when that is
  /// given, else it is deleted. ErrNotFound when there is none.
  Err deleteParam(ElementId id, ParamDef** out);
  /// The definition of `id` or null; `index`, when given, receives its position or -1.
  ParamDef* findParamDef(ElementId id, int* index) const;

  int size() const { return m_paramDefs.size(); }

private:
  OwnerArr<ParamDef> m_paramDefs;
};

/// Runs a registrar with the master table. Each registrar is run through one of these
/// built once per process (a static local), so that it adds its definitions once.
class ParamTableInit {
public:
  explicit ParamTableInit(void (*registrar)(ParamTable* table));
};

/// The master table: built before start-up code runs, filled by the registrars at start-up,
/// read only afterwards; its definitions keep their addresses until the process ends.
ParamTable* getMasterParamTable();

/// The definition of a built-in parameter (null when none was registered) or of a user
/// parameter (its ParamElem's, null while it has none). Any other id, and a user id whose
/// element is no parameter element or missing, is a broken invariant.
const ParamDef* getParamDef(const ControlledConstDocAccess& access, ElementId id);

/// The element's value of the parameter into `value`, which must be of the definition's
/// storage type; the element's Err. A definition without storage: a warning and ErrSuccess.
Err getParamValue(Element* element, const ParamDef& def, ParamStorage* value);
/// The element's value as text; the getter's Err, the text untouched unless it is
/// ErrSuccess. ErrFailure for a definition without storage.
Err getParamValueFormatted(const Element* element, const ParamDef& def, AString* text);
/// Reads `text` through the definition and sets the element's value. ErrFailure when the
/// text does not read, the element unchanged; otherwise ErrSuccess, also when the element
/// refuses the value (a developer warning).
Err setParamValueFormatted(Element* element, const ParamDef& def, const AString& text);

/// Whether no tracked element (or type) of the category already has `value`. Without
/// tracking data for the category every value is unique.
bool isUniqueParamValue(const ControlledConstDocAccess& access, ElementId category,
                        ElemOrSymbol kind, const ParamDef* def, const ParamStorage* value);
/// Whether every require-unique parameter of the element has a unique value.
bool checkUniqueParamValues(const ControlledConstDocAccess& access, Element* element);
/// Gives every require-unique parameter of the element the first free number.
void initUniqueParamValues(const ControlledConstDocAccess& access, Element* element);
