// The tool commands of the document: each starts an editor that a building module makes,
// looked up by name, on the editor stack of the active canvas; the command then follows
// the editor when it ends. The tools and their enabling rules are one table.
#include "shell/document/MFCDoc.h"

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "family/FamilyBase.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/ControlledDocAccess.h"
#include "model/Register.h"
#include "params/SymbolIdMgr.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/browser/MFCTreeView.h"
#include "shell/document/ShellMerge.h"
#include "shell/document/ViewKindTests.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"

#include <span>

namespace {

using DocFactory = Editor* (*)(ADocument* doc);
using ViewFactory = Editor* (*)(ADocument* doc, DBView* view);
using DocPredicate = bool (*)(ADocument* doc);
using ArrowFactory = Editor* (*)(ADocument* doc, void* pickFilter);
using PickFilterFn = void* (*)(ADocument* doc);

// Compared with the owner family's category in the rule of command 33034.
constexpr int kTitleBlocks = -2000280;

// S and Proj look at the document passed in; P, E, D and V3 take no document and ask the view kind
// tests, so a rule that uses them depends on the view as well.
bool S(const ADocument* d) { return d->inSketchMode(); }
bool P() { return inPlanView(); }
bool E() { return inElevationView(); }
bool D() { return inDraftingView(); }
bool V3() { return in3dView(); }
bool Proj(const ADocument* d) { return !d->getOwnerFamilyId().isValid(); }

// Null for a project, and also when the owner element is missing or is no FamilyBase, so callers
// must test the result.
const FamilyBase* ownerFamily(const ADocument* d) {
  return d->getOwnerFamilyId().isValid()
             ? dynamic_cast<const FamilyBase*>(d->getElement(d->getOwnerFamilyId()))
             : nullptr;
}

// A building-module predicate of the document, false when the module lacks it.
bool moduleSays(const char* module, const char* name, ADocument* d) {
  // The function is looked up by name at each call. Rules that combine this with other tests put
  // it last, so the lookup is skipped once a cheaper test has failed.
  auto fn = buildingModules::lookupDllFncAs<DocPredicate>(module, name);
  return fn && fn(d);
}

} // namespace

