// The family element: its stored fields and setters (each pre-touches, but the upgrade's
// plain name setter), its contents and the predefined and always-deletable elements kept
// consistent with deletions, and the family questions as free functions.

#include "family/FamilyBase.h"

#include "model/ADocument.h"
#include "model/DocumentViews.h"
#include "model/ElemTable.h"
#include "model/MessageIds.h"
#include "params/CategoryToIdMap.h"
#include "params/Symbol.h"
#include "regen/Atom.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "vospin/ObjectStyleId.h"

namespace {

constexpr int kFamilyViewType = 7;

// Families of these categories are never taken as "any model family" or "any annotation
// family": they are placed by commands of their own.
bool isExcludedFromFamilyKinds(ElementId category) {
  static const int kExcluded[] = {-2000014, -2000023, -2000100, -2000280, -2000170};
  for (int c : kExcluded)
    if (category.asInt() == c) return true;
  // The tag categories.
  return category.asInt() >= -2005015 && category.asInt() <= -2005001;
}

// Gives null for an invalid id, for an id with no element and for an element that is not a family,
// so callers need a single null test.
FamilyBase* familyOf(const ControlledConstDocAccess& access, ElementId familyId) {
  if (!familyId.isValid()) return nullptr;
  return dynamic_cast<FamilyBase*>(access.getElement(familyId));
}

} // namespace

IMPLEMENT_SERIAL(FamilyBase, Element)

ADDTable FamilyBase::describe() {
  // The old m_objectStyleId has no member of its own: its value goes through
  // convertOldObjectStyleId into m_categoryId.
  return ADDTable(3)
      .field<&FamilyBase::m_familyParams>("m_familyParams")
      .field<&FamilyBase::m_pFamilyTypes>("m_pFamilyTypes")
      .field<&FamilyBase::m_name>("m_name")
      .field<&FamilyBase::m_categoryId>("m_categoryId")
      .field<&FamilyBase::m_pADoc>("m_pADoc")
      .field<&FamilyBase::m_predefinedLimit>("m_predefinedLimit")
      .field<&FamilyBase::m_deletableElements>("m_deletableElements")
      .field<&FamilyBase::m_familyIds>("m_familyIds")
      .field<&FamilyBase::m_nextAbsorbedIndex>("m_nextAbsorbedIndex")
      .field<&FamilyBase::m_inPlace>("m_inPlace")
      .field<&FamilyBase::m_ownerSymbolId>("m_ownerSymbolId")
      .field<&FamilyBase::m_isModel>("m_isModel")
      .oldField<&FamilyBase::convertOldObjectStyleId>("m_objectStyleId")
      .postRead<&FamilyBase::postRead>();
}

FamilyBase::FamilyBase(ADocument* doc) : Element(ControlledDocAccess(doc)), m_pADoc(doc) {
  initialize();
}

// m_pADoc starts null here; it is one of the fields the table above reads.
FamilyBase::FamilyBase() { initialize(); }

FamilyBase::~FamilyBase() = default;

// Shared by both constructors, so the three owned objects exist from the start. The const getters
// dereference them without a test.
void FamilyBase::initialize() {
  m_nextAbsorbedIndex = 0;
  m_inPlace = false;
  m_isModel = true;
  m_familyParams.reset(new FamilyParams());
  m_pFamilyTypes.reset(new FamilyTypeTable());
  m_familyIds.reset(new ElementIdIndexPairSet());
}

// Creates only the parts that are still null, leaving what was read as it is.
void FamilyBase::postRead(uint32_t) {
  if (!m_familyParams) m_familyParams.reset(new FamilyParams());
  if (!m_pFamilyTypes) m_pFamilyTypes.reset(new FamilyTypeTable());
  if (!m_familyIds) m_familyIds.reset(new ElementIdIndexPairSet());
}

void FamilyBase::convertOldObjectStyleId(ObjectStyleId& old) {
  m_categoryId = categoryIdFromObjectStyleId(old);
}

void FamilyBase::setName(const AString& name) {
  // The touch has to come before the assignment: undo needs the old value, which the write
  // destroys. The setters below keep the same order.
  preTouchElement();
  m_name = name;
}

