// The document object: construction of a new project and of a document to be read, the
// hooks around storing and loading, and the document's side of elements, records, views,
// transactions, failures, regeneration and editing episodes.

#include "model/ADocument.h"

#include "kelgar/GeomTable.h"
#include "model/ADocWarnings.h"
#include "model/ADocumentFailure.h"
#include "model/AppearanceInfo.h"
#include "model/BuildingModules.h"
#include "model/DocHook.h"
#include "model/DocumentCanvases.h"
#include "model/DocumentExchange.h"
#include "model/DocumentHistory.h"
#include "model/DocumentViews.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "model/ElementHistory.h"
#include "model/ShellDocument.h"
#include "params/CategoryParamTracking.h"
#include "params/CategoryTable.h"
#include "params/CategoryTracking.h"
#include "params/NewItemNumber.h"
#include "params/ProcessTables.h"
#include "params/ProjectStyles.h"
#include "params/SymbolIdMgr.h"
#include "regen/ElemDep.h"
#include "regen/GeomRef.h"
#include "regen/GeomStep.h"
#include "regen/RegenDriver.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Debug.h"
#include "tarnel/Options.h"
#include "tarnel/Persistence.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/DisplayInfo.h"
#include "vospin/GFilter.h"
#include "vospin/StyleSettings.h"

#include <string>

