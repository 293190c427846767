// The upgrade of a stored document, run on every read. One fixed table of rows runs in its
// own order (not the order of the thresholds: later rows rely on what earlier ones did),
// each row when the stored version is below its threshold; one row runs on every read, one
// for the versions 118 to 120 and one only in a debug mode. A row's work is a step of this
// program's own, an operation of another subsystem or a function of a building module
// looked up by name. Rows that create elements run inside keyed steps of the upgrade
// history, so that the elements they create get the same identity in every copy of the
// document that is upgraded. Around the table: the document counts as loading, the style
// tables learn their defaults, the dependency checks are off, and the whole document is
// regenerated at the end.

#include "exchange/DocumentUpgrade.h"

#include "family/FamilyBase.h"
#include "model/ADocWarnings.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/BuildingModules.h"
#include "model/DocumentHistory.h"
#include "model/ElemTable.h"
#include "model/ElementTracking.h"
#include "model/MessageIds.h"
#include "model/UpgradeElementHistorySet.h"
#include "params/CategoryParamTracking.h"
#include "params/CategoryTracking.h"
#include "params/NewItemNumber.h"
#include "params/ProjectStyles.h"
#include "params/Symbol.h"
#include "params/SymbolIdMgr.h"
#include "regen/GeomRef.h"
#include "regen/GeomStep.h"
#include "regen/RegenDriver.h"
#include "tarnel/AArchive.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/Persistence.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/TimeDatePlaceMgr.h"
#include "views/Viewer.h"
#include "views/Viewer3d.h"
#include "views/Viewport.h"
#include "vospin/Category.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ColorTable.h"
#include "vospin/GStyle.h"
#include "vospin/StyleSettings.h"

#include <initializer_list>
#include <string>

/// What the upgrade does to the document beneath its public operations: the loading flag,
/// the records array, the style settings without undo recording, the corrupt flag.
class DocumentUpgradeAccess {
public:
  static bool& loadingFlag(ADocument* doc) { return doc->m_loading; }
  static OwnerArr<AppInfo>& records(ADocument* doc) { return doc->m_appInfoArr; }
  static StyleSettings* styles(ADocument* doc) { return doc->m_pStyleSettings.get(); }
  static void setCorrupt(ADocument* doc) { doc->setDocumentCorrupt(true); }
};

