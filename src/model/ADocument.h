/// \file ADocument.h
/// The model of one open building document: the single owner of its element table and of
/// every per-document structure, and the only way through which the model changes.
#pragma once

#include "model/AppInfo.h"
#include "regen/Atom.h"
#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/AUnits.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/IdentifierSource.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelClosure.h"
#include "tarnel/QelSet.h"

#include <cstdint>

class ADocumentFailure;
class ADocumentMerge;
class ADumpContext;
class Canvas;
class CanvasBase;
class Clipboard;
class DocumentCanvases;
class DocumentExchange;
class DocumentViews;
class DisplayInfo;
class Pick;
class RegenStep;
class DocHook;
class DocumentHistory;
class EoaType;
class ElemDep;
class ElemRec;
class ElemRecIter;
class ElemRecIterNoSymbols;
class ElemRecIterSymbols;
class ElemTable;
class Element;
class ElementHistory;
class EpisodeId;
class FailureCB;
class GeomRef;
class GFilter;
class GRep;
class GraphicsMgr;
class ModScope;
class RegenStepRepository;
class ShellDocument;
class StyleSettings;
class UndoMgrInterface;
class WarningCB;
enum ViewDataType : int32_t;

/// What isUserChanging() answers: the document's user-changing flag.
class UserChangingWrapper {
public:
  explicit UserChangingWrapper(bool value) : m_value(value) {}
  operator bool() const { return m_value; }

private:
  bool m_value;
};

class ADocument : public AObject {
  DECLARE_SERIAL(ADocument)
public:
  ~ADocument() override;
  ADocument(const ADocument&) = delete;
  ADocument& operator=(const ADocument&) = delete;

  // --- creation and destruction ------------------------------------------------------
  /// A new document; with a shell document it is populated as a new project.
  static ADocument* createADocument(ShellDocument* shellDocument, UnitsType units);
  /// Deletes the document (when not null) and nulls the caller's pointer.
  static void destroyADocument(ADocument*& document);

  // --- element table -----------------------------------------------------------------
  Element* getElement(ElementId id) const;
  bool isElementValid(ElementId id) const;
  GRep* getGRep(ElementId id) const;
  const ElemRec* getElemRec(ElementId id) const;
  const ElemTable& getElemTable() const;
  ElemRecIter* initElemRecIter(ElemRecIter* iter) const;
  ElemRecIterNoSymbols* initElemRecIterNoSymbols(ElemRecIterNoSymbols* iter) const;
  ElemRecIterSymbols* initElemRecIterSymbols(ElemRecIterSymbols* iter) const;
  IdentifierSource& identifierSource();
  /// Reserves n consecutive ids and returns the first (the counter plus one).
  ElementId reserveSequentialIds(unsigned n);

  // --- owned parts ---------------------------------------------------------------------
  /// The per-document records in the order they were added (AppInfo's operations change it).
  const OwnerArr<AppInfo>& getAppInfoArr() const { return m_appInfoArr; }
  ModScope* getModScope();
  Clipboard* getClipboard() const;
  /// Document exchange's part of the document, or null when none is registered.
  DocumentExchange* getDocumentExchange() const { return m_pExchange.get(); }
  const UndoMgrInterface* getUndoMgr() const;
  UndoMgrInterface* getUndoMgrForWrite() const;
  RegenStepRepository* getRegenStepRepository();
  GraphicsMgr* getGraphicsMgr();
  /// The parts the upper layers keep per document; null when that layer is not there.
  DocumentViews* getDocumentViews() const { return m_pViews.get(); }
  DocumentCanvases* getDocumentCanvases() const { return m_pCanvases.get(); }
  /// The shell document that shows this one, or null.
  ShellDocument* getShellDocument() const { return m_pMFCDoc; }
  /// The element dependency graph as it stands (getUpdatedElemDep brings it up to date).
  const ElemDep* getElemDep() const;
  ElemDep* getElemDepForWrite();