namespace {

// The data version of the document's stored form.
constexpr uint32_t kDocumentVersion = 123;

/// Sets a flag for its lifetime and puts the old value back on every path.
class FlagSetter {
public:
  // The old value is saved by the initializer before the body overwrites the flag. Setters can
  // therefore be nested: an inner one puts back what the outer one had set.
  FlagSetter(bool& flag, bool value) : m_flag(flag), m_saved(flag) { flag = value; }
  ~FlagSetter() { m_flag = m_saved; }
  FlagSetter(const FlagSetter&) = delete;
  FlagSetter& operator=(const FlagSetter&) = delete;

private:
  // A reference, so the flag has to outlive the setter.
  bool& m_flag;
  bool m_saved;
};

/// Walks every element, family members of other families included.
template <class F> void forEveryElement(const ADocument& doc, F&& fn) {
  // The function gets the iterator rather than the element, so it can ask for whatever the
  // iterator offers.
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  for (doc.getElemTable().initIter(&it); !it.isDone(); it.increment()) fn(it);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Runtime class and stored form

// Written out rather than through IMPLEMENT_SERIAL: the constructor is private, and reading
// creates the document through its own creation function.
const ARuntimeClass& ADocument::classInfo() {
  static const ARuntimeClass c("ADocument", sizeof(ADocument), ARuntimeClass::Shape::Object,
                               &ADocument::createForReading, &AObject::classInfo,
                               &ADocument::describe);
  return c;
}
ZOLMO_REGISTER_CLASS(ADocument)

ADDTable ADocument::describe() {
  // Only these fields are stored. Working parts such as the undo manager, the canvases and the
  // dependency graph are made by the constructor, which also runs for a document being read, and
  // postRead then ties the stored parts to them.
  return ADDTable(kDocumentVersion)
      .field<&ADocument::m_elemTable>("m_elemTable")
      .field<&ADocument::m_appInfoArr>("m_appInfoArr")
      .field<&ADocument::m_aunits>("m_aunits")
      .field<&ADocument::m_ownerFamilyId>("m_ownerFamilyId")
      .field<&ADocument::m_pStyleSettings>("m_pStyleSettings")
      .field<&ADocument::m_pHistory>("m_pHistory")
      .field<&ADocument::m_corruptDocument>("m_corruptDocument")
      .postRead<&ADocument::postRead>();
}

// The null shell keeps the constructor from calling onNewDocument, so the stream fills a document
// without starter content. The units given here are only a start, as m_aunits is a stored field.
AObject* ADocument::createForReading() { return new ADocument(nullptr, UT_Imperial); }

void ADocument::postRead(uint32_t storedVersion) {
  // A stream that lacks a part still gives a document that keeps its invariants.
  if (!m_elemTable) m_elemTable.reset(new ElemTable());
  // A replacement made here has no id source yet; the attach that follows gives it one, the same
  // as a table that was read.
  if (!m_pStyleSettings) m_pStyleSettings.reset(new StyleSettings());
  // The style tables take their ids from the table read with them, and the category table
  // is wiring of this document: neither is stored.
  m_pStyleSettings->attach(&m_elemTable->identifierSource(),
                           Owner<CategoryTableInterface>(new CategoryTable(this)));
  // The style tables answer for defaults they lack from the constant rows.
  installFindDefaultFunctions(&m_aunits, m_pStyleSettings.get());
  std::vector<Owner<AppInfo>>& records = m_appInfoArr.slots();
  // Empty slots go first, because the loop below and the walks over the records elsewhere use each
  // entry without a null test.
  std::erase_if(records, [](const Owner<AppInfo>& r) { return !r; });
  for (size_t i = 0; i < records.size(); ++i) {
    records[i]->setADoc(this);
    // Each record is compared with those before it, so with types 26, 4, 26 the third one meets
    // the first and the read fails. Records are looked up by type, which needs each type to be
    // there at most once.
    for (size_t j = 0; j < i; ++j)
      if (records[j]->getInfoType() == records[i]->getInfoType())
        throw Archive::Exception("the document holds two records of type " +
                                 std::to_string(records[i]->getInfoType()));
  }
  if (auto* categories = getAppInfoAs<CategoryTracking>(this, AIT_CategoryTracking))
    categories->checkStoredIds(*this);
  // The upgrade reaches the document through the elements' tokens, and runs (with the
  // regeneration that closes it) while the document counts as loading.
  forEveryElement(*this,
                  [this](ElemRecIterAll& it) { it.getElement()->getDocAccess().setDoc(this); });
  FlagSetter loading(m_loading, true);
  // The constructor makes the exchange part, which brings an older form up to date. Without that
  // part there is no upgrade, and the stored version is checked against kDocumentVersion instead.
  if (m_pExchange)
    m_pExchange->upgradeDocument(static_cast<int32_t>(storedVersion));
  else
    DocumentExchange::refuseOtherVersions(static_cast<int32_t>(storedVersion),
                                          static_cast<int32_t>(kDocumentVersion));
}

// ---------------------------------------------------------------------------------------
// Creation and destruction

ADocument::ADocument(ShellDocument* shellDocument, UnitsType units)
    : m_dbViewIdForNextWindow(ElementId()), m_pMFCDoc(shellDocument), m_ownerFamilyId(ElementId()) {
  initProcessTables();
  m_elemTable.reset(new ElemTable());
  // The undo manager has to exist before the units are set below, since getAUnitsForWrite calls
  // preTouchDoc, which goes straight to it.
  m_pUndoMgr.reset(createUndoMgr(this));
  m_pViews = DocumentViews::make(this);
  AUnits& aunits = getAUnitsForWrite();
  // Any units type other than imperial gets the millimetre settings; the angle settings after the
  // branch are the same for both.
  if (units == UT_Imperial) {
    aunits.setDisplayUnitsType(DUT_FeetFractionalInches);
    aunits.setDisplayAccuracy(5);
  } else {
    aunits.setDisplayUnitsType(DUT_Millimeters);
    aunits.setDisplayAccuracy(2);
  }
  aunits.setAngleDisplayUnitsType(ADUT_DecimalDegrees);
  aunits.setAngleDisplayAccuracy(2);
  aunits.setRiseRunOrAngleType(RRA_Angle);
  m_pCanvases = DocumentCanvases::make(this);
  m_pExchange = DocumentExchange::make(this);
  // The style tables keep the element table's id source, so the element table must have been made
  // by now.
  m_pStyleSettings.reset(new StyleSettings(&m_elemTable->identifierSource(),
                                           Owner<CategoryTableInterface>(new CategoryTable(this))));
  m_pRegenStepRepository.reset(createRegenStepRepository());
  m_pElemDep.reset(createElemDep());
  m_pDocFailure.reset(new ADocumentFailure(this));
  m_pDocHook.reset(new DocHook(this));
  // Comes last because filling a new project uses nearly every part made above: the step
  // repository, the views, the undo manager and the style tables. The document counts as loading
  // until this is done, even if it throws.
  if (shellDocument) {
    FlagSetter loading(m_loading, true);
    onNewDocument();
  }
}

ADocument::~ADocument() {
  // Nothing may reach the shell while the document is torn down.
  m_pMFCDoc = nullptr;
  // The parts go in this written order, not in the reverse order of their declaration, so a new
  // part needs its place here. The style tables, for one, hold the element table's id source and
  // are released before that table.
  m_pHistory.reset();
  m_pDocHook.reset();
  m_pViews.reset();
  m_pUndoMgr.reset();
  m_pDocFailure.reset();
  m_pElemDep.reset();
  m_pRegenStepRepository.reset();
  m_pStyleSettings.reset();
  m_elemTable.reset();
  m_pExchange.reset();
  m_pCanvases.reset();
  m_appInfoArr.clear();
  UndoMgrInterface::documentDestroyed(this);
}

ADocument* ADocument::createADocument(ShellDocument* shellDocument, UnitsType units) {
  return new ADocument(shellDocument, units);
}

// Takes the pointer by reference so that the caller's own variable becomes null; a null document
// is fine, since delete ignores it.
void ADocument::destroyADocument(ADocument*& document) {
  delete document;
  document = nullptr;
}

// Fills a new project in stages: the records, the styles, the content of the building modules and
// a first regeneration. It needs the parts the constructor makes, which is why that calls it at
// its very end.
void ADocument::onNewDocument() {
  clearRegenSteps();
  // The records of a new project, in this order, each only when missing.
  getOrCreateAppInfo<AppearanceInfo>(this, AIT_AppearanceInfo);
  if (m_pViews) m_pViews->addNewProjectRecords();
  if (m_pExchange) m_pExchange->addNewProjectRecords();
  getOrCreateAppInfo<CategoryParamTracking>(this, AIT_CategoryParamTracking);
  getOrCreateAppInfo<ADocWarnings>(this, AIT_ADocWarnings);
  getOrCreateAppInfo<CategoryTracking>(this, AIT_CategoryTracking);
  getOrCreateAppInfo<NewItemNumber>(this, AIT_NewItemNumber);
  // The units chosen in the constructor are passed along, so they have to be set before this.
  initNewDocumentStyles(m_aunits, getStyleSettingsForWrite());
  // A module that does not offer its function leaves the document without its content.
  if (!buildingModules::onNewDocumentMauvel(this, m_pMFCDoc))
    dbgWarn(__LINE__, __FILE__, "building module function not found", "onNewDocumentMauvel");
  if (!buildingModules::onNewDocumentBrisko(this, m_pMFCDoc))
    dbgWarn(__LINE__, __FILE__, "building module function not found", "onNewDocumentBrisko");
  // The modules give a new project its default types registry; the readers of the defaults
  // rely on one existing, so a document the modules left without it still gets an empty one.
  getOrCreateAppInfo<SymbolIdMgr>(this, AIT_SymbolIdMgr);
  // Must come before regenerate, because this first regeneration is run with no transaction opened
  // around it.
  m_pUndoMgr->allowRegenOutsideUndo();
  Err first = regenerate();
  DBG_ASSERT_MSG(first == ErrSuccess, "a new document regenerates without failure");
}

// ---------------------------------------------------------------------------------------
// Storing and loading

void ADocument::preStoreDocument() {
  if (m_pMFCDoc) m_pMFCDoc->saveOpenWindowStates(this);
}

// Binds a document that was read to its shell in a fixed order: element tokens, shell pointer,
// linked instances, dependency graph and at last the windows. The document counts as loading the
// whole time.
void ADocument::postLoadDocument(ShellDocument* shellDocument, bool openAllWindows) {
  FlagSetter loading(m_loading, true);
  forEveryElement(*this,
                  [this](ElemRecIterAll& it) { it.getElement()->getDocAccess().setDoc(this); });
  m_pMFCDoc = shellDocument;
  if (!buildingModules::reloadLinkedInstances(this))
    dbgCrash(__LINE__, __FILE__, "reloadLinkedInstances not found");
  // The graph is never stored: built here, as every read document is bound, so that the
  // first edit, deletion or merge step does not pay for it.
  getUpdatedElemDep(this);
  // Windows are reopened only for a shell that has finished loading. The binding above is done in
  // every case, so a document without a shell is still complete.
  if (!m_pMFCDoc || !m_pMFCDoc->isDoneLoading()) return;

  Options& options = Options::instance();
  // A local guard puts the option back however the function is left. The old value is read into it
  // before the pause below is set, so a pause that was already on stays on.
  struct RestoreOption {
    Options& options;
    bool saved;
    ~RestoreOption() { options.pauseOpenViewsWarning(saved); }
  } restore{options, options.isOpenViewsWarningPaused()};
  options.pauseOpenViewsWarning(true);
  m_pMFCDoc->reopenSavedWindows(this, openAllWindows);
}

// ---------------------------------------------------------------------------------------
// Element table

Element* ADocument::getElement(ElementId id) const { return m_elemTable->getElement(id); }
bool ADocument::isElementValid(ElementId id) const { return m_elemTable->isElementValid(id); }
GRep* ADocument::getGRep(ElementId id) const { return m_elemTable->getGRep(id); }
const ElemRec* ADocument::getElemRec(ElementId id) const { return m_elemTable->getElemRec(id); }
ElemRec& ADocument::getElemRecForWrite(ElementId id) { return m_elemTable->getElemRecForWrite(id); }
const ElemTable& ADocument::getElemTable() const { return *m_elemTable; }
// Hands the table out without a preTouchDoc, unlike the write access to the units and the style
// tables.
ElemTable& ADocument::getElemTableForWrite() { return *m_elemTable; }

// Returns the iterator it was given, so that a caller can set it up and use it in one expression;
// the caller keeps it.
ElemRecIter* ADocument::initElemRecIter(ElemRecIter* iter) const {
  m_elemTable->initIter(iter);
  return iter;
}
ElemRecIterNoSymbols* ADocument::initElemRecIterNoSymbols(ElemRecIterNoSymbols* iter) const {
  m_elemTable->initIter(iter);
  return iter;
}
ElemRecIterSymbols* ADocument::initElemRecIterSymbols(ElemRecIterSymbols* iter) const {
  m_elemTable->initIter(iter);
  return iter;
}

IdentifierSource& ADocument::identifierSource() { return m_elemTable->identifierSource(); }

ElementId ADocument::reserveSequentialIds(unsigned n) {
  return m_elemTable->reserveSequentialIds(n);
}

// ---------------------------------------------------------------------------------------
// Owned parts

ModScope* ADocument::getModScope() { return m_pCanvases ? m_pCanvases->getModScope() : nullptr; }
// Null when the document has no exchange part, so callers have to test the result.
Clipboard* ADocument::getClipboard() const {
  return m_pExchange ? m_pExchange->getClipboard() : nullptr;
}
const UndoMgrInterface* ADocument::getUndoMgr() const { return m_pUndoMgr.get(); }
UndoMgrInterface* ADocument::getUndoMgrForWrite() const { return m_pUndoMgr.get(); }
RegenStepRepository* ADocument::getRegenStepRepository() { return m_pRegenStepRepository.get(); }
GraphicsMgr* ADocument::getGraphicsMgr() { return m_pViews ? m_pViews->getGraphicsMgr() : nullptr; }
const ElemDep* ADocument::getElemDep() const { return m_pElemDep.get(); }
ElemDep* ADocument::getElemDepForWrite() { return m_pElemDep.get(); }
ADocumentFailure* ADocument::getDocFailure() const { return m_pDocFailure.get(); }

// Brings the graph up to date on each call before handing it out, whereas getElemDep gives it as
// the last update left it. The document keeps ownership.
ElemDep* getUpdatedElemDep(ADocument* doc) {
  ElemDep* graph = doc->getElemDepForWrite();
  graph->update(doc);
  return graph;
}

// ---------------------------------------------------------------------------------------
// Units, style tables, owner family, flags

void ADocument::preTouchDoc() const { m_pUndoMgr->preTouchDoc(); }

// The touch happens as the reference is handed out. A caller that keeps the reference and writes
// again later gets no second touch, so the setters below ask anew each time.
AUnits& ADocument::getAUnitsForWrite() {
  preTouchDoc();
  return m_aunits;
}

UnitsType ADocument::getUnitsType() const { return m_aunits.getUnitsType(); }
DisplayUnitsType ADocument::getDisplayUnitsType() const { return m_aunits.getDisplayUnitsType(); }
int ADocument::getDisplayAccuracy() const { return m_aunits.getDisplayAccuracy(); }
AngleDisplayUnitsType ADocument::getAngleDisplayUnitsType() const {
  return m_aunits.getAngleDisplayUnitsType();
}
int ADocument::getAngleDisplayAccuracy() const { return m_aunits.getAngleDisplayAccuracy(); }
void ADocument::setDisplayUnitsType(DisplayUnitsType type) {
  getAUnitsForWrite().setDisplayUnitsType(type);
}
void ADocument::setDisplayAccuracy(int accuracy) {
  getAUnitsForWrite().setDisplayAccuracy(accuracy);
}
void ADocument::setAngleDisplayUnitsType(AngleDisplayUnitsType type) {
  getAUnitsForWrite().setAngleDisplayUnitsType(type);
}
void ADocument::setAngleDisplayAccuracy(int accuracy) {
  getAUnitsForWrite().setAngleDisplayAccuracy(accuracy);
}

const StyleSettings& ADocument::getStyleSettings() const { return *m_pStyleSettings; }

// Const although it gives write access: the tables hang on a pointer, and preTouchDoc is const as
// well.
StyleSettings* ADocument::getStyleSettingsForWrite() const {
  preTouchDoc();
  return m_pStyleSettings.get();
}

void ADocument::setOwnerFamilyId(ElementId id) {
  // Touched before the assignment, while the old value is still in place; the same order holds in
  // setDocumentCorrupt.
  preTouchDoc();
  m_ownerFamilyId = id;
}

void ADocument::setDocumentCorrupt(bool corrupt) {
  preTouchDoc();
  m_corruptDocument = corrupt;
}

// Works like FlagSetter, but for the document's user flag and through its setter. The old value is
// saved first, so nested setters unwind to the value each one found.
UserChangeSetter::UserChangeSetter(ADocument* doc, bool value)
    : m_pDoc(doc), m_saved(doc->m_userChanging) {
  doc->setIsUserChanging(value);
}

UserChangeSetter::~UserChangeSetter() { m_pDoc->setIsUserChanging(m_saved); }

// ---------------------------------------------------------------------------------------
// Shell forwarding and diagnostics

void ADocument::updateAllViews(Canvas* sender, long hint, AObject* object) {
  if (!m_pMFCDoc) return;
  m_pMFCDoc->updateAllViewsFrom(sender, hint, object);
}

// Without a shell nobody can be asked, and the answer is 1, which in the MFC convention lets the
// closing go on.
int ADocument::saveModified() { return m_pMFCDoc ? m_pMFCDoc->SaveModified() : 1; }

void ADocument::onCloseDocument() {
  if (m_pMFCDoc) m_pMFCDoc->OnCloseDocument();
}

// Only warns, once for each transient or dummy element found; it neither stops nor changes
// anything.
void ADocument::assertNoTransients() const {
  forEveryElement(*this, [](ElemRecIterAll& it) {
    Element* e = it.getElement();
    if (e->isTransient() || e->isDummy())
      dbgWarn(__LINE__, __FILE__, "no transient elements are allowed at this point");
  });
}

void ADocument::debugElements(ADumpContext& ctx) const {
  forEveryElement(*this, [&ctx](ElemRecIterAll& it) { it.getElement()->dump(ctx, false); });
}

void ADocument::debugElements() const {
  debugElements(ADumpContext::stdOut(true));
  debugElements(ADumpContext::stdOut(false));
}

// ---------------------------------------------------------------------------------------
// Regeneration: the document holds the pending steps; the driver is regeneration's own.

void ADocument::markAtomTouched(const Atom& atom) { RegenDriver::markAtomTouched(this, atom); }

void ADocument::markAtomTouched(AtomType type, ElementId id, int index) {
  markAtomTouched(Atom(type, id, index));
}

void ADocument::markAtomFixed(const Atom& atom) { RegenDriver::markAtomFixed(this, atom); }

void ADocument::markAtomFixed(AtomType type, ElementId id, int index) {
  markAtomFixed(Atom(type, id, index));
}

// The step is passed as a raw pointer to the repository, which takes it together with read access
// to this document.
Err ADocument::addStepToRegen(RegenStep* step) {
  DBG_ASSERT_MSG(m_pRegenStepRepository, "the document has its step repository");
  return m_pRegenStepRepository->addStep(step, ControlledConstDocAccess(this));
}

void ADocument::clearRegenSteps() {
  DBG_ASSERT_MSG(m_pRegenStepRepository, "the document has its step repository");
  m_pRegenStepRepository->clear();
}

// A document without a repository has no pending steps either, so it counts as clean.
bool ADocument::isRegenStepRepositoryClean() const {
  return !m_pRegenStepRepository || m_pRegenStepRepository->getNumSteps() == 0;
}

// The old repository is released rather than deleted and belongs to the caller from here on, while
// the document owns the new one. Passing null leaves the document without one, and adding or
// clearing steps then fails the assertion until another is swapped in.
RegenStepRepository* ADocument::swapRegenStepRepositories(RegenStepRepository* repository) {
  RegenStepRepository* previous = m_pRegenStepRepository.release();
  m_pRegenStepRepository.reset(repository);
  return previous;
}

Err ADocument::regenerate(const qel::Closure1<Element*, bool>* filter) {
  return RegenDriver::regenerate(this, filter);
}

Err ADocument::regenerateAndUpdateTempElements(ElementId viewId) {
  return RegenDriver::regenerateAndUpdateTempElements(this, viewId);
}

Err ADocument::getAffectedAtoms(Arr<Atom>* atoms, Arr<ElementId>* elements,
                                Arr<ElementId>* constrainedElements) {
  return RegenDriver::getAffectedAtoms(this, atoms, elements, constrainedElements);
}

Err ADocument::getAffectedAtomsForMove(const Arr<Pick*>& picks, Arr<Atom>* atoms,
                                       Arr<ElementId>* elements,
                                       Arr<ElementId>* constrainedElements) {
  return RegenDriver::getAffectedAtomsForMove(this, picks, atoms, elements, constrainedElements);
}

void ADocument::debugSteps() const {
  debugSteps(ADumpContext::stdOut(true), false);
  debugSteps(ADumpContext::stdOut(false), false);
}

void ADocument::debugStepsSorted() const {
  debugSteps(ADumpContext::stdOut(true), true);
  debugSteps(ADumpContext::stdOut(false), true);
}

void ADocument::debugSteps(ADumpContext& ctx, bool sorted) const {
  RegenDriver::debugSteps(this, ctx, sorted);
}

// Without views there is nothing to hold back, and updates count as enabled.
bool ADocument::disableViewUpdates() { return m_pViews ? m_pViews->disableUpdates() : true; }

void ADocument::setViewUpdatesEnabled(bool on) {
  if (m_pViews) m_pViews->setUpdatesEnabled(on);
}

// ---------------------------------------------------------------------------------------
// Adding, replacing, copying and deleting elements

void ADocument::addElement(Element* element, ElementId id) {
  OwnerArr<Element> one;
  // The one-element list takes ownership of the element. The raw pointer is still used below,
  // because the element lives on in the table and has its id by then.
  one.append(element);
  addElements(&one, id);
  registerElementForUserChange(element->id());
}

void ADocument::addElements(OwnerArr<Element>* elements, ElementId firstId) {
  Arr<Element*> added;
  // The pointers are copied first, since the list gives its elements away in the add. They are
  // needed afterwards to check that each one is found under its id.
  for (Element* e : *elements) added.append(e);
  ElementId first;
  internalAddElements(elements, firstId, &first);
  Arr<ElementId> ids;
  // The ids are taken to be consecutive: with first at 40, three elements have 40, 41 and 42. The
  // assertion below checks this for each of them.
  for (int k = 0; k < added.size(); ++k) ids.append(ElementId(first.asInt() + k));
  // The views are told about the whole batch in one call, before any record hears of a single
  // element.
  updateDBViews(ids, Arr<ElementId>(), nullptr);
  for (int k = 0; k < ids.size(); ++k) {
    DBG_ASSERT_MSG(getElement(ids[k]) == added[k], "each added element is found under its new id");
    registerElementForUserChange(ids[k]);
    // A record may add records while it is told: walk by index.
    for (int r = 0; r < m_appInfoArr.size(); ++r) m_appInfoArr[r]->onElementAddition(ids[k], this);
  }
}

void ADocument::internalAddElement(Element* element, ElementId id) {
  OwnerArr<Element> one;
  one.append(element);
  internalAddElements(&one, id, nullptr);
}

void ADocument::internalAddElements(OwnerArr<Element>* elements, ElementId firstId,
                                    ElementId* firstOut) {
  // An invalid first id means that the caller leaves the numbering to the table. A valid one is
  // spelled out as a list: 100 with three elements gives 100, 101 and 102.
  if (!firstId.isValid()) {
    // The cast selects the overload that takes a list of ids; the null says there is none.
    internalAddElements(elements, static_cast<Arr<ElementId>*>(nullptr), firstOut);
    return;
  }
  Arr<ElementId> ids;
  for (int k = 0; k < elements->size(); ++k) ids.append(ElementId(firstId.asInt() + k));
  internalAddElements(elements, &ids, firstOut);
}

void ADocument::internalAddElements(OwnerArr<Element>* elements, Arr<ElementId>* ids,
                                    ElementId* firstOut) {
  // Copied before the table takes the elements over, for the views and the first id below.
  Arr<Element*> added;
  for (Element* e : *elements) added.append(e);
  m_elemTable->addElements(elements, this, ids);
  if (m_pViews)
    for (Element* e : added) m_pViews->onElementAdded(e);
  // Read after the add, when the element has its final id; an empty list reports an invalid id.
  if (firstOut) *firstOut = added.isEmpty() ? ElementId() : added[0]->id();
}

void ADocument::addSymbol(Element* element, ElementId id) {
  // The table comes first, because the id read on the next line is settled there.
  m_elemTable->addSymbol(element, this, id);
  ElementId added = element->id();
  // The step index is -1 when the element has no such step. Otherwise just the first of them is
  // marked as touched, which gives the regeneration its starting point.
  int firstBRep = element->getGeomSteps().firstBRepGStep();
  if (firstBRep != -1) markAtomTouched(AtomType::GeomStep, added, firstBRep);
  registerElementForUserChange(added);
  for (int r = 0; r < m_appInfoArr.size(); ++r) m_appInfoArr[r]->onElementAddition(added, this);
}

void ADocument::addGRep(ElementId id, GRep* grep) { m_elemTable->addGRep(id, grep); }

// The records hear of the change once the new record is in the table, so a look-up of the id gives
// them the new state. The notify flag goes to the table and also decides whether the views are
// updated; internalReplaceElement leaves the views alone in either case.
void ADocument::replaceElement(ElementId id, ElemRec* newRecord, Owner<ElemRec>* oldRecord,
                               bool notify) {
  m_elemTable->replaceElement(id, newRecord, oldRecord, this, notify);
  noteElementChanging(id);
  if (notify) updateDBViews(Arr<ElementId>{id}, Arr<ElementId>(), nullptr);
}

void ADocument::noteElementChanging(ElementId id) {
  // While notices are switched off the records hear nothing, and nothing is kept to be told later.
  if (!m_elementChangeNotices) return;
  for (AppInfo* record : m_appInfoArr)
    if (record) record->onElementChanging(id);
}

void ADocument::internalReplaceElement(ElementId id, ElemRec* newRecord, Owner<ElemRec>* oldRecord,
                                       bool notify) {
  m_elemTable->replaceElement(id, newRecord, oldRecord, this, notify);
  noteElementChanging(id);
}

Err ADocument::onElementSetTransient(ElementId id) {
  // An invalid id is no error: no record is told and the call succeeds.
  if (!id.isValid()) return ErrSuccess;
  for (int r = 0; r < m_appInfoArr.size(); ++r) m_appInfoArr[r]->onElementSetTransient(id, this);
  return ErrSuccess;
}

void ADocument::deleteElementAndChildren(ElementId id) {
  deleteElementsAndChildren(Arr<ElementId>{id});
}

// Works in phases: find everything that must go, let the related survivors adjust, tell the
// records, delete, and finally update the sketches. The survivors and the records come before the
// deletion so that they can still look at the dying elements.
void ADocument::deleteElementsAndChildren(const Arr<ElementId>& request) {
  qel::Set<ElementId> closure, related;
  Arr<ElementId> dying;
  {
    // What follows from a deletion is not the user's own change, so the flag is off for this
    // block. The braces end it before the deletion itself, which has to see the caller's flag
    // again.
    UserChangeSetter notTheUser(this, false);
    computeDeletionClosure(request, &closure, &related);
    for (ElementId id : closure) dying.append(id);
    qel::Closure1<ElementId, bool> isDying(
        [&closure](ElementId id) { return closure.contains(id); });
    for (ElementId id : related) {
      Element* survivor = getElement(id);
      // A related id need not lead to an element; those that do not are passed over.
      if (!survivor) continue;
      Arr<ElementId> changed;
      // Collects the ids changed while this one survivor adjusts. A survivor may change only
      // itself, and any other id gives a single warning for it, after which the deletion goes on.
      m_pUndoMgr->startCollectingElements(&changed);
      survivor->updateForDeletion(isDying, this);
      m_pUndoMgr->finishCollectingElements();
      for (ElementId c : changed)
        if (c != id) {
          dbgWarn(__LINE__, __FILE__, "UpdateForDeletion modified more than this");
          break;
        }
    }
  }
  {
    UserChangeSetter notTheUser(this, false);
    for (int r = 0; r < m_appInfoArr.size(); ++r) m_appInfoArr[r]->onElementDeletion(dying, this);
  }
  // The full count is passed, so every deletion in the closure carries the caller's user flag,
  // children included.
  deleteElementsWithoutCheckingChildren(dying, dying.size());
  {
    UserChangeSetter notTheUser(this, false);
    if (!buildingModules::updateSketchesAfterDeletion(&related, this))
      dbgCrash(__LINE__, __FILE__, "updateSketchesAfterDeletion not found");
  }
}

// Deletes exactly the given ids, with no search for dependents. The first numUserChanges of them
// keep the current user flag and the rest are deleted with it off: with five ids and a count of 2,
// indexes 0 and 1 keep it and 2 to 4 do not.
void ADocument::deleteElementsWithoutCheckingChildren(const Arr<ElementId>& ids,
                                                      int numUserChanges) {
  Arr<DisplayInfo> displayInfos;
  Arr<ElementId> removed;
  for (int i = 0; i < ids.size(); ++i) {
    ElementId id = ids[i];
    // The setter ends with each pass, so the next pass reads the caller's flag again and not the
    // value set here.
    UserChangeSetter userChange(this, i < numUserChanges ? bool(m_userChanging) : false);
    if (m_pCanvases) m_pCanvases->onElementDeletion(id);
    Element* element = getElement(id);
    // Asked before the deletion, as the element must not be used afterwards. Members of other
    // families are deleted too, but are left out of the list given to the views.
    bool otherFamily = element && element->isInNonOwnerFamily();
    deleteElement(id, &displayInfos);
    if (!otherFamily) removed.append(id);
  }
  // One update serves the whole batch, with the display data that the single deletions have
  // gathered.
  updateDBViews(Arr<ElementId>(), removed, &displayInfos);
}

// The order matters: the views get the element while it is still in the table, the undo entry is
// made next, and only then does the table drop it. This tells neither the records nor the
// dependents, which is up to the callers.
void ADocument::deleteElement(ElementId id, Arr<DisplayInfo>* displayInfos) {
  DBG_ASSERT_MSG(isElementValid(id), "only an element of the document is deleted");
  Element* element = getElement(id);
  if (element->id() != id) dbgWarn(__LINE__, __FILE__, "Trying to delete element with bad id");
  if (m_pViews) m_pViews->onElementDeleting(element);
  m_pUndoMgr->createUndoElement(id, UEA_Delete, false);
  m_elemTable->deleteElement(id, &getHistoryForWrite(), ControlledDocAccess(this), displayInfos);
}

// ---------------------------------------------------------------------------------------
// Views, windows and modes

// Without views the document has none: the look-ups find nothing, and a view asked for
// by id is a broken invariant, as it is for an id that is not a view's.

namespace {
const qel::Set<ElementId>& noIds() {
  // A static set, so that the look-ups can return a reference even when there are no views.
  static const qel::Set<ElementId> none;
  return none;
}
} // namespace

const qel::Set<ElementId>& ADocument::getAllDBViews() const {
  return m_pViews ? m_pViews->getAllDBViews() : noIds();
}

qel::Set<ElementId>& ADocument::getAllDBViewsForWrite() {
  // There is no fallback to the shared empty set here, because a write to it would show up in
  // every document without views.
  DBG_ASSERT_MSG(m_pViews, "a document without views");
  return m_pViews->getAllDBViewsForWrite();
}

const qel::Set<ElementId>& ADocument::getAllDBDrawings() {
  return m_pViews ? m_pViews->getAllDBDrawings() : noIds();
}

qel::Set<ElementId>& ADocument::getAllDBDrawingsForWrite() {
  DBG_ASSERT_MSG(m_pViews, "a document without views");
  return m_pViews->getAllDBDrawingsForWrite();
}

void ADocument::deleteDBView(ElementId id) {
  if (m_pViews) m_pViews->deleteDBView(id);
}

void ADocument::getOpenDBDrawings(qel::Set<ElementId>* sheets) {
  if (m_pMFCDoc) m_pMFCDoc->getOpenDBDrawings(sheets);
}

// A view counts as open through the sheets: the shell names the open ones, and the views placed on
// them are the result. Without a shell no sheet is found.
void ADocument::getOpenDBViews(qel::Set<ElementId>& views) {
  qel::Set<ElementId> sheets;
  getOpenDBDrawings(&sheets);
  if (m_pViews) m_pViews->getViewsOnDrawings(sheets, views);
}

void ADocument::getCanvases(Arr<CanvasBase*>& canvases) const {
  // Cleared first, so that a document without a shell gives an empty list and not the caller's old
  // content.
  canvases.clear();
  if (m_pMFCDoc) m_pMFCDoc->getCanvases(canvases);
}

void ADocument::onStylesChanged() const {
  if (m_pMFCDoc) m_pMFCDoc->clearCanvasPens();
}

void ADocument::gotoDBView(ElementId view, bool flag, bool now) {
  DBG_ASSERT_MSG(m_pViews, "a document without views");
  // Looked up before the shell is tested, so an id that is no view's is caught even in a document
  // that has no windows.
  ViewDataType type = m_pViews->getViewDataType(view);
  // Windows belong to the shell: a document without one has none to show.
  if (!m_pMFCDoc) return;
  m_pMFCDoc->showDBView(view, type, flag, now);
}

ElementId ADocument::getDefDBView(ElementId genElem) {
  return m_pViews ? m_pViews->getDefDBView(genElem) : ElementId();
}

void ADocument::gotoDefDBView(ElementId genElem, bool flag, bool now) {
  ElementId view = getDefDBView(genElem);
  DBG_ASSERT_MSG(view.isValid(), "the document has a default view");
  gotoDBView(view, flag, now);
}

ElementId ADocument::getOrCreateDBView(const GFilter& filter) {
  return m_pViews ? m_pViews->getOrCreateDBView(filter) : ElementId();
}

ViewDataType ADocument::getViewDataTypeForNextWindow() {
  // The id is invalid from construction on, so a view must have been chosen before this is asked.
  DBG_ASSERT_MSG(m_dbViewIdForNextWindow.isValid(), "a view is chosen for the next window");
  DBG_ASSERT_MSG(m_pViews, "a document without views");
  return m_pViews->getViewDataType(m_dbViewIdForNextWindow);
}

void ADocument::updateDBViews(const Arr<ElementId>& changed, const Arr<ElementId>& deleted,
                              Arr<DisplayInfo>* displayInfos) {
  if (!m_pViews) return;
  // A document without its view record (one being read, say) has no views to tell.
  qel::Set<ElementId> open;
  // Without a view record the set of open views stays empty, but the call below is still made and
  // still receives the display data.
  if (m_pViews->hasViewRecord()) getOpenDBViews(open);
  m_pViews->updateDBViews(changed, deleted, open, displayInfos);
}

void ADocument::changeAppearance(const Arr<ElementId>& ids) {
  // Every element is touched before the views are told, and the views then get a single update for
  // all of them.
  for (ElementId id : ids) m_pUndoMgr->preTouchAppearance(id);
  updateDBViews(ids, Arr<ElementId>(), nullptr);
}

bool ADocument::inSketchMode() const {
  // The module function wants a document it could change, hence the cast. An empty answer means
  // that the function is not there, which is kept apart from a plain false.
  std::optional<bool> answer =
      buildingModules::sketchEditMgrInSketchMode(const_cast<ADocument*>(this));
  DBG_ASSERT_MSG(answer.has_value(), "sketchEditMgrInSketchMode not found");
  return *answer;
}

// The shell answers the mode questions; a document without one is in no mode.
bool ADocument::isInMerge() const { return m_pMFCDoc && m_pMFCDoc->isInMerge(); }

ADocumentMerge* ADocument::merge() const { return m_pMFCDoc ? m_pMFCDoc->merge() : nullptr; }

void ADocument::setRestartAction(int action) {
  // Zero is turned down as well: only values below it reach the shell, and a refused one leaves
  // the restart setting as it was.
  if (action >= 0) {
    dbgWarn(__LINE__, __FILE__, "incorrect restart action value - it should be negative");
    return;
  }
  if (m_pMFCDoc) m_pMFCDoc->setRestart(action, true);
}

void ADocument::updateToolbarAndMenu() const {
  if (m_pMFCDoc) m_pMFCDoc->updateToolbarAndMenu();
}

void ADocument::updateFrameCounts() {
  if (m_pMFCDoc) m_pMFCDoc->updateFrameCounts();
}

// ---------------------------------------------------------------------------------------
// Editing episodes

DocumentHistory& ADocument::getHistoryForWrite() {
  // Made on first need, since a document may have no history yet, for instance one whose stream
  // had none. Callers therefore never get a null history.
  if (!m_pHistory) m_pHistory.reset(new DocumentHistory());
  return *m_pHistory;
}

// Reading may create the history too, which this const method can do only because the pointer is
// mutable.
const DocumentHistory& ADocument::getHistory() const {
  if (!m_pHistory) m_pHistory.reset(new DocumentHistory());
  return *m_pHistory;
}

EpisodeId ADocument::currentEpisodeId() { return getHistoryForWrite().currentEpisodeId(); }

// The history closes the episode first, and the undo manager is told afterwards.
void ADocument::endEpisode(bool saving) {
  getHistoryForWrite().endEpisode(this);
  m_pUndoMgr->onEndOfEpisode(saving);
}

const ElementHistory& ADocument::getElementHistory(ElementId id) const {
  // One shared empty history answers for ids without a record, so the returned reference is valid
  // in either case.
  static const ElementHistory none;
  const ElemRec* rec = m_elemTable->getElemRec(id);
  return rec ? rec->history() : none;
}

// Hands the other endEpisode a test for whether an episode is still in use, meaning that some
// element names it as its creation or last modification. An element created in episode 3 and last
// changed in 7 keeps both in use, but not 5. The walk stops at the first match, so an unused
// episode costs a pass over all the elements.
void DocumentHistory::endEpisode(ADocument* document) {
  endEpisode(qel::Closure1<EpisodeId, bool>([document](EpisodeId episode) {
    ElemRecIterTestTrue all;
    ElemRecIterAll it(all);
    for (document->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
      const ElementHistory& h = it.getHistory();
      if (h.m_creationDate == episode || h.m_lastModificationDate == episode) return true;
    }
    return false;
  }));
}
