// The functions of the Brisko building module that the program calls by name, with the
// least behaviour their callers rely on. The module's other rows of the program's table are
// not exported, so looking them up gives null as it would for a module without them.

#include "../StandInCalls.h"
#include "model/BuildingModules.h"

#include <type_traits>

namespace {
StandInCalls<10> s_calls({"onNewDocumentBrisko", "addAnnotationFamilyToGGroupExported",
                          "getFamilyBBox", "getFamilyInstanceOrigin", "reconcileSketchDialogBars",
                          "updateStairsAfterRegenerate", "getOrCreateTextNoteAttribute",
                          "newTextNote", "invokeElemAttribDlg", "makeRoofsConsistentExport"});
// What the last element properties dialog was shown for.
ADocument* s_attribDoc = nullptr;
ElementId s_attribElement;
// The result makeRoofsConsistentExport gives (a test may make it fail).
int s_roofsResult = 0;
} // namespace

// A new document gets no building content yet.
ZOLMO_MODULE_EXPORT void onNewDocumentBrisko(ADocument* document, ShellDocument* shellDocument) {
  s_calls.note(__func__);
}

// Draws nothing into the group; 0 tells the caller the tag was drawn.
ZOLMO_MODULE_EXPORT int
addAnnotationFamilyToGGroupExported(const ControlledDocAccess& access, ElementId tagTypeId,
                                    const double* point, double number, bool flag,
                                    const DBView* view, ElementId taggedId,
                                    const ParamPredicate& predicate, GGroup* group) {
  s_calls.note(__func__);
  return 0;
}

// A family with no graphics: both corners at the origin. The caller reads both corners, so
// they are always filled.
ZOLMO_MODULE_EXPORT void getFamilyBBox(const ControlledDocAccess& access, ElementId familyTypeId,
                                       double* minimum, double* maximum) {
  s_calls.note(__func__);
  for (int i = 0; i < 3; ++i) {
    if (minimum) minimum[i] = 0.0;
    if (maximum) maximum[i] = 0.0;
  }
}

// The module places no family instances here, so it knows no origin: the origin is the
// document's and the call fails, which keeps a lighting fixture out of the lights.
ZOLMO_MODULE_EXPORT int getFamilyInstanceOrigin(const Element* element, double* origin) {
  s_calls.note(__func__);
  for (int i = 0; i < 3; ++i)
    if (origin) origin[i] = 0.0;
  return 1;
}

// No sketch option bars are shown: nothing to bring in line after an undo.
ZOLMO_MODULE_EXPORT void reconcileSketchDialogBars(ADocument* document) { s_calls.note(__func__); }

// No stairs to bring up to date after a regeneration.
ZOLMO_MODULE_EXPORT int updateStairsAfterRegenerate(ADocument* document) {
  s_calls.note(__func__);
  return 0;
}

/// For tests: how often the program called `name` here; -1 for a function not exported.
// The module's element properties dialog: the stand-in shows nothing and remembers what it
// was asked to show; 2 is the dialog's Cancel.
ZOLMO_MODULE_EXPORT int invokeElemAttribDlg(ADocument* document, ElementId view,
                                            ElementId element) {
  s_calls.note(__func__);
  s_attribDoc = document;
  s_attribElement = element;
  return 2;
}

// The stand-in places no roofs, so they are always consistent.
ZOLMO_MODULE_EXPORT int makeRoofsConsistentExport(ADocument* document) {
  s_calls.note(__func__);
  return s_roofsResult;
}

/// For tests: the document and element (its id's value) of the last properties dialog.
ZOLMO_MODULE_EXPORT int zolmoLastElemAttribDlg(ADocument** document) {
  if (document) *document = s_attribDoc;
  return s_attribElement.asInt();
}
/// For tests: what makeRoofsConsistentExport answers from now on.
ZOLMO_MODULE_EXPORT void zolmoSetRoofsResult(int result) { s_roofsResult = result; }

ZOLMO_MODULE_EXPORT int zolmoStandInCallCount(const char* name) { return s_calls.count(name); }

// The program calls these through the signatures it declares; a mismatch is caught here.
static_assert(std::is_same_v<decltype(&onNewDocumentBrisko), buildingModules::OnNewDocumentFn>);
static_assert(std::is_same_v<decltype(&addAnnotationFamilyToGGroupExported),
                             buildingModules::AddAnnotationFamilyToGGroupFn>);
static_assert(std::is_same_v<decltype(&getFamilyBBox), buildingModules::GetFamilyBBoxFn>);
static_assert(
    std::is_same_v<decltype(&getFamilyInstanceOrigin), buildingModules::GetFamilyInstanceOriginFn>);
static_assert(std::is_same_v<decltype(&reconcileSketchDialogBars),
                             buildingModules::ReconcileSketchDialogBarsFn>);
static_assert(std::is_same_v<decltype(&updateStairsAfterRegenerate),
                             buildingModules::UpdateStairsAfterRegenerateFn>);

// Text notes: the module makes none, unless a test installed who does (through the
// module's own symbol below), so a caller gets no type and no note.
namespace {
Element* (*s_textNoteAttributeDouble)(Arr<ElementId>*, ADocument*, bool, const AString&,
                                      const AString&, double, int32_t, int32_t, double) = nullptr;
Element* (*s_newTextNoteDouble)(const ControlledDocAccess&, ElementId, ElementId, const double*,
                                const double*, const double*, const AString&, double, double,
                                int32_t) = nullptr;
} // namespace

ZOLMO_MODULE_EXPORT Element*
getOrCreateTextNoteAttribute(Arr<ElementId>* created, ADocument* document, bool create,
                             const AString& name, const AString& fontName, double fontSize,
                             int32_t colorId, int32_t flags, double widthFactor) {
  s_calls.note(__func__);
  return s_textNoteAttributeDouble
             ? s_textNoteAttributeDouble(created, document, create, name, fontName, fontSize,
                                         colorId, flags, widthFactor)
             : nullptr;
}

ZOLMO_MODULE_EXPORT Element* newTextNote(const ControlledDocAccess& access, ElementId view,
                                         ElementId attribute, const double* position,
                                         const double* direction, const double* up,
                                         const AString& contents, double leaderScale, double height,
                                         int32_t alignment) {
  s_calls.note(__func__);
  return s_newTextNoteDouble ? s_newTextNoteDouble(access, view, attribute, position, direction, up,
                                                   contents, leaderScale, height, alignment)
                             : nullptr;
}

/// For tests: who makes text note types and text notes; null makes none.
ZOLMO_MODULE_EXPORT void zolmoSetTextNoteDoubles(decltype(s_textNoteAttributeDouble) attribute,
                                                 decltype(s_newTextNoteDouble) note) {
  s_textNoteAttributeDouble = attribute;
  s_newTextNoteDouble = note;
}

static_assert(std::is_same_v<decltype(&getOrCreateTextNoteAttribute),
                             buildingModules::GetOrCreateTextNoteAttributeFn>);
static_assert(std::is_same_v<decltype(&newTextNote), buildingModules::NewTextNoteFn>);
static_assert(
    std::is_same_v<decltype(&invokeElemAttribDlg), buildingModules::InvokeElemAttribDlgFn>);
static_assert(std::is_same_v<decltype(&makeRoofsConsistentExport),
                             buildingModules::MakeRoofsConsistentExportFn>);
