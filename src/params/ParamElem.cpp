/*
 * Implements document elements that own a parameter definition, and the variants tied to a
 * category or a family. Changes to a definition pass through the base class, which touches the
 * element before the definition is replaced or handed out for writing. The category variant keeps
 * its name in the definition's caption, so naming depends on one being held.
 */
#include "params/ParamElem.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(ParamElem, Element)

ADDTable ParamElem::describe() { return ADDTable(1).field<&ParamElem::m_pParamDef>("m_pParamDef"); }

ParamElem::~ParamElem() = default;

void ParamElem::acquireParamDef(ParamDef* def) {
  preTouchElement();
  // Passing the definition already held leaves it in place, though the element has been touched by
  // then.
  if (def != m_pParamDef.get()) m_pParamDef.reset(def);
}

ParamDef* ParamElem::getParamDefForWrite() {
  // Must come before the pointer is handed out, since the caller makes its change after this
  // returns.
  preTouchElement();
  return m_pParamDef.get();
}

void ParamElem::move(const double* const, Arr<Atom>*) {}

// ---------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(ParamElemCategory, ParamElem)

ADDTable ParamElemCategory::describe() {
  return ADDTable(2)
      .field<&ParamElemCategory::m_categoryId>("m_categoryId")
      .field<&ParamElemCategory::m_elemOrSymbol>("m_elemOrSymbol")
      .field<&ParamElemCategory::m_paramType>("m_paramType")
      .oldField<&ParamElemCategory::convertOldParamCategory>("m_paramCategory");
}

ParamElemCategory::ParamElemCategory(const ControlledDocAccess& access, ElementId category,
                                     ElemOrSymbol kind, ParamTypeEnum type)
    : ParamElem(access), m_categoryId(category), m_elemOrSymbol(kind), m_paramType(type) {}

void ParamElemCategory::convertOldParamCategory(ObjectStyleId& old) {
  m_categoryId = categoryIdFromObjectStyleId(old);
}

// The returned reference is to the caller's own string, so it lasts only as long as that string.
const AString& ParamElemCategory::getName(AString* name) const {
  // A stored element may come without its definition: it has no name then.
  if (const ParamDef* def = getParamDef())
    *name = def->getCaption();
  else
    name->clear();
  return *name;
}

void ParamElemCategory::setName(const AString& name) {
  // Tested through the read accessor, so an element without a definition is not touched.
  if (!getParamDef()) return;
  getParamDefForWrite()->setCaption(name);
}

// ---------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(ParamElemFamily, ParamElem)

ADDTable ParamElemFamily::describe() { return ADDTable(0); }

ParamElemFamily::ParamElemFamily(const ControlledDocAccess& access, ElementId familyId)
    : ParamElem(access) {
  setFamilyId(familyId);
}
