// The views' part of a document: the records of a new project, the filing of views and
// drawings as elements come and go, the look-ups by view, and the telling of the views and
// of the batcher about changed elements.

#include "views/ViewsLayer.h"
#include "views/UndoDBView.h"

#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/DocumentViews.h"
#include "model/Element.h"
#include "regen/GeomResolution.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBDrawingInfo.h"
#include "views/DBView.h"
#include "views/DBViewInfo.h"
#include "views/GraphicsMgr.h"
#include "views/LightMgr.h"
#include "views/TimeDatePlaceMgr.h"
#include "views/Viewport.h"
#include "vospin/GFilter.h"

#include <set>
#include <utility>
#include <vector>

/// Named, not hidden: the drawing sheet lets it tell a sheet of another family its document.
class ViewsOfDocument : public DocumentViews {
public:
  explicit ViewsOfDocument(ADocument* doc) : m_pDoc(doc), m_graphics(new GraphicsMgr(doc)) {}

  void addNewProjectRecords() override {
    getOrCreateAppInfo<DBViewInfo>(m_pDoc, AIT_DBViewInfo);
    getOrCreateAppInfo<DBDrawingInfo>(m_pDoc, AIT_DBDrawingInfo);
    getOrCreateAppInfo<LightMgr>(m_pDoc, AIT_LightMgr);
    getOrCreateAppInfo<TimeDatePlaceMgr>(m_pDoc, AIT_TimeDatePlaceMgr);
  }

  GraphicsMgr* getGraphicsMgr() override { return m_graphics.get(); }
  void clearChangedElements() override { m_graphics->clearChangedElements(); }
  bool disableUpdates() override { return m_graphics->disableUpdates(); }
  void setUpdatesEnabled(bool on) override { m_graphics->setUpdatesEnabled(on); }

  void onElementAdded(Element* e) override {
    if (e->isInNonOwnerFamily()) {
      // A sheet of another family only learns its document; it is not filed here.
      if (auto* sheet = dynamic_cast<DBDrawing*>(e)) sheet->setADocument(m_pDoc);
      return;
    }
    if (dynamic_cast<DBDrawing*>(e)) {
      DBDrawingInfo* sheets = getOrCreateAppInfo<DBDrawingInfo>(m_pDoc, AIT_DBDrawingInfo);
      sheets->getAllDBDrawingsForWrite().insert(e->id());
    }
    if (auto* view = dynamic_cast<DBView*>(e)) {
      DBViewInfo* views = getAppInfoAs<DBViewInfo>(m_pDoc, AIT_DBViewInfo);
      DBG_ASSERT_MSG(views, "the document has its views");
      const bool inStep = m_freshScanned && m_knownViewCount == views->getAllDBViews().size();
      views->getAllDBViewsForWrite().insert(e->id());
      if (inStep) m_knownViewCount = views->getAllDBViews().size();
      if (view->isFresh()) m_freshViews.insert(e->id());
      m_pDoc->getUndoMgrForWrite()->createUndoDBView(e->id(), UEA_Create);
    }
  }

  void onElementDeleting(Element* element) override {
    ElementId id = element->id();
    if (!element->isInNonOwnerFamily() &&
        (dynamic_cast<DBDrawing*>(element) || dynamic_cast<Viewport*>(element))) {
      AppInfo* sheets = getOrCreateAppInfo<DBDrawingInfo>(m_pDoc, AIT_DBDrawingInfo);
      tellRecordOfDeletion(sheets, Arr<ElementId>{id}, m_pDoc);
    }
    if (dynamic_cast<DBView*>(element)) {
      deleteDBView(id);
      m_pDoc->getUndoMgrForWrite()->createUndoDBView(id, UEA_Delete);
    }
  }

  void onElementReplacing(Element* incoming) override {
    if (auto* view = dynamic_cast<DBView*>(incoming)) view->processBeforeReplacement();
  }

  // A document stored without the views' record (made where the views were not there)
  // has no views; the record comes when one is added.
  const qel::Set<ElementId>& getAllDBViews() const override {
    static const qel::Set<ElementId> none;
    const DBViewInfo* views = getAppInfoAs<DBViewInfo>(m_pDoc, AIT_DBViewInfo);
    return views ? views->getAllDBViews() : none;
  }

  qel::Set<ElementId>& getAllDBViewsForWrite() override {
    return getOrCreateAppInfo<DBViewInfo>(m_pDoc, AIT_DBViewInfo)->getAllDBViewsForWrite();
  }

  const qel::Set<ElementId>& getAllDBDrawings() override {
    return getOrCreateAppInfo<DBDrawingInfo>(m_pDoc, AIT_DBDrawingInfo)->getAllDBDrawings();
  }

  qel::Set<ElementId>& getAllDBDrawingsForWrite() override {
    return getOrCreateAppInfo<DBDrawingInfo>(m_pDoc, AIT_DBDrawingInfo)->getAllDBDrawingsForWrite();
  }

