// The element base: its stored fields and their old forms, flags, parameter values and the
// built-in element parameters, geometry steps and table, family and owner view, group
// memberships, and the default answers of the element's virtual operations.

#include "model/Element.h"

#include "family/FamilyBase.h"
#include "kelgar/GeomTable.h"
#include "kelgar/Geometry.h"
#include "kelgar/Plane.h"
#include "model/ADocument.h"
#include "model/DependencySets.h"
#include "model/DocumentViews.h"
#include "model/ExtrusionHelper.h"
#include "model/GroupHelper.h"
#include "model/GroupMembership.h"
#include "model/HeightHelper.h"
#include "model/MessageIds.h"
#include "model/MoveHelper.h"
#include "model/ParamElems.h"
#include "model/ParamListingScope.h"
#include "model/PasteHelper.h"
#include "model/SketchHelper.h"
#include "params/CategoryParamTracking.h"
#include "params/CategoryUtil.h"
#include "params/ParamId.h"
#include "params/ParamStorage.h"
#include "regen/GeomRef.h"
#include "regen/GeomStep.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/VecMath.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/Exporter.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"

#include <map>
#include <utility>

// Stores an element's fields, guards changes to them and gives the default answers that derived
// classes replace. Setters of stored fields call preTouchElement() before they alter a member, and
// those whose change matters to dependents then mark an atom as touched. A parameter request is
// first matched against special ids answered from members, then goes to the double, int or string
// set; a value the element does not have yet is added if its category offers it. Graphics and
// other elements are reached through m_docAccess, so calls that need them depend on a document and
// often on a valid id.
IMPLEMENT_SERIAL(Element, AObject)

ADDTable Element::describe() {
  // The two old fields go to converters, which put their values into the parameter sets instead of
  // reading them into members of their own. postRead() then completes the element and drops
  // obsolete values.
  return ADDTable(9)
      .field<&Element::m_id>("m_id")
      .field<&Element::m_assocLevelId>("m_assocLevelId")
      .field<&Element::m_geomSteps>("m_geomSteps")
      .field<&Element::m_docAccess>("m_docAccess")
      .field<&Element::m_pParamValueSetDouble>("m_pParamValueSetDouble")
      .field<&Element::m_pParamValueSetInt>("m_pParamValueSetInt")
      .field<&Element::m_pParamValueSetAString>("m_pParamValueSetAString")
      .field<&Element::m_famId>("m_famId")
      .field<&Element::m_pGeomTable>("m_pGeomTable")
      .field<&Element::m_ownerDBViewId>("m_ownerDBViewId")
      .field<&Element::m_oInternalElementExtrusionHelper>("m_oInternalElementExtrusionHelper")
      .field<&Element::m_groupMemberships>("m_groupMemberships")
      .field<&Element::m_locked>("m_locked")
      .oldField<&Element::convertOldParams>("m_param")
      .oldField<&Element::convertOldUserParams>("m_userParams")
      .postRead<&Element::postRead>();
}

namespace {

// Built-in parameters are -1000000 minus their enumeration value. A stored key outside the
// enumeration would wrap round into a wrong id: such data is refused.
ElementId paramIdOfEnum(int32_t paramEnum) {
  if (!isParamEnumValue(paramEnum))
    throw Archive::Exception("element: stored parameter key " + std::to_string(paramEnum) +
                             " is no built-in parameter");
  // By the rule above, an enumeration value of 2052 becomes -1000000 - 2052 = -1002052.
  return paramIdFromParamEnum(static_cast<ParamEnum>(paramEnum));
}

// Ids of built-in parameters are negative, so "first" is the smaller number. The range takes in
// three ids: -1002052, -1002051 and -1002050.
constexpr ElementId kParamSymbolIdFirst(-1002052);
constexpr ElementId kParamSymbolIdLast(-1002050);
// The first string parameter that older documents kept by position.
constexpr ElementId kOldUserParamsOfSymbol(-1008150);
constexpr ElementId kOldUserParamsOfElement(-1008100);

bool isSymbolIdParam(ElementId id) { return kParamSymbolIdFirst <= id && id <= kParamSymbolIdLast; }

constexpr int kViewTypeHidesElements = 7;

// The answer depends on the element's class alone, which is what lets a listing scope remember it
// per class.
ElemOrSymbol kindOf(const Element& element) {
  return isSymbolElement(&element) ? EOS_Symbol : EOS_Elem;
}

FieldSourceType fieldSourceOf(ElemOrSymbol kind) {
  return kind == EOS_Symbol ? FST_Type : FST_Instance;
}

// The user parameters bound to the element's category and kind, or null when the document
// has no such record or does not track the pair.
const qel::Set<ElementId>* trackedUserParams(const ControlledDocAccess& access, ElementId category,
                                             ElemOrSymbol kind) {
  // dynamic_cast of a null pointer gives null, so an access without a document, a missing record
  // and a record of another class all end in the null answer below.
  const auto* record = dynamic_cast<const CategoryParamTracking*>(
      access.compare(nullptr) ? nullptr : access.getAppInfo(AIT_CategoryParamTracking));
  return record ? record->getParamIds(category, kind) : nullptr;
}

// What a category offers an element kind (the built-in parameters of its sources of that
// kind) and the user parameters bound to the pair.
struct OfferedParams {
  // A set, so a parameter that several sources of the category offer is listed once.
  qel::Set<ElementId> offered;
  // Borrowed from the document's tracking record, not copied: it must not be used once that record
  // is gone or replaced. Null means no user parameters for the pair.
  const qel::Set<ElementId>* bound = nullptr;
};

// Adds to out->offered without clearing it, so the caller passes a fresh OfferedParams.
void findOfferedParams(const ControlledDocAccess& access, ElementId category, ElemOrSymbol kind,
                       OfferedParams* out) {
  ParamSourceSet sources;
  getParamSourceForCategory(category, false, &sources);
  for (const ParamSource& source : sources)
    if (source.getFieldSourceType() == fieldSourceOf(kind))
      out->offered.insert(source.getParamId());
  out->bound = trackedUserParams(access, category, kind);
}

// Whether a parameter the element has no value for may be added: a built-in parameter its
// category offers for the element's kind, or a user parameter bound to the category and
// kind. A document without the record of bound parameters has none.
bool isParamApplicable(const Element& element, const ControlledDocAccess& access, ElementId id) {
  // Asked by the setParam functions when the element holds no value for the id. An element without
  // a category, which is the base class's answer, can therefore gain no value that way.
  const ElementId category = element.getCategoryId();
  if (!category.isValid()) return false;
  const ElemOrSymbol kind = kindOf(element);
  // A built-in id is settled in this branch and is not looked for among the user parameters.
  ParamEnum value;
  if (paramEnumFromParamId(id, &value)) {
    Arr<ElementId> offered;
    getParamsForCategory(category, false, &offered);
    // Both tests are needed: a category may offer a parameter for its types and not for its
    // instances. Such a parameter is in the offered list, but its field source differs from the
    // one this element's kind needs.
    return offered.contains(id) && getFieldSourceForParam(category, id) == fieldSourceOf(kind);
  }
  // Ids that are neither built-in nor parameter elements are refused before the document's record
  // is consulted.
  if (!isParamElemId(id)) return false;
  const qel::Set<ElementId>* bound = trackedUserParams(access, category, kind);
  return bound && bound->contains(id);
}

} // namespace

