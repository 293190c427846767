// Grid cells that show a parameter: the reference in the cell's style.

#include "grid/ParamDefRef.h"

#include "model/ControlledDocAccess.h"
#include "params/ChoiceList.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "tarnel/Debug.h"

// Ties a grid cell to a parameter definition by keeping a reference in the cell's style.
// setStyleParamDefRef stores a copy of the reference and getStyleParamDefRef reads it back. The
// definition itself is looked up in the document by its id on each request, so callers have to
// allow for null. refreshStyleChoiceList uses the same lookup to renew the choices the cell
// offers.
ParamDefRef::ParamDefRef(ADocument* doc, ElementId paramDefId, const Arr<ElementId>& elements)
    : m_pDoc(doc), m_paramDefId(paramDefId), m_elemIds(elements) {}

const ParamDef* ParamDefRef::getParamDef() const {
  const ParamDef* def =
      m_pDoc ? ::getParamDef(ControlledConstDocAccess(m_pDoc), m_paramDefId) : nullptr;
  if (!def) dbgWarn(__LINE__, __FILE__, "could not find paramdef");
  return def;
}

void ParamDefRef::updateStyleChoiceList(GridStyle& style) const {
  const ParamDef* def = getParamDef();
  if (!def) return;
  Arr<AString> choices;
  def->getChoiceList(m_pDoc, &m_elemIds, &choices);
  AString list;
  stringArrToChoiceList(choices, &list);
  style.setChoiceList(list);
}

std::unique_ptr<GridUserAttribute> ParamDefRefAttribute::clone() const {
  return std::make_unique<ParamDefRefAttribute>(m_ref);
}

void setStyleParamDefRef(GridStyle& style, const ParamDefRef& ref) {
  style.setUserAttributePtr(kParamDefRefAttribute, std::make_unique<ParamDefRefAttribute>(ref));
}

// The result points into the style's own attribute object, so it is good only while that attribute
// stays in place. An attribute of another class under the same id fails the assertion instead of
// giving null.
const ParamDefRef* getStyleParamDefRef(const GridStyle& style) {
  if (!style.hasUserAttribute(kParamDefRefAttribute)) return nullptr;
  auto* attribute = dynamic_cast<const ParamDefRefAttribute*>(
      style.getUserAttributeObject(kParamDefRefAttribute));
  DBG_ASSERT_MSG(attribute, "user attribute 1 holds no parameter reference");
  return &attribute->getRef();
}

const ParamDef* getStyleParamDef(const GridStyle& style) {
  const ParamDefRef* ref = getStyleParamDefRef(style);
  return ref ? ref->getParamDef() : nullptr;
}

void refreshStyleChoiceList(GridStyle& style) {
  if (const ParamDefRef* ref = getStyleParamDefRef(style)) {
    ParamDefRef copy(*ref); // the style's attribute may be replaced below
    copy.updateStyleChoiceList(style);
  }
}