// The table: command, module, factory, whether the factory takes the active canvas's view,
// the command id the editor is started with (0: its own), and the enabling rule (null: the
// command has no update handler).
const MFCDoc::ToolRow* MFCDoc::toolRows(int* count) {
  using R = ToolRow;
  // The rows are static because registered handlers keep pointers to them. The takesView flag must
  // match the factory's real signature: true calls it with document and view, false with the
  // document alone, and the lookup by name cannot notice a mismatch. The count is taken from the
  // array's size, so it follows when a row is added.
  static const R rows[] = {
      {32771, kBriskoDll, "newManyWallEditor", true, 0,
       [](ADocument* d) { return !S(d) && (P() || V3()); }},
      {38632, kBriskoDll, "newManyRailingEditor", true, 0,
       [](ADocument* d) {
         // Besides the view and sketch tests, this tool needs a symbol manager with a valid
         // default railing panel; without one the command is greyed.
         const SymbolIdMgr* types = getSymbolIdMgr(d);
         return !S(d) && (P() || V3()) && types && types->getDefRailingPanelId().isValid();
       }},
      {33316, kBriskoDll, "newRampEditor", true, 0, [](ADocument* d) { return !S(d) && P(); }},
      {33325, kBriskoDll, "newManyRunEditor", false, 0,
       [](ADocument* d) { return moduleSays(kBriskoDll, "updateRun", d); }},
      {32772, kBriskoDll, "newManyDoorEditor", false, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || V3()); }},
      {32943, kMauvelDll, "newManyDimensionEditor", false, 0,
       [](ADocument* d) { return P() || E() || (D() && inAnnotationFamily(*d)); }},
      {33192, kMauvelDll, "newManyDimensionEditorRestart", false, 32943, nullptr},
      {32773, kBriskoDll, "newManyWindowEditor", false, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || V3()); }},
      {32918, kBriskoDll, "newManyColumnEditor", false, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || V3()); }},
      {32955, kMauvelDll, "newManySectionEditor", false, 0,
       [](ADocument* d) { return (P() || E()) && !S(d) && Proj(d); }},
      {33298, kMauvelDll, "newCalloutEditor", false, 0,
       [](ADocument* d) { return (P() || E()) && !S(d) && Proj(d); }},
      {33329, kMauvelDll, "newIndependentTagEditor", false, 0,
       [](ADocument* d) { return (P() || E()) && !S(d) && Proj(d); }},
      {33255, kBriskoDll, "newInteriorElevEditor", false, 0,
       [](ADocument* d) { return P() && !S(d) && Proj(d); }},
      {32770, kBriskoDll, "newManyGridEditor", true, 0,
       [](ADocument* d) { return (P() || E()) && !S(d); }},
      {32794, kBriskoDll, "newManyLevelEditor", false, 0,
       [](ADocument* d) { return E() && !S(d); }},
      {33000, kBriskoDll, "newManySketchEditor", false, 0, [](ADocument* d) { return !S(d); }},
      {32994, kBriskoDll, "newManyCurveElemEditor", true, 0,
       [](ADocument* d) { return P() || E() || D() || (V3() && Proj(d)); }},
      {33283, kBriskoDll, "newAutoCeilingEditor", true, 0,
       [](ADocument* d) {
         // There is no S(d) test here, unlike in many rows: the module's own answer about the
         // sketch decides, and only in a plan view.
         return P() && moduleSays(kMauvelDll, "sketchEditMgrEditingEmptySketch", d);
       }},
      {33312, kBriskoDll, "newSketchManyWallPickEditor", true, 0, [](ADocument*) { return true; }},
      {33353, kBriskoDll, "newAlignEavesEditor", true, 0, [](ADocument*) { return true; }},
      {32915, kBriskoDll, "newManyRoofEditor", false, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || V3()); }},
      {33201, kBriskoDll, "newContinueRoofEditor", false, 32915, nullptr},
      {38629, kBriskoDll, "newContinueFloorEditor", false, 32914, nullptr},
      {33277, kBriskoDll, "newJoinRoofEditor", false, 0,
       [](ADocument* d) { return !S(d) && Proj(d) && (P() || E() || V3()); }},
      {32914, kBriskoDll, "newManyFloorEditor", false, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || V3()); }},
      {33158, kBriskoDll, "newManyCeilingEditor", false, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || V3()); }},
      {33134, kBriskoDll, "newManyTextNoteEditor", false, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || D() || V3()); }},
      {33174, kBriskoDll, "newManyTagNoteEditor", false, 0,
       [](ADocument* d) { return !S(d) && moduleSays(kBriskoDll, "enableTextTagCreation", d); }},
      {33003, kBriskoDll, "newManyFamilyEditor", false, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || V3()); }},
      {33221, kBriskoDll, "newManyAnnotationFamilyEditor", false, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || D() || V3()); }},
      {33002, kBriskoDll, "newManyExtrusionEditor", false, 0,
       [](ADocument* d) { return !S(d) && !D(); }},
      {33202, kBriskoDll, "newContinueExtrusionEditor", false, 33002, nullptr},
      {33278, kBriskoDll, "newBlendEditor", false, 0, [](ADocument* d) { return !S(d) && !D(); }},
      {33287, kBriskoDll, "newRevolutionEditor", false, 0,
       [](ADocument* d) { return !S(d) && !D(); }},
      {33300, kBriskoDll, "newSweepEditor", false, 0, [](ADocument* d) { return !S(d) && !D(); }},
      {33177, kBriskoDll, "newOpeningEditor", false, 0,
       [](ADocument* d) {
         return !S(d) && !D() && moduleSays(kBriskoDll, "enableOpeningButton", d);
       }},
      {33204, kBriskoDll, "newFilledRegionEditor", false, 0,
       [](ADocument* d) { return !S(d) && !D(); }},
      {33077, kMauvelDll, "newSetSketchPlaneEditor", false, 0, [](ADocument* d) { return !S(d); }},
      {33026, kBriskoDll, "newManyCLineEditor", true, 0, [](ADocument*) { return P() || E(); }},
      {33034, kBriskoDll, "newManyControlIconEditor", false, 0,
       [](ADocument* d) {
         // Null in a project, which the last line of this rule counts as allowed.
         const FamilyBase* family = ownerFamily(d);
         if (S(d)) return false;
         // In a drafting view a family of the title block category is refused; the same family is
         // not stopped by this test in other views.
         if (D() && family && family->getFamilyCategoryId() == ElementId(kTitleBlocks))
           return false;
         return !family || !family->isInPlace();
       }},
      {33198, kBriskoDll, "newManyRoomEditor", false, 0, [](ADocument* d) { return P() && !S(d); }},
      {33252, kBriskoDll, "newManyColorFillEditor", false, 0,
       [](ADocument* d) { return P() && !S(d) && Proj(d); }},
      {32916, kBriskoDll, "newStairsEditor", false, 0, [](ADocument* d) { return !S(d) && P(); }},
      {33295, kBriskoDll, "newManyAxisEditor", true, 0, [](ADocument* d) { return S(d) && !D(); }},
      {33318, kBriskoDll, "newManyAreaSeparationCurvesEditor", true, 0,
       [](ADocument* d) { return !S(d) && P(); }},
      {1100, kBriskoDll, "newManySplitEditor", false, 0, [](ADocument*) { return true; }},
      {33218, kMauvelDll, "newManyAlignEditor", false, 0, [](ADocument*) { return P() || E(); }},
      {33219, kMauvelDll, "newManyAlignEditorRestart", false, 33218, nullptr},
      {33323, kBriskoDll, "newManyWallJoinEditor", false, 0,
       [](ADocument* d) { return P() && Proj(d) && !S(d); }},
      {1447, kBriskoDll, "newManyWallJoinEditor", false, 33323,
       [](ADocument* d) { return P() && Proj(d) && !S(d); }},
      {32956, kMauvelDll, "newViewerEditor", false, 0, [](ADocument*) { return P() || E(); }},
      {33199, kBriskoDll, "newManyCWGridEditor", true, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || V3()); }},
      {33346, kBriskoDll, "newManyRailingGridEditor", true, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || V3()); }},
      {33200, kBriskoDll, "newManyMullionEditor", true, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || V3()); }},
      {33348, kBriskoDll, "newManyBalusterRailEditor", true, 0,
       [](ADocument* d) { return !S(d) && (P() || E() || V3()); }},
  };
  *count = static_cast<int>(sizeof rows / sizeof rows[0]);
  return rows;
}