// False for a null element. The class look-up runs once, on the first call, and its result is
// kept, null included: the class has to be registered by then.
bool isSymbolElement(const Element* element) {
  // The type-element class lives with the parameters and types; found by name so that the
  // element base does not depend on it.
  static const ARuntimeClass* symbolClass = ARuntimeClass::Find("Symbol");
  return element && symbolClass && element->IsKindOf(symbolClass);
}

// ---------------------------------------------------------------------------------------
// Construction

Element::Element()
    : m_pParamValueSetDouble(new ParamValueSetDouble()),
      m_pParamValueSetInt(new ParamValueSetInt()),
      m_pParamValueSetAString(new ParamValueSetAString()), m_geomSteps(new GeomStepList()),
      m_pGeomTable(new GeomTable()) {
  // The step list points back at its element. Code that puts another list in place has to set this
  // again, as ensureOwnedParts() does.
  m_geomSteps->setElemPtr(this);
}

// Delegating to the default constructor first means that the parameter sets, the step list and the
// geometry table exist before the setters run.
Element::Element(const ControlledDocAccess& access) : Element() {
  DBG_ASSERT_MSG(!access.compare(nullptr), "an element is made with an access to a document");
  m_docAccess = access;
  // Through the setters, as every change goes; an element without an id records nothing.
  setAssocLevelId(ElementId());
  setSpecificDBViewId(ElementId());
}

Element::~Element() = default;

// Makes what is missing and leaves the rest alone, so it can run several times during one read:
// from either converter and again from postRead().
void Element::ensureOwnedParts() {
  // A stream without these parts still gives an element that keeps its invariants.
  if (!m_pParamValueSetDouble) m_pParamValueSetDouble.reset(new ParamValueSetDouble());
  if (!m_pParamValueSetInt) m_pParamValueSetInt.reset(new ParamValueSetInt());
  if (!m_pParamValueSetAString) m_pParamValueSetAString.reset(new ParamValueSetAString());
  if (!m_geomSteps) m_geomSteps.reset(new GeomStepList());
  if (!m_pGeomTable) m_pGeomTable.reset(new GeomTable());
  // Done even when no list was made here, since a list that came from the stream is not the one
  // the constructor linked to this element.
  m_geomSteps->setElemPtr(this);
}

// The owned parts come first because the removals below go straight into the parameter sets.
void Element::postRead(uint32_t storedVersion) {
  ensureOwnedParts();
  // An element stored as version 8 loses these four strings and four ints here; one stored as
  // version 9 skips the block. The results are ignored, as an element need not have held the
  // values.
  if (storedVersion < 9) {
    // Parameters that version 9 dropped.
    for (int id : {-1010700, -1010701, -1010702, -1010703}) removeParamAString(ElementId(id));
    for (int id : {-1010704, -1010705, -1010706, -1010707}) removeParamInt(ElementId(id));
  }
}

void Element::convertOldParams(Arr<ParamElems>& params) {
  // Old fields are converted as they are read: the sets read so far may be missing.
  ensureOwnedParts();
  // A key outside the enumeration throws out of this loop, and so out of the conversion, before
  // its value is added.
  for (const ParamElems& p : params) addParamDouble(paramIdOfEnum(p.m_key), p.m_value);
}

void Element::convertOldUserParams(Arr<AString>& strings) {
  ensureOwnedParts();
  // Ids count downwards from the first. For an element that is not a type, strings[0] goes to
  // -1008100 and strings[2] to -1008102; for a type, strings[0] goes to -1008150. An empty string
  // is not stored but still uses up its position, so the ones after it keep their ids.
  int32_t first =
      (isSymbolElement(this) ? kOldUserParamsOfSymbol : kOldUserParamsOfElement).asInt();
  for (int i = 0; i < strings.size(); ++i)
    if (!strings[i].isEmpty()) addParamAString(ElementId(first - i), strings[i]);
}

// ---------------------------------------------------------------------------------------
// Flags and the document

