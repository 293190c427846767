// Viewports and their types. A viewport places a view on a drawing; on a sheet it is an
// annotation of the sheet's view, drawn as a box and a title (views/GViewport.h), moved as
// a whole, by its title or by the crop edges of its view's camera, and snapped to the crop
// edges of the other viewports.

#include "views/Viewport.h"

#include "model/ADocument.h"
#include "model/DocumentCanvases.h"
#include "params/ParamId.h"
#include "params/ScaleText.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/VecMath.h"
#include "views/ActionUI.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/GViewport.h"
#include "views/ViewCanvasLink.h"
#include "views/Viewer.h"
#include "vospin/Exporter.h"
#include "vospin/GBitmap.h"
#include "vospin/Pick.h"

#include <cmath>
#include <cstdio>

namespace {

// Parameter ids of both classes, compared in their getParam and setParam overrides. An id that
// matches none of them falls through to Element, so a new one has to be handled there as well as
// added here.
constexpr ElementId kClippingParam(-1005200);
constexpr ElementId kViewNameParam(-1005203);
constexpr ElementId kViewScaleParam(-1005204);
constexpr ElementId kTitleParam(-1005250);
constexpr ElementId kShowTitleParam(-1005251);
constexpr ElementId kShowExtensionLineParam(-1005252);
constexpr ElementId kShowBoxParam(-1005253);
constexpr int kClippingCommand = 33142;
constexpr int kActivateCommand = 33181;
constexpr int kViewportFamilyName = 10785;
constexpr int kNoCopyMessage = 10942;
// The built-in category "View Title", that of the title tags.
constexpr int kViewTitleCategory = -2000515;

// The crop edge of each pick tag 1 to 4: the camera's clip offset (axis, side).
struct CropEdge {
  // Axis 0 is x and 1 is y. The same number indexes the move vector in movePick.
  int axis;
  int side;
};
// Indexed by tag - 1, so tag 3 gives {1, 0}: axis 1, side 0. The order is relied on elsewhere:
// getCustomSnappedMoveVec collects tags 1 and 2 for x and tags 3 and 4 for y.
constexpr CropEdge kCropEdges[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

// The path's first entry is the element; the tags follow it.
int lastTagOf(const Pick& pick) {
  // A path {42, 3} gives tag 3. A path {42} names only the element and gives -1, which matches no
  // crop edge and not the title.
  const Arr<int>& path = pick.getTagPath();
  return path.size() >= 2 ? path[path.size() - 1] : -1;
}

// An empty path counts as whole too, as long as the pick names an element.
bool isWholePick(const Pick& pick) {
  return pick.getElementId().isValid() && pick.getTagPath().size() <= 1;
}

} // namespace

// One flag for the whole process, shared by every viewport of every document.
bool Viewport::s_suppressLabelExport = false;

IMPLEMENT_SERIAL(Viewport, Element)

ADDTable Viewport::describe() {
  return ADDTable(3)
      .field<&Viewport::m_dbViewId>("m_dbViewId")
      .field<&Viewport::m_dbDrawingId>("m_dbDrawingId")
      .field<&Viewport::m_offset>("m_offset")
      .field<&Viewport::m_labelOffset>("m_labelOffset")
      .field<&Viewport::m_clipping>("m_clipping")
      .field<&Viewport::m_detailNumber>("m_detailNumber")
      .field<&Viewport::m_attrId>("m_attrId");
}

Viewport::Viewport() = default;

Viewport::Viewport(ADocument* doc, ElementId drawingId, ElementId viewId, ElementId attrId)
    : Element(ControlledDocAccess(doc)), m_dbViewId(viewId), m_dbDrawingId(drawingId),
      m_attrId(attrId) {
  // The pointer is checked before it is used to add the element. The two checks after that need
  // both ids to name existing elements of the right class, so the view and the drawing have to be
  // in the document first.
  DBG_ASSERT_MSG(doc, "a new viewport needs its document");
  doc->addElement(this, ElementId());
  DBG_ASSERT_MSG(getDBView(), "a viewport shows a view");
  DBG_ASSERT_MSG(getDBDrawing(), "a viewport belongs to a drawing");
}

Viewport::~Viewport() = default;

void Viewport::getOffset(double* out) const {
  // A null destination is ignored here, while setOffset reads three doubles without a check.
  if (out) vecToArray(m_offset, out);
}

void Viewport::getLabelOffset(double* out) const {
  if (out) vecToArray(m_labelOffset, out);
}

DBView* Viewport::getDBView() const {
  // The lookup runs again on each call, and the cast turns an id that names some other kind of
  // element into null. Callers therefore test the result and not the id.
  return m_dbViewId.isValid() ? dynamic_cast<DBView*>(getOtherElement(m_dbViewId)) : nullptr;
}

DBDrawing* Viewport::getDBDrawing() const {
  return m_dbDrawingId.isValid() ? dynamic_cast<DBDrawing*>(getOtherElement(m_dbDrawingId))
                                 : nullptr;
}

void Viewport::setOffset(const double* offset) {
  // In all the setters the pre-touch comes before the store and the mark after it. Keep that order
  // when adding a setter, and go through the setters rather than writing the members directly.
  preTouchElement();
  m_offset = Vec3{offset[0], offset[1], offset[2]};
  markAtomTouched(AtomType::AtomicElement, -1);
}

void Viewport::setLabelOffset(const double* offset) {
  preTouchElement();
  m_labelOffset = Vec3{offset[0], offset[1], offset[2]};
  markAtomTouched(AtomType::AtomicElement, -1);
}

void Viewport::setDetailNumber(const AString& number) {
  preTouchElement();
  m_detailNumber = number;
  // Marks only the detail number's parameter atom, where the offset setters mark the whole atomic
  // element.
  markAtomTouched(AtomType::ElementParam, builtInParam::kViewportDetailNumber);
}

// Changes two elements, the viewport and its view's camera, but registers neither for a user
// change. onCommand and setParamInt register the camera before they call this, and a new caller
// from a user action should do the same.
void Viewport::setClipping(bool on) {
  preTouchElement();
  m_clipping = on;
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view && view->getViewer(), "clipping a viewport whose view has no camera");
  Viewer* viewer = view->getViewer();
  // The four (axis, side) pairs are those of kCropEdges, so the flag governs the same edges that
  // can be dragged.
  viewer->setClipActive(0, 0, on);
  viewer->setClipActive(0, 1, on);
  viewer->setClipActive(1, 0, on);
  viewer->setClipActive(1, 1, on);
  markAtomTouched(AtomType::AtomicElement, -1);
}