void FamilyBase::setFamilyCategoryId(ElementId id) {
  preTouchElement();
  m_categoryId = id;
}

void FamilyBase::setIsModel(bool isModel) {
  preTouchElement();
  m_isModel = isModel;
}

void FamilyBase::setInPlace(bool inPlace) {
  preTouchElement();
  m_inPlace = inPlace;
}

void FamilyBase::setOwnerSymbolId(ElementId id) {
  preTouchElement();
  m_ownerSymbolId = id;
}

// Touched before the pointer is handed out, since writes made through it later pass no setter of
// this class.
FamilyParams* FamilyBase::getDefaultParamsForWrite() {
  preTouchElement();
  return m_familyParams.get();
}

FamilyTypeTable* FamilyBase::getFamilyTypeTableForWrite() {
  preTouchElement();
  return m_pFamilyTypes.get();
}

ElementIdIndexPairSet* FamilyBase::getContentsForWrite() {
  preTouchElement();
  return m_familyIds.get();
}

// Starting from 0, two added elements get the indices 0 and 1 and the next one gets 2. Removing an
// element does not give its index back.
void FamilyBase::addElement(const ElementId& id) {
  getContentsForWrite()->insert(id, m_nextAbsorbedIndex);
  // The index is used up also when the element was there already.
  incrementNextAbsorbedIndex();
}

void FamilyBase::removeElement(ElementId id) {
  // Leaves early so that a family without the element is not touched for nothing.
  if (!containsElementId(id)) return;
  getContentsForWrite()->erase(id);
}

// With contents 5, 8, 12 and limit 8, the elements 5 and 8 are predefined. 12 lies above the
// limit, and 7 lies below it but is not in the contents, so neither is.
bool FamilyBase::isElemPredefined(ElementId id) const {
  if (id > m_predefinedLimit) return false;
  return containsElementId(id);
}

void FamilyBase::setElemPredefined(ElementId id) {
  // This may also lower the limit, which makes predefined elements above it deletable.
  if (isElemPredefined(id)) return;
  // One limit serves the whole family: with contents 5, 8, 10, 12, raising it from 8 to 12 makes
  // 10 predefined too. An id outside the contents moves the limit without being predefined itself.
  preTouchElement();
  m_predefinedLimit = id;
}

void FamilyBase::setElementAlwaysDeletable(ElementId id, bool deletable) {
  // Asking for the state the element already has neither registers a user change nor touches the
  // family.
  if (isElementAlwaysDeletable(id) == deletable) return;
  getControlledDocAccess().registerElementForUserChange(this->id());
  preTouchElement();
  if (deletable)
    m_deletableElements.insert(id);
  else
    m_deletableElements.erase(id);
}

// A view of the family view type always shows the family; other views, and a null one, are left to
// the base class.
bool FamilyBase::maybeVisible(const DBView* view) const {
  if (view && DocumentViews::viewTypeOf(view) == kFamilyViewType) return true;
  return Element::maybeVisible(view);
}

// Moving the family changes none of its fields or contents and adds no atoms to the list.
void FamilyBase::move(const double* const, Arr<Atom>*) {}

Err FamilyBase::finishOrGetParents(Arr<Atom>* parents) {
  // A null list is allowed; then only the base class's result counts.
  if (parents)
    for (const ElementIdIndexPair& pair : *m_familyIds)
      parents->append(Atom(AtomType::Finish, pair.m_id, -1));
  return Element::finishOrGetParents(parents);
}

void FamilyBase::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                    qel::Set<ElementId>* referenced) {
  qel::Set<ElementId> noParents, noReferences;
  qel::Set<ElementId>* into = referenced ? referenced : &noReferences;
  qel::Set<ElementId>* up = parents ? parents : &noParents;
  for (const ElementIdIndexPair& pair : *m_familyIds) into->insert(pair.m_id);
  for (ElementId id : m_deletableElements) into->insert(id);
  if (m_predefinedLimit.isValid()) into->insert(m_predefinedLimit);
  // The owner symbol goes among the parents, while the contents, the deletable ids and the limit
  // are only referenced: updateForDeletion lets go of those and the family lives on.
  if (m_ownerSymbolId.isValid()) up->insert(m_ownerSymbolId);
  for (int i = 0; i < m_familyParams->getNumNamedParams(); ++i) {
    ElementId paramId;
    m_familyParams->getNamedParam(i, &paramId);
    // paramId starts out invalid, which is negative, so a parameter that sets no id is skipped
    // along with those that have negative ids.
    if (paramId.asInt() >= 0) into->insert(paramId);
  }
  Element::addDeletionParents(parents, dependencySets, referenced);
}

