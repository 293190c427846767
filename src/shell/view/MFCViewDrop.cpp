// Files dropped on a graphic view window: one family file dropped on a project's view is
// loaded and its placement tool starts; anything else opens as documents. Also the import
// into and the export of the window's drawing sheet.

#include "canvas/Canvas.h"
#include "family/FamilyBase.h"
#include "frame/MessageBox.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/ElemTable.h"
#include "model/Register.h"
#include "params/Symbol.h"
#include "params/SymbolIdMgr.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCDocManager.h"
#include "shell/application/ShellJournal.h"
#include "shell/application/ShellRecording.h"
#include "shell/document/MFCDoc.h"
#include "shell/journaling/WindowJournal.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"

#include <filesystem>

namespace {

constexpr int kLoadFamilyName = 10340;
constexpr int kModifyAttributesName = 10207;
constexpr int kUnnamedTransaction = -2;
constexpr int kImportCommand = 32959;
constexpr unsigned kNotAFile = 10943;

using PlacementEditorFn = Editor* (*)(ADocument* doc);

struct Placement {
  const char* factory;
  int command;
  bool inDraftingView;
};

// The placement tool of a family's category.
Placement placementOf(ElementId category, bool annotation) {
  switch (category.asInt()) {
  case -2000023: return {"newManyDoorEditor", 32772, false};
  case -2000014: return {"newManyWindowEditor", 32773, false};
  case -2000100: return {"newManyColumnEditor", 32918, false};
  default:
    return annotation ? Placement{"newManyAnnotationFamilyEditor", 33003, true}
                      : Placement{"newManyFamilyEditor", 33003, true};
  }
}

bool endsWithFamilyExtension(const AString& path) {
  std::wstring text = path.wstr();
  if (text.size() < 4) return false;
  std::wstring tail = text.substr(text.size() - 4);
  for (wchar_t& c : tail) c = static_cast<wchar_t>(std::towlower(c));
  return tail == L".zfa";
}

void refuse(unsigned id, const AString& path) {
  MessageBoxIdScope named(id);
  AfxMessageBox(AString::format(AString::loadString(id).c_str(), path.c_str()), MB_OK);
}

// A path is opened only when it names an existing regular file; a folder, a pipe or a
// device is refused before anything opens, and so is a path past the system's limits.
bool acceptDroppedPath(const AString& path) {
  if (!MFCDocManager::pathFitsSystemLimits(path)) {
    MFCDocManager::reportPathTooLong(path);
    return false;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::path(path.wstr()), error)) {
    refuse(kNotAFile, path);
    return false;
  }
  return true;
}

} // namespace

void MFCView::openDroppedFiles(const Arr<AString>* given) {
  CanvasBase* canvas = getCanvasBase();
  std::unique_ptr<JournalEvent> event;
  if (JournalMgr::isNowRecording() && journalEventDepth == 1 && canvas)
    event = std::make_unique<JournalDropFiles>(JournalMgr::recordingFile(),
                                               JournalView::documentVariable(canvas),
                                               JournalView::viewName(canvas));
  WindowEventScope scope(std::move(event));
  Arr<AString> dropped;
  if (JournalMgr::isNowPlaying()) {
    dropped = takeJournaledDroppedFiles();
  } else if (given) {
    // Refused paths are journaled too: the replay refuses them again, and its message
    // takes the answer recorded after them.
    for (const AString& path : *given) {
      recordDroppedFile(path);
      dropped.append(path);
    }
  }
  Arr<AString> paths;
  for (const AString& path : dropped)
    if (acceptDroppedPath(path)) paths.append(path);
  if (paths.isEmpty()) return;
  bringToTop();
  activateGraphicView(this);
  setFocus();

  MFCDoc* shell = GetDocument();
  ADocument* doc = shell->getADocument();
  if (paths.size() == 1 && doc && !doc->getOwnerFamilyId().isValid() &&
      endsWithFamilyExtension(paths[0])) {
    // A running tool's open transaction would take the load with it when it ends: the tool
    // ends first.
    cancelEditing();
    ElementId family;
    doc->beginUndoTransaction(kLoadFamilyName, ElementId(), false);
    Err loaded = MFCDoc::loadFamilyDocument(doc, paths[0], &family);
    doc->endOrAbortUndoTransaction(loaded == 0 ? EoaType::kEnd : EoaType::kAbort, kLoadFamilyName);
    if (loaded == 0) placeFamily(family);
    return;
  }
  MFCApp* app = MFCApp::get();
  DBG_ASSERT_MSG(app, "dropped files without an application");
  if (!app) return;
  for (const AString& path : paths) app->OpenDocumentFile(path);
}

void MFCView::placeFamily(ElementId familyId) {
  ADocument* doc = GetDocument()->getADocument();
  auto* family = doc ? dynamic_cast<FamilyBase*>(doc->getElement(familyId)) : nullptr;
  DBG_ASSERT_MSG(family, "the loaded element is no family");
  if (!family) return;
  // Its type: the first type that is its own master and of this family.
  Symbol* type = nullptr;
  ElemRecIterSymbols it;
  for (doc->initElemRecIterSymbols(&it); !it.isDone() && !type; it.increment()) {
    auto* symbol = dynamic_cast<Symbol*>(it.getElement());
    if (symbol && symbol->getMasterSymbolId() == symbol->id() && symbol->getFamilyBase() == family)
      type = symbol;
  }
  if (doc->inSketchMode()) return;
  Canvas* canvas = getCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  const int viewType = view ? static_cast<int>(view->getViewType()) : -1;
  if (viewType != 1 && viewType != 3 && viewType != 4 && viewType != 6) return;
  Placement placement = placementOf(family->getFamilyCategoryId(), !family->isModel());
  if (viewType == 6 && !placement.inDraftingView) return;
  startPlacementEditor(type, doc, placement.factory, placement.command);
}

void MFCView::startPlacementEditor(Symbol* type, ADocument* doc, const char* factory, int command) {
  // The tool that runs ends first, so that no transaction of its own holds the change.
  cancelEditing();
  if (type) {
    doc->beginUndoTransaction(kUnnamedTransaction, ElementId(), false);
    getSymbolIdMgrForWrite(doc)->setDefFamilySymId(type->getCategoryId(), type->id());
    doc->endOrAbortUndoTransaction(EoaType::kEnd, kModifyAttributesName);
  }
  auto make = buildingModules::lookupDllFncAs<PlacementEditorFn>(kBriskoDll, factory);
  if (!make) {
    dbgWarn(__LINE__, __FILE__, "building module function not found", factory);
    return;
  }
  if (Editor* editor = make(doc)) startEditor(GetDocument(), editor, command);
}

void MFCView::exportDrawing() {
  Canvas* canvas = getCanvas();
  DBDrawing* drawing = canvas ? canvas->getDBDrawing() : nullptr;
  if (!drawing) return;
  m_inDraw = true;
  drawing->exportDrawing(canvas);
  m_inDraw = false;
}

void MFCView::importIntoDrawing() {
  Canvas* canvas = getCanvas();
  DBDrawing* drawing = canvas ? canvas->getDBDrawing() : nullptr;
  ADocument* doc = GetDocument()->getADocument();
  if (!drawing || !doc) return;
  doc->beginUndoTransaction(kImportCommand, ElementId(), false);
  Err imported = drawing->import(nullptr, false, nullptr);
  doc->updateAllViews(nullptr, 0, nullptr);
  doc->endOrAbortUndoTransaction(imported == 0 ? EoaType::kEnd : EoaType::kAbort, kImportCommand);
}
