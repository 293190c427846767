// The functions of the Mauvel building module that the program calls by name, with the
// least behaviour their callers rely on. The module's other rows of the program's table are
// not exported, so looking them up gives null as it would for a module without them.

#include "../StandInCalls.h"
#include "model/BuildingModules.h"
#include "shell/document/ModuleToolHost.h"
#include "tarnel/Err.h"

#include <dlfcn.h>

#include <map>
#include <type_traits>

class ImportFileData;

namespace {
StandInCalls<15> s_calls({"createDefaultView3d", "setImgClkCallback", "processLClickStateImage",
                          "onNewDocumentMauvel", "createImportInstance", "explodeImportIntoSketch",
                          "reloadLinkedInstances", "updateSketchesAfterDeletion",
                          "sketchEditMgrInSketchMode", "appendSketchUsersToFailureItemList",
                          "tempSelHndlrFactory", "sketchEditMgrOnDoFileSave", "getTrfFromElement",
                          "newPlaceViewEditor", "faintWhileEditingSketch"});
// The image-click callback of each document a merge installed.
std::map<ADocument*, buildingModules::ImageClickCallback*> s_imageClickCallbacks;
// The placing editor a test asked for; none by default.
buildingModules::NewPlaceViewEditorFn s_placeViewEditor = nullptr;

// Test doubles that tests install through the module's own symbols: a sketch being
// edited, and which elements draw faint meanwhile.
bool s_inSketchMode = false;
bool (*s_faintDouble)(ADocument*, ElementId) = nullptr;
} // namespace

// A new document gets no building content yet.
ZOLMO_MODULE_EXPORT void onNewDocumentMauvel(ADocument* document, ShellDocument* shellDocument) {
  s_calls.note(__func__);
}

// An imported drawing is not placed by an instance of its own here: its symbol holds it.
ZOLMO_MODULE_EXPORT void createImportInstance(ADocument* document, ElementId master, ElementId view,
                                              ImportFileData* data) {
  s_calls.note(__func__);
}

// No sketch takes imported drawings apart.
ZOLMO_MODULE_EXPORT bool explodeImportIntoSketch(Element* master, Element* view,
                                                 ADocument* document, bool family, Err* error) {
  s_calls.note(__func__);
  return false;
}

// No document links others yet: nothing to reload.
ZOLMO_MODULE_EXPORT void reloadLinkedInstances(ADocument* document) { s_calls.note(__func__); }

// There are no sketches to bring up to date.
ZOLMO_MODULE_EXPORT void updateSketchesAfterDeletion(qel::Set<ElementId>* related,
                                                     ADocument* document) {
  s_calls.note(__func__);
}

// No sketch editor runs, so never in sketch mode (unless a test says one does).
ZOLMO_MODULE_EXPORT bool sketchEditMgrInSketchMode(ADocument* document) {
  s_calls.note(__func__);
  return s_inSketchMode;
}

// While a sketch is edited no element draws faint, unless a test installed who does.
ZOLMO_MODULE_EXPORT bool faintWhileEditingSketch(ADocument* document, ElementId element) {
  s_calls.note(__func__);
  return s_faintDouble && s_faintDouble(document, element);
}

/// For tests: pretends a sketch is (not) being edited.
ZOLMO_MODULE_EXPORT void zolmoSetSketchModeDouble(bool on) { s_inSketchMode = on; }
/// For tests: the answer of faintWhileEditingSketch; null answers false.
ZOLMO_MODULE_EXPORT void zolmoSetFaintWhileEditingSketchDouble(bool (*fn)(ADocument*, ElementId)) {
  s_faintDouble = fn;
}

// No sketch-based elements: the failure's references stay as they are.
ZOLMO_MODULE_EXPORT void appendSketchUsersToFailureItemList(ADocument* document,
                                                            Arr<GeomRef>* refs) {
  s_calls.note(__func__);
}

// No temporary elements go with a selection: no handler (null).
ZOLMO_MODULE_EXPORT TempSelectionHandler* tempSelHndlrFactory(ADocument* document) {
  s_calls.note(__func__);
  return nullptr;
}

