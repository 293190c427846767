// The project browser's contents, as the Mauvel stand-in builds them: the views by kind,
// the schedules, the sheets with the viewports placed on them, and the families with their
// types (the types of no family in a folder of their own). The module reaches the program
// only through the host it publishes ("zolmoProjectTreeHost"); every item is filled at a
// full update, so the short update after an expansion has nothing to add.

#include "../StandInCalls.h"
#include "shell/browser/ProjectTreeHost.h"

#include <dlfcn.h>

#include <map>

class DBView;

namespace {

// The folder kinds of the tree; kinds 12 and above are the program's element items.
enum Folder : int {
  kViews = 1,
  kThreeDViews = 4,
  kSchedules = 7,
  kSheets = 8,
  kFamilies = 9,
  kOtherTypes = 10,
};
constexpr int kViewItem = 12, kViewportItem = 13, kFamilyItem = 14, kTypeItem = 15;
// The view types and view data types the tree sorts by.
constexpr int kThreeDView = 4, kDraftingView = 6, kModelViewData = 0;

ProjectTreeHost* host() {
  using HostFn = ProjectTreeHost* (*)();
  static auto fn = reinterpret_cast<HostFn>(dlsym(RTLD_DEFAULT, "zolmoProjectTreeHost"));
  return fn ? fn() : nullptr;
}

} // namespace

ZOLMO_MODULE_EXPORT void updateProjectTree(DBView* browserView, MFCTreeView* tree,
                                           bool shortUpdate) {
  ProjectTreeHost* h = host();
  ADocument* doc = h && tree ? h->documentOf(tree) : nullptr;
  if (!doc || shortUpdate) return;
  std::vector<ProjectTreeHost::ViewRow> views;
  h->listViews(doc, &views);
  std::vector<ProjectTreeHost::TypeRow> types;
  h->listTypes(doc, &types);

  void* viewsFolder = h->addItem(tree, nullptr, AString(L"Views"), kViews, ElementId(), true);
  void* threeD = nullptr;
  for (const auto& view : views) {
    if (view.viewType == kDraftingView || view.viewDataType != kModelViewData) continue;
    void* parent = viewsFolder;
    if (view.viewType == kThreeDView) {
      if (!threeD)
        threeD =
            h->addItem(tree, viewsFolder, AString(L"3D Views"), kThreeDViews, ElementId(), true);
      parent = threeD;
    }
    h->addItem(tree, parent, view.name, kViewItem, view.id, false);
  }
  void* schedules = h->addItem(tree, nullptr, AString(L"Schedules"), kSchedules, ElementId(), true);
  for (const auto& view : views)
    if (view.viewDataType != kModelViewData)
      h->addItem(tree, schedules, view.name, kViewItem, view.id, false);
  void* sheets = h->addItem(tree, nullptr, AString(L"Sheets"), kSheets, ElementId(), true);
  for (const auto& view : views) {
    if (view.viewType != kDraftingView || view.viewDataType != kModelViewData) continue;
    void* sheet = h->addItem(tree, sheets, view.name, kViewItem, view.id, true);
    std::vector<ProjectTreeHost::ViewportRow> viewports;
    h->listViewports(doc, view.id, &viewports);
    for (const auto& viewport : viewports)
      h->addItem(tree, sheet, viewport.label, kViewportItem, viewport.id, false);
  }
  void* families = h->addItem(tree, nullptr, AString(L"Families"), kFamilies, ElementId(), true);
  std::map<int, void*> familyItems; // by family id
  void* otherTypes = nullptr;
  for (const auto& type : types) {
    void* parent = nullptr;
    if (type.family.isValid()) {
      void*& family = familyItems[type.family.asInt()];
      if (!family)
        family = h->addItem(tree, families, type.familyName, kFamilyItem, type.family, false);
      parent = family;
    } else {
      if (!otherTypes)
        otherTypes =
            h->addItem(tree, families, AString(L"Other Types"), kOtherTypes, ElementId(), false);
      parent = otherTypes;
    }
    h->addItem(tree, parent, type.name, kTypeItem, type.id, false);
  }
}