void Viewport::changeSymbolId(ElementId attrId) {
  preTouchElement();
  m_attrId = attrId;
  // Marks the Finish atom, unlike a move, which marks the atomic element. The id is stored without
  // checking that it names a viewport type; getViewportAttributes gives null if it does not.
  markAtomTouched(AtomType::Finish, -1);
}

// Converts lengths in the placed view to lengths on the sheet. With a view scale of 0.02 and a
// sheet scale of 1 the factor is 0.02, so 50 units in the view take 1 on the sheet. It needs the
// drawing's drafting viewport, whose view is the sheet's own, so callers have to know that the
// viewport is on a sheet.
double Viewport::getScaleFactor() const {
  DBView* view = getDBView();
  DBDrawing* drawing = getDBDrawing();
  Viewport* drafting = drawing ? drawing->getDraftingViewport() : nullptr;
  DBView* sheetView = drafting ? drafting->getDBView() : nullptr;
  DBG_ASSERT_MSG(view && drawing && drafting && sheetView,
                 "the scale of a viewport that is not on a sheet");
  return view->getViewScale() / sheetView->getViewScale();
}

bool Viewport::deactivateViewportInAllCanvases(ADocument* doc) {
  DBDrawing* drawing = getDBDrawing();
  // Canvases remember the active viewport by its position in the drawing's list, not by id. This
  // has to run while the viewport is still in that list, before a removal shifts the positions.
  int index = drawing ? drawing->getViewports().find(id()) : -1;
  DBG_ASSERT_MSG(index >= 0, "a viewport missing from its drawing's list");
  ViewCanvasLink& link = viewCanvasLink();
  Arr<CanvasBase*> canvases;
  link.getCanvases(doc, canvases);
  bool any = false;
  // The drawing is compared as well as the index, because an index such as 2 means a different
  // viewport in another drawing.
  for (CanvasBase* canvas : canvases)
    if (link.isGraphic(canvas) && link.getDBDrawingId(canvas) == drawing->id() &&
        link.getActiveViewportIndex(canvas) == index) {
      link.setActiveViewport(canvas, 0);
      any = true;
    }
  return any;
}

