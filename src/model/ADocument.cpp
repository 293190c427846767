// The document object: construction of a new project and of a document to be read, the
// hooks around storing and loading, and the document's side of elements, records, views,
// transactions, failures, regeneration and editing episodes.

#include "model/ADocument.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "canvas/ModScope.h"
#include "exchange/Clipboard.h"
#include "exchange/DocumentUpgrade.h"
#include "exchange/LinkedFileInfo.h"
#include "kelgar/GeomTable.h"
#include "model/ADocWarnings.h"
#include "model/ADocumentFailure.h"
#include "model/AppearanceInfo.h"
#include "model/BuildingModules.h"
#include "model/DocHook.h"
#include "model/DocumentHistory.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "model/ElementHistory.h"
#include "params/CategoryParamTracking.h"
#include "params/CategoryTable.h"
#include "params/CategoryTracking.h"
#include "params/NewItemNumber.h"
#include "params/SymbolIdMgr.h"
#include "params/ProjectStyles.h"
#include "regen/ElemDep.h"
#include "regen/GeomRef.h"
#include "regen/GeomStep.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "shell/CView.h"
#include "shell/MFCDoc.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Debug.h"
#include "tarnel/Options.h"
#include "tarnel/Persistence.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBDrawingInfo.h"
#include "views/DBView.h"
#include "views/DBViewInfo.h"
#include "views/GraphicsMgr.h"
#include "views/LightMgr.h"
#include "views/TimeDatePlaceMgr.h"
#include "views/Viewport.h"
#include "views/WindowState.h"
#include "vospin/DisplayInfo.h"
#include "vospin/GFilter.h"
#include "vospin/StyleSettings.h"

#include <string>