// Handles the contents and the limit only; both callers rebuild m_deletableElements themselves
// afterwards. The touch here covers that later change as well.
void FamilyBase::pruneIds(const qel::Closure1<ElementId, bool>& gone) {
  preTouchElement();
  // Collected first and erased afterwards, so that the set does not change while it is being
  // walked.
  Arr<ElementId> dropped;
  for (const ElementIdIndexPair& pair : *m_familyIds)
    if (gone(pair.m_id)) dropped.append(pair.m_id);
  for (ElementId id : dropped) m_familyIds->erase(id);
  // The erased ids have left the contents by now, so the new limit cannot be another deleted
  // element. With contents 5, 8, 12 walked in that order and limit 8, losing 8 moves the limit to
  // 5: 5 stays predefined and 12 stays outside. If nothing lies below, the limit becomes invalid.
  if (m_predefinedLimit.isValid() && gone(m_predefinedLimit)) {
    ElementId lower;
    for (const ElementIdIndexPair& pair : *m_familyIds)
      if (pair.m_id < m_predefinedLimit) lower = pair.m_id;
    m_predefinedLimit = lower;
  }
}

void FamilyBase::updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted,
                                   ADocument* doc) {
  pruneIds(isDeleted);
  qel::Set<ElementId> kept;
  // An id stays only if it is not being deleted and the document still holds it valid; with a null
  // doc none stays.
  for (ElementId id : m_deletableElements)
    if (!isDeleted(id) && doc && doc->isElementValid(id)) kept.insert(id);
  m_deletableElements = kept;
  // Runs after the sets are pruned, so a derived class sees the contents, limit and deletable ids
  // without the deleted elements.
  updateFamilyAfterDeletion(nullptr, nullptr, nullptr, nullptr);
  Element::updateForDeletion(isDeleted, doc);
}

// Prunes like updateForDeletion, but tests for elements that cannot be found and calls neither the
// derived class's hook nor the base class.
void FamilyBase::upgradeRemoveInvalidIds() {
  qel::Closure1<ElementId, bool> missing([this](ElementId id) { return !getOtherElement(id); });
  pruneIds(missing);
  qel::Set<ElementId> kept;
  for (ElementId id : m_deletableElements)
    if (!missing(id)) kept.insert(id);
  m_deletableElements = kept;
}

// ---------------------------------------------------------------------------------------
// Free functions

void addNewElementToFamily(ADocument* doc, FamilyBase* family, const ElementId& id) {
  // Held to the end of the function, so that leaving the old family and joining the new one both
  // fall under it.
  UserChangeSetter notTheUser(doc, false);
  Element* element = doc->getElement(id);
  if (element) {
    FamilyBase* current = familyOf(ControlledConstDocAccess(doc), element->getFamilyId());
    if (current && current != family) current->removeElement(id);
  }
  // Also reached when the element was not found or is already in this family; the latter uses up
  // another index.
  if (family) family->addElement(id);
}

Err makeElementFamilyConsistent(Element* element, ADocument* doc, const qel::Set<ElementId>& ids) {
  ControlledConstDocAccess access(doc);
  ElementId own = element->getFamilyId();
  // Ids that name no family fall through, so the set may hold ids of elements of every kind.
  auto leave = [&](ElementId id) {
    if (id == own) return;
    if (FamilyBase* other = familyOf(access, id))
      if (other->containsElementId(element->id())) other->removeElement(element->id());
  };
  // The families among the ids, in ascending order: through the document's few family
  // elements when the set is larger (a set of every element of the document), so that
  // making many elements consistent does not walk the document once for each.
  const Arr<ElementId> families = doc->getElemTable().familyElementIds();
  // With 3 families and 5000 ids this makes 3 lookups in the set instead of fetching 5000
  // elements.
  if (families.size() < ids.size()) {
    for (ElementId id : families)
      if (ids.contains(id)) leave(id);
  } else {
    for (ElementId id : ids) leave(id);
  }
  // An element without a family is finished once the others have let go of it.
  if (!own.isValid()) return ErrSuccess;
  if (FamilyBase* family = familyOf(access, own)) {
    // An element already listed keeps its absorbed index, as addElement is not called again.
    // Transient elements are never added here.
    if (!family->containsElementId(element->id()) && !element->isTransient())
      family->addElement(element->id());
  } else {
    // A family id that leads to no family only warns; the caller still gets success.
    dbgWarn(__LINE__, __FILE__, "Bad family id in element");
  }
  return ErrSuccess;
}

