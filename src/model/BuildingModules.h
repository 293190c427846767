/// \file BuildingModules.h
/// Typed calls of the building-module functions the program calls by name, so that no
/// call site converts a table address by hand, and the signatures the modules export.
#pragma once

#include "model/Register.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "tarnel/QelSet.h"

#include <cstdint>
#include <optional>
#include <type_traits>

class ADocument;
class ControlledDocAccess;
class DBView;
class Element;
class Editor;
class GeomRef;
class GGroup;
class ParamPredicate;
class PostSaveAction;
class ShellDocument;
class TempSelectionHandler;
class Trf;
class Viewport;

namespace buildingModules {

/// The table's address of `function` in `module` as the signature `Fn` it is exported with,
/// or null. The one place where a table address is converted.
template <class Fn> Fn lookupDllFncAs(const char* module, const char* function) {
  static_assert(std::is_pointer_v<Fn> && std::is_function_v<std::remove_pointer_t<Fn>>,
                "a building-module function is reached through a function pointer");
  return reinterpret_cast<Fn>(lookupDllFnc(module, function));
}

// The signatures the modules export, checked against the stand-ins when they are built.
using OnNewDocumentFn = void (*)(ADocument* document, ShellDocument* shellDocument);
using ReloadLinkedInstancesFn = void (*)(ADocument* document);
using UpdateSketchesAfterDeletionFn = void (*)(qel::Set<ElementId>* related, ADocument* document);
using SketchEditMgrInSketchModeFn = bool (*)(ADocument* document);
using ReconcileSketchDialogBarsFn = void (*)(ADocument* document);
using AppendSketchUsersToFailureItemListFn = void (*)(ADocument* document, Arr<GeomRef>* refs);
using TempSelHndlrFactoryFn = TempSelectionHandler* (*)(ADocument* document);
using AddAnnotationFamilyToGGroupFn = int (*)(const ControlledDocAccess& access,
                                              ElementId tagTypeId, const double* point,
                                              double number, bool flag, const DBView* view,
                                              ElementId taggedId, const ParamPredicate& predicate,
                                              GGroup* group);
// The access token goes by reference: a module cannot change the caller's token either way.
using GetFamilyBBoxFn = void (*)(const ControlledDocAccess& access, ElementId familyTypeId,
                                 double* minimum, double* maximum);
using UpdateStairsAfterRegenerateFn = int (*)(ADocument* document);
using GetFamilyInstanceOriginFn = int (*)(const Element* element, double* origin);
using GetTrfFromElementFn = void (*)(const Element* instance, Trf* trf);
/// Text notes: the text note type for a font (made when new, its id appended to
/// `created`), and a note of that type in a view.
using GetOrCreateTextNoteAttributeFn = Element* (*)(Arr<ElementId>* created, ADocument* doc,
                                                    bool create, const AString& name,
                                                    const AString& fontName, double fontSize,
                                                    int32_t colorId, int32_t flags,
                                                    double widthFactor);
using NewTextNoteFn = Element* (*)(const ControlledDocAccess& access, ElementId view,
                                   ElementId attribute, const double* position,
                                   const double* direction, const double* up,
                                   const AString& contents, double leaderScale, double height,
                                   int32_t alignment);
using SketchEditMgrOnDoFileSaveFn = int (*)(ADocument* document, int viewType,
                                            Owner<PostSaveAction>* guard);
using NewPlaceViewEditorFn = Editor* (*)(ADocument* document, Viewport* viewport);
/// A view's Cut or Copy: the environment of the cutting just clipped from `view`'s window
/// (an exchange-layer `CuttingEnvironment`, new, which the cutting takes over), or null with
/// the further elements the module wants clipped along appended to `more`. `pass` counts
/// the clips of one command from 0; `reserved` is null.
using NewCuttingEnvironmentFn = void* (*)(ADocument* document, DBView* view, const void* cutting,
                                          int pass, void* reserved, Arr<ElementId>* more);
// The steps of the upgrade of documents read from a file.
using UpgradeStepFn = void (*)(ADocument* document);
using UpgradeStepWithFlagFn = void (*)(ADocument* document, bool flag);
using UpgradeStepWithVersionFn = void (*)(ADocument* document, int storedVersion);
/// Non-zero: the joins could not be repaired, and the load fails.
using UpdateCorruptMidJoinsFn = int (*)(ADocument* document);

/// What a module calls when an element of a document's image is clicked while merging.
class ImageClickCallback {
public:
  virtual ~ImageClickCallback() = default;
  virtual void onImageClick(ElementId id) = 0;
};
// The merge's calls: the image-click callback of a document (null removes it), the element
// properties dialog (the element's document, a view id, the element), and the roofs made
// consistent after a merge's copies and deletions (0 success).
using SetImgClkCallbackFn = void (*)(ADocument* document, ImageClickCallback* callback);
using InvokeElemAttribDlgFn = int (*)(ADocument* document, ElementId view, ElementId element);
using MakeRoofsConsistentExportFn = int (*)(ADocument* document);

// Each call below finds its row and calls it. It tells whether the module offers the
// function (false, or no value, when not), so that the caller decides whether a missing
// function is a broken invariant.

/// The building modules add their content to a new document.
bool onNewDocumentMauvel(ADocument* document, ShellDocument* shellDocument);
bool onNewDocumentBrisko(ADocument* document, ShellDocument* shellDocument);
/// After a document is loaded: linked documents are loaded again.
bool reloadLinkedInstances(ADocument* document);
/// After a deletion with children: the sketches among `related` are brought up to date.
bool updateSketchesAfterDeletion(qel::Set<ElementId>* related, ADocument* document);
/// Whether a sketch is being edited.
std::optional<bool> sketchEditMgrInSketchMode(ADocument* document);
/// After an undo or redo: the sketch option bars follow the document's state again.
bool reconcileSketchDialogBars(ADocument* document);
/// Appends to `refs` the references the module derives from sketch-based elements in it.
bool appendSketchUsersToFailureItemList(ADocument* document, Arr<GeomRef>* refs);
/// Fills `trf` with the placement of the instance element; false when the module does not
/// offer it.
bool getTrfFromElement(const Element* instance, Trf* trf);
/// The temporary-selection handler of a modification scope (owned by the caller).
std::optional<TempSelectionHandler*> tempSelHndlrFactory(ADocument* document);
/// Draws a tag family into `group`; the module's result (0 success).
std::optional<int> addAnnotationFamilyToGGroupExported(const ControlledDocAccess& access,
                                                       ElementId tagTypeId, const double* point,
                                                       double number, bool flag, const DBView* view,
                                                       ElementId taggedId,
                                                       const ParamPredicate& predicate,
                                                       GGroup* group);
/// Fills the three coordinates of each corner of a family type's bounding box.
bool getFamilyBBox(const ControlledDocAccess& access, ElementId familyTypeId, double* minimum,
                   double* maximum);
/// The origin of a family instance (three coordinates); the module's result (0 success).
std::optional<int> getFamilyInstanceOrigin(const Element* element, double* origin);
/// After a regeneration: the module brings its stairs up to date; its result (0 success).
std::optional<int> updateStairsAfterRegenerate(ADocument* document);
/// Before a document in sketch mode is saved; non-zero refuses the save.
std::optional<int> sketchEditMgrOnDoFileSave(ADocument* document, int viewType,
                                             Owner<PostSaveAction>* guard);
/// The editor that places a new viewport on its sheet (owned by the caller; may be null).
std::optional<Editor*> newPlaceViewEditor(ADocument* document, Viewport* viewport);

} // namespace buildingModules
