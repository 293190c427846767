/// \file DBView.h
/// The model view element: its frame (origin, directions, scale) and the model-to-projection
/// transform made from it, its camera, the set of elements that may be visible in it with
/// their view-specific graphics, and the two states of the whole view: fresh (the set is
/// built) and clean (no record is dirty). Names, parameters, commands and sheets, outlines
/// and picking are further operations of the same class.
#pragma once

#include <memory>

#include "model/Element.h"
#include "regen/RegenStep.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Outline.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelSet.h"
#include "tarnel/StoredDomain.h"
#include "tarnel/Trf.h"
#include "views/ViewElemRec.h"
#include "views/ViewRecordIndex.h"
#include "vospin/GPoint.h"
#include "vospin/GRep.h"
#include "vospin/ViewDisplayMgr.h"

#include <cstdint>
#include <vector>

class ADocument;
class CanvasBase;
class DisplayInfo;
class Face;
class GPick;
class GView;
class Picker;
class PickFilter;
class StyleOverrider;
class VHLRStuff;
class Viewer;
class ViewPickIndex;
class Viewport;

/// The kind of a model view, as the view answers it. The building modules define the
/// kinds; the program relies on these.
class AccuRenderDoc;
class CAr3View;
/// A view's rendering document and raytracing view; deleting it stops the raytracing.
struct DBViewRendering;
struct DBViewRenderingDeleter {
  void operator()(DBViewRendering* rendering) const;
};

enum ViewType : int32_t {
  VT_Invalid = -1,
  VT_ThreeD = 4,      ///< a 3D view
  VT_NoScale = 5,     ///< a view without scale parameters
  VT_Drafting = 6,    ///< a drafting view, shown through its drawing's drafting viewport
  VT_FamilyTypes = 7, ///< ordinary elements hidden; types that are their own master and
                      ///< family elements show; the only kind in which a view shows itself
};
// The building modules define view types of their own.
template <> struct StoredDomain<ViewType> : StoredAnyValue {};

/// What kind of window shows a view.
enum ViewDataType : int32_t {
  VDT_ModelView = 0, ///< a model view in a canvas
};

/// The kinds of graphics that outlines are asked for.
enum ObjectType : int32_t { OT_All = 1, OT_Annotation = 2, OT_Model = 3 };

/// Chooses the elements whose graphics count in an outline.
class OutlineFilter {
public:
  virtual ~OutlineFilter() = default;
  virtual bool useOutline(const Element* element) const = 0;
};

/// Only elements with geometry: the physical objects.
class PhysObjOutlineFilter : public OutlineFilter {
public:
  bool useOutline(const Element* element) const override;
};

/// Abstract: the view kinds are defined by the building modules. A new view adds itself to
/// its document, with a camera (unless it is given one) and a drawing of its own whose base
/// viewport shows it.
class DBView : public Element {
  DECLARE_SERIAL(DBView)
public:
  using Iter = qel::Set<ViewElemRec>::const_iterator;

  ~DBView() override;

  ADocument* getADocument() const { return m_pADoc; }
  ElementId getGenElemId() const { return m_genElemId; }
  /// Pre-touches the view.
  void setGenElemId(ElementId id);
  /// Null when the id is invalid or names nothing.
  Element* getGenElement() const;
  ElementId getViewerId() const { return m_viewerId; }
  /// No pre-touch.
  void setViewerId(ElementId id) { m_viewerId = id; }
  /// Null when the id is negative, missing or not a camera.
  Viewer* getViewer() const;
  ElementId getSheetViewportId() const { return m_sheetViewportId; }
  double getViewScale() const { return m_scale; }
  const Trf& getModelToProjTrf() const { return m_modelToProjTrf; }
  void copyModelToProjTrf(Trf* out) const { *out = m_modelToProjTrf; }
  const IckyExcludedCategoriesSetPtrWrapper* getExclusionMgr() const {
    return m_pExcludedCategoriesWrapper.get();
  }
  /// Pre-touches the view and makes it not fresh: every change of the hidden categories
  /// rebuilds the visible set at the next cleaning.
  IckyExcludedCategoriesSetPtrWrapper* getExclusionMgrForWrite();
  /// Hides in this view the imported drawings that do not belong in it, as a new view
  /// does: every file's master whose view (`importView` being the view of the import
  /// that asks) is not shown here by this view's type. Views of imports that are missing or
  /// not views are passed over.
  void addImportElementsToExclusionSet(ADocument* doc, ElementId importView);
  const ViewDisplayMgr* getViewDisplayMgr() const { return m_pViewDisplayMgr.get(); }
  /// Pre-touches the view.
  ViewDisplayMgr* getViewDisplayMgrForWrite();

