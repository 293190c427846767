// The import of drawing files: a master symbol (and slaves for the blocks) filled from the
// file, its layers made categories under one category for the file, its line types line
// styles, the drawing placed in the view by the building module and hidden in every other
// view but 3D views. A reload refills an existing master. The caller's transaction takes
// back everything made when the import fails.

#include "exchange/DrawingImport.h"

#include "dialogs/ACommonDialogs.h"
#include "dialogs/StdMessage.h"
#include "exchange/ImportSymbol.h"
#include "exchange/LinkedFileInfo.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/BuildingModules.h"
#include "model/MessageIds.h"
#include "model/Register.h"
#include "os/DynamicModule.h"
#include "regen/DelayedWaitCursor.h"
#include "tarnel/AutoName.h"
#include "tarnel/Debug.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "vospin/Category.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/GStyle.h"
#include "vospin/LineStyle.h"
#include "vospin/MaterialData.h"
#include "vospin/StyleSettings.h"
#include "vospin/ViewDisplayMgr.h"

#include <filesystem>

#include <memory>
#include <optional>

namespace {

// Stands for a line with no pattern: makeLineStyles uses it for line types without segments, and
// makeCategories for the file's own category.
constexpr LineStyleId kContinuous(-10);
constexpr MaterialId kDefaultMaterial(-10);

// Each colon or slash becomes one space, so the length stays the same: "Plan: 1/2" turns into
// "Plan  1 2". The dialog's initial name goes through here so that a title with a slash is not
// taken for a folder path.
AString replaceSeparators(const AString& name) {
  std::wstring text = name.wstr();
  for (wchar_t& c : text)
    if (c == L':' || c == L'\\' || c == L'/') c = L' ';
  return AString(text);
}

// The line styles of the file's line types, in file order.
void makeLineStyles(ADocument* doc, ImportSymbol* master, const ImportReturnData& data,
                    double viewScale) {
  StyleSettings* styles = doc->getStyleSettingsForWrite();
  // One id is appended for each line type, including those without a pattern, so the entries
  // follow the file's order with no gaps.
  Arr<LineStyleId>& table = master->getLineStylesForWrite();
  for (const ImportReturnData::LineType& type : data.lineTypes) {
    if (type.segments.empty()) {
      table.append(kContinuous);
      continue;
    }
    LineStyle style(AString::format(L"IMPORT:%ls", type.name.wstr().c_str()), {});
    // A dash length is multiplied by the type's own scale and by the view's scale: 0.5 with a type
    // scale of 2 in a view at 48 gives 48.
    for (const ImportReturnData::Segment& s : type.segments)
      style.addSegment(static_cast<LineSegmentType>(s.kind), s.length * type.scale * viewScale);
    LineStyleId id;
    styles->getLineStyleTableForWrite().addLineStyle(style, LineStyleId(), &id);
    table.append(id);
  }
}

// Makes the material for one layer. The lowest byte of the colour is printed first in the name, so
// 0x0000ff gives "Render Material 255-0-0".
MaterialId materialFor(StyleSettings* styles, int index, ColorId colour) {
  const unsigned long rgb = importConvertACADColorToRGB(index);
  // The material's name is formatted from its text: its string id names a merge message here.
  const AString name = AString::format(L"Render Material %d-%d-%d", int(rgb & 0xff),
                                       int((rgb >> 8) & 0xff), int((rgb >> 16) & 0xff));
  MaterialData material;
  // The default material is the starting point, so whatever is not set below keeps the default's
  // value.
  styles->getMaterialTable().getMaterialData(kDefaultMaterial, &material);
  material.setName(name);
  material.setColor(colour);
  // The copy still carries the default material's id; it is cleared so that the new material is
  // not added under that id.
  material.setId(MaterialId());
  MaterialId id;
  styles->getMaterialTableForWrite().addMaterialData(material, MaterialId(), &id);
  return id;
}

// The file's category, numbered when its name is taken, with a subcategory per layer;
// layers that are off are hidden in the base view.
Err makeCategories(ADocument* doc, ImportSymbol* master, const ImportReturnData& data,
                   DBView* baseView) {
  StyleSettings* styles = doc->getStyleSettingsForWrite();
  CategoryTableInterface* categories = styles->getCategoryTableForWrite();
  if (!categories) return ErrFailure;
  AString baseName;
  master->getName(&baseName);
  AString name = baseName;
  // Each try is built from baseName again, so suffixes do not pile up: with "plan.dxf" and
  // "plan.dxf (2)" taken, the result is "plan.dxf (3)".
  for (int n = 2; categories->findCategoryByName(name).isValid(); ++n)
    name = AString::format(L"%ls (%d)", baseName.wstr().c_str(), n);
  const ElementId category = categories->addCategory(
      Owner<Category>(new Category(ElementId(), name, CT_Model, 0)),
      Owner<GStyle>(new GStyle(0, importColorFromIndex(styles, 251), kContinuous, MaterialId())),
      ElementId());
  // importDrawing reads this id back at its end to hide the whole drawing in other views, so it
  // has to be set here.
  master->setCategoryId(category);
  // A numbered category gives its name to the master too, so the two stay the same.
  if (!(name == baseName)) master->setName(name);

  // Starts from what the view already hides, because the set is written back whole below; starting
  // empty would show those categories again.
  qel::Set<ElementId> hidden;
  if (baseView->getExclusionMgr()) hidden = baseView->getExclusionMgr()->getSet();
  Arr<ElementId>& layerCategories = master->getLayerCategoryIdsForWrite();
  for (size_t i = 0; i < data.layers.size(); ++i) {
    const ImportReturnData::Layer& layer = data.layers[i];
    // The reader refuses a layer without a name; a name is still needed here.
    const AString layerName = layer.name.isEmpty() ? AString("0") : layer.name;
    const ColorId colour = importColorFromIndex(styles, layer.colorIndex);
    const LineStyleId lineStyle = master->getLineStyleForEntity(layer.lineType);
    const ElementId sub = categories->addCategory(
        Owner<Category>(new Category(category, layerName, CT_Model, 0)),
        Owner<GStyle>(
            new GStyle(0, colour, lineStyle, materialFor(styles, layer.colorIndex, colour))),
        ElementId());
    layerCategories.append(sub);
    // The visibility list may be shorter than the layer list, and layers past its end count as
    // visible: with three layers and the flags true, false, only the second is hidden.
    if (i < data.layerVisible.size() && !data.layerVisible[i]) hidden.insert(sub);
  }
  baseView->getExclusionMgrForWrite()->getSetForWrite() = hidden;
  return ErrSuccess;
}

} // namespace