namespace {

using Access = DocumentUpgradeAccess;

constexpr const char* B = kBriskoDll;
constexpr const char* M = kMauvelDll;

// Built-in categories the rows name.
const ElementId kWallsCutOutlines(-2000012), kFloorsCut(-2000033), kRoofs(-2000035),
    kRoofsCut(-2000036), kCeilingsCut(-2000039), kSketchLines(-2000045),
    kObsoleteCategory(-2000058), kStairs(-2000120), kRooms(-2000160), kPanels(-2000170),
    kTitleBlocks(-2000280), kSectionHead(-2000400), kWindowTag(-2000450), kDoorTag(-2000460),
    kRoomTag(-2000480), kViewTitle(-2000515), kStructuralFoundation(-2001300),
    kStructuralFraming(-2001320), kStructuralFramingTags(-2005015);

/// The built-in colour of sketch lines and its default value.
constexpr ColorId kSketchLineColor(-58);
constexpr uint32_t kSketchLineColorValue = 0x00FF00E1;

/// The record type no current record class answers; older documents may hold such records.
constexpr int kObsoleteRecordType = 11;

void (*s_rowTrace)(int) = nullptr;
// The row being run, named when a row finds the document damaged.
int s_runningRow = 0;

[[noreturn]] void refuse(const std::string& why) { throw Archive::Exception(why); }

/// A row that finds gone what it needs (an earlier row may have deleted it with the
/// elements a damaged document lets go) refuses the document, naming itself.
[[noreturn]] void refuseStep(const std::string& why) {
  refuse("the document is damaged: upgrade step " + std::to_string(s_runningRow) + " " + why);
}

std::string elementText(ElementId id) { return "element " + std::to_string(id.asInt()); }

/// The function of a building module, asked for each time its row runs. A module that is
/// missing or damaged is the user's installation, not a broken invariant: the load is
/// refused, naming what is missing, and the file is not touched.
template <class Fn> Fn moduleFunction(const char* module, const char* function) {
  Fn fn = buildingModules::lookupDllFncAs<Fn>(module, function);
  if (!fn)
    refuse(std::string("the document cannot be upgraded: the building module ") + module +
           " does not offer the function " + function + "; install the program again");
  return fn;
}

void call(const char* module, const char* function, ADocument* doc) {
  moduleFunction<buildingModules::UpgradeStepFn>(module, function)(doc);
}
void call(const char* module, const char* function, ADocument* doc, bool flag) {
  moduleFunction<buildingModules::UpgradeStepWithFlagFn>(module, function)(doc, flag);
}
void callWithVersion(const char* module, const char* function, ADocument* doc, int32_t stored) {
  moduleFunction<buildingModules::UpgradeStepWithVersionFn>(module, function)(doc, stored);
}

/// Every element of the document (types included), in ascending id order; taken before a
/// row changes the table.
Arr<ElementId> allElementIds(ADocument* doc) {
  Arr<ElementId> ids;
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
    if (it.getElement()) ids.append(it.getElement()->id());
  return ids;
}

template <class T> Arr<ElementId> allOfKind(ADocument* doc) {
  Arr<ElementId> ids;
  for (ElementId id : allElementIds(doc))
    if (dynamic_cast<T*>(doc->getElement(id))) ids.append(id);
  return ids;
}

CategoryTableInterface* categories(ADocument* doc) {
  return Access::styles(doc)->getCategoryTableForWrite();
}

void resetStyles(ADocument* doc, std::initializer_list<ElementId> ids) {
  CategoryTableInterface* table = categories(doc);
  for (ElementId id : ids) {
    if (!table->getGStyle(id))
      refuseStep("finds no style for the built-in category " + std::to_string(id.asInt()));
    resetBuiltInCategoryStyle(table, id);
  }
}

ElementTracking* tracking(ADocument* doc) {
  return getOrCreateAppInfo<ElementTracking>(doc, AIT_ElementTracking);
}

/// Offers the elements to the tracking record as additions: all of them, or only those of
/// `category` when one is given.
void offerElements(ADocument* doc, ElementTracking* record, ElementId category) {
  for (ElementId id : allElementIds(doc))
    if (!category.isValid() || doc->getElement(id)->getCategoryId() == category)
      record->offerElement(id, doc);
}

// --- the program's own rows ------------------------------------------------------------

void categoryStyles(ADocument* doc, int32_t stored) {
  getOrCreateAppInfo<CategoryTracking>(doc, AIT_CategoryTracking);
  CategoryTableInterface* table = categories(doc);
  table->upgradeOldObjectStyles();
  addMissingBuiltInCategoryStyles(table);
  // The pen of a category the program no longer has goes to the cut styles it was split into.
  if (stored < 83)
    if (const GStyle* obsolete = table->getGStyle(kObsoleteCategory)) {
      const int32_t pen = obsolete->getPenNumber();
      for (ElementId id : {kWallsCutOutlines, kFloorsCut, kRoofsCut, kCeilingsCut})
        if (table->getGStyle(id))
          if (GStyle* style = table->getGStyleForWrite(id)) style->setPenNumber(pen);
    }
  removeObsoleteBuiltInCategories(table);
}

void startTrackingStairs(ADocument* doc) {
  ElementTracking* record = tracking(doc);
  record->trackElementType(kStairs, ElemOrSymbol(1), false);
  offerElements(doc, record, kStairs);
}

void sketchLineStyleAndColor(ADocument* doc) {
  resetStyles(doc, {kSketchLines});
  // Overwritten where it is held: a stored document is not an undoable change.
  if (ColorData* data =
          Access::styles(doc)->getColorTableForWrite().colorDataInPlace(kSketchLineColor))
    data->setColor(kSketchLineColorValue);
}

void viewNames(ADocument* doc) {
  for (ElementId id : allOfKind<DBView>(doc)) {
    auto* view = static_cast<DBView*>(doc->getElement(id));
    AString name;
    if (Element* generating = view->getGenElement()) {
      view->setName(generating->getName(&name));
    } else if (view->getViewType() == VT_ThreeD) {
      // The stored document's fault, not this program's: the load is refused.
      Viewer* viewer = view->getViewer();
      if (!viewer)
        refuse("the document is damaged: the 3D view " + elementText(id) + " has no camera");
      view->setName(viewer->getName(&name));
    }
  }
}

void sheetViewportsOfViews(ADocument* doc) {
  const Arr<ElementId> drawings = allOfKind<DBDrawing>(doc);
  qel::Set<ElementId> views = doc->getAllDBViews();
  for (ElementId id : drawings) {
    auto* drawing = dynamic_cast<DBDrawing*>(doc->getElement(id));
    DBG_ASSERT_MSG(drawing, "a collected drawing sheet is gone");
    Viewport* viewport = drawing->getDraftingViewport();
    if (!viewport) continue;
    if (DBView* view = viewport->getDBView()) {
      view->setSheetViewportId(viewport->id());
      if (!views.erase(view->id())) dbgWarn(__LINE__, __FILE__, "could not find db view");
    }
  }
  for (ElementId id : views) {
    auto* view = dynamic_cast<DBView*>(doc->getElement(id));
    if (!view) {
      dbgWarn(__LINE__, __FILE__, "no dbview");
      continue;
    }
    if (view->getViewType() != VT_Drafting) continue;
    UpgradeElementHistoryAssigner assigner(doc);
    assigner.setElementIdKey(id);
    const ElementId drawingId = makeDefaultDBDrawingAndViewportForDBView(doc, id);
    assigner.assignIncreasingIntegerSequence();
    auto* drawing = dynamic_cast<DBDrawing*>(doc->getElement(drawingId));
    DBG_ASSERT_MSG(drawing, "the drawing made for a drafting view is no drawing");
    Viewport* viewport = drawing->getDraftingViewport();
    DBG_ASSERT_MSG(viewport, "the drawing made for a drafting view has no viewport");
    DBG_ASSERT_MSG(viewport->getDBViewId() == id, "the viewport made shows another view");
    view->setSheetViewportId(viewport->id());
  }
}

void titleBlockFamilyNames(ADocument* doc) {
  auto* owner = dynamic_cast<FamilyBase*>(doc->getElement(doc->getOwnerFamilyId()));
  if (owner && owner->getFamilyCategoryId() == kTitleBlocks) {
    owner->setName(AString());
    return;
  }
  for (ElementId id : allOfKind<Symbol>(doc)) {
    auto* type = static_cast<Symbol*>(doc->getElement(id));
    if (type->getCategoryId() != kTitleBlocks) continue;
    FamilyBase* family = type->getFamily();
    if (!family)
      refuse("the document is damaged: the title-block type " + elementText(id) + " has no family");
    AString name;
    family->setName(type->getName(&name));
  }
}

/// Walks an element's stored fields and points every reference into stairs at the stairs
/// as a whole (geometry tag 0, no intermediate tags).
class StairsRefUpgradeVisitor : public SpecificFieldTypeVisitor {
public:
  explicit StairsRefUpgradeVisitor(ADocument* doc)
      : SpecificFieldTypeVisitor(GeomRef::classInfo()), m_pDoc(doc) {}

protected:
  void visitValue(void* value, const FieldVisit&) override {
    upgrade(static_cast<GeomRef*>(value));
  }

private:
  bool upgrade(GeomRef* ref) {
    if (!ref) return false;
    Element* element = m_pDoc->getElement(ref->getElementId());
    if (!element || element->getCategoryId() != kStairs) return false;
    *ref = GeomRef(ref->getElementId(), 0, ref->getInSymbol(), ref->getPoint());
    return true;
  }