  // --- rendering (DBViewRender.cpp; run-time only, never stored or recorded for undo) ---------
  AccuRenderDoc* getAccuRenderDoc() const;
  /// A 3D view makes its rendering document on first use; other views have none (null).
  AccuRenderDoc* getAccuRenderDocForWrite();
  CAr3View* getCAr3View() const;
  /// Takes ownership, deleting the raytracing view before.
  void setCAr3View(CAr3View* view);
  /// Stops the raytracing view when it is raytracing.
  void shutdownAnyRaytracing();
  const VHLRStuff* getVHLRStuff() const { return m_pVHLRStuff.get(); }
  int getLastViewTransactionId() const { return m_lastViewTransactionId; }
  void setLastViewTransactionId(int id) { m_lastViewTransactionId = id; }
  Iter begin() const { return m_visibleElems.begin(); }
  Iter end() const { return m_visibleElems.end(); }

  // --- frame ----------------------------------------------------------------------------------
  /// Copies each requested part of the frame; any pointer may be null. Points and
  /// directions are three doubles.
  void getViewFrameInfo(double* scale, double* origin, double* viewDir, double* horzDir,
                        double* vertDir) const;
  /// Sets the given parts (null pointers and a zero scale leave theirs); of the three
  /// directions exactly two or none are given, the third follows by a cross product. With a
  /// camera, the camera takes the new frame and pushes it back.
  void setViewFrameInfo(double scale, const double* origin, const double* viewDir,
                        const double* horzDir, const double* vertDir);
  /// Each records the frame for undo first.
  void setViewOrigin(const double* origin);
  void setHorzDir(const double* dir);
  void setVertDir(const double* dir);
  void setProjDir(const double* dir);
  /// Records the frame for undo, stores, and tells the canvases showing the view to drop
  /// their cached pens.
  void setViewScale(double scale);
  Trf& getModelToProjTrfForWrite();
  /// Stores the transform and hands it to every canvas that shows the view.
  void setModelToProjTrf(const Trf& trf);
  /// The transform from the frame: a model point p maps to
  /// scale * ((p - origin) . horizontal, (p - origin) . vertical, (p - origin) . view).
  void setModelToProjTrfFromViewFrameInfo();

  // --- visible set and states -------------------------------------------------------------
  bool isFresh() const { return m_fresh; }
  bool getOutlineValid() const { return m_outlineValid; }
  void setOutlineValid(bool valid) { m_outlineValid = valid; }
  /// Called just before the document replaces the view's stored contents.
  void processBeforeReplacement();
  /// The document's change after a transaction or an undo: a view that is not open drops
  /// its set; an open, fresh one brings it up to date, and the active one hands the old
  /// graphics of the changed elements to its canvas.
  void onElementsChanged(const Arr<ElementId>& changed, const Arr<ElementId>& deleted, bool open,
                         Arr<DisplayInfo>* displayInfos);
  /// Builds the visible set when the view is not fresh.
  void refresh();
  /// The graphics of the record (fall back: the element's base graphics when the record has
  /// none); null without a record.
  GRep* getGRep(ElementId id, bool fallBack) const;
  bool isElementVisible(ElementId id) const;
  const qel::Set<ViewElemRec>& getVisibleElems() const { return m_visibleElems; }
  /// Whether the element may show in this view at all (not in another family, and the
  /// element's own answer).
  bool maybeVisibleInView(const Element* element) const;
  /// The element's base graphics lie wholly behind one of the view's clip planes.
  bool isElementClippedOut(const Element* element) const;
  /// Every canvas of the document showing the view, once per viewport of its drawing that
  /// shows it.
  void getCanvases(Arr<CanvasBase*>& out) const;

  // --- regeneration ---------------------------------------------------------------------------
  /// The view's Finish atom.
  static Atom atom(ElementId viewId);