  // --- units ---------------------------------------------------------------------------
  const AUnits& getAUnits() const { return m_aunits; }
  /// Records the document's own data for undo, then hands out the units for change.
  AUnits& getAUnitsForWrite();
  UnitsType getUnitsType() const;
  DisplayUnitsType getDisplayUnitsType() const;
  int getDisplayAccuracy() const;
  AngleDisplayUnitsType getAngleDisplayUnitsType() const;
  int getAngleDisplayAccuracy() const;
  void setDisplayUnitsType(DisplayUnitsType type);
  void setDisplayAccuracy(int accuracy);
  void setAngleDisplayUnitsType(AngleDisplayUnitsType type);
  void setAngleDisplayAccuracy(int accuracy);

  // --- style tables and owner family -----------------------------------------------------
  const StyleSettings& getStyleSettings() const;
  /// Records the document's own data for undo first.
  StyleSettings* getStyleSettingsForWrite() const;
  ElementId getOwnerFamilyId() const { return m_ownerFamilyId; }
  void setOwnerFamilyId(ElementId id);

  // --- flags ---------------------------------------------------------------------------
  bool isLoading() const { return m_loading; }
  UserChangingWrapper isUserChanging() const { return UserChangingWrapper(m_userChanging); }
  bool isInFailureMode() const { return m_failureMode; }
  void setFailureMode(bool on) { m_failureMode = on; }
  bool isDocumentCorrupt() const { return m_corruptDocument; }
  int getLastTransactionId() const { return m_lastTransactionId; }
  void setLastTransactionId(int id) { m_lastTransactionId = id; }

  // --- shell forwarding ----------------------------------------------------------------
  /// Hands an update to every view window of the shell document (nothing without one).
  void updateAllViews(Canvas* sender, long hint, AObject* object);
  int saveModified();
  void onCloseDocument();

  // --- diagnostics ---------------------------------------------------------------------
  void assertNoTransients() const;
  void debugElements(ADumpContext& ctx) const;
  void debugElements() const;

  // --- transactions ----------------------------------------------------------------------
  void beginUndoTransaction(int nameId, ElementId id, bool append);
  void beginUndoTransaction(const qel::Set<ElementId>& ids, int nameId, bool append);
  void beginUndoTransaction(const Arr<ElementId>& ids, int nameId, bool append);
  /// 0, 1 (the request changed), 4 (moribund elements were deleted) or 5; -1 in failure mode.
  int endOrAbortUndoTransaction(EoaType request, int nameId);
  void registerElementForUserChange(ElementId id);
  void registerElementsForUserChange(const qel::Set<ElementId>& ids);
  void registerElementsForUserChange(const Arr<ElementId>& ids);
  void hackRegisterElementForUserChange(ElementId id);
  void hackRegisterElementsForUserChange(const qel::Set<ElementId>& ids);
  void hackRegisterElementsForUserChange(const Arr<ElementId>& ids);

  // --- failures ------------------------------------------------------------------------
  Err postError(bool warning, bool plain, unsigned messageId, const Arr<GeomRef>& refs,
                unsigned fixCaptionId, FailureCB* fixCB, WarningCB* ignoreCB,
                unsigned cancelCaptionId) const;
  Err postError(bool warning, bool plain, unsigned messageId, const qel::Set<ElementId>& ids,
                unsigned fixCaptionId, FailureCB* fixCB, WarningCB* ignoreCB,
                unsigned cancelCaptionId) const;
  Err postError(bool warning, bool plain, unsigned messageId, const AString& argument,
                const qel::Set<ElementId>& ids, unsigned fixCaptionId, FailureCB* fixCB,
                WarningCB* ignoreCB, unsigned cancelCaptionId) const;
  int getDocFailureCursor() const;
  void clearDocFailureInfo();
  void assertOnlyWarnings() const;

  // --- regeneration ----------------------------------------------------------------------
  void markAtomTouched(const Atom& atom);
  void markAtomTouched(AtomType type, ElementId id, int index);
  void markAtomFixed(const Atom& atom);
  void markAtomFixed(AtomType type, ElementId id, int index);
  /// Empties the pending regeneration steps.
  void clearRegenSteps();
  /// True when there is no repository or it holds no steps.
  bool isRegenStepRepositoryClean() const;
  /// Brings every touched element up to date; 0 on success. With a filter only the steps
  /// of the elements it accepts run.
  Err regenerate(const qel::Closure1<Element*, bool>* filter = nullptr);
  /// regenerate(); unless it answers 1, the modification scope's temporary elements follow.
  Err regenerateAndUpdateTempElements(ElementId viewId);
  /// What the pending touched atoms would reach, without regenerating; each output may be
  /// null. The pending steps stay as they were.
  Err getAffectedAtoms(Arr<Atom>* atoms, Arr<ElementId>* elements,
                       Arr<ElementId>* constrainedElements);
  /// The same for a move of the picked elements; the pending steps are not touched.
  Err getAffectedAtomsForMove(const Arr<Pick*>& picks, Arr<Atom>* atoms, Arr<ElementId>* elements,
                              Arr<ElementId>* constrainedElements);
  /// Prints the pending steps, in the order of adding or sorted.
  void debugSteps() const;
  void debugStepsSorted() const;
  void debugSteps(ADumpContext& ctx, bool sorted) const;