bool Viewport::maybeVisible(const DBView* view) const {
  if (!view) return false;
  // This view type accepts viewports of any owner view; elsewhere the owner view's id has to
  // match.
  if (view->getViewType() == VT_FamilyTypes) return true;
  return getSpecificDBViewId() == view->id();
}

void Viewport::getParentsAtomic(Arr<Atom>* parents) {
  parents->append(Atom(AtomType::Finish, m_dbViewId, -1));
  // The camera is reached through the view. If the view is gone an atom with an invalid id is
  // still appended, so the list grows by three atoms either way.
  DBView* view = getDBView();
  parents->append(Atom(AtomType::Finish, view ? view->getViewerId() : ElementId(), -1));
  parents->append(Atom(AtomType::Finish, m_attrId, -1));
}

void Viewport::move(const double* const vector, Arr<Atom>* atoms) {
  // With a list the call is a query and must leave the offset alone; the vector is not read then.
  if (atoms) {
    atoms->append(Atom(AtomType::AtomicElement, id(), -1));
    return;
  }
  Vec3 o = m_offset;
  double moved[3] = {o.x + vector[0], o.y + vector[1], o.z + vector[2]};
  // Goes through setOffset so that the pre-touch and the mark are not missed.
  setOffset(moved);
}

void Viewport::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                  qel::Set<ElementId>* referenced) {
  if (parents) {
    // Only non-negative ids are inserted, which leaves out unset and built-in ids. The viewport
    // type is not added here, so this method does not tie the viewport's life to its type.
    if (m_dbViewId.asInt() >= 0) parents->insert(m_dbViewId);
    if (m_dbDrawingId.asInt() >= 0) parents->insert(m_dbDrawingId);
  }
  Element::addDeletionParents(parents, dependencySets, referenced);
}

// Returning the old value lets a caller put it back afterwards: keep the result of setting true,
// export, then set the kept value. Nested uses then do not switch titles on again too early.
bool Viewport::setSuppressLabelExport(bool on) {
  bool was = s_suppressLabelExport;
  s_suppressLabelExport = on;
  return was;
}

ViewportAttributes* Viewport::getViewportAttributes() const {
  return m_attrId.isValid() ? dynamic_cast<ViewportAttributes*>(getOtherElement(m_attrId))
                            : nullptr;
}

GViewportLabel* Viewport::createViewportLabel() const {
  Vec3 o = m_offset, l = m_labelOffset;
  double offset[3] = {o.x, o.y, o.z}, label[3] = {l.x, l.y, l.z};
  auto* title = new GViewportLabel(getControlledDocAccess(), id(), offset, label);
  // Tag 5 is what movePick tests to move the title instead of a crop edge, so the two have to
  // change together.
  title->setTag(5);
  title->setStyleId(ElementId(kViewTitleCategory));
  title->setFlags(GNodeFlags::kTitle, 0);
  return title;
}

