// The program's side of the building module's project tree.

#include "shell/browser/ProjectTreeHost.h"

#include "family/FamilyBase.h"
#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "params/Symbol.h"
#include "shell/browser/MFCTreeView.h"
#include "shell/document/MFCDoc.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"

namespace {

// The browser's own view, which the tree never lists.
constexpr int kBrowserViewType = 7;

// Keeps no state: the three list methods walk the document they are given and append rows to `out`
// without clearing it, so rows already there stay. A null document adds nothing.
class ShellProjectTreeHost : public ProjectTreeHost {
public:
  ADocument* documentOf(MFCTreeView* tree) override {
    return tree ? tree->GetDocument()->getADocument() : nullptr;
  }

  void listViews(ADocument* doc, std::vector<ViewRow>* out) override {
    if (!doc) return;
    for (ElementId id : doc->getAllDBViews()) {
      auto* view = dynamic_cast<DBView*>(doc->getElement(id));
      // The cast also gives null for an id whose element is gone or is no DBView, so such ids are
      // passed over.
      if (!view || static_cast<int>(view->getViewType()) == kBrowserViewType) continue;
      out->push_back({id, view->getName(), static_cast<int>(view->getViewType()),
                      static_cast<int>(view->getViewDataType())});
    }
  }

  void listViewports(ADocument* doc, ElementId sheetView, std::vector<ViewportRow>* out) override {
    if (!doc) return;
    for (ElementId drawingId : doc->getAllDBDrawings()) {
      auto* drawing = dynamic_cast<DBDrawing*>(doc->getElement(drawingId));
      Viewport* drafting = drawing ? drawing->getDraftingViewport() : nullptr;
      // A drawing belongs to the sheet when its drafting viewport shows `sheetView`; one without a
      // drafting viewport can match no sheet.
      if (!drafting || drafting->getDBViewId() != sheetView) continue;
      for (int i = 0; i < drawing->getViewports().size(); ++i) {
        Viewport* viewport = drawing->getViewport(i);
        // The drafting viewport shows the sheet itself, so it is told apart by pointer and left
        // out of the rows.
        if (!viewport || viewport == drafting) continue;
        auto* shown = dynamic_cast<DBView*>(doc->getElement(viewport->getDBViewId()));
        // A viewport whose view cannot be found still gets its row, with an empty label.
        out->push_back({viewport->id(), shown ? shown->getName() : AString()});
      }
      // The first matching drawing ends the search, even when it gave no rows.
      return;
    }
  }

  void listTypes(ADocument* doc, std::vector<TypeRow>* out) override {
    if (!doc) return;
    ElemRecIterSymbols it(*doc);
    for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
      auto* type = dynamic_cast<Symbol*>(it.getElement());
      if (!type) continue;
      TypeRow row;
      row.id = type->id();
      type->getName(&row.name);
      // Without a family, the row keeps its default family id and an empty family name.
      if (FamilyBase* family = type->getFamilyBase()) {
        row.family = family->id();
        family->getName(&row.familyName);
      }
      out->push_back(row);
    }
  }

  void* addItem(MFCTreeView* tree, void* parent, const AString& label, int kind, ElementId id,
                bool expanded) override {
    // The module holds items as opaque pointers; the cast checks nothing, so `parent` must be null
    // or an item returned from here.
    MFCTreeView::Item* item =
        tree->addItem(static_cast<MFCTreeView::Item*>(parent), label, kind, id);
    item->expanded = expanded;
    return item;
  }
};

} // namespace

extern "C" __attribute__((visibility("default"))) ProjectTreeHost* zolmoProjectTreeHost() {
  // Built on the first call and shared by all callers, who must not delete it.
  static ShellProjectTreeHost host;
  return &host;
}