// Nothing to set aside while saving: the guard stays empty and the save may go on.
ZOLMO_MODULE_EXPORT int sketchEditMgrOnDoFileSave(ADocument* document, int viewType,
                                                  Owner<PostSaveAction>* guard) {
  s_calls.note(__func__);
  return 0;
}

// No instance element carries a placement of its own yet: the transform is left as the
// caller set it up (the identity).
ZOLMO_MODULE_EXPORT void getTrfFromElement(const Element* instance, Trf* trf) {
  s_calls.note(__func__);
}

// The module has no placing editor of its own: it hands out the one a test registered,
// else none, and the program then gives up the placing.
ZOLMO_MODULE_EXPORT Editor* newPlaceViewEditor(ADocument* document, Viewport* viewport) {
  s_calls.note(__func__);
  return s_placeViewEditor ? s_placeViewEditor(document, viewport) : nullptr;
}

/// For tests: the placing editor newPlaceViewEditor hands out from now on (null: none).
ZOLMO_MODULE_EXPORT void zolmoSetPlaceViewEditor(buildingModules::NewPlaceViewEditorFn maker) {
  s_placeViewEditor = maker;
}

// A click on a browser item's state image: what it changes is the module's; the stand-in
// has no styles to cycle and only counts the call.
ZOLMO_MODULE_EXPORT void processLClickStateImage(DBView* browserView, ElementId element) {
  s_calls.note(__func__);
}

// One callback per document; null removes the document's.
ZOLMO_MODULE_EXPORT void setImgClkCallback(ADocument* document,
                                           buildingModules::ImageClickCallback* callback) {
  s_calls.note(__func__);
  if (callback)
    s_imageClickCallbacks[document] = callback;
  else
    s_imageClickCallbacks.erase(document);
}

/// For tests: a click on `element` in an image of `document`; false when the document has
/// no callback.
ZOLMO_MODULE_EXPORT bool zolmoFireImageClick(ADocument* document, ElementId element) {
  auto it = s_imageClickCallbacks.find(document);
  if (it == s_imageClickCallbacks.end()) return false;
  it->second->onImageClick(element);
  return true;
}

/// For tests: how often the program called `name` here; -1 for a function not exported.
ZOLMO_MODULE_EXPORT int zolmoStandInCallCount(const char* name) { return s_calls.count(name); }

// The program calls these through the signatures it declares; a mismatch is caught here.
static_assert(std::is_same_v<decltype(&onNewDocumentMauvel), buildingModules::OnNewDocumentFn>);
static_assert(std::is_same_v<decltype(&getTrfFromElement), buildingModules::GetTrfFromElementFn>);
static_assert(
    std::is_same_v<decltype(&reloadLinkedInstances), buildingModules::ReloadLinkedInstancesFn>);
static_assert(std::is_same_v<decltype(&updateSketchesAfterDeletion),
                             buildingModules::UpdateSketchesAfterDeletionFn>);
static_assert(std::is_same_v<decltype(&sketchEditMgrInSketchMode),
                             buildingModules::SketchEditMgrInSketchModeFn>);
static_assert(std::is_same_v<decltype(&appendSketchUsersToFailureItemList),
                             buildingModules::AppendSketchUsersToFailureItemListFn>);
static_assert(
    std::is_same_v<decltype(&tempSelHndlrFactory), buildingModules::TempSelHndlrFactoryFn>);
static_assert(std::is_same_v<decltype(&sketchEditMgrOnDoFileSave),
                             buildingModules::SketchEditMgrOnDoFileSaveFn>);
static_assert(std::is_same_v<decltype(&newPlaceViewEditor), buildingModules::NewPlaceViewEditorFn>);
static_assert(std::is_same_v<decltype(&setImgClkCallback), buildingModules::SetImgClkCallbackFn>);

// The default 3D view, made by the program's tool host where there is one (a program
// without the shell has no views to open, and makes none).
ZOLMO_MODULE_EXPORT void createDefaultView3d(ADocument* document) {
  s_calls.note(__func__);
  using HostFn = ModuleToolHost* (*)();
  static auto host = reinterpret_cast<HostFn>(dlsym(RTLD_DEFAULT, "zolmoToolHost"));
  if (host && document) host()->createDefaultView3d(document);
}