void Element::setTransient(ADocument* doc, bool transient) {
  // Setting the flag to the value it has does nothing and needs no document. A real change needs
  // one, even when the element is not in its table yet.
  if (m_transient == transient) return;
  DBG_ASSERT_MSG(doc, "a transient element belongs to a document");
  // An element that is not in the table changes its flag without an undo record or a notification.
  bool inDocument = doc->isElementValid(m_id);
  if (transient) {
    // In both directions the undo element is made while m_transient is false: here before the flag
    // is set, in the other branch after it is cleared. Keep that order when changing either
    // branch.
    if (inDocument) doc->getUndoMgrForWrite()->createUndoElement(m_id, UEA_Delete, true);
    m_transient = true;
  } else {
    m_transient = false;
    if (inDocument) doc->getUndoMgrForWrite()->createUndoElement(m_id, UEA_Create, false);
  }
  if (inDocument) doc->onElementSetTransient(m_id);
}

// The table keeps a list of marked ids so that it need not search all its records. Clearing the
// flag does not take the id off that list, so a listed id may belong to an element that is no
// longer marked. An element without an id is not reported here; the table notes marked elements
// when they are added.
void Element::setMoribund(bool moribund) {
  m_moribund = moribund;
  if (moribund && m_id.isValid()) m_docAccess.noteMoribund(m_id);
}

// To make a dummy, call setTransient() first and this second. Clearing the dummy flag has no such
// condition.
void Element::setDummy(bool dummy) {
  DBG_ASSERT_MSG(!dummy || m_transient, "a dummy element is transient");
  m_dummy = dummy;
}

void Element::setLocked(bool locked) {
  // An unchanged value returns before the touch, so it does not count as a change. When there is
  // one, preTouchElement() comes before the assignment and so still meets the old value; the other
  // setters keep the same order.
  if (m_locked == locked) return;
  preTouchElement();
  m_locked = locked;
}

UnitsType Element::getDocUnitsType() const { return m_docAccess.getUnitsType(); }

Element* Element::getOtherElement(ElementId id) const {
  // An element without a document has no other elements to find and answers null.
  if (m_docAccess.compare(nullptr)) return nullptr;
  return m_docAccess.getElement(id);
}

// ---------------------------------------------------------------------------------------
// Geometry

GeomStepList& Element::getGeomStepsForWrite() {
  // The touch happens when the reference is fetched, not when something is written through it. A
  // caller that merely reads should not come this way, as the element would count as changed.
  preTouchElement();
  return *m_geomSteps;
}

GeomTable* Element::getGeomTableForWrite() {
  preTouchElement();
  return m_pGeomTable.get();
}

// Unlike getGeomTableForWrite(), this replaces the table without calling preTouchElement(), so the
// swap is not announced as a change of the element.
void Element::hackSetGeomTable(Owner<GeomTable>* table) {
  DBG_ASSERT_MSG(table && table->get(), "the geometry table is given");
  m_pGeomTable.take(*table);
}

GNode* Element::getGeometryFromId(int id) const { return m_pGeomTable->getGeomPointerForId(id); }

int Element::getGeomGeneratorIdFromId(int id) const {
  return m_pGeomTable->getGeneratorIdForId(id);
}

// The double negative is meant: geometry made by non-BRep steps stays, the rest goes. An entry
// whose generator step is no longer in the list is cleared too. The entries keep their ids, since
// the pointer is cleared and the entry is not removed. The table is fetched for writing only at an
// entry that must go, so an element with nothing to clear is not touched.
void Element::clearNonNonBRepGeomSteps() {
  for (int id = 0; id < m_pGeomTable->getSize(); ++id) {
    if (!m_pGeomTable->getGeomPointerForId(id)) continue;
    const GeomStep* step = m_geomSteps->findGStep(m_pGeomTable->getGeneratorIdForId(id));
    if (!step || step->getGStepType() != GStepNonBRep)
      getGeomTableForWrite()->clearGeomPointerForId(id);
  }
}

// The graphics belong to the element's record in the document's table, not to the element. An id
// is required here; getGeometry() and dump() test for id and document before they call this.
GRep* Element::getGRep() const {
  DBG_ASSERT_MSG(m_id.isValid(), "only an element with an id has graphics");
  return m_docAccess.getGRepId(m_id);
}

// Null without an id, a document or graphics, and also when the graphics hold a geometry of
// another class than Geometry.
Geometry* Element::getGeometry() const {
  if (!m_id.isValid() || m_docAccess.compare(nullptr)) return nullptr;
  GRep* grep = getGRep();
  return grep ? dynamic_cast<Geometry*>(grep->getGeometry()) : nullptr;
}

void Element::addGRep(GRep* grep) { m_docAccess.addGRep(m_id, grep); }

// New graphics come from the virtual createBaseGRep(), so a derived class decides what they are.
// Once added they belong to the document, and the pointer returned is not the caller's to delete.
GRep* Element::getOrCreateAndAddBaseGRep() {
  GRep* grep = getGRep();
  if (!grep) {
    grep = createBaseGRep();
    addGRep(grep);
  }
  return grep;
}

// ---------------------------------------------------------------------------------------
// Picks and references

Pick* Element::createWholeElementPick() const {
  // The caller owns the pick returned. The base getWholeElementGeomRef() fails, so the answer is
  // null unless a derived class provides a reference for the whole element.
  GeomRef ref;
  if (getWholeElementGeomRef(&ref) != ErrSuccess) return nullptr;
  Owner<Pick> pick;
  if (convertGeomRefToPick(ref, &pick) != ErrSuccess) return nullptr;
  return pick.release();
}

// A pick can mean the whole element in two ways: by saying so itself, or by equalling the pick
// built from the class's whole-element reference. The second is built for the comparison and freed
// on return.
bool Element::isElemPick(const Pick& pick) const {
  DBG_ASSERT_MSG(pick.getElementId() == m_id, "the pick is of this element");
  if (pick.isWholeElement()) return true;
  Owner<Pick> whole(createWholeElementPick());
  return whole && whole->equalTo(pick);
}