  // --- names, parameters, commands, sheets ------------------------------------------------
  const AString& getName(AString* name) const override;
  AString getName() const { return m_viewName; }
  const AString& getViewName() const { return m_viewName; }
  /// Each pre-touches the view.
  void setName(const AString& name);
  void setName(int stringId);
  void setNamed(bool named);
  bool getNamed() const { return m_named; }
  const AString& getNameFormat() const { return m_format; }
  void setNameFormat(int stringId);
  AString& getFormatForWrite();
  /// Pre-touch, rename, mark the Finish atom, update the window titles; with `makeConsistent`
  /// the view's own answer. A refused rename restores the old name and named flag.
  Err renameView(const AString& name, bool makeConsistent);
  /// Every frame window of the document updates its title.
  void updateWindowTitles() const;
  /// The title format applied to the title.
  void getTitleFormatted(AString* out) const;
  bool isDuplicateName(const ADocument* doc, const AString& name, bool includeThisView) const;
  static bool isDuplicateFormattedName(const ADocument* doc, const AString& name,
                                       const DBView* skip);
  /// A name for a copy of the view that no view has yet ("Copy of ...", "Copy (2) of ...").
  void getNameForCopy(const ADocument* doc, AString* out, int idsCopy = 0, int idsCopyN = 0) const;
  AString& getFamilyName(AString* name) const override;

  Err listParams(Arr<ElementId>* ids) override;
  Err getParamInt(ElementId id, int* value) override;
  Err getParamAString(ElementId id, AString* value) override;
  Err setParamInt(ElementId id, int value) override;
  Err setParamAString(ElementId id, const AString& value) override;

  int onContextMenu() override;
  bool onCommand(CanvasInterface* canvas, const Pick* pick, int command, Editor** editor,
                 Err* result) override;
  bool onUpdateCommand(CanvasInterface* canvas, bool flag, const Pick* pick, int command,
                       ActionUI* ui) override;
  void onOpenDBView(bool now);
  void onCloseDBView();
  bool canDeletePick(const Pick& pick, const PickPredicate& predicate) const override;

  /// Pre-touches the view and marks its Finish atom.
  void setSheetViewportId(ElementId id);
  /// The sheet view showing this view through a viewport (and that viewport), or -1.
  ElementId getMyDBViewDraftingId(ElementId* viewport) const;
  bool isUniqueSheetNumber(const AString& number) const;
  static void upgradeSheetViewportIds(ADocument* doc);

  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                          qel::Set<ElementId>* referenced) override;
  void updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted, ADocument* doc) override;
  void addCopyChildren(qel::Set<ElementId>* children) override;

  /// Canvases number several windows of one view with it: 0 with one, else the position.
  int calcSeqIdx(const CanvasBase* canvas) const;
  /// The camera's target, or the middle of the outline without a camera.
  void getViewTarget(double* out) const;
  /// Eye, up and the third vector: the camera turns to them.
  void rotateViewer(const double* eye, const double* up, const double* third);

  // --- outlines, picking, hidden points -----------------------------------------------------
  void getModelOutline(ObjectType type, Outline* out);
  void getProjOutline(ObjectType type, Outline* out);
  void projectPointInView(const double* modelPoint, double* projPoint) const;
  void projectOutlineInView(Outline* outline) const;
  bool isPointHidden(const double* point);
  bool isPointClippedByView(const Vec3& point, const Vec3& direction, double tolerance) const;
  bool doObjectsAppearSolid() const;

  // --- export ---------------------------------------------------------------------------------
  /// Writes the view's graphics into the current export drawing (hidden lines when the view
  /// shows solids), starting a new drawing first with `startSave`; a 3D view is written
  /// unprojected unless `projectEven3D`. The viewports of a sheet follow, each exported once
  /// in order.
  void exportView(GView* gview, bool startSave, const Arr<Viewport*>* viewports,
                  bool projectEven3D);

  // --- Element --------------------------------------------------------------------------------
  /// A view shows as an element only in a view of kind 7.
  bool maybeVisible(const DBView* view) const override;
  /// A view has no geometry to move.
  void move(const double* const vector, Arr<Atom>* atoms) override;
  void getDetermRegenSteps(Arr<RegenStep*>* steps) const override;
  void getAllAtoms(Arr<Atom>* atoms) const override;

  // --- the view's own virtual operations -------------------------------------------------------
  /// The camera pushes its frame into the view, and the view is made not fresh.
  virtual Err regen();
  /// The view's parameters, then the camera's Finish atom.
  virtual void getAllParamAtoms(Arr<Atom>* atoms) const;
  virtual AString getTitle() const { return getName(); }
  virtual ViewType getViewType() const = 0;
  virtual ViewDataType getViewDataType() const { return VDT_ModelView; }
  /// True when the generating element exists and has that id.
  virtual bool isDefGenElemView(ElementId genElem) const;
  virtual bool isClean() const { return m_clean; }
  virtual void processAfterTweakingGReps(const qel::Set<ElementId>&) {}
  virtual StyleOverrider* getStyleOverrider() const;
  virtual Err onRenameMakeConsistent(const AString&, const AString&) { return ErrSuccess; }
  /// The extent of the drawn graphics of one type (1 all); with `useDefault` an empty
  /// result becomes the default outline.
  virtual void computeOutline(ObjectType type, bool useDefault, const OutlineFilter* filter,
                              Outline* out);
  /// The graphics to draw, after cleaning: those of `only` (ascending), or all but
  /// `leaveOut`, or all; not both sets.
  virtual void getGRepsToDraw(Arr<GRep*>* out, const qel::Set<ElementId>* only,
                              const qel::Set<ElementId>* leaveOut, bool hiddenLine);
  /// The picks of the picker among the drawn graphics, in ascending element order; hits
  /// hidden behind a solid face are dropped from a point pick.
  virtual void pickElements(Picker* picker, const PickFilter* filter, OwnerArr<Pick>* picks,
                            Arr<GPick>* rawHits);
  /// Regenerates every dirty record of the drawn set.
  virtual void cleanDBView();
  /// Points and normals, in pairs.
  virtual void getClipPlanes(Arr<Vec3>* planes) const;
  /// 1 when the element has a record in the drawn set, else 0.
  virtual int getElementVisibility(ElementId id) const { return isElementVisible(id) ? 1 : 0; }
  virtual const qel::Set<ViewElemRec>& getDrawnElems() const { return m_visibleElems; }
  virtual qel::Set<ViewElemRec>& getDrawnElemsForWrite() { return m_visibleElems; }
  virtual bool elemsAffectView(const Arr<ElementId>&) const { return false; }
  virtual GRep* generateViewSpecificGRep(Element* element, bool* ok, qel::Set<ElementId>* tweak);
  virtual void onVisibleElementsChanged() {}
  /// True on a view that was not clean tells the clean canvases showing it that their
  /// contents changed; false makes the hidden-line state invalid.
  virtual void setClean(bool clean);