// Searches by the command column, not by the id the editor is started with: 33192 finds its own
// row, whose started id is 32943. Null means the command is not in the table.
const MFCDoc::ToolRow* MFCDoc::findToolRow(int command) {
  int count = 0;
  const ToolRow* rows = toolRows(&count);
  for (int i = 0; i < count; ++i)
    if (rows[i].command == command) return &rows[i];
  return nullptr;
}

namespace {
// The window of the canvas the main frame keeps for the active child frame becomes the
// active one before a tool starts there.
void activateKeptCanvasWindow() {
  // An active canvas is left alone. Without one, the working canvas's window is activated if it
  // has one; otherwise nothing changes and the caller must cope with no active canvas.
  if (getActiveCanvas()) return;
  if (Canvas* kept = getWorkingCanvas())
    if (MFCView* window = getMFCView(kept)) setActiveCView(window);
}
} // namespace

// Returns false, with no editor started, when the factory is missing, there is no model, or the
// factory makes nothing.
bool MFCDoc::startToolEditor(const char* module, const char* factory, int commandId) {
  // Must come before the editor is started, since the editor goes to the active canvas.
  activateKeptCanvasWindow();
  auto make = buildingModules::lookupDllFncAs<DocFactory>(module, factory);
  if (!make || !m_pADoc) return false;
  Editor* editor = make(m_pADoc);
  if (!editor) return false;
  startEditor(this, editor, commandId);
  return true;
}