GRep* Viewport::generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>*) {
  *visible = true;
  // A view does not show the viewport that shows itself: its box would be the outline of
  // the view being cleaned.
  if (view && view->id() == m_dbViewId) {
    *visible = false;
    // Null goes with *visible set to false. On the other path the caller gets a new GRep, which
    // has taken ownership of the nodes added to it.
    return nullptr;
  }
  // Without a type the viewport draws as the defaults of one would: no title, and a box
  // that is picked but not drawn. A type id that names anything else is broken data.
  ViewportAttributes* type = getViewportAttributes();
  // An id whose element no longer exists passes this check and draws with the defaults. Only an
  // existing element of another class trips it.
  DBG_ASSERT_MSG(type || !m_attrId.isValid() || !getOtherElement(m_attrId),
                 "a viewport type that is not one");
  auto* rep = new GRep;
  // Only a sheet's viewports have titles.
  DBDrawing* drawing = getDBDrawing();
  bool onSheet = drawing && drawing->getDraftingViewport();
  // Every setting but SL_No adds the node, so SL_WhenMultiple is treated here like SL_Yes.
  if (type && onSheet && type->getShowLabel() != ViewportAttributes::SL_No)
    rep->addNode(Owner<GNode>(createViewportLabel()));
  Vec3 o = m_offset;
  double offset[3] = {o.x, o.y, o.z};
  rep->addNode(Owner<GNode>(new GViewportBox(getControlledDocAccess(), id(), offset, Outline())));
  rep->setObjectType(OT_Annotation);
  return rep;
}

void Viewport::exportGRep(GRep*, const Exporter& exporter) {
  DBDrawing* drawing = getDBDrawing();
  if (!drawing || !drawing->getDraftingViewport()) return;
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view, "exporting a viewport without its view");
  // The view is cleaned before its outline is read, because the centre, size and view height below
  // are all computed from that outline.
  view->cleanDBView();
  Outline outline;
  view->getProjOutline(OT_All, &outline);
  Vec3 lo = outline.getMin(), hi = outline.getMax();
  // The outline's depth is dropped so that the centre lies at z 0. An offset with a z part only
  // causes a warning below and is still added to the position.
  lo.z = hi.z = 0.0;
  Vec3 centre = vecScale(vecAdd(lo, hi), 0.5);
  double height = hi.y - lo.y;
  double width = hi.x - lo.x;
  Vec3 offset = m_offset;
  if (std::fabs(offset.z) > 1e-9) dbgWarn(__LINE__, __FILE__, "offset z component not zero");
  double target[3] = {0, 0, 0};
  view->getViewTarget(target);
  // For an outline from (-10, -4) to (30, 16), the centre is (10, 6), the width 40 and the height
  // 20. An offset of (5, 0) places the viewport at (15, 6), and a view scale of 0.5 gives a view
  // height of 20 / 0.5 = 40.
  exportCreateViewport(exporter, vecAdd(centre, offset), height, width, centre,
                       Vec3{target[0], target[1], target[2]}, height / view->getViewScale(),
                       view->id());
  // A title needs the viewport's type.
  if (s_suppressLabelExport || !getViewportAttributes()) return;
  // The label is made for this export alone and freed by its owner at the end of the method; it is
  // not the node that generateGRep adds.
  Owner<GViewportLabel> title(createViewportLabel());
  title->exportTo(exporter);
}

void Viewport::movePick(const double* const vector, const Pick& pick, Arr<Atom>* atoms) {
  DBG_ASSERT_MSG(pick.getElementId() == id(), "a pick on another element moves a viewport");
  // A whole pick is handled first, so moving the whole viewport needs neither a camera nor a
  // sheet. Everything past the atoms query needs both, dragging the title included, because the
  // scale factor is computed before the tag is looked at.
  if (isWholePick(pick)) {
    move(vector, atoms);
    return;
  }
  if (atoms) {
    atoms->append(Atom(AtomType::AtomicElement, id(), -1));
    return;
  }
  preTouchElement();
  DBView* view = getDBView();
  Viewer* viewer = view ? view->getViewer() : nullptr;
  DBG_ASSERT_MSG(view && viewer, "moving a crop edge of a viewport whose view has no camera");
  // The inverse of the scale factor turns a sheet distance into a view distance. At a factor of
  // 0.02, k is 50, so dragging an edge by 0.1 on the sheet shifts the clip offset by 5.
  double k = 1.0 / getScaleFactor();
  int tag = lastTagOf(pick);
  if (tag >= 1 && tag <= 4) {
    const CropEdge& edge = kCropEdges[tag - 1];
    ControlledDocAccess access = getControlledDocAccess();
    // The camera is a separate element that the drag changes too. It is registered only if the
    // viewport itself already is, so a move outside a user change registers nothing.
    if (access.isElementRegisteredForUserChange(id()))
      access.registerElementForUserChange(viewer->id());
    // Only the component along the edge's own axis is used: tag 2 takes vector[0] and ignores any
    // sideways drag.
    viewer->setClipOffset(edge.axis, edge.side,
                          viewer->getClipOffset(edge.axis, edge.side) + k * vector[edge.axis]);
    markAtomTouched(AtomType::AtomicElement, -1);
  } else if (tag == 5) {
    // The title's offset is kept in sheet units, so the vector is added without k.
    Vec3 l = m_labelOffset;
    double moved[3] = {l.x + vector[0], l.y + vector[1], l.z + vector[2]};
    setLabelOffset(moved);
  } else {
    char text[96];
    std::snprintf(text, sizeof text,
                  "Viewport::move : DO SOMETHING WITH : pick.getLastTag(1) = %d\n", tag);
    dbgWarn(__LINE__, __FILE__, text);
  }
}

