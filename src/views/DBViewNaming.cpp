// The view's user-facing face: its name and title, names for copies, its parameters (name,
// scale, sheet viewport), its commands (open, close, add to sheet), its place on a sheet,
// its part in deleting and copying, the categories it hides, and what canvases ask of it.

#include "model/ADocument.h"
#include "model/MessageIds.h"
#include "params/ParamId.h"
#include "tarnel/Debug.h"
#include "views/ActionUI.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/DBViewInfo.h"
#include "views/ViewCanvasLink.h"
#include "views/Viewer.h"
#include "views/Viewport.h"

#include <cmath>
#include <cwctype>

namespace {
constexpr int kCopyOf = 10683;
constexpr int kCopyNOf = 10684;
constexpr int kViewFamily = 10733;
constexpr int kNotInASheet = 10782;

constexpr int kOpen = 33243;
constexpr int kClose = 33244;
constexpr int kAddViewToSheet = 33330;

constexpr ElementId kCameras(-2000500);
constexpr ElementId kLights(-2000520);
constexpr ElementId kAutoSketchDims(-2000261);

// An empty format stands for the text as it is; any other must take exactly one string argument.
AString formatWith(const AString& format, const AString& arg) {
  if (format.isEmpty()) return arg;
  return AString::format(format.c_str(), arg.c_str());
}

// The compare clips to the length of s, so a text shorter than the prefix does not match.
bool startsWith(const std::wstring& s, const std::wstring& p) {
  return s.compare(0, p.size(), p) == 0;
}

bool endsWith(const std::wstring& s, const std::wstring& p) {
  // The size test must come first: the subtraction is unsigned and would wrap for a text shorter
  // than the suffix.
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// The name without a copy decoration of either format.
std::wstring baseNameOfCopy(const std::wstring& name, const std::wstring& copy,
                            const std::wstring& copyN) {
  size_t s = copy.find(L"%s");
  DBG_ASSERT_MSG(s != std::wstring::npos, "the copy format has no %s");
  std::wstring pre = copy.substr(0, s), suf = copy.substr(s + 2);
  // The length test keeps prefix and suffix from matching the same characters, which would make
  // the middle's length wrap below zero.
  if (name.size() >= pre.size() + suf.size() && startsWith(name, pre) && endsWith(name, suf))
    return name.substr(pre.size(), name.size() - pre.size() - suf.size());
  size_t d = copyN.find(L"%d"), s2 = copyN.find(L"%s");
  DBG_ASSERT_MSG(d != std::wstring::npos && s2 != std::wstring::npos,
                 "the numbered copy format lacks %d or %s");
  // A format may put the number before or after the name, so the text between the two placeholders
  // has to be matched on a different side of the digits.
  bool numberFirst = d < s2;
  size_t first = std::min(d, s2), second = std::max(d, s2);
  std::wstring npre = copyN.substr(0, first), mid = copyN.substr(first + 2, second - first - 2),
               nsuf = copyN.substr(second + 2);
  // From here on, a mismatch means the name carries no numbered decoration, and it is returned
  // whole.
  if (name.size() < npre.size() + nsuf.size() || !startsWith(name, npre) || !endsWith(name, nsuf))
    return name;
  std::wstring inner = name.substr(npre.size(), name.size() - npre.size() - nsuf.size());
  // For a format like "Copy (%d) of %s", the name "Copy (3) of Plan" leaves the inner text "3) of
  // Plan"; the digit run is "3", the rest starts with the middle ") of ", and "Plan" comes back.
  if (numberFirst) {
    size_t k = 0;
    while (k < inner.size() && std::iswdigit(inner[k])) ++k;
    if (k == 0) return name;
    std::wstring rest = inner.substr(k);
    if (!startsWith(rest, mid)) return name;
    return rest.substr(mid.size());
  }
  // With the number last, the digits are taken from the end. For a format like "%s Copy %d",
  // "Level 1 Copy 2" gives up its "2", then the middle " Copy ", and leaves "Level 1"; the digit
  // inside the base is not touched.
  size_t k = inner.size();
  while (k > 0 && std::iswdigit(inner[k - 1])) --k;
  if (k == inner.size()) return name;
  std::wstring rest = inner.substr(0, k);
  if (!endsWith(rest, mid)) return name;
  return rest.substr(0, rest.size() - mid.size());
}

// Both placeholders are replaced by position rather than through AString::format, whose arguments
// would have a fixed order while the text may hold them in either.
AString formatNumbered(const AString& format, int n, const AString& base) {
  size_t d = format.wstr().find(L"%d"), s = format.wstr().find(L"%s");
  DBG_ASSERT_MSG(d != std::wstring::npos && s != std::wstring::npos,
                 "the numbered copy format lacks %d or %s");
  // The arguments go in the order their placeholders stand in the text.
  std::wstring out = format.wstr();
  std::wstring number = std::to_wstring(n);
  // The later placeholder is replaced first, because replacing the earlier one would shift the
  // offset of the other. Since both offsets were found beforehand, a "%d" or "%s" inside the base
  // name is left alone.
  if (d < s) {
    out.replace(s, 2, base.wstr());
    out.replace(d, 2, number);
  } else {
    out.replace(d, 2, number);
    out.replace(s, 2, base.wstr());
  }
  return AString(out);
}
} // namespace

// -------------------------------------------------------------------------------------------
// Names and titles

const AString& DBView::getName(AString* name) const {
  *name = m_viewName;
  return *name;
}

// Changes the stored text alone, with no check for duplicates and no refresh of window titles;
// renameView and setParamAString add those.
void DBView::setName(const AString& name) {
  preTouchElement();
  m_viewName = name;
}

void DBView::setName(int stringId) { setName(AString::loadString(stringId)); }

void DBView::setNamed(bool named) {
  preTouchElement();
  m_named = named;
}

// The pre-touch comes before the reference is handed out, since the caller writes straight through
// it, as setNameFormat does.
AString& DBView::getFormatForWrite() {
  preTouchElement();
  return m_format;
}

void DBView::setNameFormat(int stringId) { getFormatForWrite() = AString::loadString(stringId); }

// The new name is in place before onRenameMakeConsistent is called, which gets both the old and
// the new one. Without makeConsistent the rename cannot be refused. Uniqueness is not checked
// here; setParamAString does that before calling.
Err DBView::renameView(const AString& name, bool makeConsistent) {
  preTouchElement();
  AString old = getName();
  bool oldNamed = m_named;
  setName(name);
  markAtomTouched(atom(id()));
  updateWindowTitles();
  if (!makeConsistent) return ErrSuccess;
  Err err = onRenameMakeConsistent(old, name);
  if (err != ErrSuccess) {
    // A refused rename leaves the view as it was.
    setName(old);
    setNamed(oldNamed);
    updateWindowTitles();
  }
  return err;
}

void DBView::updateWindowTitles() const {
  if (!m_pADoc) return;
  ViewCanvasLink& link = viewCanvasLink();
  Arr<CanvasBase*> canvases;
  link.getCanvases(m_pADoc, canvases);
  // The titles of all the document's canvases are refreshed, not just those showing this view.
  for (CanvasBase* canvas : canvases) {
    DBG_ASSERT_MSG(canvas, "a document lists a missing canvas");
    link.updateFrameTitle(canvas);
  }
}

void DBView::getTitleFormatted(AString* out) const { *out = formatWith(m_format, getTitle()); }

// The name must already be formatted, because it is compared with the other views' formatted
// titles. A null skip leaves no view out.
bool DBView::isDuplicateFormattedName(const ADocument* doc, const AString& name,
                                      const DBView* skip) {
  for (ElementId viewId : doc->getAllDBViews()) {
    auto* view = dynamic_cast<DBView*>(doc->getElement(viewId));
    DBG_ASSERT_MSG(view, "the view index names an element that is not a view");
    if (view == skip) continue;
    AString title;
    view->getTitleFormatted(&title);
    if (title.compare(name) == 0) return true;
  }
  return false;
}

bool DBView::isDuplicateName(const ADocument* doc, const AString& name,
                             bool includeThisView) const {
  // The bare name goes through this view's own format first, so that like is compared with like. A
  // rename leaves this view out, so its present title does not block it; a copy counts it, because
  // the original stays beside the copy.
  return isDuplicateFormattedName(doc, formatWith(m_format, name),
                                  includeThisView ? nullptr : this);
}

// An id of 0 selects the default text for that format. The base name is stripped of an earlier
// copy decoration first, so copying a copy does not stack a second one on it.
void DBView::getNameForCopy(const ADocument* doc, AString* out, int idsCopy, int idsCopyN) const {
  int first = kCopyOf, numbered = kCopyNOf;
  if (idsCopy != 0) {
    first = idsCopy;
    if (idsCopyN == 0)
      dbgWarn(__LINE__, __FILE__, "idsCopyN is 0 whien idsCopy is not");
    else
      numbered = idsCopyN;
  } else if (idsCopyN != 0) {
    numbered = idsCopyN;
  }
  AString base(baseNameOfCopy(m_viewName.wstr(), AString::loadString(kCopyOf).wstr(),
                              AString::loadString(kCopyNOf).wstr()));
  AString firstFormat = AString::loadString(first), numberedFormat = AString::loadString(numbered);
  AString candidate = formatWith(firstFormat, base);
  // The unnumbered candidate counts as the first copy, so numbering starts at 2. If that candidate
  // and number 2 are both taken, n = 3 is tried next, and the first free name is kept.
  for (int n = 2; isDuplicateName(doc, candidate, true); ++n)
    candidate = formatNumbered(numberedFormat, n, base);
  *out = candidate;
}

AString& DBView::getFamilyName(AString* name) const {
  *name = AString::loadString(kViewFamily);
  return *name;
}

// -------------------------------------------------------------------------------------------
// Parameters

Err DBView::listParams(Arr<ElementId>* ids) {
  ids->append(ElementId(builtInParam::kViewName));
  ViewType type = getViewType();
  // Views without a scale, and sheets, offer no scale parameters.
  if (type != VT_NoScale && type != VT_Drafting) {
    bool imperial = m_pADoc && m_pADoc->getUnitsType() == UT_Imperial;
    // Only one of the two scale lists is offered, by the document's units; a view without a
    // document gets the metric one. The plain scale value is offered with either.
    ids->append(
        ElementId(imperial ? builtInParam::kViewScaleImperial : builtInParam::kViewScaleMetric));
    ids->append(ElementId(builtInParam::kViewScaleValue));
  }
  return Element::listParams(ids);
}

Err DBView::getParamInt(ElementId paramId, int* value) {
  int p = paramId.asInt();
  // The stored scale is 1/v. For 1:48 it is about 0.0208333, whose inverse may come out just below
  // 48; adding 0.5 before the floor gives 48 rather than 47.
  if (p == builtInParam::kViewScaleValue) {
    *value = static_cast<int>(std::floor(1.0 / m_scale + 0.5));
    return ErrSuccess;
  }
  if (p == builtInParam::kViewScaleMetric || p == builtInParam::kViewScaleImperial) {
    // The list parameters are read from the camera, so without one they fail, while the plain
    // value above still works.
    Viewer* viewer = getViewer();
    return viewer ? viewer->getParamInt(paramId, value) : ErrFailure;
  }
  return Element::getParamInt(paramId, value);
}

Err DBView::setParamInt(ElementId paramId, int value) {
  int p = paramId.asInt();
  if (p == builtInParam::kViewScaleMetric || p == builtInParam::kViewScaleImperial) {
    // This entry names no scale of its own, so it succeeds and leaves the present one.
    if (value == -1) return ErrSuccess; // "Custom"
    // Any other list entry is itself the v of 1:v and takes the same path as a typed value: 50
    // sets the scale to 0.02.
    p = builtInParam::kViewScaleValue;
  }
  if (p == builtInParam::kViewScaleValue) {
    // 1:v needs a positive v.
    if (value <= 0) return ErrFailure;
    setViewScale(1.0 / value);
    setModelToProjTrfFromViewFrameInfo();
    // The atom is that of the plain value whichever of the three parameters was set.
    markAtomTouched(AtomType::ElementParam, builtInParam::kViewScaleValue);
    return ErrSuccess;
  }
  return Element::setParamInt(paramId, value);
}

Err DBView::getParamAString(ElementId paramId, AString* value) {
  int p = paramId.asInt();
  if (p == builtInParam::kViewName) {
    getName(value);
    return ErrSuccess;
  }
  if (p == builtInParam::kViewViewport) {
    ElementId viewportId;
    ElementId sheetViewId = getMyDBViewDraftingId(&viewportId);
    // This covers both a view that was never placed and one whose stored id no longer leads to a
    // viewport.
    if (!viewportId.isValid()) {
      *value = AString::loadString(kNotInASheet);
      return ErrSuccess;
    }
    // The text joins the sheet's title and the viewport's detail number: title "Details" and
    // number "3" give "Details - 3".
    auto* viewport = dynamic_cast<Viewport*>(getOtherElement(viewportId));
    auto* sheetView = dynamic_cast<DBView*>(getOtherElement(sheetViewId));
    DBG_ASSERT_MSG(viewport && sheetView, "a sheet viewport without its sheet");
    *value = sheetView->getTitle() + AString(" - ") + viewport->getDetailNumber();
    return ErrSuccess;
  }
  return Element::getParamAString(paramId, value);
}

Err DBView::setParamAString(ElementId paramId, const AString& value) {
  if (paramId.asInt() != builtInParam::kViewName) return Element::setParamAString(paramId, value);
  // Trimming comes before the tests, so a name of blanks alone is refused as empty and outer
  // blanks cannot hide a duplicate.
  AString name = value.trimmed();
  if (name.isEmpty()) return ErrEmptyName;
  if (m_pADoc && isDuplicateName(m_pADoc, name, false)) return ErrNameInUse;
  // The flag is kept here as well as in renameView: by the time renameView saves it, it is already
  // true, so only this function can bring back the earlier value.
  bool oldNamed = m_named;
  setNamed(true);
  if (renameView(name, true) != ErrSuccess) {
    setNamed(oldNamed);
    return ErrNameInUse;
  }
  return ErrSuccess;
}

// -------------------------------------------------------------------------------------------
// Commands

int DBView::onContextMenu() { return 376; }

// The result tells whether the command is one of the view's own, not whether it had an effect:
// closing a view that is not open still returns true.
bool DBView::onCommand(CanvasInterface*, const Pick*, int command, Editor**, Err*) {
  switch (command) {
  case kOpen: onOpenDBView(false); return true;
  case kClose: onCloseDBView(); return true;
  case kAddViewToSheet: {
    // The view is opened first, with now set, because the target is then looked up among the
    // canvases that show it.
    onOpenDBView(true);
    ViewCanvasLink& link = viewCanvasLink();
    Arr<CanvasBase*> canvases;
    getCanvases(canvases);
    CanvasBase* target = nullptr;
    // A single canvas is taken as it is. Among several, only the active one will do, and only if
    // it shows this view; otherwise no command is sent.
    if (canvases.size() == 1) {
      target = canvases[0];
    } else if (canvases.size() > 1) {
      CanvasBase* active = link.getActiveCanvas();
      if (canvases.contains(active)) target = active;
    }
    if (target) link.sendCommand(target, cmd::kAddView);
    return true;
  }
  default: return false;
  }
}

bool DBView::onUpdateCommand(CanvasInterface*, bool, const Pick*, int command, ActionUI* ui) {
  switch (command) {
  case kOpen:
  case kAddViewToSheet: setActionUIState(ui, true, false); return true;
  case kClose:
    // The same lookup as in onCloseDBView, so the state of Close follows whether there is an open
    // drawing to close.
    setActionUIState(ui, m_pADoc && getDBDrawingIDFromDBViewID(m_pADoc, id(), true).isValid(),
                     false);
    return true;
  default: return false;
  }
}

void DBView::onOpenDBView(bool now) {
  if (!m_pADoc) return;
  // Views other than sheets go straight to the document. A sheet first has viewport 0 made active
  // in the first canvas that shows it, so that opening the sheet does not leave one of its placed
  // views active.
  if (getViewType() != VT_Drafting) {
    m_pADoc->gotoDBView(id(), true, now);
    return;
  }
  ViewCanvasLink& link = viewCanvasLink();
  Arr<CanvasBase*> canvases;
  link.getCanvases(m_pADoc, canvases);
  for (CanvasBase* canvas : canvases) {
    auto* drawing = dynamic_cast<DBDrawing*>(m_pADoc->getElement(link.getDBDrawingId(canvas)));
    Viewport* drafting = drawing ? drawing->getDraftingViewport() : nullptr;
    if (drafting && drafting->getDBViewId() == id()) {
      link.setActiveViewport(canvas, 0);
      break;
    }
  }
  m_pADoc->gotoDBView(id(), false, now);
}

// True only when this view has an open drawing and that is the document's single open one.
// Drawings are counted, not windows, so two windows on one drawing still make it the last.
bool DBView::isThisLastOpenView() const {
  if (!m_pADoc) return false;
  if (!getDBDrawingIDFromDBViewID(m_pADoc, id(), true).isValid()) return false;
  qel::Set<ElementId> open;
  m_pADoc->getOpenDBDrawings(&open);
  // (The project browser's flag counts a second window; headless there is none.)
  return open.size() == 1;
}

void DBView::onCloseDBView() {
  if (!m_pADoc) return;
  // Closing the last open view means closing the document. If saveModified returns 0, nothing is
  // closed and the view stays open.
  if (isThisLastOpenView()) {
    if (m_pADoc->saveModified() != 0) m_pADoc->onCloseDocument();
    return;
  }
  ElementId drawingId = getDBDrawingIDFromDBViewID(m_pADoc, id(), true);
  if (!drawingId.isValid()) return;
  auto* drawing = dynamic_cast<DBDrawing*>(m_pADoc->getElement(drawingId));
  DBG_ASSERT_MSG(drawing, "an open sheet that is not a drawing");
  drawing->closeAllCanvases();
}

// Neither the pick nor the predicate matters: the last open view refuses deletion, so the document
// is not left without an open one.
bool DBView::canDeletePick(const Pick&, const PickPredicate&) const {
  return !isThisLastOpenView();
}

// -------------------------------------------------------------------------------------------
// Sheets

void DBView::setSheetViewportId(ElementId viewportId) {
  preTouchElement();
  m_sheetViewportId = viewportId;
  markAtomTouched(atom(id()));
}

// Follows the stored viewport to its drawing, and from there to the drafting viewport, whose view
// is the sheet. If the stored id finds no viewport, both the result and viewportOut are invalid
// ids.
ElementId DBView::getMyDBViewDraftingId(ElementId* viewportOut) const {
  auto* viewport = m_sheetViewportId.isValid()
                       ? dynamic_cast<Viewport*>(getOtherElement(m_sheetViewportId))
                       : nullptr;
  if (!viewport) {
    if (viewportOut) *viewportOut = ElementId();
    return ElementId();
  }
  DBDrawing* drawing = viewport->getDBDrawing();
  DBG_ASSERT_MSG(drawing, "a sheet viewport without its drawing");
  Viewport* drafting = drawing->getDraftingViewport();
  DBG_ASSERT_MSG(drafting, "a sheet viewport on a drawing that is not a sheet");
  if (viewportOut) *viewportOut = viewport->id();
  return drafting->getDBViewId();
}

// Only other sheets are compared, so a sheet does not clash with its own number. A sheet that
// fails to give a number is no clash either, and without a document every number is unique.
bool DBView::isUniqueSheetNumber(const AString& number) const {
  if (!m_pADoc) return true;
  for (ElementId viewId : m_pADoc->getAllDBViews()) {
    auto* view = dynamic_cast<DBView*>(m_pADoc->getElement(viewId));
    if (!view || view == this || view->getViewType() != VT_Drafting) continue;
    AString theirs;
    if (view->getParamAString(ElementId(builtInParam::kSheetNumber), &theirs) == ErrSuccess &&
        theirs == number)
      return false;
  }
  return true;
}

// Rebuilds each view's link to its sheet by searching the drawings. The first viewport found
// showing the view wins; a view found on no drawing keeps the id it had.
void DBView::upgradeSheetViewportIds(ADocument* doc) {
  for (ElementId viewId : doc->getAllDBViews()) {
    auto* view = dynamic_cast<DBView*>(doc->getElement(viewId));
    if (!view) continue;
    bool found = false;
    for (ElementId drawingId : doc->getAllDBDrawings()) {
      auto* drawing = dynamic_cast<DBDrawing*>(doc->getElement(drawingId));
      DBG_ASSERT_MSG(drawing, "the drawing index names an element that is not a drawing");
      // The search starts at 1, so viewport 0 of a drawing does not count as a placement.
      for (int i = 1; i < drawing->getViewports().size(); ++i) {
        Viewport* viewport = drawing->getViewport(i);
        DBG_ASSERT_MSG(viewport, "a drawing lists a missing viewport");
        if (viewport->getDBViewId() == viewId) {
          view->setSheetViewportId(viewport->id());
          found = true;
          break;
        }
      }
      if (found) break;
    }
  }
}

// -------------------------------------------------------------------------------------------
// Deletion and copying

namespace {
// Built-in categories have negative ids, like the three constants at the top, so the sign alone
// separates them.
bool isUserCategory(ElementId id) { return id.asInt() >= 0; }
} // namespace

void DBView::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                qel::Set<ElementId>* referenced) {
  Element::addDeletionParents(parents, dependencySets, referenced);
  if (parents) {
    if (m_viewerId.isValid()) parents->insert(m_viewerId);
    if (m_genElemId.isValid()) parents->insert(m_genElemId);
  }
  if (referenced) {
    // The sheet viewport and the user categories are only referenced, not parents:
    // updateForDeletion drops the link to them, and the view can go on without them.
    if (m_sheetViewportId.isValid()) referenced->insert(m_sheetViewportId);
    for (ElementId cat : m_pExcludedCategoriesWrapper->getSet())
      if (isUserCategory(cat)) referenced->insert(cat);
  }
}