protected:
  /// For reading: no document, nothing registered.
  DBView();
  /// A new view of `doc` driven by camera `viewerId` (negative: a new default camera),
  /// generated by `genElemId` (-1 none): added to the document, with its default drawing
  /// and viewport.
  DBView(ADocument* doc, ElementId viewerId, ElementId genElemId);

  bool hasSeparateDrawnElems() const { return &getDrawnElems() != &m_visibleElems; }
  /// Fills the hidden-line state of a clean view.
  void generateVHLRGReps();
  /// The 7 m by 5 m (20 ft by 15 ft) box from the origin.
  void setDefaultOutline(Outline* out) const;

private:
  friend class Viewer;
  friend class UndoDBView;

  void setFresh(bool fresh);
  bool insertVisibleElement(ElementId id);
  bool removeVisibleElements(const Arr<ElementId>& ids);
  void clearVisibleElements() {
    m_visibleElems.clear();
    m_recordIndex.reset();
  }
  /// The drawn record of the element, or null: through the hashed index when the drawn set
  /// is the view's own.
  const ViewElemRec* findDrawnRecord(ElementId id) const;
  /// The record of the element in the view's own visible set, or null, through the index.
  const ViewElemRec* findVisibleRecord(ElementId id) const;
  /// Regenerates a dirty record; the record's graphics, else the element's base graphics,
  /// else null. `shown` becomes false when the element cannot show in the view (its
  /// category is hidden, it says it is not visible, or making its graphics failed): then
  /// the record must go. An element that shows but has no graphics yet keeps its record.
  GRep* updateGRep(const ViewElemRec& rec, qel::Set<ElementId>* tweak, bool* shown);
  void setViewFrameInfoDirectly(double scale, const double* origin, const double* viewDir,
                                const double* horzDir, const double* vertDir);
  void setViewVectors(const double* horz, const double* vert, const double* view);
  void preTouchFrame();
  void updateTransformsInAllCanvases();
  bool isActiveView() const;
  bool isThisLastOpenView() const;
  void lazyInsureOutlineComputed();
  /// The planar face that hides what lies before it along the line, with its parameter, or
  /// null. `lineCandidates`, when given, are ascending ids holding every record whose box
  /// the line meets.
  Face* findFrontFace(const Vec3& point, const Vec3& direction, double* param,
                      const std::vector<ElementId>* lineCandidates = nullptr) const;
  // Picking's phases: the candidates from the pick index, their hits made picks, and the
  // hits hidden behind the front face dropped.
  void pickCandidates(const Picker& picker, std::vector<ElementId>& candidates);
  void addPicksOfCandidates(const std::vector<ElementId>& candidates, Picker* picker,
                            const PickFilter* filter, bool pointClipped, OwnerArr<Pick>* picks,
                            Arr<GPick>* rawHits);
  void cullHitsBehindFrontFace(const Picker& picker, OwnerArr<Pick>* picks, Arr<GPick>* rawHits,
                               int firstHit, int firstPick,
                               const std::vector<ElementId>* lineCandidates) const;
  /// Builds the pick index, or brings it up to date with the records that changed.
  void updatePickIndex();
  void notePickIndexStale(ElementId id);
  void dropPickIndex();
  void installDefaultExcludedCategories();
  void postRead(uint32_t version);

  ADocument* m_pADoc = nullptr;
  ElementId m_genElemId;
  ElementId m_viewerId;
  AString m_format;
  Outline m_modelOutline;
  Outline m_annotationOutline;
  bool m_outlineValid = false;
  GPoint m_origin;
  GPoint m_viewDir;
  GPoint m_horzDir;
  GPoint m_vertDir;
  double m_scale = 0.05;
  Trf m_modelToProjTrf;
  bool m_fresh = false;
  bool m_clean = false;
  qel::Set<ViewElemRec> m_visibleElems;
  // The records of m_visibleElems by id: filled by the first look-up, kept by every writer
  // of the set, forgotten when the set is emptied or read.
  mutable ViewRecordIndex m_recordIndex;
  bool m_named = true;
  AString m_viewName;
  ElementId m_sheetViewportId;
  Owner<IckyExcludedCategoriesSetPtrWrapper> m_pExcludedCategoriesWrapper;
  Owner<ViewDisplayMgr> m_pViewDisplayMgr;

  bool m_inCleanDBView = false;
  // The records marked dirty since the last cleaning, and whether the next cleaning must
  // walk every record (the set was rebuilt, read, or a cleaning stopped half-way). In the
  // order marked, repeats allowed: a vector kept from cleaning to cleaning allocates nothing.
  std::vector<ElementId> m_dirtyIds;
  bool m_walkAll = true;
  // Built by the first pick of a clean view and kept with the records: the ids whose
  // records changed since the index last saw them are brought up to date by the next pick.
  // Dropped with the visible set (and on every change when the drawn set is another's).
  Owner<ViewPickIndex> m_pPickIndex;
  std::vector<ElementId> m_pickIndexStale;
  std::vector<ElementId> m_pickCandidates; // a buffer kept from pick to pick
  uint64_t m_pickIndexChanges = 0;         // counts records marked changed and index drops
  Arr<GPick> m_pickHits;                   // the same for hits no caller asked for
  Owner<VHLRStuff> m_pVHLRStuff;
  int32_t m_lastViewTransactionId = -1;
  // The rendering document and raytracing view, made on demand.
  void initAccuRenderDoc();
  std::unique_ptr<DBViewRendering, DBViewRenderingDeleter> m_pRendering;
};

/// Executing it lets the view regenerate ({AtomViewParams, view, 0}); its parents are the
/// view's parameters and its camera.
class ViewParamsRegenStep : public RegenStep {
public:
  explicit ViewParamsRegenStep(ElementId viewId) : RegenStep(AtomType::AtomViewParams, viewId, 0) {}
  Err executeOrGetParents(const ControlledConstDocAccess& access,
                          Arr<Atom>* parentsOrNull) override;
};

/// The hidden-point test under the name the building modules call: 1 hidden, 0 not.
int isPointHiddenExported(DBView* view, const double* point);

/// The document's serious-error report: the message with its two choices. Views make it
/// when the graphics of one element could not be made.
void reportSeriousError(ADocument* doc);
/// How many serious-error reports were made in this process (tests read it).
int seriousErrorReportCount();
