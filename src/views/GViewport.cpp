// The box and title of a viewport on a sheet. Neither keeps more than the offsets it was
// built with: the outline of the placed view, the viewport's type and the number of
// viewports on the sheet are read afresh on every draw, pick, export and measure, so that
// a title shown "When multiple viewports" appears as soon as a second view is placed.

#include "views/GViewport.h"

#include "family/FamilyTagsZolmo.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "vospin/Drawer.h"
#include "vospin/Exporter.h"
#include "vospin/GView.h"

namespace {

// A null array gives the zero vector, so a missing offset means no shift.
Vec3 vecOf(const double* v) { return v ? Vec3{v[0], v[1], v[2]} : Vec3{}; }

Trf translation(const Vec3& by) { return Trf({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, by); }

} // namespace

// Gives null for an invalid id and for an element that is not a viewport, so callers must test the
// result.
Viewport* views_detail::viewportOf(const ControlledDocAccess& cda, ElementId id) {
  if (!id.isValid()) return nullptr;
  return dynamic_cast<Viewport*>(cda.getElement(id));
}

// The type is the element behind the viewport's symbol id. A missing viewport, an unset symbol or
// an element of another class gives null.
ViewportAttributes* views_detail::typeOf(const ControlledDocAccess& cda, const Viewport* viewport) {
  if (!viewport || !viewport->getSymbolId().isValid()) return nullptr;
  return dynamic_cast<ViewportAttributes*>(cda.getElement(viewport->getSymbolId()));
}

// Moves the view's projected outline by the offset that places it on the sheet. The result is not
// empty even for a view with nothing drawn, as getProjOutline then falls back to the default
// outline.
Outline computeViewOutline(const Viewport* viewport, const double* offset) {
  DBG_ASSERT_MSG(viewport, "the outline of a missing viewport");
  DBView* view = viewport->getDBView();
  DBG_ASSERT_MSG(view, "a viewport without its view");
  // Cleaning comes first: getProjOutline warns when asked for the outline of a dirty view.
  view->cleanDBView();
  Outline outline;
  view->getProjOutline(OT_All, &outline);
  outline.transform(translation(vecOf(offset)));
  return outline;
}

// --- the box ------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(GViewportBox, GNode)

ADDTable GViewportBox::describe() {
  return ADDTable(1)
      .field<&GViewportBox::m_cda>("m_cda")
      .field<&GViewportBox::m_viewportId>("m_viewportId")
      .field<&GViewportBox::m_viewportOffset>("m_viewportOffset")
      .field<&GViewportBox::m_oExtraBox>("m_oExtraBox");
}

GViewportBox::GViewportBox(const ControlledDocAccess& cda, ElementId viewportId,
                           const double* viewportOffset, const Outline& extraBox)
    : GViewportNode(cda, viewportId, vecOf(viewportOffset)) {
  // An empty extra box is left unstored; computeBoxOutline tests for this and then uses the view's
  // outline alone.
  if (!extraBox.isEmpty()) m_oExtraBox = extraBox;
}

GViewportBox::~GViewportBox() = default;

// Drawing, picking and bounds share this one box, so they agree. The extra box is joined as it was
// given, with no offset applied here, so it must already be in the coordinates of the placed
// outline.
Outline GViewportBox::computeBoxOutline() const {
  DBG_ASSERT_MSG(getViewport(), "the box of a missing viewport");
  Outline box = viewOutline();
  if (!m_oExtraBox.isEmpty()) box.addOutline(m_oExtraBox);
  box.expand(0.01);
  return box;
}

void GViewportBox::internalDraw(const Drawer& drawer) const {
  if (!drawer.isCurrentNodeVisible() || !getViewport()) return;
  // A type that does not show the box leaves it undrawn; it is still picked.
  ViewportAttributes* type = getViewportAttributes();
  if (!type || !type->getShowBox()) return;
  Outline box = computeBoxOutline();
  Vec3 lo = box.getMin(), hi = box.getMax();
  // All four edges lie at the box's highest z, the side of the box that hitByRay also measures to.
  double z = hi.z;
  GLine({lo.x, hi.y, z}, {hi.x, hi.y, z}).draw(drawer); // top
  GLine({lo.x, lo.y, z}, {lo.x, hi.y, z}).draw(drawer); // left
  GLine({hi.x, lo.y, z}, {lo.x, lo.y, z}).draw(drawer); // bottom
  GLine({hi.x, hi.y, z}, {hi.x, lo.y, z}).draw(drawer); // right
}

// A hit anywhere within the box counts, not just one near its edges.
bool GViewportBox::hitByRay(const Vec3& origin, const Vec3& direction, double tolerance,
                            double* param, Vec3* point) const {
  if (!getViewport()) return false;
  Outline box = computeBoxOutline();
  // The tolerance comes on top of the margin already in the box, and the plane used below is that
  // of the grown box.
  box.expand(tolerance);
  if (!lineIntersectBox(origin, direction, box)) return false;
  // The hit lies where the ray meets the box's plane.
  double t = std::abs(direction.z) > 1e-12 ? (box.maxAt(2) - origin.z) / direction.z : 0.0;
  // With the grown box's top at z = 1, an origin at z = 11 and a direction of z = -1, t is (1 -
  // 11) / -1 = 10. A direction lying in the plane gives t = 0, which makes the origin itself the
  // hit and avoids a division by zero.
  if (param) *param = t;
  if (point) *point = vecAdd(origin, vecScale(direction, t));
  return true;
}

// The box counts towards the bounds even when its type leaves it undrawn, since it can still be
// picked.
void GViewportBox::addToBox(Outline& box) const {
  DBG_ASSERT_MSG(getViewport(), "the bounding box of a missing viewport");
  box.addOutline(computeBoxOutline());
}

// --- the title ----------------------------------------------------------------------------------

IMPLEMENT_SERIAL(GViewportLabel, GStyledGroup)

ADDTable GViewportLabel::describe() {
  return ADDTable(1)
      .field<&GViewportLabel::m_cda>("m_cda")
      .field<&GViewportLabel::m_viewportId>("m_viewportId")
      .field<&GViewportLabel::m_viewportOffset>("m_viewportOffset")
      .field<&GViewportLabel::m_labelOffset>("m_labelOffset")
      .field<&GViewportLabel::m_systemOffset>("m_systemOffset");
}

// Fills the group with the tag's nodes once, around the title's own origin; getTitleTrf later
// moves them into place.
GViewportLabel::GViewportLabel(const ControlledDocAccess& cda, ElementId viewportId,
                               const double* viewportOffset, const double* labelOffset)
    : GViewportNode(cda, viewportId, vecOf(viewportOffset)), m_labelOffset(vecOf(labelOffset)) {
  Viewport* viewport = getViewport();
  DBG_ASSERT_MSG(viewport, "a title of a missing viewport");
  ViewportAttributes* type = getViewportAttributes();
  DBG_ASSERT_MSG(type, "a title of a viewport without its type");
  DBDrawing* drawing = viewport->getDBDrawing();
  DBG_ASSERT_MSG(drawing, "a title of a viewport without its drawing");
  // The tag is made for the sheet's own view, reached through the drafting viewport, and not for
  // the view that the title names.
  Viewport* drafting = drawing->getDraftingViewport();
  DBG_ASSERT_MSG(drafting, "a title of a viewport that is not on a sheet");
  DBView* sheetView = drafting->getDBView();
  DBG_ASSERT_MSG(sheetView, "a title on a sheet without its view");
  ElementId tagTypeId = type->getFamilyTagId();
  // A type without a tag leaves the group without tag nodes and the system offset unset.
  if (!tagTypeId.isValid()) return;
  double origin[3] = {0, 0, 0};
  addTagToGGroup(m_cda, tagTypeId, origin, 0.0, false, sheetView, m_viewportId, ParamPredicate(),
                 this);
  // Only the top of the family's box, hi[1], is used. With a top at 0.03 the offset is -(0.03 +
  // 0.02) = -0.05, which puts the tag's top at -0.02.
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  getFamilyBBox(m_cda, tagTypeId, lo, hi);
  // The tag hangs 0.02 below the title's origin.
  m_systemOffset = Vec3{0, -(hi[1] + 0.02), 0};
}

GViewportLabel::~GViewportLabel() = default;

// Yes and No decide at once; any other setting depends on the sheet's current count of viewports.
// A list of two, the base and one view, hides the title, and a third entry shows it.
bool GViewportLabel::isShown() const {
  ViewportAttributes* type = getViewportAttributes();
  if (!type) return false;
  switch (type->getShowLabel()) {
  case ViewportAttributes::SL_Yes: return true;
  case ViewportAttributes::SL_No: return false;
  default: {
    DBDrawing* drawing = getViewport()->getDBDrawing();
    DBG_ASSERT_MSG(drawing, "a title of a viewport without its drawing");
    // The base viewport and at least two placed views.
    return drawing->getViewports().size() > 2;
  }
  }
}

bool GViewportLabel::isExtensionLineShown() const {
  ViewportAttributes* type = getViewportAttributes();
  return type && type->getShowExtensionLine();
}

// The title hangs from the outline's minimum corner, so it follows when the view's extent changes.
// A corner at (1, 2), a label offset of (0.5, 0) and a system offset of (0, -0.05) put it at (1.5,
// 1.95).
Trf GViewportLabel::getTitleTrf() const {
  DBG_ASSERT_MSG(getViewport(), "the place of a title of a missing viewport");
  Outline outline = viewOutline();
  Vec3 origin = vecAdd(vecAdd(outline.getMin(), Vec3(m_labelOffset)), Vec3(m_systemOffset));
  return translation(origin);
}

// The line is in the title's own frame, running level from its origin to the outline's right edge.
// For an outline from x = 1 to 8 and a title at x = 1.5, end.x is 6.5.
GLine GViewportLabel::getExtensionLine() const {
  DBG_ASSERT_MSG(getViewport(), "the extension line of a title of a missing viewport");
  Outline outline = viewOutline();
  Vec3 end = getTitleTrf().inverse().transformPoint(outline.getMax());
  return GLine({0, 0, 0}, {end.x, 0, end.z});
}

void GViewportLabel::internalDraw(const Drawer& drawer) const {
  if (!isShown() || !drawer.isCurrentNodeVisible()) return;
  // The tag and the extension line are both in title coordinates, so both are drawn between this
  // push and its pop. The early return stands before the push to keep the two paired.
  GView::pushModelTrf(drawer.getView(), getTitleTrf(), 0);
  GGroup::internalDraw(drawer);
  if (isExtensionLineShown()) getExtensionLine().draw(drawer);
  GView::popModelTrf(drawer.getView());
}

void GViewportLabel::exportTo(const Exporter& exporter) const {
  if (!isShown()) return;
  // The export kind and the transform are set on a local exporter, which the tag and the line then
  // share.
  Exporter title(exporter);
  title.assign(exporter);
  title.setExportKind(2);
  exportPushTransform(title, getTitleTrf());
  GGroup::exportTo(title);
  if (isExtensionLineShown()) getExtensionLine().exportTo(title);
  exportPopTransform(title);
}

// False means there is no title to pick, and the frame is then left untouched.
bool GViewportLabel::getPickFrame(Trf* frame) const {
  if (!isShown()) return false;
  *frame = getTitleTrf();
  return true;
}

bool GViewportLabel::hitByRay(const Vec3& origin, const Vec3& direction, double tolerance,
                              double* param, Vec3* point) const {
  // Tests the extension line alone. The ray must be in the title's frame, the one getPickFrame
  // hands out, because the line is built there.
  if (!isExtensionLineShown()) return false;
  return getExtensionLine().hitByRay(origin, direction, tolerance, param, point);
}

void GViewportLabel::addToBox(Outline& box) const {
  if (!isShown()) return;
  // The children's bounds are gathered apart, in title coordinates, so that the transform moves
  // them alone and not what the caller's box already holds.
  Outline children;
  GGroup::addToBox(children);
  if (children.isEmpty()) return;
  children.transform(getTitleTrf());
  box.addOutline(children);
}