// Sheet position of a crop edge, the counterpart of movePick's conversion. With an offset of 2
// along x, a clip offset of -40 and a scale factor of 0.02, tag 1 lies at 2 - 40 / 50 = 1.2. The
// direction is expected to be the unit vector of the edge's axis, since the clip offset is added
// without being projected on it.
double Viewport::getPickCoord(int tag, const double* direction) const {
  DBView* view = getDBView();
  Viewer* viewer = view ? view->getViewer() : nullptr;
  DBG_ASSERT_MSG(view && viewer, "a crop edge of a viewport whose view has no camera");
  Vec3 o = m_offset;
  double along = o.x * direction[0] + o.y * direction[1] + o.z * direction[2];
  if (tag < 1 || tag > 4) {
    char text[96];
    std::snprintf(text, sizeof text, "Viewport::getPickCoord : DO SOMETHING WITH : tag = %d\n",
                  tag);
    dbgWarn(__LINE__, __FILE__, text);
    return along;
  }
  const CropEdge& edge = kCropEdges[tag - 1];
  return along + viewer->getClipOffset(edge.axis, edge.side) / (1.0 / getScaleFactor());
}

const MoveHelper* Viewport::getMoveHelper() const {
  // Forwards to the non-const overload so that both return the same helper, built on the first
  // call.
  return const_cast<Viewport*>(this)->getMoveHelper();
}

MoveHelper* Viewport::getMoveHelper() {
  // The helper keeps a plain pointer to this viewport and is owned by it, so nobody else should
  // hold it longer than the viewport lives.
  if (!m_pMoveHelper) m_pMoveHelper.reset(new ViewportMoveHelper(this));
  return m_pMoveHelper.get();
}

const PasteHelper* Viewport::getPasteHelper() const {
  return const_cast<Viewport*>(this)->getPasteHelper();
}

PasteHelper* Viewport::getPasteHelper() {
  // Built on first use and owned by the viewport, like the move helper.
  if (!m_pPasteHelper) m_pPasteHelper.reset(new ViewportPasteHelper(this));
  return m_pPasteHelper.get();
}

namespace {
bool isViewportType(Element* element) {
  // A null element gives false, as the cast of null is null.
  return dynamic_cast<ViewportAttributes*>(element) != nullptr;
}
} // namespace

Element::SymbolTestFunc Viewport::getSymbolTestFunc() { return &isViewportType; }

bool Viewport::onCommand(CanvasInterface* canvas, const Pick*, int command, Editor**, Err* result) {
  // Other commands return false before the canvas is looked at, so a null canvas matters only for
  // the two handled here.
  if (command != kClippingCommand && command != kActivateCommand) return false;
  ADocument* doc = canvas ? viewCanvasLink().getADocument(canvas) : nullptr;
  DBG_ASSERT_MSG(canvas && doc, "a viewport command without its canvas or document");
  if (command == kClippingCommand) {
    DBView* view = getDBView();
    Viewer* viewer = view ? view->getViewer() : nullptr;
    DBG_ASSERT_MSG(viewer, "clipping a viewport whose view has no camera");
    // setClipping writes to the camera, so the camera is registered before the toggle.
    doc->registerElementForUserChange(viewer->id());
    setClipping(!m_clipping);
    Err err = doc->regenerate();
    // Only the clipping command reports a result. Activation leaves *result as the caller set it.
    if (result) *result = err;
  } else {
    activateViewport(doc);
  }
  doc->updateAllViews(nullptr, 0, nullptr);
  return true;
}