  // --- adding, replacing, copying and deleting elements ----------------------------------
  /// Ownership passes to the table; -1 gives a new id.
  void addElement(Element* element, ElementId id = ElementId());
  void addElements(OwnerArr<Element>* elements, ElementId firstId);
  void internalAddElement(Element* element, ElementId id);
  void internalAddElements(OwnerArr<Element>* elements, ElementId firstId, ElementId* firstOut);
  void internalAddElements(OwnerArr<Element>* elements, Arr<ElementId>* ids, ElementId* firstOut);
  void addSymbol(Element* element, ElementId id = ElementId());
  void addGRep(ElementId id, GRep* grep);
  Err onElementSetTransient(ElementId id);
  /// An independent deep copy that the caller owns; null (with a developer warning) when
  /// the element cannot be copied on its own. The source stays in place either way.
  Element* copyElement(ElementId id, const qel::Closure1<ElementId, bool>& isDeleted) const;
  void computeDeletionClosure(const Arr<ElementId>& request, qel::Set<ElementId>* closure,
                              qel::Set<ElementId>* related) const;
  void deleteElementAndChildren(ElementId id);
  void deleteElementsAndChildren(const Arr<ElementId>& request);
  void deleteElementsWithoutCheckingChildren(const Arr<ElementId>& ids, int numUserChanges);

  // --- views, windows and modes ----------------------------------------------------------
  const qel::Set<ElementId>& getAllDBViews() const;
  qel::Set<ElementId>& getAllDBViewsForWrite();
  const qel::Set<ElementId>& getAllDBDrawings();
  qel::Set<ElementId>& getAllDBDrawingsForWrite();
  void deleteDBView(ElementId id);
  void getOpenDBDrawings(qel::Set<ElementId>* sheets);
  void getOpenDBViews(qel::Set<ElementId>& views);
  void getCanvases(Arr<CanvasBase*>& canvases) const;
  void onStylesChanged() const;
  void gotoDBView(ElementId view, bool flag, bool now);
  ElementId getDefDBView(ElementId genElem);
  void gotoDefDBView(ElementId genElem, bool flag, bool now);
  ElementId getOrCreateDBView(const GFilter& filter);
  ElementId getDBViewIdForNextWindow() const { return m_dbViewIdForNextWindow; }
  void setDBViewIdForNextWindow(ElementId id) { m_dbViewIdForNextWindow = id; }
  ViewDataType getViewDataTypeForNextWindow();
  void changeAppearance(const Arr<ElementId>& ids);
  bool inSketchMode() const;
  bool isInMerge() const;
  ADocumentMerge* merge() const;
  void updateToolbarAndMenu() const;
  void updateFrameCounts();

  // --- editing episodes ------------------------------------------------------------------
  /// The history of editing episodes, created on first use.
  DocumentHistory& getHistoryForWrite();
  const DocumentHistory& getHistory() const;
  EpisodeId currentEpisodeId();
  void endEpisode(bool saving);
  const ElementHistory& getElementHistory(ElementId id) const;

protected:
  /// Before the model is written: saves the window states of the open canvases.
  void preStoreDocument();
  /// After the model was read: binds the elements and reopens the saved windows.
  void postLoadDocument(ShellDocument* shellDocument, bool openAllWindows);

private:
  /// The three forms of beginUndoTransaction: an element, a set or an array of them.
  template <class Ids> void beginUndoTransactionFor(int nameId, const Ids& ids, bool append);