  ADocument* m_pDoc;
};

void referencesIntoStairs(ADocument* doc) {
  if (!tracking(doc)->getElemsOfType(kStairs, ElemOrSymbol(1))) return;
  StairsRefUpgradeVisitor visitor(doc);
  for (ElementId id : allElementIds(doc))
    if (Element* element = doc->getElement(id)) visitModelInMemory(*element, visitor);
}

/// Deletes the elements whose family is missing, or (with `orNoFamily`) is no family.
void deleteOrphans(ADocument* doc, bool orNoFamily) {
  Arr<ElementId> orphans;
  for (ElementId id : allElementIds(doc)) {
    const ElementId family = doc->getElement(id)->getFamilyId();
    if (!family.isValid()) continue;
    Element* named = doc->getElement(family);
    if (!named || (orNoFamily && !dynamic_cast<FamilyBase*>(named))) orphans.append(id);
  }
  if (!orphans.isEmpty()) doc->deleteElementsAndChildren(orphans);
}

void seedItemNumbers(ADocument* doc) {
  NewItemNumber* record = getOrCreateAppInfo<NewItemNumber>(doc, AIT_NewItemNumber);
  DBG_ASSERT_MSG(record, "no item number record after making one");
  seedLastItemNumbers(doc, record);
}

void viewsRefreshed(ADocument* doc) {
  for (ElementId id : allOfKind<DBView>(doc)) {
    auto* view = static_cast<DBView*>(doc->getElement(id));
    doc->markAtomTouched(AtomType::Finish, id, -1);
    // A view without a camera has nothing more to refresh.
    if (doc->getElement(view->getViewerId()))
      doc->markAtomTouched(AtomType::Finish, view->getViewerId(), -1);
    view->processBeforeReplacement();
  }
}

void viewportsAndTitleBlocks(ADocument* doc) {
  call(M, "removeObsoleteClippingFromPlanViewers", doc);
  UpgradeElementHistoryAssigner assigner(doc);
  assigner.setIntKey(0);
  call(B, "upgradeViewportAttrAndTags", doc);
  assigner.setIntKey(1);
  call(B, "upgradeTitleblocksExported", doc);
  DBView::upgradeSheetViewportIds(doc);
  assigner.setIntKey(2);
  call(B, "upgradeCalloutAttrAndTags", doc);
}

void tagStylesAndTagsCategories(ADocument* doc) {
  resetStyles(doc, {kDoorTag, kWindowTag, kRoomTag});
  CategoryTableInterface* table = categories(doc);
  for (int type : {1, 2, 4}) {
    Arr<ElementId> ids;
    table->getCategoryIds(CategoryType(type), false, &ids);
    for (ElementId id : ids) {
      // Removing a category removes its subcategories, which the list may still name.
      const Category* category = table->getCategory(id);
      if (!category || category->getName() != AString(L"Tags")) continue;
      if (table->isBuiltIn(id))
        table->removeBuiltInCategory(id);
      else
        table->removeCategory(id);
    }
  }
}

void obsoleteRecordsRemoved(ADocument* doc) {
  OwnerArr<AppInfo>& records = Access::records(doc);
  for (int i = 0; i < records.size();)
    if (records[i] && records[i]->getInfoType() == kObsoleteRecordType)
      records.removeAt(i); // owned: removing destroys it
    else
      ++i;
}

void startTrackingRooms(ADocument* doc) {
  ElementTracking* record = tracking(doc);
  if (!record->getElemsOfType(kRooms, ElemOrSymbol(1)))
    record->trackElementType(kRooms, ElemOrSymbol(1), true);
  offerElements(doc, record, ElementId());
}

void defaultRailingPanelType(ADocument* doc) {
  const ElementId panel = getSymbolIdMgr(doc)->getDefFamilySymId(kPanels);
  // The setter pre-touches the record only when the type differs.
  getSymbolIdMgrForWrite(doc)->setDefRailingPanelId(panel);
}

void giveModelClipBoxes(ADocument* doc) {
  for (ElementId id : allOfKind<Viewer3d>(doc))
    static_cast<Viewer3d*>(doc->getElement(id))->initMCBElementId(doc, true);
}

void trackingRebuilt(ADocument* doc) {
  ElementTracking* record = tracking(doc);
  record->clearTrackedIds();
  offerElements(doc, record, ElementId());
}

void startTrackingRoofs(ADocument* doc) {
  ElementTracking* record = tracking(doc);
  record->trackElementType(kRoofs, ElemOrSymbol(1), false);
  offerElements(doc, record, kRoofs);
}

void stairsGeometryTouched(ADocument* doc) {
  const qel::Set<ElementId>* stairs = tracking(doc)->getElemsOfType(kStairs, ElemOrSymbol(1));
  if (!stairs) return;
  const qel::Set<ElementId> ids = *stairs;
  for (ElementId id : ids)
    if (Element* element = doc->getElement(id))
      element->markAtomTouched(AtomType::GeomStep, element->getGeomSteps().firstBRepGStep());
}

void itemNumbersAndViewNames(ADocument* doc, int32_t stored) {
  // Below 59 the numbers were seeded by their own row already.
  if (stored >= 59) seedItemNumbers(doc);
  call(B, "removeColonsFromViewNames", doc);
}

void giveInViewClipBoxesTo3dCameras(ADocument* doc) {
  for (ElementId id : allOfKind<Viewer3d>(doc)) {
    auto* viewer = dynamic_cast<Viewer3d*>(doc->getElement(id));
    DBG_ASSERT_MSG(viewer, "a collected 3D camera is gone");
    UpgradeElementHistoryAssigner assigner(doc);
    viewer->createInViewClipBox(doc);
    assigner.assignElementIdSequence(Arr<ElementId>{id});
  }
}

void determStepsOfElements(ADocument* doc) {
  for (ElementId id : allElementIds(doc)) {
    Element* element = doc->getElement(id);
    if (element && !isSymbolElement(element)) addDetermStepsToRegen(element, doc);
  }
}

void corruptMidJoins(ADocument* doc) {
  if (moduleFunction<buildingModules::UpdateCorruptMidJoinsFn>(M, "updateCorruptMidJoins")(doc) !=
      0)
    refuse("the document is damaged: the joins of its walls could not be repaired");
}

// --- the table ---------------------------------------------------------------------------

enum class When { Below, EveryRead, From118To120, InNamedSketchPlanesMode };

using Work = void (*)(ADocument*, int32_t stored);

struct Row {
  int number;
  When when;
  int32_t below; ///< for When::Below: runs when the stored version is below this
  int key;       ///< the step key, 0 for none
  Work work;     ///< inside the step when the row has a key
  Work before;   ///< before its step opens (may be null)
  Work after;    ///< after its step closed (may be null)
};

#define DOC +[](ADocument * d, int32_t)
#define DOCV +[](ADocument * d, int32_t v)

// The table keeps its own layout: the formatter cannot read the rows' lambda macros.
// clang-format off
const Row kRows[] = {
    {1, When::Below, 87, 0, DOC { call(M, "updateJoinOrders", d); }, nullptr, nullptr},
    {2, When::Below, 118, 0, DOC { call(M, "upgradeSketchPlaneRefs", d); }, nullptr, nullptr},
    {3, When::Below, 117, 117, DOCV { categoryStyles(d, v); }, nullptr, nullptr},
    {4, When::Below, 45, 0, DOC { startTrackingStairs(d); }, nullptr, nullptr},
    {5, When::Below, 46, 0, DOC { resetStyles(d, {kSectionHead, kDoorTag, kWindowTag, kRoomTag, kRooms}); },
     nullptr, nullptr},
    {6, When::Below, 47, 0,
     DOC { resetPenWidthTable(&Access::styles(d)->getPenWidthTableForWrite()); }, nullptr,
     nullptr},
    {7, When::Below, 48, 0, DOC { sketchLineStyleAndColor(d); }, nullptr, nullptr},
    {8, When::Below, 49, 0, DOC { call(B, "updateMakeFloorConsistent", d); }, nullptr, nullptr},
    {9, When::Below, 50, 0, DOC { call(B, "updateInvalidFamilyContents", d); }, nullptr, nullptr},
    {10, When::Below, 51, 0, DOC { viewNames(d); }, nullptr, nullptr},
    {11, When::Below, 52, 52, DOC { call(M, "createProjectBrowser", d, true); }, nullptr, nullptr},
    {12, When::Below, 53, 53, DOC { call(M, "createDefaultColorFillSymbol", d, true); }, nullptr,
     nullptr},
    {13, When::Below, 54, 54, DOC { call(B, "addElevAttributes", d, true); }, nullptr, nullptr},
    {14, When::Below, 119, 119, DOC { sheetViewportsOfViews(d); }, nullptr, nullptr},
    {15, When::Below, 55, 0, DOC { titleBlockFamilyNames(d); }, nullptr, nullptr},
    {16, When::Below, 56, 0,
     DOC {
       call(M, "initializeDefaultGapToElts", d);
       referencesIntoStairs(d);
     },
     nullptr, nullptr},
    {17, When::Below, 57, 0, DOC { call(B, "upgradeElementsWithMutilineText", d); }, nullptr,
     nullptr},
    {18, When::Below, 58, 0, DOC { deleteOrphans(d, false); }, nullptr, nullptr},
    {19, When::Below, 59, 0, DOC { seedItemNumbers(d); }, nullptr, nullptr},
    {20, When::Below, 60, 0, DOC { call(B, "upgradeLevelAssocIds", d, true); }, nullptr, nullptr},
    {21, When::Below, 61, 61, DOC { call(B, "addDefaultRailingType", d, true); }, nullptr, nullptr},
    {22, When::Below, 63, 0,
     DOC {
       call(M, "upgradeSectionsToViewersExported", d);
       viewsRefreshed(d);
     },
     nullptr, nullptr},
    {23, When::Below, 64, 64, DOC { viewportsAndTitleBlocks(d); }, nullptr, nullptr},
    {24, When::Below, 66, 0, DOC { call(B, "removeOldDatumLevelAttr", d); }, nullptr, nullptr},
    {25, When::Below, 69, 0, DOC { call(M, "upgradeFamiliesForNewCurSketchPlanes", d); }, nullptr,
     nullptr},
    {26, When::Below, 70, 0, DOC { getOrCreateAppInfo<TimeDatePlaceMgr>(d, AIT_TimeDatePlaceMgr); },
     nullptr, nullptr},
    {27, When::Below, 72, 72, DOCV { callWithVersion(B, "cleanupWallFamilyHeightOptions", d, v); },
     nullptr, nullptr},
    {28, When::Below, 73, 73, DOC { call(B, "addDefaultRampType", d, true); }, nullptr, nullptr},
    {29, When::Below, 74, 0, DOC { tagStylesAndTagsCategories(d); }, nullptr, nullptr},
    {30, When::Below, 75, 75, DOC { call(B, "upgradeFamilyUserParams", d); }, nullptr, nullptr},
    {31, When::Below, 77, 0, DOC { call(B, "upgradeLevelAssocIds", d, false); }, nullptr, nullptr},
    {32, When::Below, 78, 0,
     DOC { getOrCreateAppInfo<CategoryParamTracking>(d, AIT_CategoryParamTracking); }, nullptr,
     nullptr},
    {33, When::Below, 79, 0, DOC { call(M, "makeAllPlansConsistentWithLevels", d); }, nullptr,
     nullptr},
    {34, When::Below, 80, 80, DOC { Viewer3d::upgradeViewersToViewer3d(d); }, nullptr, nullptr},
    {35, When::Below, 82, 0, DOC { call(B, "convertStairsGLinesToCurveElems", d); }, nullptr,
     nullptr},
    {36, When::Below, 83, 83, DOC { call(M, "upgradeUserParams", d); }, nullptr, nullptr},
    {37, When::Below, 84, 0, DOCV { callWithVersion(B, "cleanupWallFamilyHeightOptions", d, v); },
     nullptr, nullptr},
    {38, When::Below, 85, 0, DOC { obsoleteRecordsRemoved(d); }, nullptr, nullptr},
    {39, When::Below, 86, 0, DOC { call(B, "upgradeCurtainFamRefPerpIds", d); }, nullptr, nullptr},
    {40, When::Below, 88, 0, DOC { call(B, "fixInvalidUptoLevels", d); }, nullptr, nullptr},
    {41, When::Below, 89, 0,
     DOC { resetStyles(d, {kStructuralFraming, kStructuralFramingTags, kStructuralFoundation}); },
     nullptr, nullptr},
    {42, When::Below, 91, 0,
     DOC {
       startTrackingRooms(d);
       call(B, "removeEmptySketchElems", d);
       call(B, "renameFamilySections", d);
     },
     nullptr, nullptr},
    {43, When::Below, 94, 0, DOC { call(B, "fixInvalidElevSketchRefPlanes", d); }, nullptr, nullptr},
    {44, When::Below, 95, 0, DOC { resetStyles(d, {kViewTitle}); }, nullptr, nullptr},
    {45, When::Below, 96, 0, DOC { call(B, "resetElevAttributes", d); }, nullptr, nullptr},
    {46, When::Below, 98, 0, DOC { call(M, "trackFillPatterns", d); }, nullptr, nullptr},
    {47, When::Below, 99, 0, DOC { call(M, "updateAllSectionViewersExported", d); }, nullptr,
     nullptr},
    {48, When::EveryRead, 0, 0, DOC { call(B, "removeDummyWalls", d); }, nullptr, nullptr},
    {49, When::Below, 100, 0, DOC { corruptMidJoins(d); }, nullptr, nullptr},
    {50, When::Below, 101, 0,
     DOC {
       call(B, "cleanUpUnusedFamSyms", d);
       invalidateDeletedDefFamilySymIds(d);
       call(B, "upgradeOldSymbolsNamedDefault", d);
     },
     nullptr, nullptr},
    {51, When::Below, 103, 0, DOC { call(B, "removeCeilingAndFloorDefaultHeight", d); }, nullptr,
     nullptr},
    {52, When::Below, 104, 104,
     DOC {
       call(B, "addBalusterRailType", d, true);
       defaultRailingPanelType(d);
     },
     nullptr, nullptr},
    {53, When::Below, 105, 0, DOC { getOrCreateAppInfo<ADocWarnings>(d, AIT_ADocWarnings); },
     nullptr, nullptr},
    {54, When::Below, 106, 106, DOC { call(M, "addLeaderStyle", d, true); },
     DOC {
       call(B, "moveStairsAttributesProperties", d);
       call(B, "moveRampAttributesProperties", d);
     },
     nullptr},
    {55, When::Below, 107, 107, DOC { giveModelClipBoxes(d); }, nullptr, nullptr},
    {56, When::Below, 108, 0, DOC { call(B, "fixWallBaseElevation", d); }, nullptr, nullptr},
    {57, When::Below, 112, 112, DOC { Viewer::createInViewClipBoxesForViewers(d); }, nullptr,
     DOC { trackingRebuilt(d); }},
    {58, When::Below, 113, 0, DOC { startTrackingRoofs(d); }, nullptr, nullptr},
    {59, When::Below, 114, 0, DOC { stairsGeometryTouched(d); }, nullptr, nullptr},
    {60, When::Below, 115, 0, DOCV { itemNumbersAndViewNames(d, v); }, nullptr, nullptr},
    {61, When::Below, 116, 116, DOC { giveInViewClipBoxesTo3dCameras(d); }, nullptr, nullptr},
    {62, When::Below, 120, 0, DOC { deleteOrphans(d, true); }, nullptr, nullptr},
    {63, When::From118To120, 0, 0, DOC { determStepsOfElements(d); }, nullptr, nullptr},
    {64, When::Below, 120, 0, DOC { call(M, "upgradeSketchPlaneOnDatumPlaneRefs", d); }, nullptr,
     nullptr},
    {65, When::Below, 122, 122, DOC { call(B, "upgradeFormerlyBuiltInFamilyParams", d); }, nullptr,
     nullptr},
    {66, When::Below, 123, 0, DOC { call(B, "updateLurkingEvilInIPFSketches", d); }, nullptr,
     nullptr},
    {67, When::InNamedSketchPlanesMode, 0, 0,
     DOC { call(B, "upgradeFamiliesForNamedSketchPlanes", d); }, nullptr, nullptr},
};
// clang-format on

#undef DOC
#undef DOCV

static_assert(std::size(kRows) == 67, "the upgrade has 67 rows");

bool runs(const Row& row, int32_t stored) {
  switch (row.when) {
  case When::EveryRead: return true;
  case When::From118To120: return stored >= 118 && stored <= 120;
  case When::InNamedSketchPlanesMode:
    return DebugModeTable::isSet(debugMode::kUpgradeNamedSketchPlanes);
  case When::Below: return stored < row.below;
  }
  return false;
}

void runRow(const Row& row, UpgradeElementHistoryTracker& tracker, ADocument* doc, int32_t stored) {
  if (s_rowTrace) s_rowTrace(row.number);
  s_runningRow = row.number;
  if (row.before) row.before(doc, stored);
  if (row.key) {
    UpgradeElementHistoryStepScope scope(&tracker, row.key);
    row.work(doc, stored);
  } else {
    row.work(doc, stored);
  }
  if (row.after) row.after(doc, stored);
}

/// Puts a flag back as it was on every way out, or earlier through restore().
class FlagRestorer {
public:
  FlagRestorer(bool& flag, bool value) : m_flag(flag), m_was(flag) { flag = value; }
  ~FlagRestorer() { m_flag = m_was; }
  FlagRestorer(const FlagRestorer&) = delete;
  FlagRestorer& operator=(const FlagRestorer&) = delete;

private:
  bool& m_flag;
  bool m_was;
};

/// Switches the dependency checks off, and on again (when they were) on every way out.
class ChecksOff {
public:
  ChecksOff() : m_checks(DebugModeTable::isSet(debugMode::kCheckDependencies)) {
    DebugModeTable::setMode(debugMode::kCheckDependencies, false);
  }
  ~ChecksOff() { restore(); }
  void restore() { DebugModeTable::setMode(debugMode::kCheckDependencies, m_checks); }
  ChecksOff(const ChecksOff&) = delete;
  ChecksOff& operator=(const ChecksOff&) = delete;

private:
  bool m_checks;
};

} // namespace

