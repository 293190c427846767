/// \file ParamDefRef.h
/// The reference from a grid cell to a parameter definition of a document and the elements
/// whose parameter the cell shows, carried by the cell's style as user attribute 1, and the
/// style functions that find and refresh it.
#pragma once

#include "grid-kit/GridStyle.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"

class ADocument;
class ParamDef;

class ParamDefRef {
public:
  ParamDefRef(ADocument* doc, ElementId paramDefId, const Arr<ElementId>& elements);
  ParamDefRef(const ParamDefRef&) = default;

  ADocument* getDocument() const { return m_pDoc; }
  ElementId getParamDefId() const { return m_paramDefId; }
  const Arr<ElementId>& getElemIds() const { return m_elemIds; }
  /// The definition in the document; the developer warning "could not find paramdef" and
  /// null when there is none.
  const ParamDef* getParamDef() const;
  /// Makes the definition's choices for the document and the elements the style's choice
  /// list; without a definition the style is left as it was.
  void updateStyleChoiceList(GridStyle& style) const;

private:
  ADocument* m_pDoc;
  ElementId m_paramDefId;
  Arr<ElementId> m_elemIds;
};

/// The user attribute holding a copy of a reference.
class ParamDefRefAttribute : public GridUserAttribute {
public:
  explicit ParamDefRefAttribute(const ParamDefRef& ref) : m_ref(ref) {}
  std::unique_ptr<GridUserAttribute> clone() const override;
  const ParamDefRef& getRef() const { return m_ref; }

private:
  ParamDefRef m_ref;
};

/// The user attribute that holds a cell's reference.
constexpr unsigned kParamDefRefAttribute = 1;

void setStyleParamDefRef(GridStyle& style, const ParamDefRef& ref);
/// The reference of the style, null when it has none.
const ParamDefRef* getStyleParamDefRef(const GridStyle& style);
/// Null when the style has no user attribute 1, else the reference's definition.
const ParamDef* getStyleParamDef(const GridStyle& style);
void refreshStyleChoiceList(GridStyle& style);