// On failure ref keeps what it held, so a caller may pass one that is already filled.
Err Element::convertPickToRef(const Pick* pick, Owner<SegInPlaneRef>* ref) const {
  SegInPlaneRef* made = pick ? createSegInPlaneRef(this, *pick) : nullptr;
  if (!made) return ErrFailure;
  ref->reset(made);
  return ErrSuccess;
}

Err Element::convertRefToPick(const CurveSegInPlaneRef& ref, Owner<Pick>* pick) const {
  return convertGeomRefToPick(ref.getGeomRef(), pick);
}

Err Element::convertPickToGeomRef(const Pick& pick, GeomRef* ref) const {
  // The class's own whole-element reference is preferred. Where it has none, as in the base class,
  // the pick goes on to the general path below.
  if (pick.isWholeElement() && getWholeElementGeomRef(ref) == ErrSuccess) return ErrSuccess;
  // A pick's tag path already starts with its element's id; a pick without a path names
  // the element alone.
  Arr<int> path = pick.getTagPath();
  // A pick without a path on element 42 becomes the path [42], the same start that a longer path
  // of that element has.
  if (path.isEmpty()) path.append(m_id.asInt());
  *ref = geomRefFromTagPath(path, this);
  return ErrSuccess;
}

Err Element::convertGeomRefToPick(const GeomRef& ref, Owner<Pick>* pick) const {
  // Refused before pick is written, so the caller's pick stays as it was.
  if (ref.getInSymbol()) return ErrFailure;
  Arr<int> path;
  tagPathFromGeomRef(ref, &path);
  pick->reset(new Pick(path));
  return ErrSuccess;
}

// ---------------------------------------------------------------------------------------
// Family, level, owner view

void Element::setFamilyId(ElementId id) {
  preTouchElement();
  m_famId = id;
}

// Membership in the family that the document itself belongs to does not count. With family 50 the
// answer is false in a document whose owner family is 50, and true where it is 70 or there is
// none. An element without a family answers false.
bool Element::isInNonOwnerFamily() const {
  return m_famId.isValid() && m_famId != m_docAccess.getOwnerFamilyId();
}

// Setting the level it already has marks nothing, which spares the dependents. The atom is marked
// after the assignment, so the new level is in place by then; its index -1 is the one
// getAllAtoms() lists for this atom.
void Element::setAssocLevelId(ElementId id) {
  if (m_assocLevelId == id) return;
  preTouchElement();
  m_assocLevelId = id;
  markAtomTouched(AtomType::AssociatedLevelId, -1);
}

// Touches the element even when the view stays the same, and marks no atom, unlike
// setAssocLevelId().
void Element::setSpecificDBViewId(ElementId id) {
  preTouchElement();
  m_ownerDBViewId = id;
}

DBView* Element::getSpecificDBView() const {
  if (!m_ownerDBViewId.isValid()) return nullptr;
  return DocumentViews::asDBView(getOtherElement(m_ownerDBViewId));
}

// ---------------------------------------------------------------------------------------
// Parameter values

ParamValueSetDouble& Element::getDoubleParamsForWrite() {
  // As with the two getters below, fetching the set already touches the element. The setParam
  // functions therefore compare values first and come here when there is something to write.
  preTouchElement();
  return *m_pParamValueSetDouble;
}
ParamValueSetInt& Element::getIntParamsForWrite() {
  preTouchElement();
  return *m_pParamValueSetInt;
}
ParamValueSetAString& Element::getAStringParamsForWrite() {
  preTouchElement();
  return *m_pParamValueSetAString;
}

// The add and remove functions work on the sets directly: they do not ask whether the parameter
// suits the category, and they mark no atom. Reading old data relies on this; for an edit that
// dependents must notice, use the setParam functions.
Err Element::addParamDouble(ElementId id, double value) {
  return getDoubleParamsForWrite().addParam(id, value);
}
Err Element::removeParamDouble(ElementId id) { return getDoubleParamsForWrite().removeParam(id); }
Err Element::addParamInt(ElementId id, int value) {
  return getIntParamsForWrite().addParam(id, value);
}
Err Element::removeParamInt(ElementId id) { return getIntParamsForWrite().removeParam(id); }
Err Element::addParamAString(ElementId id, const AString& value) {
  return getAStringParamsForWrite().addParam(id, value);
}
Err Element::removeParamAString(ElementId id) { return getAStringParamsForWrite().removeParam(id); }

struct ParamListingScope::Table {
  // Compared with the element's access, so that the answers of one document are not given for
  // another.
  const ADocument* doc = nullptr;
  // An entry is filled once and not refreshed. What a category offers and which user parameters
  // are bound to it must not change while a scope is open.
  std::map<std::pair<ElementId, ElemOrSymbol>, OfferedParams> offered;
  // The kind of the last element class met (a class's kind is fixed), and the last pair
  // looked up: a walk meets runs of elements of one class and category.
  const ARuntimeClass* lastClass = nullptr;
  ElemOrSymbol lastKind = EOS_Elem;
  // Points into the map above, as lastOffered does. The nodes of a std::map stay in place when
  // others are inserted, so both pointers remain good as the table grows.
  const std::pair<ElementId, ElemOrSymbol>* lastKey = nullptr;
  const OfferedParams* lastOffered = nullptr;
};