bool isElementAlwaysDeletableInFamily(Element* element) {
  FamilyBase* family = familyOf(element->getControlledDocAccess(), element->getFamilyId());
  if (!family) return true;
  return family->isElementAlwaysDeletable(element->id());
}

// Without a family nothing is stored, and the query above goes on answering true.
void setElementAlwaysDeletableInFamily(Element* element, bool deletable) {
  FamilyBase* family = familyOf(element->getControlledDocAccess(), element->getFamilyId());
  if (family) family->setElementAlwaysDeletable(element->id(), deletable);
}

// With contents 5, 8, 12, limit 8 and only 5 always deletable, 5 and 12 may go and 8 may not. The
// debug mode overrides all of this, and an id without an element is allowed.
bool famAllowsElementDeletion(const ControlledConstDocAccess& access, ElementId id) {
  if (DebugModeTable::isSet(debugMode::kDeleteAnything)) return true;
  Element* element = access.getElement(id);
  if (!element) return true;
  FamilyBase* family = familyOf(access, element->getFamilyId());
  if (!family || !family->isElemPredefined(id)) return true;
  return family->isElementAlwaysDeletable(id);
}

// False for a model family and also for a document that has no owner family.
bool inAnnotationFamily(const ADocument& doc) {
  FamilyBase* owner = getOwnerFamilyBase(ControlledConstDocAccess(doc));
  return owner && !owner->isModel();
}

FamilyBase* getOwnerFamilyBase(const ControlledConstDocAccess& access) {
  return familyOf(access, access.getOwnerFamilyId());
}

ElementId getOwnerFamilyCategoryId(const ControlledConstDocAccess& access) {
  FamilyBase* owner = getOwnerFamilyBase(access);
  return owner ? owner->getFamilyCategoryId() : ElementId();
}

// Not the plain opposite of being in-place: without an owner family this is false too.
bool inNonInPlaceFamily(const ControlledConstDocAccess& access) {
  FamilyBase* owner = getOwnerFamilyBase(access);
  return owner && !owner->isInPlace();
}

// Falls back on the family the element belongs to, not on the document's owner family that
// getOwnerFamilyCategoryId asks.
ElementId getEffectiveCategoryId(Element* element) {
  ElementId category = element->getCategoryId();
  if (category.isValid()) return category;
  if (!element->getFamilyId().isValid()) return ElementId();
  FamilyBase* family = familyOf(element->getControlledDocAccess(), element->getFamilyId());
  return family ? family->getFamilyCategoryId() : ElementId();
}

// The order of the tests matters. An in-place family fits the any-family key alone, not even its
// own category. The exact category is tried before the exclusion, so a model family of category
// -2000100 fits the key -2000100 but not kModelFamilies.
bool familyMatchesFamCategory(ElementId key, FamilyBase* family) {
  if (key == familyKey::kAnyFamily) return true;
  if (family->isInPlace()) return false;
  ElementId category = family->getFamilyCategoryId();
  if (category == key) return true;
  bool kindMatches = (key == familyKey::kModelFamilies && family->isModel()) ||
                     (key == familyKey::kAnnotationFamilies && !family->isModel());
  return kindMatches && !isExcludedFromFamilyKinds(category);
}

bool symbolMatchesFamCategory(ElementId key, Symbol* symbol) {
  // Tested before the family is fetched, so a symbol without a family still fits this key, and no
  // other.
  if (key == familyKey::kAnyFamily) return true;
  FamilyBase* family = symbol->getFamily();
  return family && familyMatchesFamCategory(key, family);
}