// The variant for factories that also take a view. Unlike startToolEditor it fails without an
// active canvas, because the view comes from there.
bool MFCDoc::startViewToolEditor(const char* module, const char* factory, int commandId) {
  // Has to precede the getActiveCanvas call below, or a canvas that was merely kept would be
  // missed and the tool would not start.
  activateKeptCanvasWindow();
  Canvas* canvas = getActiveCanvas();
  auto make = buildingModules::lookupDllFncAs<ViewFactory>(module, factory);
  if (!canvas || !make || !m_pADoc) return false;
  Editor* editor = make(m_pADoc, canvas->getDBView());
  if (!editor) return false;
  startEditor(this, editor, commandId);
  return true;
}

void updateToolCommandUI(CCmdUI* ui, bool enable, int commandId) {
  // The project browser's tree counts as the place of a tool too: while it has the focus
  // no model window is active, and the tools of the view left last stay available.
  ui->Enable(enable &&
             (getActiveMFCView() != nullptr || MFCTreeView::getActiveTreeView() != nullptr));
  // The check mark follows the started id, not the button pressed: 33323 and 1447 both pass 33323,
  // so both are checked while that is the restart command.
  ui->SetCheck(getDocEditMgr()->getRestartCommand() == commandId ? 1 : 0);
}

// Chooses among editors: during a merge the merge's own pick editor, otherwise the arrow editor,
// which in sketch mode gets the sketch's pick filter.
void MFCDoc::onModify() {
  if (!m_pADoc) return;
  if (isInMerge()) {
    if (ShellMerge* running = getMerge()) {
      if (Editor* editor = running->newMergePickEditor(m_pADoc))
        startEditor(this, editor, cmd::kModify);
    }
    // Leaves even if there was no merge object or it made no editor, so the arrow editor is never
    // started from here during a merge.
    return;
  }
  // Stays null outside sketch mode, and the arrow factory is then called with a null filter.
  void* filter = nullptr;
  if (m_pADoc->inSketchMode()) {
    auto pick = buildingModules::lookupDllFncAs<PickFilterFn>(kMauvelDll,
                                                              "sketchEditMgrGetSketchPickFilter");
    DBG_ASSERT_MSG(pick, "sketchEditMgrGetSketchPickFilter is missing");
    filter = pick(m_pADoc);
  }
  // If the module lacks the factory, or the factory returns null, the command does nothing.
  auto arrow = buildingModules::lookupDllFncAs<ArrowFactory>(kMauvelDll, "newArrowEditor");
  if (!arrow) return;
  if (Editor* editor = arrow(m_pADoc, filter)) startEditor(this, editor, cmd::kModify);
}

// Turns each table row into a command handler and, where the row has a rule, an update handler.
// The model is looked up when a handler runs, not at registration.
void MFCDoc::registerToolCommands() {
  int count = 0;
  const ToolRow* rows = toolRows(&count);
  for (int i = 0; i < count; ++i) {
    // The lambdas copy this pointer and outlive the loop; it stays valid because the table is
    // static.
    const ToolRow* row = &rows[i];
    // A started id of 0 falls back to the command itself: 32771 starts as 32771, while 33201
    // starts as 32915 and so continues under the roof command's id.
    const int started = row->startedId ? row->startedId : row->command;
    CommandHandler run = [this, row, started](unsigned) {
      if (row->takesView)
        startViewToolEditor(row->module, row->factory, started);
      else
        startToolEditor(row->module, row->factory, started);
    };
    // Left empty for a row without a rule, such as 33192, and passed on empty to onCommand.
    UpdateHandler update;
    if (row->rule)
      update = [this, row, started](CCmdUI& ui) {
        // The model is tested first because the rules dereference the document without a check of
        // their own.
        updateToolCommandUI(&ui, m_pADoc && row->rule(m_pADoc), started);
      };
    onCommand(static_cast<unsigned>(row->command), run, update);
  }
  // Registered outside the table, since onModify picks its editor itself. No rule about sketch
  // mode applies, so the command remains available while sketching.
  onCommand(
      cmd::kModify, [this](unsigned) { onModify(); },
      [](CCmdUI& ui) {
        // A canvas or any of the four view kinds is enough to enable it. The id matches the one
        // onModify gives startEditor, which the check mark is compared against.
        updateToolCommandUI(&ui,
                            getActiveCanvas() || inPlanView() || in3dView() || inDraftingView() ||
                                inElevationView(),
                            cmd::kModify);
      });
}