namespace {

// Canvases of this view type are the building modules' own and keep no saved window.
constexpr int kViewTypeWithoutSavedWindow = 7;

/// Sets a flag for its lifetime and puts the old value back on every path.
class FlagSetter {
public:
  FlagSetter(bool& flag, bool value) : m_flag(flag), m_saved(flag) { flag = value; }
  ~FlagSetter() { m_flag = m_saved; }
  FlagSetter(const FlagSetter&) = delete;
  FlagSetter& operator=(const FlagSetter&) = delete;

private:
  bool& m_flag;
  bool m_saved;
};

/// Walks every element, family members of other families included.
template <class F> void forEveryElement(const ADocument& doc, F&& fn) {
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
  return ADDTable(123)
      .field<&ADocument::m_elemTable>("m_elemTable")
      .field<&ADocument::m_appInfoArr>("m_appInfoArr")
      .field<&ADocument::m_aunits>("m_aunits")
      .field<&ADocument::m_ownerFamilyId>("m_ownerFamilyId")
      .field<&ADocument::m_pStyleSettings>("m_pStyleSettings")
      .field<&ADocument::m_pHistory>("m_pHistory")
      .field<&ADocument::m_corruptDocument>("m_corruptDocument")
      .postRead<&ADocument::postRead>();
}

AObject* ADocument::createForReading() { return new ADocument(nullptr, UT_Imperial); }

void ADocument::postRead(uint32_t storedVersion) {
  // A stream that lacks a part still gives a document that keeps its invariants.
  if (!m_elemTable) m_elemTable.reset(new ElemTable());
  if (!m_pStyleSettings) m_pStyleSettings.reset(new StyleSettings());
  // The style tables take their ids from the table read with them, and the category table
  // is wiring of this document: neither is stored.
  m_pStyleSettings->attach(&m_elemTable->identifierSource(),
                           Owner<CategoryTableInterface>(new CategoryTable(this)));
  std::vector<Owner<AppInfo>>& records = m_appInfoArr.slots();
  std::erase_if(records, [](const Owner<AppInfo>& r) { return !r; });
  for (size_t i = 0; i < records.size(); ++i) {
    records[i]->setADoc(this);
    for (size_t j = 0; j < i; ++j)
      if (records[j]->getInfoType() == records[i]->getInfoType())
        throw Archive::Exception("the document holds two records of type " +
                                 std::to_string(records[i]->getInfoType()));
  }
  upgradeDocument(this, storedVersion);
}

// ---------------------------------------------------------------------------------------
// Creation and destruction

ADocument::ADocument(MFCDoc* shellDocument, UnitsType units)
    : m_dbViewIdForNextWindow(ElementId()), m_pMFCDoc(shellDocument),
      m_ownerFamilyId(ElementId()) {
  m_elemTable.reset(new ElemTable());
  m_pUndoMgr.reset(createUndoMgr(this));
  m_pGraphicsMgr.reset(new GraphicsMgr(this));
  AUnits& aunits = getAUnitsForWrite();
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
  m_pModScope.reset(new ModScope(this));
  m_pClipboard.reset(new Clipboard(this));
  m_pStyleSettings.reset(new StyleSettings(&m_elemTable->identifierSource(),
                                           Owner<CategoryTableInterface>(new CategoryTable(this))));
  m_pRegenStepRepository.reset(createRegenStepRepository());
  m_pElemDep.reset(createElemDep());
  m_pDocFailure.reset(new ADocumentFailure(this));
  m_pDocHook.reset(new DocHook(this));
  if (shellDocument) {
    FlagSetter loading(m_loading, true);
    onNewDocument();
  }
}

ADocument::~ADocument() {
  // Nothing may reach the shell while the document is torn down.
  m_pMFCDoc = nullptr;
  m_pHistory.reset();
  m_pDocHook.reset();
  m_pGraphicsMgr.reset();
  m_pUndoMgr.reset();
  m_pDocFailure.reset();
  m_pElemDep.reset();
  m_pRegenStepRepository.reset();
  m_pStyleSettings.reset();
  m_elemTable.reset();
  m_pClipboard.reset();
  m_pModScope.reset();
  m_appInfoArr.clear();
  UndoMgrInterface::documentDestroyed(this);
}

ADocument* ADocument::createADocument(MFCDoc* shellDocument, UnitsType units) {
  return new ADocument(shellDocument, units);
}

void ADocument::destroyADocument(ADocument*& document) {
  delete document;
  document = nullptr;
}

void ADocument::onNewDocument() {
  clearRegenSteps();
  // The records of a new project, in this order, each only when missing.
  getOrCreateAppInfo<AppearanceInfo>(this, AIT_AppearanceInfo);
  getOrCreateAppInfo<DBViewInfo>(this, AIT_DBViewInfo);
  getOrCreateAppInfo<DBDrawingInfo>(this, AIT_DBDrawingInfo);
  getOrCreateAppInfo<LightMgr>(this, AIT_LightMgr);
  getOrCreateAppInfo<TimeDatePlaceMgr>(this, AIT_TimeDatePlaceMgr);
  getOrCreateAppInfo<LinkedFileInfo>(this, AIT_LinkedFileInfo);
  getOrCreateAppInfo<CategoryParamTracking>(this, AIT_CategoryParamTracking);
  getOrCreateAppInfo<ADocWarnings>(this, AIT_ADocWarnings);
  getOrCreateAppInfo<CategoryTracking>(this, AIT_CategoryTracking);
  getOrCreateAppInfo<NewItemNumber>(this, AIT_NewItemNumber);
  initNewDocumentStyles(m_aunits, getStyleSettingsForWrite());
  // A module that does not offer its function leaves the document without its content.
  if (!buildingModules::onNewDocumentMauvel(this, m_pMFCDoc))
    dbgWarn(__LINE__, __FILE__, "building module function not found", "onNewDocumentMauvel");
  if (!buildingModules::onNewDocumentBrisko(this, m_pMFCDoc))
    dbgWarn(__LINE__, __FILE__, "building module function not found", "onNewDocumentBrisko");
  // The modules give a new project its default types registry; the readers of the defaults
  // rely on one existing, so a document the modules left without it still gets an empty one.
  getOrCreateAppInfo<SymbolIdMgr>(this, AIT_SymbolIdMgr);
  m_pUndoMgr->allowRegenOutsideUndo();
  Err first = regenerate();
  DBG_ASSERT(first == ErrSuccess);
}

// ---------------------------------------------------------------------------------------
// Storing and loading

void ADocument::preStoreDocument() {
  DBDrawingInfo* sheets = getOrCreateAppInfo<DBDrawingInfo>(this, AIT_DBDrawingInfo);
  sheets->setDeviceResolution();
  OwnerArr<WindowState>& states = sheets->getOpenWindowStates();
  states.clear();
  Arr<CanvasBase*> canvases;
  getCanvases(canvases);
  for (CanvasBase* canvas : canvases)
    if (static_cast<int>(canvas->getViewType()) != kViewTypeWithoutSavedWindow)
      states.append(canvas->getWindowState());
}

void ADocument::postLoadDocument(MFCDoc* shellDocument, bool openAllWindows) {
  FlagSetter loading(m_loading, true);
  forEveryElement(*this, [this](ElemRecIterAll& it) { it.getElement()->getDocAccess().setDoc(this); });
  m_pMFCDoc = shellDocument;
  if (!buildingModules::reloadLinkedInstances(this))
    dbgCrash(__LINE__, __FILE__, "reloadLinkedInstances not found");
  if (!m_pMFCDoc || !m_pMFCDoc->isDoneLoading()) return;

  Options& options = Options::instance();
  struct RestoreOption {
    Options& options;
    bool saved;
    ~RestoreOption() { options.setSuppressOpenViewsWarning(saved); }
  } restore{options, options.getSuppressOpenViewsWarning()};
  options.setSuppressOpenViewsWarning(true);

  DBDrawingInfo* sheets = getAppInfoAs<DBDrawingInfo>(this, AIT_DBDrawingInfo);
  if (!sheets) return;
  sheets->updateForCurrentDeviceResolution();
  OwnerArr<WindowState>& states = sheets->getOpenWindowStates();
  // Last to first: the first saved window is the one the shell opens itself.
  for (int i = states.size() - 1; i >= 0; --i) {
    Owner<WindowState> state = states.takeAt(i);
    auto* sheet = dynamic_cast<DBDrawing*>(getElement(state->getDBDrawingId()));
    Viewport* viewport = sheet ? sheet->getBaseViewport() : nullptr;
    if (!viewport) {
      // A saved window whose sheet or viewport went is not worth stopping the program for.
      dbgWarn(__LINE__, __FILE__, "saved window shows a missing drawing sheet or viewport",
              "the window is not reopened");
      continue;
    }
    ElementId view = viewport->getDBViewId();
    CanvasBase::setWindowStateForNextWindow(state.release());
    if (openAllWindows || i != 0)
      gotoDBView(view, false, true);
    else
      setDBViewIdForNextWindow(view);
  }
  states.clear();
}

// ---------------------------------------------------------------------------------------
// Element table

Element* ADocument::getElement(ElementId id) const { return m_elemTable->getElement(id); }
bool ADocument::isElementValid(ElementId id) const { return m_elemTable->isElementValid(id); }
GRep* ADocument::getGRep(ElementId id) const { return m_elemTable->getGRep(id); }
const ElemRec* ADocument::getElemRec(ElementId id) const { return m_elemTable->getElemRec(id); }
ElemRec& ADocument::getElemRecForWrite(ElementId id) { return m_elemTable->getElemRecForWrite(id); }
const ElemTable& ADocument::getElemTable() const { return *m_elemTable; }
ElemTable& ADocument::getElemTableForWrite() { return *m_elemTable; }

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

ElementId ADocument::reserveSequentialIds(unsigned n) { return m_elemTable->reserveSequentialIds(n); }

// ---------------------------------------------------------------------------------------
// Owned parts

ModScope* ADocument::getModScope() { return m_pModScope.get(); }
Clipboard* ADocument::getClipboard() const { return m_pClipboard.get(); }
const UndoMgrInterface* ADocument::getUndoMgr() const { return m_pUndoMgr.get(); }
UndoMgrInterface* ADocument::getUndoMgrForWrite() const { return m_pUndoMgr.get(); }
RegenStepRepository* ADocument::getRegenStepRepository() { return m_pRegenStepRepository.get(); }
GraphicsMgr* ADocument::getGraphicsMgr() { return m_pGraphicsMgr.get(); }
const ElemDep* ADocument::getElemDep() const { return m_pElemDep.get(); }
ElemDep* ADocument::getElemDepForWrite() { return m_pElemDep.get(); }
ADocumentFailure* ADocument::getDocFailure() const { return m_pDocFailure.get(); }

ElemDep* getUpdatedElemDep(ADocument* doc) {
  ElemDep* graph = doc->getElemDepForWrite();
  graph->update(doc);
  return graph;
}

// ---------------------------------------------------------------------------------------
// Units, style tables, owner family, flags

void ADocument::preTouchDoc() const { m_pUndoMgr->preTouchDoc(); }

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
void ADocument::setDisplayUnitsType(DisplayUnitsType type) { getAUnitsForWrite().setDisplayUnitsType(type); }
void ADocument::setDisplayAccuracy(int accuracy) { getAUnitsForWrite().setDisplayAccuracy(accuracy); }
void ADocument::setAngleDisplayUnitsType(AngleDisplayUnitsType type) {
  getAUnitsForWrite().setAngleDisplayUnitsType(type);
}
void ADocument::setAngleDisplayAccuracy(int accuracy) {
  getAUnitsForWrite().setAngleDisplayAccuracy(accuracy);
}

const StyleSettings& ADocument::getStyleSettings() const { return *m_pStyleSettings; }

StyleSettings* ADocument::getStyleSettingsForWrite() const {
  preTouchDoc();
  return m_pStyleSettings.get();
}

void ADocument::setOwnerFamilyId(ElementId id) {
  preTouchDoc();
  m_ownerFamilyId = id;
}

void ADocument::setDocumentCorrupt(bool corrupt) {
  preTouchDoc();
  m_corruptDocument = corrupt;
}

UserChangeSetter::UserChangeSetter(ADocument* doc, bool value)
    : m_pDoc(doc), m_saved(doc->m_userChanging) {
  doc->setIsUserChanging(value);
}

UserChangeSetter::~UserChangeSetter() { m_pDoc->setIsUserChanging(m_saved); }

// ---------------------------------------------------------------------------------------
// Shell forwarding and diagnostics

void ADocument::updateAllViews(Canvas* sender, long hint, AObject* object) {
  if (!m_pMFCDoc) return;
  m_pMFCDoc->updateAllViews(sender ? sender->getMFCView() : nullptr, hint, object);
}

int ADocument::saveModified() { return m_pMFCDoc ? m_pMFCDoc->SaveModified() : 1; }

void ADocument::onCloseDocument() {
  if (m_pMFCDoc) m_pMFCDoc->OnCloseDocument();
}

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
// Regeneration: the pending steps. Working out what a touched atom affects and running the
// steps in dependency order is regeneration's own; here touched atoms only become steps.

void ADocument::markAtomTouched(const Atom& atom) {
  RegenStepRepository* steps = m_pRegenStepRepository.get();
  ControlledConstDocAccess access(this);
  if (steps->hasStep(atom, access)) return;
  RegenStep* step = nullptr;
  ElementId id = atom.getElementId();
  Element* element = getElement(id);
  switch (atom.getType()) {
  case AtomType::GeomStep:
    if (const GeomStep* g = element ? element->getGeomSteps().findGStep(atom.getOtherData()) : nullptr)
      step = g->getGStepType() == GStepNonBRep
                 ? static_cast<RegenStep*>(new NonBRepGStepRegenStep(id, atom.getOtherData()))
                 : new BRepGStepRegenStep(id, atom.getOtherData());
    break;
  case AtomType::Finish:
    if (element) step = new FinishRegenStep(id);
    break;
  case AtomType::AtomicElement:
    if (element && element->isAtomic()) step = new RegenAtomicElementStep(id);
    break;
  default: break;
  }
  // A fact its element does not compute (a parameter value, say) changed by itself.
  if (!step) step = new DoNothingStep(atom);
  steps->addStep(step, access);
}

void ADocument::markAtomTouched(AtomType type, ElementId id, int index) {
  markAtomTouched(Atom(type, id, index));
}

void ADocument::markAtomFixed(const Atom& atom) {
  RegenStepRepository* steps = m_pRegenStepRepository.get();
  ControlledConstDocAccess access(this);
  if (RegenStep* pending = steps->findStep(atom, access)) steps->removeStep(pending);
  steps->addStep(new DoNothingStep(atom), access);
}

void ADocument::markAtomFixed(AtomType type, ElementId id, int index) {
  markAtomFixed(Atom(type, id, index));
}

void ADocument::clearRegenSteps() {
  DBG_ASSERT(m_pRegenStepRepository);
  m_pRegenStepRepository->clear();
}

Err ADocument::regenerate(const qel::Closure1<Element*, bool>*) {
  warnIfInsideMakeConsistent();
  m_pUndoMgr->callingRegen();
  clearRegenSteps();
  if (ADocWarnings* warnings = getAppInfoAs<ADocWarnings>(this, AIT_ADocWarnings))
    warnings->removeInvalidWarnings(ControlledDocAccess(this));
  else
    dbgWarn(__LINE__, __FILE__, "Document does not have warning info.");
  return ErrSuccess;
}

// ---------------------------------------------------------------------------------------
// Adding, replacing, copying and deleting elements

void ADocument::addElement(Element* element, ElementId id) {
  OwnerArr<Element> one;
  one.append(element);
  addElements(&one, id);
  registerElementForUserChange(element->id());
}

void ADocument::addElements(OwnerArr<Element>* elements, ElementId firstId) {
  Arr<Element*> added;
  for (Element* e : *elements) added.append(e);
  ElementId first;
  internalAddElements(elements, firstId, &first);
  Arr<ElementId> ids;
  for (int k = 0; k < added.size(); ++k) ids.append(ElementId(first.asInt() + k));
  updateDBViews(ids, Arr<ElementId>(), nullptr);
  for (int k = 0; k < ids.size(); ++k) {
    DBG_ASSERT(getElement(ids[k]) == added[k]);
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
  if (!firstId.isValid()) {
    internalAddElements(elements, static_cast<Arr<ElementId>*>(nullptr), firstOut);
    return;
  }
  Arr<ElementId> ids;
  for (int k = 0; k < elements->size(); ++k) ids.append(ElementId(firstId.asInt() + k));
  internalAddElements(elements, &ids, firstOut);
}

void ADocument::internalAddElements(OwnerArr<Element>* elements, Arr<ElementId>* ids,
                                    ElementId* firstOut) {
  Arr<Element*> added;
  for (Element* e : *elements) added.append(e);
  m_elemTable->addElements(elements, this, ids);
  for (Element* e : added) {
    if (e->isInNonOwnerFamily()) {
      // A sheet of another family only learns its document; it is not filed here.
      if (auto* sheet = dynamic_cast<DBDrawing*>(e)) sheet->setADocument(this);
      continue;
    }
    if (dynamic_cast<DBDrawing*>(e)) {
      DBDrawingInfo* sheets = getOrCreateAppInfo<DBDrawingInfo>(this, AIT_DBDrawingInfo);
      sheets->getAllDBDrawingsForWrite().insert(e->id());
    }
    if (dynamic_cast<DBView*>(e)) {
      DBViewInfo* views = getAppInfoAs<DBViewInfo>(this, AIT_DBViewInfo);
      DBG_ASSERT(views);
      views->getAllDBViewsForWrite().insert(e->id());
      m_pUndoMgr->createUndoDBView(e->id(), UEA_Create);
    }
  }
  if (firstOut) *firstOut = added.isEmpty() ? ElementId() : added[0]->id();
}

void ADocument::addSymbol(Element* element, ElementId id) {
  m_elemTable->addSymbol(element, this, id);
  ElementId added = element->id();
  int firstBRep = element->getGeomSteps().firstBRepGStep();
  if (firstBRep != -1) markAtomTouched(AtomType::GeomStep, added, firstBRep);
  registerElementForUserChange(added);
  for (int r = 0; r < m_appInfoArr.size(); ++r) m_appInfoArr[r]->onElementAddition(added, this);
}

void ADocument::addGRep(ElementId id, GRep* grep) { m_elemTable->addGRep(id, grep); }

void ADocument::replaceElement(ElementId id, ElemRec* newRecord, Owner<ElemRec>* oldRecord,
                               bool notify) {
  m_elemTable->replaceElement(id, newRecord, oldRecord, this, notify);
  if (notify) updateDBViews(Arr<ElementId>{id}, Arr<ElementId>(), nullptr);
}

void ADocument::internalReplaceElement(ElementId id, ElemRec* newRecord, Owner<ElemRec>* oldRecord,
                                       bool notify) {
  m_elemTable->replaceElement(id, newRecord, oldRecord, this, notify);
}

Err ADocument::onElementSetTransient(ElementId id) {
  if (!id.isValid()) return ErrSuccess;
  for (int r = 0; r < m_appInfoArr.size(); ++r) m_appInfoArr[r]->onElementSetTransient(id, this);
  return ErrSuccess;
}

void ADocument::deleteElementAndChildren(ElementId id) {
  deleteElementsAndChildren(Arr<ElementId>{id});
}

void ADocument::deleteElementsAndChildren(const Arr<ElementId>& request) {
  qel::Set<ElementId> closure, related;
  Arr<ElementId> dying;
  {
    UserChangeSetter notTheUser(this, false);
    computeDeletionClosure(request, &closure, &related);
    for (ElementId id : closure) dying.append(id);
    qel::Closure1<ElementId, bool> isDying([&closure](ElementId id) { return closure.contains(id); });
    for (ElementId id : related) {
      Element* survivor = getElement(id);
      if (!survivor) continue;
      Arr<ElementId> changed;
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
  deleteElementsWithoutCheckingChildren(dying, dying.size());
  {
    UserChangeSetter notTheUser(this, false);
    if (!buildingModules::updateSketchesAfterDeletion(&related, this))
      dbgCrash(__LINE__, __FILE__, "updateSketchesAfterDeletion not found");
  }
}

void ADocument::deleteElementsWithoutCheckingChildren(const Arr<ElementId>& ids, int numUserChanges) {
  Arr<DisplayInfo> displayInfos;
  Arr<ElementId> removed;
  for (int i = 0; i < ids.size(); ++i) {
    ElementId id = ids[i];
    UserChangeSetter userChange(this, i < numUserChanges ? bool(m_userChanging) : false);
    m_pModScope->onElementDeletion(id);
    Element* element = getElement(id);
    bool otherFamily = element && element->isInNonOwnerFamily();
    deleteElement(id, &displayInfos);
    if (!otherFamily) removed.append(id);
  }
  updateDBViews(Arr<ElementId>(), removed, &displayInfos);
}

void ADocument::deleteElement(ElementId id, Arr<DisplayInfo>* displayInfos) {
  DBG_ASSERT(isElementValid(id));
  Element* element = getElement(id);
  if (element->id() != id) dbgWarn(__LINE__, __FILE__, "Trying to delete element with bad id");
  if (!element->isInNonOwnerFamily() &&
      (dynamic_cast<DBDrawing*>(element) || dynamic_cast<Viewport*>(element))) {
    AppInfo* sheets = getOrCreateAppInfo<DBDrawingInfo>(this, AIT_DBDrawingInfo);
    sheets->onElementDeletion(Arr<ElementId>{id}, this);
  }
  if (dynamic_cast<DBView*>(element)) {
    deleteDBView(id);
    m_pUndoMgr->createUndoDBView(id, UEA_Delete);
  }
  m_pUndoMgr->createUndoElement(id, UEA_Delete, false);
  m_elemTable->deleteElement(id, &getHistoryForWrite(), ControlledDocAccess(this), displayInfos);
}

// ---------------------------------------------------------------------------------------
// Views, windows and modes

const qel::Set<ElementId>& ADocument::getAllDBViews() const {
  const DBViewInfo* views = getAppInfoAs<DBViewInfo>(this, AIT_DBViewInfo);
  DBG_ASSERT(views);
  return views->getAllDBViews();
}

qel::Set<ElementId>& ADocument::getAllDBViewsForWrite() {
  DBViewInfo* views = getAppInfoAs<DBViewInfo>(this, AIT_DBViewInfo);
  DBG_ASSERT(views);
  return views->getAllDBViewsForWrite();
}

const qel::Set<ElementId>& ADocument::getAllDBDrawings() {
  return getOrCreateAppInfo<DBDrawingInfo>(this, AIT_DBDrawingInfo)->getAllDBDrawings();
}

qel::Set<ElementId>& ADocument::getAllDBDrawingsForWrite() {
  return getOrCreateAppInfo<DBDrawingInfo>(this, AIT_DBDrawingInfo)->getAllDBDrawingsForWrite();
}

void ADocument::deleteDBView(ElementId id) {
  DBViewInfo* views = getAppInfoAs<DBViewInfo>(this, AIT_DBViewInfo);
  if (!views) return;
  views->getAllDBViewsForWrite().erase(id);
}

void ADocument::getOpenDBDrawings(qel::Set<ElementId>* sheets) {
  Arr<CanvasBase*> canvases;
  getCanvases(canvases);
  for (CanvasBase* canvas : canvases) sheets->insert(canvas->getDBDrawingId());
}

void ADocument::getOpenDBViews(qel::Set<ElementId>& views) {
  qel::Set<ElementId> sheets;
  getOpenDBDrawings(&sheets);
  for (ElementId sheetId : sheets) {
    auto* sheet = dynamic_cast<DBDrawing*>(getElement(sheetId));
    DBG_ASSERT(sheet);
    for (ElementId viewportId : sheet->getViewports()) {
      auto* viewport = dynamic_cast<Viewport*>(getElement(viewportId));
      DBG_ASSERT(viewport);
      views.insert(viewport->getDBViewId());
    }
  }
}

void ADocument::getCanvases(Arr<CanvasBase*>& canvases) const {
  canvases.clear();
  if (!m_pMFCDoc) return;
  for (int i = 0; i < m_pMFCDoc->getViewCount(); ++i) {
    CanvasBase* canvas = getCanvasBaseOfView(m_pMFCDoc->getView(i));
    if (canvas && canvas->getDBDrawing() && canvas->getDBView()) canvases.append(canvas);
  }
}

void ADocument::onStylesChanged() const {
  Arr<CanvasBase*> canvases;
  getCanvases(canvases);
  for (CanvasBase* canvas : canvases)
    if (auto* graphic = dynamic_cast<Canvas*>(canvas)) graphic->clearCachedCanvasPens();
}

namespace {

struct GotoViewRequest {
  MFCDoc* shellDocument;
  ElementId view;
  ViewDataType viewDataType;
  bool flag;
};

void runGotoViewRequest(void* argument) {
  Owner<GotoViewRequest> request(static_cast<GotoViewRequest*>(argument));
  request->shellDocument->gotoDBView(request->view, request->viewDataType, request->flag);
}

} // namespace

void ADocument::gotoDBView(ElementId view, bool flag, bool now) {
  auto* dbView = dynamic_cast<DBView*>(getElement(view));
  DBG_ASSERT(dbView);
  // Windows belong to the shell: a document without one has none to show.
  if (!m_pMFCDoc) return;
  auto* request = new GotoViewRequest{m_pMFCDoc, view, dbView->getViewDataType(), flag};
  if (now)
    runGotoViewRequest(request);
  else
    postQueuedFunction(&runGotoViewRequest, request);
}

ElementId ADocument::getDefDBView(ElementId genElem) {
  for (ElementId id : getAllDBViews()) {
    auto* view = dynamic_cast<DBView*>(getElement(id));
    if (view && view->isDefGenElemView(genElem)) return id;
  }
  return ElementId();
}

void ADocument::gotoDefDBView(ElementId genElem, bool flag, bool now) {
  ElementId view = getDefDBView(genElem);
  DBG_ASSERT(view.isValid());
  gotoDBView(view, flag, now);
}

ElementId ADocument::getOrCreateDBView(const GFilter& filter) {
  for (ElementId id : getAllDBViews()) {
    auto* view = dynamic_cast<DBView*>(getElement(id));
    if (!view) continue;
    double vertical[3] = {0, 0, 0};
    view->getViewFrameInfo(nullptr, nullptr, nullptr, nullptr, vertical);
    Vec3 direction{vertical[0], vertical[1], vertical[2]};
    if (filter.isGoodView(static_cast<int32_t>(view->getViewType()), &direction)) return id;
  }
  return ElementId();
}

ViewDataType ADocument::getViewDataTypeForNextWindow() {
  DBG_ASSERT(m_dbViewIdForNextWindow.isValid());
  auto* view = dynamic_cast<DBView*>(getElement(m_dbViewIdForNextWindow));
  DBG_ASSERT(view);
  return view->getViewDataType();
}

void ADocument::updateDBViews(const Arr<ElementId>& changed, const Arr<ElementId>& deleted,
                              Arr<DisplayInfo>* displayInfos) {
  m_pGraphicsMgr->addChangedElements(changed);
  // A document without its view record (one being read, say) has no views to tell.
  if (!getAppInfoAs<DBViewInfo>(this, AIT_DBViewInfo)) return;
  qel::Set<ElementId> open;
  getOpenDBViews(open);
  for (ElementId id : getAllDBViews()) {
    auto* view = dynamic_cast<DBView*>(getElement(id));
    // A view that is not fresh builds its visible elements when it is next used.
    if (view && view->isFresh()) view->onElementsChanged(changed, deleted, open.contains(id), displayInfos);
  }
}

void ADocument::changeAppearance(const Arr<ElementId>& ids) {
  for (ElementId id : ids) m_pUndoMgr->preTouchAppearance(id);
  updateDBViews(ids, Arr<ElementId>(), nullptr);
}

bool ADocument::inSketchMode() const {
  std::optional<bool> answer = buildingModules::sketchEditMgrInSketchMode(const_cast<ADocument*>(this));
  DBG_ASSERT_MSG(answer.has_value(), "sketchEditMgrInSketchMode not found");
  return *answer;
}

// The shell answers the mode questions; a document without one is in no mode.
bool ADocument::isInMerge() const { return m_pMFCDoc && m_pMFCDoc->isInMerge(); }

ADocumentMerge* ADocument::merge() const { return m_pMFCDoc ? m_pMFCDoc->merge() : nullptr; }

void ADocument::setRestartAction(int action) {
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
  if (!m_pHistory) m_pHistory.reset(new DocumentHistory());
  return *m_pHistory;
}

const DocumentHistory& ADocument::getHistory() const {
  if (!m_pHistory) m_pHistory.reset(new DocumentHistory());
  return *m_pHistory;
}

EpisodeId ADocument::currentEpisodeId() { return getHistoryForWrite().currentEpisodeId(); }

void ADocument::endEpisode(bool saving) {
  getHistoryForWrite().endEpisode(this);
  m_pUndoMgr->onEndOfEpisode(saving);
}

const ElementHistory& ADocument::getElementHistory(ElementId id) const {
  static const ElementHistory none;
  const ElemRec* rec = m_elemTable->getElemRec(id);
  return rec ? rec->history() : none;
}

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
