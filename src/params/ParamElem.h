/// \file ParamElem.h
/// User parameters: elements of the document that own the definition of a parameter, bound
/// to a category (for its elements or its types) or to a family.
#pragma once

#include "model/Element.h"
#include "params/ElemOrSymbol.h"
#include "params/Params.h"
#include "tarnel/Owner.h"
#include "tarnel/StoredDomain.h"
#include "vospin/ObjectStyleId.h"

#include <cstdint>

/// The kind of value of a category parameter as the user chose it.
enum ParamTypeEnum : int32_t {
  ParamTypeText = 1,
  ParamTypeNumber = 2,
  ParamTypeLength = 3,
};
// 0: not yet chosen, as a definition starts.
template <> struct StoredDomain<ParamTypeEnum> : StoredRange<0, ParamTypeLength> {};

/// The element's id is the parameter's id. The definition is changed only through
/// getParamDefForWrite (or acquireParamDef), so that the change is recorded for undo.
class ParamElem : public Element {
  DECLARE_SERIAL(ParamElem)
public:
  /// For reading: no definition.
  ParamElem() = default;
  explicit ParamElem(const ControlledDocAccess& access) : Element(access) {}
  ~ParamElem() override;

  /// Null until a definition is acquired.
  const ParamDef* getParamDef() const { return m_pParamDef.get(); }
  /// Records the element for undo, then takes `def` in place of the held definition
  /// (deleting that one); the definition held already changes nothing.
  void acquireParamDef(ParamDef* def);
  /// Records the element for undo; then the definition, for change (null when none).
  ParamDef* getParamDefForWrite();

  /// A parameter has no geometry.
  void move(const double* const vector, Arr<Atom>* atoms) override;

private:
  Owner<ParamDef> m_pParamDef;
};

/// A parameter of the elements, or of the types, of one category.
class ParamElemCategory : public ParamElem {
  DECLARE_SERIAL(ParamElemCategory)
public:
  /// For reading: category -1.
  ParamElemCategory() = default;
  ParamElemCategory(const ControlledDocAccess& access, ElementId category, ElemOrSymbol kind,
                    ParamTypeEnum type);

  ElementId getParamCategoryId() const { return m_categoryId; }
  ElemOrSymbol getElemOrSymbol() const { return m_elemOrSymbol; }
  ParamTypeEnum getParamType() const { return m_paramType; }

  /// The caption of the definition; empty for an element without one.
  const AString& getName(AString* name) const override;
  /// Sets the caption of the definition, recorded for undo; nothing for an element without
  /// one.
  void setName(const AString& name);

private:
  /// Older data named the category by its old object style.
  void convertOldParamCategory(ObjectStyleId& old);

  ElementId m_categoryId;
  ElemOrSymbol m_elemOrSymbol = ElemOrSymbol(0);
  ParamTypeEnum m_paramType = ParamTypeEnum(0);
};

/// A parameter of the family (the element's family id) of a family document.
class ParamElemFamily : public ParamElem {
  DECLARE_SERIAL(ParamElemFamily)
public:
  ParamElemFamily() = default;
  ParamElemFamily(const ControlledDocAccess& access, ElementId familyId);
};
