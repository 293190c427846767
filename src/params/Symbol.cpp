/*
 * Gives type elements their shared behaviour: a type keeps its name in a separate owned record,
 * beside a colour and a render style id. Changes to the name go through getSymbolInfoForWrite,
 * which pre-touches the element before handing the record out. Reads accept a type without a
 * record and give an empty name. getParamAString and makeSymbolName both join family and type
 * names, with different separators. The family, slave and post-add operations are neutral defaults
 * that a derived type can override.
 */
#include "params/Symbol.h"

#include "family/FamilyBase.h"
#include "model/DocumentViews.h"
#include "model/JournalGates.h"
#include "params/ParamId.h"
#include "regen/GeomStep.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"
#include "vospin/GRep.h"

namespace {

constexpr ElementId kTypeNameParam(-1002001);
constexpr ElementId kFamilyNameParam(-1002002);
// The view kind in which types that are their own master show.
constexpr int kFamilyViewType = 7;
// Journals older than this list types by their own name only.
constexpr const char* kFamilyInTypeNamesVersion = "1.026";

} // namespace

IMPLEMENT_SERIAL(SymbolInfo, AObject)

ADDTable SymbolInfo::describe() { return ADDTable(1).field<&SymbolInfo::m_name>("m_name"); }

SymbolInfo::~SymbolInfo() = default;

// ---------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(Symbol, Element)

ADDTable Symbol::describe() {
  return ADDTable(2)
      .field<&Symbol::m_symbolInfo>("m_symbolInfo")
      .field<&Symbol::m_color>("m_color")
      .field<&Symbol::m_renderStyleId>("m_renderStyleId");
}

Symbol::Symbol() { setSymbolInfo(new SymbolInfo()); }

Symbol::Symbol(const ControlledDocAccess& access) : Element(access) {
  setSymbolInfo(new SymbolInfo());
}

Symbol::~Symbol() = default;

SymbolInfo* Symbol::getSymbolInfoForWrite() {
  preTouchElement();
  // A stream that left the record out still gives a type with a name record.
  if (!m_symbolInfo) m_symbolInfo.reset(new SymbolInfo());
  return m_symbolInfo.get();
}

void Symbol::setSymbolInfo(SymbolInfo* info) {
  preTouchElement();
  // Handing in the record already held must change nothing, since the owner would otherwise be
  // reset to the object it is replacing.
  if (info != m_symbolInfo.get()) m_symbolInfo.reset(info);
}

// The argument may refer to the name inside this type's own record, so the text is copied before
// the pre-touch and the write can affect it.
void Symbol::setName(const AString& name) {
  AString copy = name;
  getSymbolInfoForWrite()->m_name = copy;
}

void Symbol::reName(const AString& name) {
  setName(AString(name));
  // The index of a GeomStep atom is a geometry step id, so this touch names one step of this type.
  // setName on its own marks no atom.
  markAtomTouched(AtomType::GeomStep, getGeomSteps().firstBRepGStep());
}

void Symbol::setRenderStyleId(ElementId id) {
  preTouchElement();
  m_renderStyleId = id;
}

GRep* Symbol::createBaseGRep() { return new GSymbol(); }

bool Symbol::maybeVisible(const DBView* view) const {
  if (!view) return false;
  if (DocumentViews::viewTypeOf(view) != kFamilyViewType) return false;
  return getMasterSymbolId() == id();
}

void Symbol::move(const double* const, Arr<Atom>*) {}

void Symbol::dump(ADumpContext& ctx, bool full) const {
  Element::dump(ctx, full);
  AString name;
  ctx << AString::format(L"   name=%s\n", getName(&name).c_str()).astr();
}

// The result is the caller's own string, filled here, so it lives as long as that string and
// `name` must not be null.
const AString& Symbol::getName(AString* name) const {
  if (m_symbolInfo)
    *name = m_symbolInfo->m_name;
  else
    name->clear();
  return *name;
}

// A null `value` is allowed for the three name parameters: the call then only reports that the
// type answers them. Other ids go to Element. For family "Door" and type "A" the combined
// parameter reads "Door: A".
Err Symbol::getParamAString(ElementId paramId, AString* value) {
  AString type, family;
  if (paramId == kTypeNameParam) {
    getName(&type);
    if (value) *value = type;
    return ErrSuccess;
  }
  if (paramId == kFamilyNameParam) {
    getFamilyName(&family);
    if (value) *value = family;
    return ErrSuccess;
  }
  if (paramId == ElementId(builtInParam::kFamilyAndType)) {
    getFamilyName(&family);
    getName(&type);
    if (value) *value = AString::format(L"%s: %s", family.c_str(), type.c_str());
    return ErrSuccess;
  }
  return Element::getParamAString(paramId, value);
}

FamilyBase* Symbol::getFamily() const { return nullptr; }
FamilyBase* Symbol::getFamilyBase() const { return nullptr; }
bool Symbol::isASlave() const { return false; }
bool Symbol::canCreateCopy() { return true; }

Symbol* Symbol::createIdenticalSymbol() {
  Owner<Symbol> copy = copyObjectAs<Symbol>(*this);
  DBG_ASSERT_MSG(copy, "the type is copied");
  return copy.release();
}

void Symbol::postDocAdd(StyleSettings*, bool) {}

// With the family, "Single" and "36" give "Single : 36", while equal names such as "Slab" and
// "Slab" give just "Slab". The blank before the colon sets this text apart from the combined
// parameter in getParamAString, so the two are not interchangeable.
void makeSymbolName(Symbol* symbol, bool withFamily, AString* out) {
  AString type;
  symbol->getName(&type);
  // While an older journal plays, the plain type name is given even when the family is asked for,
  // so that names match those the journal holds.
  if (!withFamily || JournalGates::filePlayingIsOlderThan(AString(kFamilyInTypeNamesVersion))) {
    *out = type;
    return;
  }
  AString family;
  // A type without a family object can still name its family through getFamilyName.
  if (FamilyBase* base = symbol->getFamilyBase())
    family = base->getName();
  else
    symbol->getFamilyName(&family);
  if (family.compare(type) != 0)
    *out = AString::format(L"%s : %s", family.c_str(), type.c_str());
  else
    *out = type;
}