// Returns true when there is no file to work with (cancelled, or an empty path) and false when one
// was chosen. The output pointers may be null, and on true none of them is written.
bool importExportFileDialog(bool open, unsigned flags, AString* path, AString* fileName,
                            AString* extension, InterfaceFileType* type, unsigned titleId) {
  // The choice is journaled as a file dialog's, so that a recorded import or export plays
  // back with the same file.
  JournalDataFileDialog chosen;
  // Cancel is the starting answer, so a run that is not interactive, or a question nobody answers,
  // ends as a cancel unless the journal supplies a choice.
  chosen.answer(IDCANCEL);
  JournalDataFileType chosenType;
  if (JournalMgr::isNowRunningInteractively()) {
    ImportExportFileDialog dialog;
    dialog.m_open = open;
    dialog.m_flags = flags;
    dialog.m_titleId = titleId;
    dialog.m_filterId = open ? 33189 : 33188;
    dialog.m_initialName = fileName ? replaceSeparators(*fileName) : AString();
    DialogQuestion question;
    question.kind = DialogQuestion::Dialog;
    question.id = titleId;
    question.text = AString::loadString(titleId);
    question.buttons.append({1, AString("OK")});
    question.buttons.append({2, AString("Cancel")});
    question.dialog = &dialog;
    AnswerSource* source = getAnswerSource();
    const std::optional<int> answer = source ? source->answer(question) : std::nullopt;
    if (answer && *answer == 1 && !dialog.m_path.isEmpty()) {
      const std::wstring full = dialog.m_path.wstr();
      // The dot is searched for in the name alone, after the last slash, so a dot in a folder is
      // not taken for an extension: "C:/a.b/plan" has no extension, and its title is "plan".
      const size_t slash = full.find_last_of(L"/\\");
      const std::wstring name = slash == std::wstring::npos ? full : full.substr(slash + 1);
      const size_t dot = name.find_last_of(L'.');
      chosen.answer(IDOK);
      chosen.m_pathName = AString(full);
      chosen.m_fileName = AString(name);
      chosen.m_ext = AString(dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1));
      chosen.m_fileTitle = AString(dot == std::wstring::npos ? name : name.substr(0, dot));
      chosenType.m_value = AString::format(L"%d", dialog.m_filterIndex);
    }
  }
  chosen.lookAhead(JournalData::MC_Replace);
  // Only an import needs the file to exist already; an export may create it. A missing file stops
  // the playback and is then handled as a cancel.
  if (chosen.answer() == IDOK && open && JournalMgr::isNowPlaying()) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(chosen.m_pathName.wstr()), ec)) {
      JournalMgr::reportOutOfSequenceAndStopPlayback(AString::format(
          L"journal failure: requested file %s does not exist", chosen.m_pathName.c_str()));
      chosen.answer(IDCANCEL);
    }
  }
  // The type is looked up after the file dialog's data in both recording and playback; swapping
  // the two calls would change the order of the journal's entries.
  chosenType.lookAhead(JournalData::MC_Replace);
  if (chosen.answer() != IDOK || chosen.m_pathName.isEmpty()) return true;
  if (path) *path = chosen.m_pathName;
  if (fileName) *fileName = chosen.m_fileName;
  if (extension) *extension = chosen.m_ext;
  if (type) {
    static const InterfaceFileType importTypes[] = {IFT_DwgR14, IFT_DxfR14};
    static const InterfaceFileType exportTypes[] = {IFT_DwgR14, IFT_Dwg2000, IFT_DxfR14,
                                                    IFT_Dxf2000};
    // The filter index counts from 1, and text that is not a number falls back to 1. An export
    // with index 3 takes exportTypes[2], IFT_DxfR14; an index outside the table leaves the
    // caller's type as it was.
    int filterIndex = 1;
    if (!chosenType.m_value.toInt(filterIndex)) filterIndex = 1;
    const int i = filterIndex - 1;
    if (open && i >= 0 && i < 2) *type = importTypes[i];
    if (!open && i >= 0 && i < 4) *type = exportTypes[i];
  }
  return false;
}