void DBView::updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted, ADocument* doc) {
  if (m_sheetViewportId.isValid() && isDeleted(m_sheetViewportId)) setSheetViewportId(ElementId());
  // The ids are gathered first and erased afterwards, because erasing from the set while walking
  // it would upset the loop.
  Arr<ElementId> gone;
  for (ElementId cat : m_pExcludedCategoriesWrapper->getSet())
    if (isUserCategory(cat) && isDeleted(cat)) gone.append(cat);
  // Write access is asked for only when a hidden category is really going, so other views' sets
  // are left alone.
  if (!gone.isEmpty()) {
    IckyExcludedCategoriesSetPtrWrapper* w = getExclusionMgrForWrite();
    for (ElementId cat : gone) w->getSetForWrite().erase(cat);
  }
  Element::updateForDeletion(isDeleted, doc);
}

void DBView::addCopyChildren(qel::Set<ElementId>* children) {
  Element::addCopyChildren(children);
  // A copy does not take the original's place on a sheet along. The erase comes after the base
  // class has filled the set, in case it put the viewport there.
  if (m_sheetViewportId.isValid()) children->erase(m_sheetViewportId);
}

// -------------------------------------------------------------------------------------------
// Hidden categories

void DBView::installDefaultExcludedCategories() {
  // These defaults are for a view being set up. Stored views gain a new default only through a
  // version step in postRead, as lights and automatic sketch dimensions do.
  IckyExcludedCategoriesSetPtrWrapper* w = getExclusionMgrForWrite();
  w->getSetForWrite().insert(kCameras);
  w->getSetForWrite().insert(kLights);
  w->getSetForWrite().insert(kAutoSketchDims);
}