  void deleteDBView(ElementId id) override {
    DBViewInfo* views = getAppInfoAs<DBViewInfo>(m_pDoc, AIT_DBViewInfo);
    if (!views) return;
    const bool inStep = m_freshScanned && m_knownViewCount == views->getAllDBViews().size();
    views->getAllDBViewsForWrite().erase(id);
    if (inStep) m_knownViewCount = views->getAllDBViews().size();
    m_freshViews.erase(id);
  }

  void getViewsOnDrawings(const qel::Set<ElementId>& drawings,
                          qel::Set<ElementId>& views) const override {
    for (ElementId sheetId : drawings) {
      auto* sheet = dynamic_cast<DBDrawing*>(m_pDoc->getElement(sheetId));
      DBG_ASSERT_MSG(sheet, "the sheet exists");
      for (ElementId viewportId : sheet->getViewports()) {
        auto* viewport = dynamic_cast<Viewport*>(m_pDoc->getElement(viewportId));
        DBG_ASSERT_MSG(viewport, "the viewport exists");
        views.insert(viewport->getDBViewId());
      }
    }
  }

  ViewDataType getViewDataType(ElementId id) const override {
    auto* view = dynamic_cast<DBView*>(m_pDoc->getElement(id));
    DBG_ASSERT_MSG(view, "the view exists");
    return view->getViewDataType();
  }

  ElementId getDefDBView(ElementId genElem) const override {
    for (ElementId id : getAllDBViews()) {
      auto* view = dynamic_cast<DBView*>(m_pDoc->getElement(id));
      if (view && view->isDefGenElemView(genElem)) return id;
    }
    return ElementId();
  }

  ElementId getOrCreateDBView(const GFilter& filter) const override {
    for (ElementId id : getAllDBViews()) {
      auto* view = dynamic_cast<DBView*>(m_pDoc->getElement(id));
      if (!view) continue;
      double vertical[3] = {0, 0, 0};
      view->getViewFrameInfo(nullptr, nullptr, nullptr, nullptr, vertical);
      Vec3 direction{vertical[0], vertical[1], vertical[2]};
      if (filter.isGoodView(static_cast<int32_t>(view->getViewType()), &direction)) return id;
    }
    return ElementId();
  }

  bool hasViewRecord() const override {
    return getAppInfoAs<DBViewInfo>(m_pDoc, AIT_DBViewInfo) != nullptr;
  }

  void updateDBViews(const Arr<ElementId>& changed, const Arr<ElementId>& deleted,
                     const qel::Set<ElementId>& open, Arr<DisplayInfo>* displayInfos) override {
    m_graphics->addChangedElements(changed);
    if (!hasViewRecord()) return;
    // Only the views that may be fresh, in id order: telling every view of every added
    // element made building a document of many views grow with the square of their number.
    // The copy keeps the walk safe from a view that a change makes fresh.
    const std::vector<ElementId> candidates(freshViews().begin(), freshViews().end());
    for (ElementId id : candidates) {
      if (!getAllDBViews().contains(id)) continue;
      auto* view = dynamic_cast<DBView*>(m_pDoc->getElement(id));
      // A view that is not fresh builds its visible elements when it is next used.
      if (view && view->isFresh())
        view->onElementsChanged(changed, deleted, open.contains(id), displayInfos);
    }
  }

  void noteFreshView(ElementId id) override { m_freshViews.insert(id); }

private:
  /// Every view that is fresh, and others that were: a view turns fresh when it builds its
  /// visible elements (it says so) or comes in fresh as an added element; a replacing view
  /// comes in not fresh. The views of the record are walked again whenever its count is
  /// not the one kept here, as after reading or after its record was replaced.
  const std::set<ElementId>& freshViews() {
    const qel::Set<ElementId>& all = getAllDBViews();
    if (!m_freshScanned || m_knownViewCount != all.size()) {
      for (ElementId id : all)
        if (auto* view = dynamic_cast<DBView*>(m_pDoc->getElement(id)); view && view->isFresh())
          m_freshViews.insert(id);
      m_knownViewCount = all.size();
      m_freshScanned = true;
    }
    return m_freshViews;
  }

  ADocument* m_pDoc;
  Owner<GraphicsMgr> m_graphics;
  std::set<ElementId> m_freshViews;
  bool m_freshScanned = false;
  decltype(std::declval<qel::Set<ElementId>>().size()) m_knownViewCount = 0;
};

namespace {

Owner<DocumentViews> makeViews(ADocument* doc) {
  return Owner<DocumentViews>(new ViewsOfDocument(doc));
}

DBView* asDBView(Element* element) { return dynamic_cast<DBView*>(element); }
ElementId idOfView(const DBView* view) { return view->id(); }
int viewTypeOfView(const DBView* view) { return static_cast<int>(view->getViewType()); }
GRep* viewGraphicsOf(const Element* view, ElementId element) {
  auto* dbView = dynamic_cast<const DBView*>(view);
  return dbView ? dbView->getGRep(element, false) : nullptr;
}

} // namespace

void registerViewsLayer() {
  DocumentViews::setMaker(&makeViews);
  DocumentViews::setViewFacts({&asDBView, &idOfView, &viewTypeOfView});
  setViewGraphicsLookup(&viewGraphicsOf);
  registerViewUndoRecords();
}
