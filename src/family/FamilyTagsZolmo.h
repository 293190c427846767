/// \file FamilyTagsZolmo.h
/// Annotation families used as tags: a choice parameter whose choices are the types of one
/// tag category, and the drawing and measuring of a tag family by the building module.
#pragma once

#include "params/ChoiceList.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/QelClosure.h"

class ControlledDocAccess;
class DBView;
class GGroup;

/// A question asked of each parameter of a tag (by its id): whether the tag's graphics
/// show it. An empty predicate answers false for every parameter.
class ParamPredicate : public qel::Closure1<ElementId, bool> {
public:
  using qel::Closure1<ElementId, bool>::Closure1;
};

class ParamDefFamilyTag : public ParamDefCombo {
  DECLARE_SERIAL(ParamDefFamilyTag)
public:
  /// For reading: category -1, no None choice.
  ParamDefFamilyTag() = default;
  ParamDefFamilyTag(ElementId id, const ParamCaption& caption, ElementId category, bool allowNone);

  /// None first when allowed, then the category's types in id order by family and type name.
  void getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                     ComboChoiceList* list) const override;
  using ParamDefCombo::getChoiceList;

  ElementId getCategoryId() const { return m_categoryId; }
  bool getAllowNone() const { return m_allowNone; }

private:
  ElementId m_categoryId;
  bool m_allowNone = false;
};

/// Draws the tag type into `group` through the building module; a null group is a broken
/// invariant. A module that reports a failure gives Err 1 (nothing is drawn for the tag).
Err addTagToGGroup(const ControlledDocAccess& access, ElementId tagTypeId,
                   const double* const point, double number, bool flag, const DBView* view,
                   ElementId taggedId, const ParamPredicate& predicate, GGroup* group);
/// Both corners of the family type's bounding box, three coordinates each.
void getFamilyBBox(const ControlledDocAccess& access, ElementId id, double* const minimum,
                   double* const maximum);