namespace {

// The innermost listing scope of this thread, or null.
thread_local ParamListingScope::Table* t_paramListing = nullptr;

// What the category offers the element's kind: from the innermost scope when it is of the
// element's document (filled there on first use), else gathered into `own`.
const OfferedParams& offeredParamsInScope(const Element& element, const ControlledDocAccess& access,
                                          ElementId category, OfferedParams* own) {
  // The result refers either to own or to an entry of the table, so the caller keeps own alive as
  // long as it uses the result.
  ParamListingScope::Table* table = t_paramListing;
  // Outer scopes are not searched: inside a nested scope for another document, elements of the
  // outer document are worked out one by one.
  if (!table || !access.compare(table->doc)) {
    findOfferedParams(access, category, kindOf(element), own);
    return *own;
  }
  const ARuntimeClass* cls = element.GetRuntimeClass();
  // The kind has to be brought up to date before the key is made, since it is half of the key.
  if (cls != table->lastClass) {
    table->lastKind = kindOf(element);
    table->lastClass = cls;
  }
  const std::pair<ElementId, ElemOrSymbol> key(category, table->lastKind);
  // In a run of 1000 elements of one class and category, the first fills the entry and the other
  // 999 end here after a comparison.
  if (table->lastKey && *table->lastKey == key) return *table->lastOffered;
  // try_emplace makes an empty entry when the pair is new and leaves an existing one alone, so the
  // gathering is done once per pair and scope.
  auto [at, added] = table->offered.try_emplace(key);
  if (added) findOfferedParams(access, category, key.second, &at->second);
  table->lastKey = &at->first;
  table->lastOffered = &at->second;
  return at->second;
}

} // namespace

// Scopes nest like a stack through m_outer: they must end in reverse order and on the thread that
// opened them. The document is held by address and has to outlive the scope.
ParamListingScope::ParamListingScope(const ADocument& doc)
    : m_table(std::make_unique<Table>()), m_outer(t_paramListing) {
  m_table->doc = &doc;
  t_paramListing = m_table.get();
}

// The outer table is put back in the destructor's body, before the member m_table is freed, so the
// thread's pointer does not refer to a dead table.
ParamListingScope::~ParamListingScope() { t_paramListing = m_outer; }

// Appends to ids without clearing it. The two debugging modes put their parameters in front of the
// rest.
Err Element::listParams(Arr<ElementId>* ids) {
  if (DebugModeTable::isSet(debugMode::kDeleteAnything) && m_famId.isValid())
    ids->append(ElementId(builtInParam::kDeletable));
  if (DebugModeTable::isSet(debugMode::kListLocked) && !isSymbolElement(this))
    ids->append(ElementId(builtInParam::kLocked));

  // C: what the category offers for the element's kind; U: the user parameters bound to it.
  const ElementId category = getCategoryId();
  // Must live to the end of the function: outside a listing scope, found refers to it.
  OfferedParams own;
  const OfferedParams& found = offeredParamsInScope(*this, m_docAccess, category, &own);
  const qel::Set<ElementId>& offered = found.offered;
  const qel::Set<ElementId>* bound = found.bound;
  // Keeps an id from being listed twice. If the element has a value for an offered parameter, the
  // loops over its values skip the id and the loop over offered adds it.
  auto listed = [&](ElementId id) {
    return offered.contains(id) || (bound && bound->contains(id));
  };

  // Whatever else the element carries a value for, then C, then U, each ascending.
  for (const ParamValueDouble& r : getDoubleParams().getParamSet())
    if (!listed(r.getParamId())) ids->append(r.getParamId());
  for (const ParamValueInt& r : getIntParams().getParamSet())
    if (!listed(r.getParamId())) ids->append(r.getParamId());
  for (const ParamValueAString& r : getAStringParams().getParamSet())
    if (!listed(r.getParamId())) ids->append(r.getParamId());
  for (ElementId id : offered) ids->append(id);
  if (bound)
    for (ElementId id : *bound) ids->append(id);
  return ErrSuccess;
}

// The element's id is answered from the member, as a double here and as an int in getParamInt().
// For this id value may be null when the caller wants just the result code.
Err Element::getParamDouble(ElementId id, double* value) {
  if (id == ElementId(builtInParam::kElementId)) {
    if (value) *value = m_id.asInt();
    return ErrSuccess;
  }
  return getDoubleParams().getParam(id, value);
}

Err Element::getParamInt(ElementId id, int* value) {
  // The special ids set answer and share the exit at the end; other ids leave through the int set.
  // The three symbol ids all give the master symbol's id.
  int answer;
  if (id == ElementId(builtInParam::kElementId))
    answer = m_id.asInt();
  else if (id == ElementId(builtInParam::kLocked))
    answer = m_locked ? 1 : 0;
  else if (id == ElementId(builtInParam::kDeletable))
    // Every element outside a family may be deleted; the family keeps the flag of its
    // members.
    answer = isElementAlwaysDeletableInFamily(this) ? 1 : 0;
  else if (isSymbolIdParam(id))
    answer = getMasterSymbolId().asInt();
  else
    return getIntParams().getParam(id, value);
  if (value) *value = answer;
  return ErrSuccess;
}

Err Element::getParamAString(ElementId id, AString* value) {
  return getAStringParams().getParam(id, value);
}

// "Id" is the element's own id: a value written for it would be stored but never read.

Err Element::setParamDouble(ElementId id, double value) {
  if (id == ElementId(builtInParam::kElementId)) return ErrNotSupported;
  double current;
  Err err = getDoubleParams().getParam(id, &current);
  // Not found means that the element has no value yet, and the parameter is added if it applies.
  // An error of another sort is handed back without a change.
  if (err == ErrNotFound) {
    if (!isParamApplicable(*this, m_docAccess, id)) return ErrNotFound;
    err = getDoubleParamsForWrite().addParam(id, value);
  } else if (err != ErrSuccess) {
    return err;
  } else if (almostEqual(current, value)) {
    // Nearly equal values count as no change: nothing is touched and the old number stays. The
    // comparison is with the stored number, so a series of tiny steps is not lost; once their sum
    // exceeds the tolerance it is stored.
    return ErrSuccess;
  } else {
    err = getDoubleParamsForWrite().setParam(id, value);
  }
  markAtomTouched(AtomType::ElementParam, id.asInt());
  return err;
}