void upgradeDocument(ADocument* doc, int32_t storedVersion) {
  const std::string stored = std::to_string(storedVersion);
  const std::string current = std::to_string(kCurrentDocumentVersion);
  if (storedVersion > kCurrentDocumentVersion)
    throw Archive::Exception("the document was stored with data version " + stored +
                             ", newer than this program's " + current +
                             "; it needs a newer program");
  if (storedVersion < kOldestDocumentVersion)
    throw Archive::Exception("the document was stored with data version " + stored +
                             ", which no program writes; the file is damaged");
  DBG_ASSERT_MSG(doc, "an upgrade without its document");
  // On the way out by an exception these unwind in reverse: the open step, the tracker,
  // the dependency checks, the loading flag. The failures and the episode stay as they are.
  FlagRestorer loading(Access::loadingFlag(doc), true);
  // The style tables can supply the built-in entries a stored document lacks.
  installFindDefaultFunctions(&doc->getAUnits(), Access::styles(doc));
  ChecksOff checksOff;
  UpgradeElementHistoryTracker tracker(doc);
  for (const Row& row : kRows)
    if (runs(row, storedVersion)) runRow(row, tracker, doc, storedVersion);

  if (!DebugModeTable::isSet(debugMode::kLoadCorruptDocuments)) {
    // The read document is brought up to date outside any transaction.
    doc->getUndoMgrForWrite()->allowRegenOutsideUndo();
    if (doc->regenerate() != ErrSuccess)
      throw Archive::Exception("the document was stored with data version " + stored +
                               " and could not be regenerated after its upgrade");
  } else {
    dbgWarn(__LINE__, __FILE__,
            "Load corrupt documents is set.  Loading document without upgrading.  The document "
            "is not valid until a successful Debug/Regen All.  This is an alert message, not a "
            "bug.");
    Access::setCorrupt(doc);
    call(M, "clearSketchModeOnLoad", doc);
  }
  // What the rows and the regeneration posted is not the user's to see.
  doc->clearDocFailureInfo();
  checksOff.restore();
  doc->getHistoryForWrite().endEpisode(doc);
  tracker.finish();
}

namespace documentUpgradeTesting {
void setRowTrace(void (*trace)(int row)) { s_rowTrace = trace; }
} // namespace documentUpgradeTesting