  friend class ADocRestartAction;
  friend class RegenDriver;
  friend class RegenStepRepositorySwapper;
  friend class ADocUndoAndFailureSwapper;
  friend class ADocumentMerge;
  friend class ElementCutting;
  friend class DocumentUpgradeAccess;
  friend class AppInfo;
  friend class MFCDoc;
  friend class UndoMgr;
  friend class UndoMgrInterface;
  friend class UserChangeSetter;
  friend void setElementHistoryOrigin(ADocument* doc, ElementId id, const ElementHistory& history);
  friend void restoreElementHistory(ADocument* doc, ElementId id, const ElementHistory& history);

  ADocument(ShellDocument* shellDocument, UnitsType units);
  /// The runtime class's creation: an empty document to be read into.
  static AObject* createForReading();
  /// The post-read step: wires the read parts together, then upgrades older data.
  void postRead(uint32_t storedVersion);
  /// Puts in the content of a new project.
  void onNewDocument();

  ElemRec& getElemRecForWrite(ElementId id);
  ElemTable& getElemTableForWrite();
  ADocumentFailure* getDocFailure() const;
  ShellDocument* getMFCDoc() const { return m_pMFCDoc; }
  void setIsUserChanging(bool value) { m_userChanging = value; }
  void setDocumentCorrupt(bool corrupt);
  void setRestartAction(int action);
  void replaceElement(ElementId id, ElemRec* newRecord, Owner<ElemRec>* oldRecord, bool notify);
  void internalReplaceElement(ElementId id, ElemRec* newRecord, Owner<ElemRec>* oldRecord,
                              bool notify);
  /// Tells the records that asked for it that the element is about to change, or was put
  /// back by undo or redo.
  void noteElementChanging(ElementId id);
  void deleteElement(ElementId id, Arr<DisplayInfo>* displayInfos);
  void updateDBViews(const Arr<ElementId>& changed, const Arr<ElementId>& deleted,
                     Arr<DisplayInfo>* displayInfos);
  /// Regeneration's pending steps: adds one (the repository must exist); hands out the
  /// document's repository and puts another (or none) in its place.
  Err addStepToRegen(RegenStep* step);
  RegenStepRepository* swapRegenStepRepositories(RegenStepRepository* repository);
  /// Holds back canvas redraws, answering whether they were on; puts a state back, which
  /// redraws once when an update was held back.
  bool disableViewUpdates();
  void setViewUpdatesEnabled(bool on);
  /// Records the document's own data (units, owner family, style tables) for undo.
  void preTouchDoc() const;

  ElementId m_dbViewIdForNextWindow;
  OwnerArr<AppInfo> m_appInfoArr;
  // Whether a record keeps run-time indexes that follow every element change.
  bool m_elementChangeNotices = false;
  ShellDocument* m_pMFCDoc;
  Owner<DocumentCanvases> m_pCanvases;
  Owner<DocumentExchange> m_pExchange;
  Owner<ElemTable> m_elemTable;
  Owner<StyleSettings> m_pStyleSettings;
  Owner<RegenStepRepository> m_pRegenStepRepository;
  Owner<ElemDep> m_pElemDep;
  Owner<ADocumentFailure> m_pDocFailure;
  AUnits m_aunits;
  Owner<UndoMgrInterface> m_pUndoMgr;
  ElementId m_ownerFamilyId;
  Owner<DocumentViews> m_pViews;
  Owner<DocHook> m_pDocHook;
  int32_t m_lastTransactionId = -1;
  // Created on first use, also from const access.
  mutable Owner<DocumentHistory> m_pHistory;
  bool m_userChanging = false;
  bool m_failureMode = false;
  bool m_corruptDocument = false;
  bool m_loading = false;
};

/// Sets the document's user-changing flag for its lifetime; guards nest.
class UserChangeSetter {
public:
  UserChangeSetter(ADocument* doc, bool value);
  ~UserChangeSetter();
  UserChangeSetter(const UserChangeSetter&) = delete;
  UserChangeSetter& operator=(const UserChangeSetter&) = delete;

private:
  ADocument* m_pDoc;
  bool m_saved;
};

/// The way an editor chooses the command that runs after it ends.
class ADocRestartAction {
  friend class EditMgr;
  friend class Editor;

  static void set(ADocument* doc, int action) { doc->setRestartAction(action); }
};