void Viewport::activateViewport(ADocument* doc) {
  DBDrawing* drawing = getDBDrawing();
  // This position is what the canvas stores, and what deactivateViewportInAllCanvases later looks
  // for.
  int index = drawing ? drawing->getViewports().find(id()) : -1;
  DBG_ASSERT_MSG(index >= 0, "a viewport missing from its drawing's list");
  // Only a sheet's viewports are activated; on another drawing nothing happens.
  Viewport* drafting = drawing->getDraftingViewport();
  DBView* sheetView = drafting ? drafting->getDBView() : nullptr;
  if (!sheetView) return;
  ViewCanvasLink& link = viewCanvasLink();
  CanvasBase* canvas = link.getActiveCanvas();
  // The active window may show some other view or not exist at all. Opening the sheet's view
  // changes which canvas is active, so it has to be fetched again before the index is set on it.
  if (!canvas || link.getDBViewId(canvas) != sheetView->id()) {
    sheetView->onOpenDBView(true);
    canvas = link.getActiveCanvas();
    DBG_ASSERT_MSG(canvas, "no active window after the sheet's view was opened");
  }
  link.setActiveViewport(canvas, index);
  // What was selected before the switch does not stay selected in the newly active viewport.
  if (DocumentCanvases* canvases = doc->getDocumentCanvases()) canvases->clearSelected();
}

bool Viewport::onUpdateCommand(CanvasInterface*, bool, const Pick*, int command, ActionUI* ui) {
  if (command == kClippingCommand) {
    bool enabled = viewCanvasLink().getActiveCanvas() != nullptr;
    // Without an active canvas both flags are false, so the item does not show the clipping state
    // even when clipping is on.
    setActionUIState(ui, enabled, enabled && m_clipping);
    return true;
  }
  if (command == kActivateCommand) {
    setActionUIState(ui, true, false);
    return true;
  }
  return false;
}

Err Viewport::getParamInt(ElementId paramId, int* value) {
  if (paramId == kClippingParam) {
    *value = m_clipping ? 1 : 0;
    return ErrSuccess;
  }
  // Ids not handled here go to the base class, which also decides the error for unknown ones.
  return Element::getParamInt(paramId, value);
}

Err Viewport::setParamInt(ElementId paramId, int value) {
  if (paramId != kClippingParam) return Element::setParamInt(paramId, value);
  DBView* view = getDBView();
  Viewer* viewer = view ? view->getViewer() : nullptr;
  DBG_ASSERT_MSG(view && viewer, "clipping a viewport whose view has no camera");
  // The same preparation as in onCommand, but without a regeneration or a view update: those are
  // left to whoever sets the parameter.
  getControlledDocAccess().registerElementForUserChange(viewer->id());
  setClipping(value != 0);
  return ErrSuccess;
}

Err Viewport::getParamAString(ElementId paramId, AString* value) {
  if (paramId == ElementId(builtInParam::kViewportDetailNumber)) {
    *value = m_detailNumber;
    return ErrSuccess;
  }
  if (paramId == kViewNameParam || paramId == kViewScaleParam) {
    DBView* view = getDBView();
    // The name and the scale come from the shown view, so they fail without one, while the detail
    // number is the viewport's own and can still be read.
    if (!view) return ErrFailure;
    if (paramId == kViewNameParam) {
      *value = view->getTitle();
      return ErrSuccess;
    }
    ViewType type = view->getViewType();
    ADocument* doc = view->getADocument();
    // Only model views other than 3D and drafting views have a scale text. The rest, and a view
    // without a document, give a single space and still return success.
    if (doc && view->getViewDataType() == VDT_ModelView && type != VT_ThreeD && type != VT_Drafting)
      getStringForScale(doc->getUnitsType(), view->getViewScale(), false, value);
    else
      *value = AString(L" ");
    return ErrSuccess;
  }
  return Element::getParamAString(paramId, value);
}

