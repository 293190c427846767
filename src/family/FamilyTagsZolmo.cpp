/*
 * Offers the types of one category as choices of a parameter, and hands the drawing and measuring
 * of annotation families to the building module. The choices are collected from the document's
 * symbols at each call, keyed by element id. For the two module calls, a function that cannot be
 * found is fatal, while a tag that the module fails to draw costs only a warning and an error
 * result.
 */
#include "family/FamilyTagsZolmo.h"

#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/ElemTable.h"
#include "params/Symbol.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"

namespace {
constexpr int kNoneString = 10420;
} // namespace

IMPLEMENT_SERIAL(ParamDefFamilyTag, ParamDefCombo)

ADDTable ParamDefFamilyTag::describe() {
  return ADDTable(1)
      .field<&ParamDefFamilyTag::m_categoryId>("m_categoryId")
      .field<&ParamDefFamilyTag::m_allowNone>("m_allowNone");
}

ParamDefFamilyTag::ParamDefFamilyTag(ElementId id, const ParamCaption& caption, ElementId category,
                                     bool allowNone)
    : ParamDefCombo(id, caption), m_categoryId(category), m_allowNone(allowNone) {}

void ParamDefFamilyTag::getChoiceList(ADocument* doc, const Arr<ElementId>*,
                                      ComboChoiceList* list) const {
  // Cleared before the document is tested, so that without a document the list holds None at most
  // and no choices from an earlier call.
  list->clear();
  if (m_allowNone) list->add(-1, kNoneString);
  if (!doc) return;
  ElemRecIterSymbols types;
  for (doc->initElemRecIterSymbols(&types); !types.isDone(); types.increment()) {
    auto* type = dynamic_cast<Symbol*>(types.getElement());
    DBG_ASSERT_MSG(type, "the type iterator gave an element that is no type");
    // Types of other categories are dropped before a name is built for them.
    if (type->getCategoryId() != m_categoryId) continue;
    AString name;
    makeSymbolName(type, true, &name);
    list->add(type->id().asInt(), name);
  }
}

Err addTagToGGroup(const ControlledDocAccess& access, ElementId tagTypeId,
                   const double* const point, double number, bool flag, const DBView* view,
                   ElementId taggedId, const ParamPredicate& predicate, GGroup* group) {
  DBG_ASSERT_MSG(group, "the tag goes into a graphics group");
  std::optional<int> result = buildingModules::addAnnotationFamilyToGGroupExported(
      access, tagTypeId, point, number, flag, view, taggedId, predicate, group);
  // An empty result means the module's function was not there to call; a number means it ran, with
  // 0 for success.
  if (!result) dbgCrash(__LINE__, __FILE__, "addAnnotationFamilyToGGroupExported not found");
  if (*result != 0) {
    // A tag the module could not draw leaves the group without it; the view still draws.
    dbgWarn(__LINE__, __FILE__, "the building module could not draw a tag", "it is left out");
    return ErrFailure;
  }
  return ErrSuccess;
}

void getFamilyBBox(const ControlledDocAccess& access, ElementId id, double* const minimum,
                   double* const maximum) {
  if (!buildingModules::getFamilyBBox(access, id, minimum, maximum))
    dbgCrash(__LINE__, __FILE__, "getFamilyBBox not found");
}