Err Element::setParamInt(ElementId id, int value) {
  if (id == ElementId(builtInParam::kElementId)) return ErrNotSupported;
  if (id == ElementId(builtInParam::kLocked)) {
    // Any nonzero value means locked, so 5 given to a locked element changes nothing.
    if ((value != 0) != m_locked) setLocked(value != 0);
    return ErrSuccess;
  }
  if (id == ElementId(builtInParam::kDeletable)) {
    // Outside a family an element is always deletable and there is no flag to set; a
    // family member's flag is kept by its family.
    if (m_famId.isValid()) setElementAlwaysDeletableInFamily(this, value != 0);
    return ErrSuccess;
  }
  if (isSymbolIdParam(id)) {
    // The value -1 and the present symbol are accepted without effect. Other values go to
    // changeSymbolId(), which does nothing in the base class and is for classes that have a
    // symbol.
    if (value != -1 && ElementId(value) != getSymbolId()) changeSymbolId(ElementId(value));
    return ErrSuccess;
  }
  int current;
  // The same course as for strings below: a missing value is added if the parameter applies, an
  // equal one is left alone, a different one is replaced.
  Err err = getIntParams().getParam(id, &current);
  if (err == ErrNotFound) {
    if (!isParamApplicable(*this, m_docAccess, id)) return ErrNotFound;
    // A value that was not there is a change whatever it is, -1 included.
    err = getIntParamsForWrite().addParam(id, value);
    if (err == ErrSuccess) markAtomTouched(AtomType::ElementParam, id.asInt());
    return err;
  }
  if (err != ErrSuccess) return err;
  // Returning before the write fetch leaves the element untouched and the atom unmarked, so
  // setting the same number again causes no work for dependents.
  if (current == value) return ErrSuccess;
  err = getIntParamsForWrite().setParam(id, value);
  markAtomTouched(AtomType::ElementParam, id.asInt());
  return err;
}

Err Element::setParamAString(ElementId id, const AString& value) {
  if (id == ElementId(builtInParam::kElementId)) return ErrNotSupported;
  AString current;
  Err err = getAStringParams().getParam(id, &current);
  if (err == ErrNotFound) {
    if (!isParamApplicable(*this, m_docAccess, id)) return ErrNotFound;
    // The empty text added is a change like any other.
    err = getAStringParamsForWrite().addParam(id, value);
    if (err == ErrSuccess) markAtomTouched(AtomType::ElementParam, id.asInt());
    return err;
  }
  if (err != ErrSuccess) return err;
  // Zero from compare() means equal text. As with ints, an equal value neither touches the element
  // nor marks the atom.
  if (current.compare(value) == 0) return ErrSuccess;
  err = getAStringParamsForWrite().setParam(id, value);
  markAtomTouched(AtomType::ElementParam, id.asInt());
  return err;
}

// ---------------------------------------------------------------------------------------
// Group memberships

ElementId Element::getGroupElementId(const ARuntimeClass* cls, GroupMembership** membership,
                                     int* index) const {
  // IsKindOf also accepts derived classes, so asking with a base class finds the first membership
  // of that family in array order. The membership handed out still belongs to the element.
  for (int i = 0; i < m_groupMemberships.size(); ++i) {
    GroupMembership* m = m_groupMemberships[i];
    if (m && m->IsKindOf(cls)) {
      if (membership) *membership = m;
      if (index) *index = i;
      return m->getGroupId();
    }
  }
  // The outputs are reset when nothing matches, so callers need not set them beforehand.
  if (membership) *membership = nullptr;
  if (index) *index = -1;
  return ElementId();
}

void Element::addGroupMembership(Owner<GroupMembership>* membership) {
  DBG_ASSERT_MSG(membership && membership->get(), "the group membership is given");
  preTouchElement();
  for (GroupMembership* m : m_groupMemberships) {
    // Compares exact classes, unlike getGroupElementId(): a membership of a derived class and one
    // of its base class can be held side by side. If the one held names group 10 and the one
    // offered names 12, the held one changes to 12.
    if (m->GetRuntimeClass() != (*membership)->GetRuntimeClass()) continue;
    // One membership per class: the one held takes the new group; the offered object stays
    // with its holder.
    if (m->getGroupId() != (*membership)->getGroupId()) m->setGroupId((*membership)->getGroupId());
    return;
  }
  // Ownership passes to the element on this path alone, when it held no membership of that class.
  m_groupMemberships.append(std::move(*membership));
}

void Element::cancelGroupMembership(const GroupMembership& membership) {
  for (int i = 0; i < m_groupMemberships.size(); ++i) {
    GroupMembership* m = m_groupMemberships[i];
    if (m->GetRuntimeClass() != membership.GetRuntimeClass()) continue;
    // With one membership per class, no later entry can match once this one names another group.
    // The search ends and the warning below reports it.
    if (m->getGroupId() != membership.getGroupId()) break;
    preTouchElement();
    // The argument may be the very object removed here, so it must not be used after this line.
    m_groupMemberships.removeAt(i);
    return;
  }
  dbgWarn(__LINE__, __FILE__, "invalid attempt to cancel membership");
}

// ---------------------------------------------------------------------------------------
// Virtual operations: the base behaviour

void Element::dump(ADumpContext& ctx) const { dump(ctx, false); }
ElementId Element::getSymbolId() const { return ElementId(); }
void Element::changeSymbolId(ElementId) {}
// Goes through the virtual getSymbolId(), so a class that overrides that one alone gets the same
// answer from both.
ElementId Element::getMasterSymbolId() const { return getSymbolId(); }
void Element::clearTransientState(ADocument*) {}
// The drawing exporter comes with drawing export; until then there is nothing to hand to.
void Element::exportGRep(GRep* grep, const Exporter& exporter) {
  if (grep) grep->exportTo(exporter);
}
void Element::getOtherElementsToMarkUserTouched(Arr<ElementId>*) const {}
void Element::createControls(ADocument*, Arr<ElementId>*, ElementId) {}

