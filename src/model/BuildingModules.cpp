// Typed calls into the building modules. Each finds its row on every call: the row keeps
// its address once resolved, so a call costs one halving search of the table.

#include "model/BuildingModules.h"

namespace buildingModules {

bool onNewDocumentMauvel(ADocument* document, ShellDocument* shellDocument) {
  // The name is matched as text and the address is cast without a check, so the string and the Fn
  // type must both agree with what the module exports; the compiler catches a mismatch in neither.
  auto fn = lookupDllFncAs<OnNewDocumentFn>(kMauvelDll, "onNewDocumentMauvel");
  if (!fn) return false;
  fn(document, shellDocument);
  // True means only that the call was made: the module's function returns void, so a failure
  // inside it cannot be seen here.
  return true;
}

// Looked up apart from the Mauvel function, so one module can offer its function while the other
// does not, and each result needs its own check.
bool onNewDocumentBrisko(ADocument* document, ShellDocument* shellDocument) {
  auto fn = lookupDllFncAs<OnNewDocumentFn>(kBriskoDll, "onNewDocumentBrisko");
  if (!fn) return false;
  fn(document, shellDocument);
  return true;
}

bool reloadLinkedInstances(ADocument* document) {
  auto fn = lookupDllFncAs<ReloadLinkedInstancesFn>(kMauvelDll, "reloadLinkedInstances");
  if (!fn) return false;
  fn(document);
  return true;
}

bool updateSketchesAfterDeletion(qel::Set<ElementId>* related, ADocument* document) {
  auto fn =
      lookupDllFncAs<UpdateSketchesAfterDeletionFn>(kMauvelDll, "updateSketchesAfterDeletion");
  // On this path the set is left as the caller passed it.
  if (!fn) return false;
  fn(related, document);
  return true;
}

// A held false still makes the optional itself test as true, so callers must look at the value: no
// value, false and true are three different answers.
std::optional<bool> sketchEditMgrInSketchMode(ADocument* document) {
  auto fn = lookupDllFncAs<SketchEditMgrInSketchModeFn>(kMauvelDll, "sketchEditMgrInSketchMode");
  if (!fn) return std::nullopt;
  return fn(document);
}

bool reconcileSketchDialogBars(ADocument* document) {
  auto fn = lookupDllFncAs<ReconcileSketchDialogBarsFn>(kBriskoDll, "reconcileSketchDialogBars");
  if (!fn) return false;
  fn(document);
  return true;
}

std::optional<int> updateStairsAfterRegenerate(ADocument* document) {
  auto fn =
      lookupDllFncAs<UpdateStairsAfterRegenerateFn>(kBriskoDll, "updateStairsAfterRegenerate");
  // No value keeps a missing function apart from a result of 0, which is the module's success.
  if (!fn) return std::nullopt;
  return fn(document);
}

bool getTrfFromElement(const Element* instance, Trf* trf) {
  auto fn = lookupDllFncAs<GetTrfFromElementFn>(kMauvelDll, "getTrfFromElement");
  // Here trf has not been written, so the caller must not use it as a placement after false.
  if (!fn) return false;
  fn(instance, trf);
  return true;
}

bool appendSketchUsersToFailureItemList(ADocument* document, Arr<GeomRef>* refs) {
  auto fn = lookupDllFncAs<AppendSketchUsersToFailureItemListFn>(
      kMauvelDll, "appendSketchUsersToFailureItemList");
  if (!fn) return false;
  fn(document, refs);
  return true;
}

std::optional<TempSelectionHandler*> tempSelHndlrFactory(ADocument* document) {
  auto fn = lookupDllFncAs<TempSelHndlrFactoryFn>(kMauvelDll, "tempSelHndlrFactory");
  // A missing function gives an empty optional, while a null pointer from the module comes back as
  // a held value; callers that dereference need both checks.
  if (!fn) return std::nullopt;
  return fn(document);
}

std::optional<Editor*> newPlaceViewEditor(ADocument* document, Viewport* viewport) {
  auto fn = lookupDllFncAs<NewPlaceViewEditorFn>(kMauvelDll, "newPlaceViewEditor");
  if (!fn) return std::nullopt;
  return fn(document, viewport);
}

std::optional<int> addAnnotationFamilyToGGroupExported(const ControlledDocAccess& access,
                                                       ElementId tagTypeId, const double* point,
                                                       double number, bool flag, const DBView* view,
                                                       ElementId taggedId,
                                                       const ParamPredicate& predicate,
                                                       GGroup* group) {
  auto fn = lookupDllFncAs<AddAnnotationFamilyToGGroupFn>(kBriskoDll,
                                                          "addAnnotationFamilyToGGroupExported");
  if (!fn) return std::nullopt;
  // The module's result is passed on unchanged, so a held non-zero value means the function ran
  // and did not succeed.
  return fn(access, tagTypeId, point, number, flag, view, taggedId, predicate, group);
}

bool getFamilyBBox(const ControlledDocAccess& access, ElementId familyTypeId, double* minimum,
                   double* maximum) {
  auto fn = lookupDllFncAs<GetFamilyBBoxFn>(kBriskoDll, "getFamilyBBox");
  // Both corners keep their earlier contents on false; arrays the caller never initialised stay
  // that way.
  if (!fn) return false;
  fn(access, familyTypeId, minimum, maximum);
  return true;
}

std::optional<int> getFamilyInstanceOrigin(const Element* element, double* origin) {
  auto fn = lookupDllFncAs<GetFamilyInstanceOriginFn>(kBriskoDll, "getFamilyInstanceOrigin");
  // Unlike the bounding box call, this one has a result to pass on, so origin counts as filled
  // only when a value is held and it is 0.
  if (!fn) return std::nullopt;
  return fn(element, origin);
}

std::optional<int> sketchEditMgrOnDoFileSave(ADocument* document, int viewType,
                                             Owner<PostSaveAction>* guard) {
  auto fn = lookupDllFncAs<SketchEditMgrOnDoFileSaveFn>(kMauvelDll, "sketchEditMgrOnDoFileSave");
  // No value is not a refusal: 0 lets the save go on, 1 refuses it, and an empty optional says
  // that nobody was asked.
  if (!fn) return std::nullopt;
  return fn(document, viewType, guard);
}

} // namespace buildingModules