void DBView::postRead(uint32_t version) {
  // The set was read in place: the index points into what it held before.
  m_recordIndex.reset();
  // Both helpers must exist before the version steps, which write through the first one.
  if (!m_pExcludedCategoriesWrapper)
    m_pExcludedCategoriesWrapper.reset(new IckyExcludedCategoriesSetPtrWrapper);
  if (!m_pViewDisplayMgr) m_pViewDisplayMgr.reset(new ViewDisplayMgr);
  // The steps add up: a version 4 view gains both categories, a version 5 view only the second,
  // and a version 6 view neither.
  if (version < 5) m_pExcludedCategoriesWrapper->getSetForWrite().insert(kLights);
  // Older views did not hide the automatic sketch dimensions; views of this version keep
  // the user's choice.
  if (version < 6) m_pExcludedCategoriesWrapper->getSetForWrite().insert(kAutoSketchDims);
}

// -------------------------------------------------------------------------------------------
// What canvases ask

int DBView::calcSeqIdx(const CanvasBase* canvas) const {
  ViewCanvasLink& link = viewCanvasLink();
  Arr<CanvasBase*> canvases;
  getCanvases(canvases);
  // Windows whose base view is another view (a sheet placing this one) are not numbered.
  Arr<CanvasBase*> own;
  for (CanvasBase* c : canvases) {
    auto* drawing =
        m_pADoc ? dynamic_cast<DBDrawing*>(m_pADoc->getElement(link.getDBDrawingId(c))) : nullptr;
    Viewport* base = drawing ? drawing->getBaseViewport() : nullptr;
    // A canvas with no drawing or no base viewport is still counted; only one known to be based on
    // another view is left out.
    if (base && base->getDBViewId() != id()) continue;
    if (!own.contains(c)) own.append(c);
  }
  // A result of 0 means no number: there is at most one window, or the canvas is not among those
  // counted. Otherwise the number starts at 1, so the second of three windows gets 2.
  if (own.size() <= 1) return 0;
  int at = own.find(const_cast<CanvasBase*>(canvas));
  return at < 0 ? 0 : at + 1;
}