// The caller owns the new object; getOrCreateAndAddBaseGRep() passes it on to the document.
GRep* Element::createBaseGRep() {
  auto* grep = new GRep();
  grep->setObjectType(GElement::kModelObjectType);
  return grep;
}

// The base class draws nothing for a view, yet it still tells whether the element would be visible
// there. A null visible is allowed.
GRep* Element::generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>*) {
  if (visible) *visible = maybeVisible(view);
  return nullptr;
}

void Element::tweakGReps(const DBView*, const qel::Set<ElementId>&) {}
ElementId Element::getCategoryId() const { return ElementId(); }

// The order of the tests matters: a dummy is hidden everywhere, then the view's type may hide the
// element, and the owner view is asked about last. An element without an owner view can be asked
// without a view; a view-specific one needs it. Owned by view 30, it shows in view 30 and not in
// view 31.
bool Element::maybeVisible(const DBView* view) const {
  if (m_dummy) return false;
  if (view && DocumentViews::viewTypeOf(view) == kViewTypeHidesElements) return false;
  if (!isElementViewSpecific()) return true;
  DBG_ASSERT_MSG(view, "visibility is asked in a view");
  return m_ownerDBViewId == DocumentViews::idOf(view);
}

void Element::movePick(const double* const vector, const Pick& pick, Arr<Atom>* atoms) {
  DBG_ASSERT_MSG(pick.getElementId() == m_id, "the pick is of this element");
  // A pick of a part moves nothing here; classes with parts that can be moved on their own
  // override this.
  if (pick.isWholeElement()) move(vector, atoms);
}

Err Element::getPreferredMoveNormVector(const Pick*, double* const, bool*) {
  return ErrNotSupported;
}
// A null helper, here and in the similar getters below, says that the element does not support the
// operation, so callers test for null first.
const MoveHelper* Element::getMoveHelper() const { return nullptr; }
MoveHelper* Element::getMoveHelper() { return nullptr; }
const PasteHelper* Element::getPasteHelper() const { return nullptr; }
PasteHelper* Element::getPasteHelper() { return nullptr; }
Err Element::getWholeElementGeomRef(GeomRef*) const { return ErrFailure; }
bool Element::isPriorityReference(const Pick&) const { return true; }
Element::DialogBarFunc Element::getDialogBarFunc(ADocument*, Element*) { return nullptr; }
Element::SymbolTestFunc Element::getSymbolTestFunc() { return nullptr; }

bool Element::propagateStep(const Atom&, RegenStepRepository*, bool) { return false; }
const RegenHelper* Element::getRegenHelper() const { return nullptr; }
RegenHelper* Element::getRegenHelper() { return nullptr; }

void Element::getAllAtoms(Arr<Atom>* atoms) const {
  // The parameter list borrows this thread's spare list and gives it back, so that walks
  // over many elements allocate none; a nested call finds none spare and makes its own.
  static thread_local Arr<ElementId> spare;
  // Moving the spare out leaves its state open, hence the clear() before use. If something throws
  // before the list is given back, it is simply freed and a later call starts with an empty one.
  Arr<ElementId> params = std::move(spare);
  params.clear();
  if (const_cast<Element*>(this)->listParams(&params) == ErrSuccess)
    for (ElementId id : params) atoms->append(Atom(AtomType::ElementParam, m_id, id.asInt()));
  // Counting through the types relies on the step types being consecutive values from GStepNonBRep
  // to GStepBRepTweak; dump() does the same.
  for (int type = GStepNonBRep; type <= GStepBRepTweak; ++type)
    for (GeomStep* step : m_geomSteps->getGList(static_cast<GStepType>(type)))
      atoms->append(Atom(AtomType::GeomStep, m_id, step->getId()));
  // Atoms that stand for the element as a whole carry the index -1, where the others carry a
  // parameter or step id.
  if (isAtomic()) atoms->append(Atom(AtomType::AtomicElement, m_id, -1));
  atoms->append(Atom(AtomType::AssociatedLevelId, m_id, -1));
  atoms->append(Atom(AtomType::Finish, m_id, -1));
  spare = std::move(params);
}

Err Element::finishOrGetParents(Arr<Atom>*) { return ErrSuccess; }

bool Element::canDeletePick(const Pick& pick, const PickPredicate& predicate) const {
  DBG_ASSERT_MSG(pick.getElementId() == m_id, "the pick is of this element");
  // A predefined element of a family may be protected from deletion.
  if (pick.isWholeElement())
    return famAllowsElementDeletion(ControlledConstDocAccess(m_docAccess), m_id);
  // The predicate is asked about the element by its id and not about the picked part. For a pick
  // of the whole element it is not asked at all, as the family decides.
  return predicate(Pick(m_id));
}

void Element::dump(ADumpContext& ctx, bool full) const {
  ctx << "id = " << m_id << " " << GetRuntimeClass()->name() << "\n";
  for (int type = GStepNonBRep; type <= GStepBRepTweak; ++type) {
    for (GeomStep* step : m_geomSteps->getGList(static_cast<GStepType>(type))) {
      ctx << "   ";
      step->dump(ctx);
      ctx << "\n";
    }
  }
  if (!full) return;
  if (Geometry* geometry = getGeometry())
    geometry->dump(ctx);
  else
    ctx << "No Geometry\n";
  // The memory an element holds: the object itself and its parameter records.
  unsigned long usage = static_cast<unsigned long>(
      GetRuntimeClass()->size() +
      sizeof(ParamValueDouble) * size_t(getDoubleParams().getParamSet().size()) +
      sizeof(ParamValueInt) * size_t(getIntParams().getParamSet().size()) +
      sizeof(ParamValueAString) * size_t(getAStringParams().getParamSet().size()));
  // The figure is the object's size plus one fixed-size record per stored value. The geometry
  // steps and the geometry table are not counted.
  ctx.printf(L"Element memory usage: %lu\n", usage);
  // getGRep() requires an id, so id and document are tested before it is called.
  if (m_id.isValid() && !m_docAccess.compare(nullptr))
    if (GRep* grep = getGRep())
      ctx.printf(L"Model GRep memory usage: %lu\n",
                 static_cast<unsigned long>(grep->GetRuntimeClass()->size()));
}