// A non-null *data means a reload of the master it names; otherwise the user picks a file and a
// new master is made. symbolOut is written only on success.
Err importDrawing(DBDrawing* drawing, ImportFileData** data, bool link, ElementId* symbolOut) {
  if (!drawing || !drawing->getBaseViewport()) return ErrFailure;
  ADocument* doc = drawing->getADocument();
  DBView* baseView = drawing->getBaseViewport()->getDBView();
  if (!doc || !baseView) return ErrFailure;
  const ElementId baseViewId = baseView->id();

  LinkedFileInfo* links = getOrCreateAppInfo<LinkedFileInfo>(doc, AIT_LinkedFileInfo);
  AString linkFolder;
  std::optional<AString> previousFolder;
  // While a link folder is in use it is the current directory, so relative paths resolve against
  // it until restoreFolder puts the old one back.
  if (links && links->usePathName(&linkFolder)) {
    previousFolder = AutoName::currentDirectory();
    AutoName::setCurrentDirectory(linkFolder);
  }
  auto restoreFolder = [&] {
    if (previousFolder) AutoName::setCurrentDirectory(*previousFolder);
    // Clearing the saved folder makes a second call do nothing.
    previousFolder.reset();
  };

  const bool reload = data && *data;
  InterfaceFileType type = IFT_DxfR14;
  AString fullName, fileNameOnly;
  MasterImportSymbol* master = nullptr;
  ImportFileData* newData = nullptr;
  if (reload) {
    type = static_cast<InterfaceFileType>((*data)->getFileType());
    fullName = (*data)->getFullName();
    fileNameOnly = (*data)->getFileNameOnly();
    // The cast also gives null when the element is gone or is of another kind, and the reload then
    // fails before anything is changed.
    master = dynamic_cast<MasterImportSymbol*>(doc->getElement((*data)->getSymbolId()));
    if (!master) {
      restoreFolder();
      return ErrFailure;
    }
    doc->registerElementForUserChange(master->id());
    master->resetMaster(doc);
  } else {
    AString extension;
    if (importExportFileDialog(true, 0x1804, &fullName, &fileNameOnly, &extension, &type, 38578)) {
      restoreFolder();
      return ErrFailure;
    }
    // This must come before restoreFolder, since a relative path is completed from the folder that
    // is current now.
    fullName = AutoName::absolutePath(fullName);
    master = new MasterImportSymbol(ControlledDocAccess(doc), fileNameOnly);
    doc->addSymbol(master);
    // newData stays null when no link is wanted, and is passed on like that to the placement
    // function below.
    if (data && link) {
      newData = new ImportFileData;
      newData->setDBDrawingId(drawing->id());
      newData->setSymbolId(master->id());
      newData->setFileType(type);
      newData->setFullName(fullName);
      newData->setFileNameOnly(fileNameOnly);
      *data = newData;
    }
  }

  DelayedWaitCursor wait;
  const bool threeD = baseView->getViewType() == VT_ThreeD;
  double scale = 1.0, o[3], v[3], h[3], u[3];
  baseView->getViewFrameInfo(&scale, o, v, h, u);
  // A 3D view imports with the default transform, others in the view's own frame. The vectors go
  // in as h, u, v, o, which is not the order getViewFrameInfo fills them in.
  const Trf trf =
      threeD ? Trf() : Trf(vecFromArray(h), vecFromArray(u), vecFromArray(v), vecFromArray(o));
  const int opened = importStartLoad(fullName, fileNameOnly, type, trf,
                                     baseView->getViewType() != VT_Drafting, doc->getUnitsType());
  // Restored before the result is looked at, so none of the returns below has to do it.
  restoreFolder();
  if (opened == kImportDataFileMissing) {
    const AString where =
        AString::format(L"%ls\\Adinit.dat", AString(executableDirectory()).wstr().c_str());
    stdMessageBox(38586, where);
    importEndLoad();
    return ErrFailure;
  }
  // This result only shows a message; the import then carries on.
  if (opened == kImportR14Beta) {
    stdMessageBox(38650);
  } else if (opened != kImportOk) {
    // The reader's reason (a malformed file, a drawing file of the binary kind) is shown,
    // rather than ending without a word.
    const std::string why = importLastMessage();
    stdMessageBox(38657, AString(why.empty() ? std::string("the file could not be read") : why));
    importEndLoad();
    return ErrFailure;
  }
  for (const std::string& warning : importLastWarnings())
    dbgWarn(__LINE__, __FILE__, warning.c_str());
  // What the file holds that is not imported is said once the import has succeeded.
  std::string notImported;
  // Collected before importEndLoad closes the load and shown at the very end, as text such as "A
  // (3), B (1)".
  for (const auto& [kind, count] : importLastNotImported())
    notImported += (notImported.empty() ? "" : ", ") + kind + " (" + std::to_string(count) + ")";

  ImportReturnData returned;
  if (master->import(doc, baseViewId, &returned) != ErrSuccess) {
    importEndLoad();
    return ErrFailure;
  }
  // Has to run before makeCategories, which asks the master for each layer's line style.
  makeLineStyles(doc, master, returned, baseView->getViewScale());
  doc->registerElementForUserChange(baseViewId);
  if (makeCategories(doc, master, returned, baseView) != ErrSuccess) {
    importEndLoad();
    return ErrFailure;
  }
  master->createFontInformation(doc->getStyleSettingsForWrite());
  importEndLoad();

  bool exploded = false;
  // A reload only refills the master, so placing and exploding are left to a first import.
  if (!reload) {
    if (auto place = buildingModules::lookupDllFncAs<CreateImportInstanceFn>(
            kMauvelDll, "createImportInstance"))
      place(doc, master->id(), baseViewId, newData);
    if (doc->regenerate() == ErrFailure) return ErrFailure;
    // In sketch mode the drawing may be turned into sketch content. That needs a second
    // regeneration, and the hiding pass below is then skipped.
    if (doc->inSketchMode()) {
      Err error = ErrSuccess;
      if (auto explode = buildingModules::lookupDllFncAs<ExplodeImportIntoSketchFn>(
              kMauvelDll, "explodeImportIntoSketch"))
        exploded = explode(master, baseView, doc, doc->getOwnerFamilyId().isValid(), &error);
      if (error == ErrFailure) return ErrFailure;
      if (exploded && doc->regenerate() == ErrFailure) return ErrFailure;
    }
  }
  // A drawing imported into a 3D view is not hidden anywhere.
  if (!threeD && !exploded) {
    for (ElementId viewId : doc->getAllDBViews()) {
      if (viewId == baseViewId) continue;
      auto* view = dynamic_cast<DBView*>(doc->getElement(viewId));
      if (!view || view->getViewType() == VT_ThreeD) continue;
      doc->registerElementForUserChange(viewId);
      view->getExclusionMgrForWrite()->getSetForWrite().insert(master->getCategoryId());
    }
  }
  if (symbolOut) *symbolOut = master->id();
  if (!notImported.empty()) stdMessageBox(msg::kEntitiesNotImported, AString(notImported));
  return ErrSuccess;
}
