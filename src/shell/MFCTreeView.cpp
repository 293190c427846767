// The project browser's tree and its drag of a view onto a drawing sheet.

#include "shell/MFCTreeView.h"

#include "canvas/Canvas.h"
#include "model/ADocument.h"
#include "shell/CView.h"
#include "shell/MFCChildFrame.h"
#include "shell/MFCDoc.h"
#include "tarnel/Debug.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"

#include <string>

namespace {

const std::wstring_view kSeparator = L">>";

// Whether a viewport of any sheet of the document shows the view.
bool isOnASheet(ADocument* doc, ElementId viewId) {
  for (ElementId drawingId : doc->getAllDBDrawings()) {
    auto* drawing = dynamic_cast<DBDrawing*>(doc->getElement(drawingId));
    if (!drawing || !drawing->getDraftingViewport()) continue;
    for (int i = 0; i < drawing->getViewports().size(); ++i) {
      Viewport* viewport = drawing->getViewport(i);
      if (viewport && viewport->getDBViewId() == viewId) return true;
    }
  }
  return false;
}

// The open window of the document whose drawing is the sheet of `sheetView`.
MFCView* findSheetWindow(MFCDoc* shell, ElementId sheetView) {
  for (int i = 0; i < shell->getViewCount(); ++i) {
    auto* window = dynamic_cast<MFCView*>(shell->getView(i));
    DBDrawing* drawing = window ? window->getCanvas()->getDBDrawing() : nullptr;
    Viewport* drafting = drawing ? drawing->getDraftingViewport() : nullptr;
    if (drafting && drafting->getDBViewId() == sheetView) return window;
  }
  return nullptr;
}

MFCTreeView::Item* findById(const std::vector<Owner<MFCTreeView::Item>>& items, ElementId id) {
  for (const Owner<MFCTreeView::Item>& item : items) {
    if (item->kind != MFCTreeView::kFolderItem && item->id == id) return item.get();
    if (MFCTreeView::Item* found = findById(item->children, id)) return found;
  }
  return nullptr;
}

} // namespace

MFCTreeView::MFCTreeView(MFCDoc* doc) : m_pDocument(doc) {
  DBG_ASSERT_MSG(doc, "a project browser without its document");
}

MFCTreeView::Item* MFCTreeView::addItem(Item* parent, const AString& label, int kind, ElementId id) {
  Owner<Item> item(new Item);
  item->label = label;
  item->kind = kind;
  item->id = id;
  item->parent = parent;
  std::vector<Owner<Item>>& siblings = parent ? parent->children : m_roots;
  siblings.push_back(std::move(item));
  return siblings.back().get();
}

AString MFCTreeView::getItemPathFromHandle(const Item* item) {
  std::wstring path(kSeparator);
  for (const Item* at = item; at; at = at->parent)
    path = std::wstring(kSeparator) + at->label.wstr() + path;
  return AString(path);
}

MFCTreeView::Item* MFCTreeView::getHandleFromItemPath(const AString& path) const {
  std::wstring_view rest = path.view();
  if (rest.substr(0, kSeparator.size()) != kSeparator) return nullptr;
  rest.remove_prefix(kSeparator.size());
  const std::vector<Owner<Item>>* level = &m_roots;
  Item* found = nullptr;
  while (!rest.empty()) {
    size_t end = rest.find(kSeparator);
    if (end == 0 || end == std::wstring_view::npos) return nullptr;
    std::wstring_view label = rest.substr(0, end);
    rest.remove_prefix(end + kSeparator.size());
    found = nullptr;
    for (const Owner<Item>& item : *level)
      if (item->label.view() == label) {
        found = item.get();
        break;
      }
    if (!found) return nullptr;
    level = &found->children;
  }
  return found;
}

MFCTreeView::Item* MFCTreeView::getHandleFromElemId(ElementId id) const {
  return id.isValid() ? findById(m_roots, id) : nullptr;
}

DBView* MFCTreeView::viewOf(const Item* item) const {
  ADocument* doc = m_pDocument->getADocument();
  if (!doc || !item || item->kind != kViewItem || !item->id.isValid()) return nullptr;
  return dynamic_cast<DBView*>(doc->getElement(item->id));
}

bool MFCTreeView::isOkToDrag(const Item* item) const {
  if (m_pDocument->isInMerge()) return false;
  DBView* view = viewOf(item);
  if (!view || view->getViewType() == VT_Drafting) return false;
  return !isOnASheet(m_pDocument->getADocument(), view->id());
}

bool MFCTreeView::dropSelectionToTarget(const unsigned short* path) {
  std::wstring text;
  for (const unsigned short* at = path; at && *at; ++at) text.push_back(static_cast<wchar_t>(*at));
  return dropSelectionToTarget(AString(text));
}

bool MFCTreeView::dropSelectionToTarget(const AString& path) {
  DBView* sheet = viewOf(getHandleFromItemPath(path));
  DBView* dragged = viewOf(m_pSelected);
  // Only a view that may be dragged lands, and only on a sheet: anything else would leave
  // the placing half done.
  if (!sheet || sheet->getViewType() != VT_Drafting || !isOkToDrag(m_pSelected) || !dragged->getViewer()) {
    dbgWarn(__LINE__, __FILE__, "Only a view that is on no sheet can be dropped on a sheet.", "nothing is placed");
    return false;
  }
  sheet->onOpenDBView(true);
  // Opening the sheet makes its window the active one; the headless shell opens the window
  // itself when none shows the sheet yet.
  MFCView* window = findSheetWindow(m_pDocument, sheet->id());
  if (!window) {
    m_pDocument->getADocument()->setDBViewIdForNextWindow(sheet->id());
    window = static_cast<MFCView*>(m_pDocument->addView(Owner<CView>(new MFCView(m_pDocument))));
  }
  activateChildFrame(window);
  Canvas* canvas = getActiveMFCViewCanvas();
  return canvas && canvas->placeDBView(dragged->id());
}

bool MFCTreeView::dropSelectionOnWindow(CView* window) {
  auto* graphic = dynamic_cast<MFCView*>(window);
  DBDrawing* drawing = graphic ? graphic->getCanvas()->getDBDrawing() : nullptr;
  Viewport* drafting = drawing ? drawing->getDraftingViewport() : nullptr;
  Item* target = drafting ? getHandleFromElemId(drafting->getDBViewId()) : nullptr;
  if (!target) return false;
  return dropSelectionToTarget(getItemPathFromHandle(target));
}