Err Element::getUnderlyingRefPlane(const SegInPlaneRef& ref, const double* const direction,
                                   const Plane* sketchPlane, Plane* out, Arr<Atom>* atoms) const {
  // Either output may be null: with out null, just the atoms are collected. When the plane cannot
  // be found the function fails before it adds atoms.
  if (!sketchPlane) return ErrFailure;
  ControlledConstDocAccess access(m_docAccess);
  if (out) {
    GLine line;
    if (ref.getSegGivenDimDir(*sketchPlane, direction, access, &line, ElementId()) != ErrSuccess)
      return ErrFailure;
    Vec3 dir{direction[0], direction[1], direction[2]};
    // So short a segment has no usable direction, and the cross product below would have no length
    // to normalise.
    if (line.length() <= 1e-9) {
      // A segment that is a point: the plane through it across the direction.
      out->setArbitraryPlane(line.getStart(), dir);
    } else {
      Vec3 unit;
      // The segment's direction crossed with the sketch normal gives a plane that holds the
      // segment and stands upright on the sketch. For a segment from (0,0,0) to (2,0,0) and the
      // normal (0,0,1) the product is (0,-2,0), its unit (0,-1,0), and the plane is y = 0. A
      // segment along the normal gives a zero product and fails.
      if (!vecUnit(vecCross(vecSub(line.getEnd(), line.getStart()), sketchPlane->getNormal()),
                   unit))
        return ErrFailure;
      out->setArbitraryPlane(line.getStart(), unit);
    }
  }
  if (atoms) ref.addRefLineAtoms(atoms, access, true);
  return ErrSuccess;
}

Err Element::getUnderlyingRefArc(const GeomRef& geomRef, const Plane& plane, GArc* out,
                                 Arr<Atom>* atoms) const {
  // Built as in getUnderlyingRefPlane(): either output may be null, and a failure to find the arc
  // leaves the atoms as they were.
  ArcRef ref(geomRef);
  ControlledConstDocAccess access(m_docAccess);
  if (out) {
    // The graphics library's arcs carry no bound flag: the caller takes the arc as a circle.
    if (ref.getArc(plane, access, out) != ErrSuccess) return ErrFailure;
  }
  if (atoms) ref.addRefAtoms(atoms, access);
  return ErrSuccess;
}

Err Element::getEffectiveSegInPlane(const GeomRef&, const Plane*, ElementId, GLine*, GArc*,
                                    Arr<Atom>*) const {
  return ErrNotSupported;
}

Err Element::toggleRef(const SegInPlaneRef&, Owner<SegInPlaneRef>*, const ADocument*,
                       const double* const) {
  return ErrFailure;
}
Err Element::getRefsToDimensionFrom(bool, const Pick*, Arr<TempDimData>*) { return ErrFailure; }
Err Element::createSelfDims(ADocument*, const Pick*, ElementId, ViewType, OwnerArr<Dimension>*) {
  return ErrFailure;
}
// A class that answers true must also override regenAtomic() and getParentsAtomic(), whose base
// versions stop the program. Its atoms then include AtomicElement in getAllAtoms().
bool Element::isAtomic() const { return false; }
Err Element::regenAtomic() { dbgCrash(__LINE__, __FILE__, "Element::regenAtomic called"); }
void Element::getParentsAtomic(Arr<Atom>*) {
  dbgCrash(__LINE__, __FILE__, "Element::getParentsAtomic called");
}
int Element::onContextMenu() { return 0; }
bool Element::onCommand(CanvasInterface*, const Pick*, int, Editor**, Err*) { return false; }
bool Element::onUpdateCommand(CanvasInterface*, bool, const Pick*, int, ActionUI*) { return false; }

// The result refers to the caller's own string, which must not be null and has to outlive the use
// of the result. The family and symbol names below work the same way, but give empty text.
const AString& Element::getName(AString* name) const {
  *name = AString(L"???");
  return *name;
}

CurveDriver* Element::getCurveDriverForWrite() { return nullptr; }
const CurveDriver* Element::getCurveDriver() const { return nullptr; }
const SketchHelper* Element::getSketchHelper() const { return nullptr; }
SketchHelper* Element::getSketchHelper() { return nullptr; }
const ExtrusionHelper* Element::getExtrusionHelper() const { return nullptr; }
ExtrusionHelper* Element::getExtrusionHelperForWrite() { return nullptr; }
ExtrusionHelper* Element::createDefaultExtrusionHelper() { return nullptr; }
// The helper is neither kept nor deleted here, so it remains the caller's.
void Element::setExtrusionHelper(ExtrusionHelper*) {}
const HeightHelper* Element::getHeightHelper() const { return nullptr; }
HeightHelper* Element::getHeightHelper() { return nullptr; }

AString& Element::getFamilyName(AString* name) const {
  name->clear();
  return *name;
}

AString& Element::getSymbolName(AString* name) const {
  name->clear();
  return *name;
}

// The element table notes elements whose class has its own version of this call and the next, so
// that they are found without walking the whole table.
Err Element::preRegenUpdate(ADocument*) { return ErrSuccess; }
void Element::postRegenUpdate(ADocument*, Err, const qel::Set<ElementId>&) {}
bool Element::validateElementNewNameString(ADocument*, const AString&, StdMessage&) { return true; }
Err Element::makeConsistentGivenSet(ADocument* doc, const qel::Set<ElementId>& ids) {
  return makeElementFamilyConsistent(this, doc, ids);
}
const GroupHelper* Element::getGroupHelper() const { return nullptr; }
GroupHelper* Element::getGroupHelper() { return nullptr; }