void DBView::getViewTarget(double* out) const {
  if (Viewer* viewer = getViewer()) {
    viewer->getTargetPos(out);
    return;
  }
  // Without a camera the middle of the model's outline serves as target: corners (0, 0, 0) and
  // (10, 20, 4) give (5, 10, 2).
  Outline outline;
  const_cast<DBView*>(this)->getModelOutline(OT_All, &outline);
  Vec3 mid = vecScale(vecAdd(outline.getMin(), outline.getMax()), 0.5);
  out[0] = mid.x;
  out[1] = mid.y;
  out[2] = mid.z;
}

void DBView::rotateViewer(const double* eye, const double* up, const double* third) {
  Viewer* viewer = getViewer();
  if (!viewer) return;
  // Forward is up cross third, in that order; swapping them would turn the camera round. Up (0, 0,
  // 1) and third (1, 0, 0) give (0, 1, 0). The result is not normalized here, so it has unit
  // length only if the two are perpendicular unit vectors.
  Vec3 f = vecCross({up[0], up[1], up[2]}, {third[0], third[1], third[2]});
  double fv[3] = {f.x, f.y, f.z};
  viewer->setEyePos(eye);
  viewer->setUpDir(up);
  viewer->setForwardDir(fv);
  viewer->markAtomTouched(Viewer::atom(m_viewerId));
  // The view's frame is set from the camera last, once eye, up and forward are all in place;
  // earlier it would pick up a mix of old and new directions.
  viewer->setDBViewFrameInfo(this);
}