Err Viewport::setParamAString(ElementId paramId, const AString& value) {
  // Of the three texts only the detail number is stored here. Setting the view name or the scale
  // goes on to Element and does not reach the view.
  if (paramId != ElementId(builtInParam::kViewportDetailNumber))
    return Element::setParamAString(paramId, value);
  setDetailNumber(value);
  return ErrSuccess;
}

// --- the viewport type --------------------------------------------------------------------------

IMPLEMENT_SERIAL(ViewportAttributes, Symbol)

ADDTable ViewportAttributes::describe() {
  return ADDTable(1)
      .field<&ViewportAttributes::m_familyTagId>("m_familyTagId")
      .field<&ViewportAttributes::m_showLabel>("m_showLabel")
      .field<&ViewportAttributes::m_showBox>("m_showBox")
      .field<&ViewportAttributes::m_showExtensionLine>("m_showExtensionLine");
}

ViewportAttributes::ViewportAttributes() = default;

ViewportAttributes::ViewportAttributes(const ControlledDocAccess& access, ElementId familyTagId,
                                       ShowLabel showLabel, bool showBox, bool showExtensionLine)
    : Symbol(access), m_familyTagId(familyTagId), m_showLabel(showLabel), m_showBox(showBox),
      m_showExtensionLine(showExtensionLine) {}

ViewportAttributes::~ViewportAttributes() = default;

void ViewportAttributes::setFamilyTagId(ElementId tagTypeId) {
  preTouchElement();
  m_familyTagId = tagTypeId;
  // Viewports list their type's Finish atom in getParentsAtomic, so marking it is how a change of
  // type reaches the viewports that use it. The other setters of this class do the same.
  markAtomTouched(AtomType::Finish, -1);
}

void ViewportAttributes::setShowLabel(ShowLabel show) {
  preTouchElement();
  m_showLabel = show;
  markAtomTouched(AtomType::Finish, -1);
}

void ViewportAttributes::setShowBox(bool on) {
  preTouchElement();
  m_showBox = on;
  markAtomTouched(AtomType::Finish, -1);
}

void ViewportAttributes::setShowExtensionLine(bool on) {
  preTouchElement();
  m_showExtensionLine = on;
  markAtomTouched(AtomType::Finish, -1);
}

Err ViewportAttributes::finishOrGetParents(Arr<Atom>* parents) {
  // One method with two uses: with a list it only reports what the type depends on, and without
  // one it does the finishing. An unset tag type adds no atom.
  if (parents) {
    if (m_familyTagId.isValid()) parents->append(Atom(AtomType::Finish, m_familyTagId, -1));
  } else {
    preTouchElement();
  }
  return Element::finishOrGetParents(parents);
}

void ViewportAttributes::addDeletionParents(qel::Set<ElementId>* parents,
                                            DependencySets* dependencySets,
                                            qel::Set<ElementId>* referenced) {
  // The tag type goes into the referenced set and not into the parents, so the viewport type
  // outlives it. updateForDeletion then clears the id.
  if (referenced && m_familyTagId.isValid()) referenced->insert(m_familyTagId);
  Element::addDeletionParents(parents, dependencySets, referenced);
}

void ViewportAttributes::updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted,
                                           ADocument* doc) {
  // The id is cleared through the setter, so the type is pre-touched and its viewports learn that
  // the tag is gone.
  if (m_familyTagId.isValid() && isDeleted(m_familyTagId)) setFamilyTagId(ElementId());
  Element::updateForDeletion(isDeleted, doc);
}

Err ViewportAttributes::listParams(Arr<ElementId>* ids) {
  ids->append(kTitleParam);
  ids->append(kShowTitleParam);
  ids->append(kShowExtensionLineParam);
  return ErrSuccess;
}

Err ViewportAttributes::getParamInt(ElementId paramId, int* value) {
  // The tag type is passed as the plain integer of its element id, and setParamInt builds the id
  // back from it.
  if (paramId == kTitleParam)
    *value = m_familyTagId.asInt();
  else if (paramId == kShowTitleParam)
    *value = m_showLabel;
  else if (paramId == kShowBoxParam)
    *value = m_showBox ? 1 : 0;
  else if (paramId == kShowExtensionLineParam)
    *value = m_showExtensionLine ? 1 : 0;
  else
    return Element::getParamInt(paramId, value);
  return ErrSuccess;
}

// Each branch goes through a setter, so parameter edits pre-touch and mark the type just as direct
// calls do.
Err ViewportAttributes::setParamInt(ElementId paramId, int value) {
  if (paramId == kTitleParam)
    setFamilyTagId(ElementId(value));
  else if (paramId == kShowTitleParam)
    setShowLabel(static_cast<ShowLabel>(value));
  else if (paramId == kShowBoxParam)
    setShowBox(value != 0);
  else if (paramId == kShowExtensionLineParam)
    setShowExtensionLine(value != 0);
  else
    return Element::setParamInt(paramId, value);
  return ErrSuccess;
}

AString& ViewportAttributes::getFamilyName(AString* name) const {
  *name = AString::loadString(kViewportFamilyName);
  // Fills the caller's string and returns a reference to that same string, so the pointer must not
  // be null.
  return *name;
}

// --- helpers ------------------------------------------------------------------------------------

bool ViewportMoveHelper::doesCustomSnapping(const Pick*, Owner<PickFilter>* filter) {
  // The filter holds the moving viewport's id, so that it is not offered its own edges. Custom
  // snapping is claimed for every pick, the title included, although a title later yields no snap
  // lengths.
  filter->reset(new ViewportPickFilter(getElement()->id()));
  return true;
}

// Collects, per axis, the distances that would line an edge of this viewport up with the same edge
// of another one, and leaves the choice within the tolerance to findSnappedMoveVecSimple. If this
// left edge is at 9.2 and another's at 12.2, the length is 3.
void ViewportMoveHelper::getCustomSnappedMoveVec(const Pick* pick, const double* moveVec,
                                                 double tolerance, const OwnerArr<Pick>& picks,
                                                 bool oneAxis, const double* reference,
                                                 double* out) {
  auto* self = static_cast<Viewport*>(getElement());
  bool whole = pick && isWholePick(*pick);
  // Without a pick, or with the title's tag 5, neither axis collects anything and both lists stay
  // empty.
  int tag = pick ? lastTagOf(*pick) : -1;
  const double xAxis[3] = {1, 0, 0}, yAxis[3] = {0, 1, 0};
  Arr<double> xs, ys;
  auto collect = [&](const double* axis, int first, Arr<double>& lengths) {
    // A dragged edge moves along one axis only: tag 3 skips the x pass and fills just the y
    // lengths.
    if (!whole && tag != first && tag != first + 1) return;
    for (const Pick* candidate : picks) {
      // Candidates are looked up by id, and those that are null, missing or not viewports are
      // skipped.
      auto* other = candidate ? dynamic_cast<Viewport*>(self->getControlledDocAccess().getElement(
                                    candidate->getElementId()))
                              : nullptr;
      if (!other) continue;
      // Edges are compared with the same tag only, left with left and never left with right. A
      // whole viewport gets two lengths per axis from each candidate, a single edge gets one.
      for (int edge = first; edge <= first + 1; ++edge)
        if (whole || tag == edge)
          lengths.append(other->getPickCoord(edge, axis) - self->getPickCoord(edge, axis));
    }
  };
  collect(xAxis, 1, xs);
  collect(yAxis, 3, ys);
  findSnappedMoveVecSimple(moveVec, tolerance, oneAxis, reference, out, xAxis, &xs, yAxis, &ys);
}

bool ViewportPasteHelper::canCopy(const qel::Set<ElementId>&, int* messageId) const {
  // The message is optional; the refusal is the same without it.
  if (messageId) *messageId = kNoCopyMessage;
  return false;
}

bool ViewportPickFilter::allowElement(const Element* element) const {
  // A null element or one of another class fails the cast and is refused.
  auto* viewport = dynamic_cast<const Viewport*>(element);
  return viewport && viewport->id() != m_moving;
}
