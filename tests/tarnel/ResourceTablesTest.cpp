// The program's commands in its two resource tables: each command keeps its id, the symbol
// that names it resolves to that id and is the one journals write for it, and each command
// has its prompt in the string table.

#include "tarnel/AString.h"
#include "tarnel/ResourceSymbols.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row is checked in both directions, so a symbol belongs here only if it is the one its id is
// written as. IDC_SPLIT, for example, could not stand in this list, since 1100 is written as
// ID_SPLIT.
TEST(ResourceTables, EachCommandsSymbolResolvesToItsIdAndIsTheOneWrittenForIt) {
  struct Row {
    const char* symbol;
    int id;
  };
  // The rows are not sorted: the ids run upwards for most of the list and start again near its
  // end. Nothing below depends on their order.
  const Row rows[] = {
      {"ID_IMPORT", 1140},
      {"ID_EXPORT", 1141},
      {"ID_CANCEL_EDIT_CNTR", 32768},
      {"ID_CANCEL_EDIT_SRVR", 32769},
      {"ID_VIEW_OBJ_TOOLBAR", 32774},
      {"ID_BUTTON_SELECT", 32776},
      {"ID_BUTTON_DELETE", 32778},
      {"ID_ZOOM_IN", 32780},
      {"ID_ZOOM_OUT_X2", 32781},
      {"ID_ZOOM_FIT", 32782},
      {"ID_ZOOM_SHEET", 32783},
      {"ID_CANCEL_EDITOR", 32793},
      {"ID_PAN_CENTER", 32901},
      {"ID_DEBUG_OPENGL_FILL", 32906},
      {"ID_DEBUG_OPENGL_LINE", 32907},
      {"ID_DEBUG_OPENGL_POINT", 32908},
      {"ID_DEBUG_OPENGL_USE", 32909},
      {"ID_DEBUG_GDI_USE", 32910},
      {"ID_ZOOM_IN_X2", 32912},
      {"ID_IMAGE_WIREFRAME", 32921},
      {"ID_IMAGE_SHADING", 32922},
      {"ID_IMAGE_HIDDENLINE", 32923},
      {"ID_IMAGE_SHOWINVISIBLE", 32924},
      {"ID_VIEW_TOOLBARS_TEXTLABELS", 32926},
      {"ID_VIEW_ZOOMANDPAN_PREVIOUSVIEW", 32932},
      {"ID_VIEW_ZOOMANDPAN_ACTUALSIZE", 32939},
      {"ID_IMAGE_PROJECTIONSETTINGS", 32941},
      {"ID_SETTINGS_PENS", 32946},
      {"ID_SETTINGS_OBJECTSTYLES", 32947},
      {"ID_VIEW_PROJECTEXPLORER", 32957},
      {"ID_VIEW_NEW_SHEET", 32958},
      {"ID_FILE_IMPORT", 32959},
      {"ID_FILE_EXPORT", 32960},
      {"ID_DYNAMIC_VIEW", 32962},
      {"ID_FAMILY_NEW", 32983},
      {"ID_FAMILY_LOAD", 32984},
      {"ID_DEBUG_OPENGL_LIGHTING", 33015},
      {"ID_DEBUG_OPENGL_POLY_NORMALS", 33016},
      {"ID_VIEW_ROTATION_TECHNIQUE_TURNTABLE", 33023},
      {"ID_VIEW_ROTATION_TECHNIQUE_TRACKBALL", 33024},
      {"ID_BUTTON_REDO", 33031},
      {"ID_BUTTON_UNDO", 33032},
      {"ID_DEBUG_OPENGL_HLR", 33033},
      {"ID_IMAGE_SHADING_WITH_EDGES", 33041},
      {"ID_DEBUG_ENABLE_UNDO", 33042},
      {"ID_DEBUG_OPENGL_OFFSET_FILL", 33064},
      {"ID_DEBUG_BKCOLOR_INVERT", 33065},
      {"ID_DEBUG_OPENGL_PELMAR_HLR", 33069},
      {"ID_VIEW_ZOOMANDPAN_NEXTVIEW", 33071},
      {"ID_REFRESH", 33087},
      {"ID_VIEW_PROPERTIES", 33090},
      {"ID_DISPLAY_BLACK_ON_WHITE", 33094},
      {"ID_SETTINGS_COLORS", 33098},
      {"ID_INPLACE_FAMILY", 33118},
      {"ID_SETTINGS_PEN_FONTS", 33120},
      {"ID_FILE_MERGE", 33122},
      {"ID_VIEW_PLACE_VIEW", 33132},
      {"ID_ZOOM_MENU", 33135},
      {"ID_TITLEBLOCK_NEW", 33140},
      {"ID_ZOOM_ALL_ALL", 33151},
      {"ID_DEBUG_DRAW_VECTOR_HLR", 33152},
      {"ID_SETTINGS_FILLPATTERNS", 33163},
      {"ID_VIEW_DEFAULT_3DVIEW", 33169},
      {"ID_VIEW_CATEGORY_VISIBILITY", 33175},
      {"ID_FILE_NEW_CHOOSE_TEMPLATE", 33179},
      {"ID_VIEWPORT_ACTIVATE", 33181},
      {"ID_SETTINGS_MATERIALS", 33184},
      {"ID_VIEWPORT_ACTIVATE_BASE", 33185},
      {"ID_OPTIONS", 33195},
      {"ID_LIGHT_MGR_DBOX", 33197},
      {"ID_ACCURENDER_UI_SUNSETTINGS", 33216},
      {"ID_RAYTRACE", 33217},
      {"ID_SETTINGS_EXPORTLAYERS", 33251},
      {"ID_DEBUG_LINKED_DWG", 33279},
      {"ID_BUTTON_MERGE_PROPERTIES", 33288},
      {"ID_BUTTON_MERGE_CLEAR", 33289},
      {"ID_BUTTON_MERGE_ACCEPT", 33290},
      {"ID_BUTTON_MERGE_REJECT", 33291},
      {"ID_CALCULATE_RAYTRACE", 33331},
      {"ID_ANNOTATION_SYMBOL_NEW", 33339},
      {"ID_REVIEW_WARNINGS", 33352},
      {"ID_FILE_NEW", 57600},
      {"ID_FILE_OPEN", 57601},
      {"ID_FILE_CLOSE", 57602},
      {"ID_FILE_SAVE", 57603},
      {"ID_FILE_SAVE_AS", 57604},
      {"ID_FILE_PAGE_SETUP", 57605},
      {"ID_FILE_PRINT_SETUP", 57606},
      {"ID_FILE_PRINT", 57607},
      {"ID_FILE_PRINT_DIRECT", 57608},
      {"ID_FILE_PRINT_PREVIEW", 57609},
      {"ID_FILE_MRU_FILE1", 57616},
      {"ID_FILE_MRU_FILE2", 57617},
      {"ID_FILE_MRU_FILE3", 57618},
      {"ID_FILE_MRU_FILE4", 57619},
      {"ID_FILE_MRU_FILE5", 57620},
      {"ID_FILE_MRU_FILE6", 57621},
      {"ID_FILE_MRU_FILE7", 57622},
      {"ID_FILE_MRU_FILE8", 57623},
      {"ID_FILE_MRU_FILE9", 57624},
      {"ID_FILE_MRU_FILE10", 57625},
      {"ID_FILE_MRU_FILE11", 57626},
      {"ID_FILE_MRU_FILE12", 57627},
      {"ID_FILE_MRU_FILE13", 57628},
      {"ID_FILE_MRU_FILE14", 57629},
      {"ID_FILE_MRU_FILE15", 57630},
      {"ID_FILE_MRU_FILE16", 57631},
      {"ID_EDIT_COPY", 57634},
      {"ID_EDIT_CUT", 57635},
      {"ID_EDIT_UNDO", 57643},
      {"ID_EDIT_REDO", 57644},
      {"ID_APP_EXIT", 57665},
      {"ID_OLE_INSERT_NEW", 57856},
      {"ID_VIEW_TOOLBAR", 59392},
      {"ID_VIEW_STATUS_BAR", 59393},
      {"ID_OBJECTS_GRID", 32770},
      {"ID_OBJECTS_WALL", 32771},
      {"ID_OBJECTS_DOOR", 32772},
      {"ID_OBJECTS_WINDOW", 32773},
      {"ID_SETTINGS_UNITS", 32950},
      {"ID_DEBUG_OPENGL_VERSION_INFO", 33180},
      {"ID_LIGHT_ON", 33194},
      {"ID_DEBUG_TESTRETRIVAL", 33306},
      {"ID_DEBUG_TIMER_START", 33307},
      {"ID_DEBUG_TIMER_STOP", 33308},
      {"ID_EDIT_PASTE_ALIGNED", 33320},
      {"ID_EDIT_PASTE", 57637},
  };
  for (const Row& r : rows) {
    // No row has the id -1, so a lookup that fails without writing cannot pass the comparison by
    // chance.
    int id = -1;
    EXPECT_TRUE(resourceSymbolToId(AString(std::string(r.symbol)), id)) << r.symbol;
    EXPECT_EQ(id, r.id) << r.symbol;
    // This is the direction a journal writer takes. It fails when another symbol with the same id
    // is preferred, even though the symbol itself still resolves correctly.
    EXPECT_EQ(resourceIdToSymbol(r.id).astr(), r.symbol) << r.id;
  }
}

// A command's string carries up to two parts split by a newline, as MFC has it: the longer prompt
// for the status bar, then the short text for the tooltip. Strings with no newline, such as that
// of 32924, have the prompt alone.
TEST(ResourceTables, CommandsHaveTheirPromptsInTheStringTable) {
  struct Row {
    int id;
    const wchar_t* text;
  };
  // The texts are compared whole, newline and punctuation included, so a prompt edited in the
  // string table must be edited here too. The ids 32982, 33313 and 57670 have no row in the test
  // above; the two lists are independent.
  const Row rows[] = {
      {32776, L"Select objects to modify\nModify"},
      {32924, L"Show hidden edges in a different color"},
      {32941, L"Specify projection settings\nProjection settings"},
      {32946, L"Modify line weight settings\nLine Weights"},
      {32950, L"Specify model units\nUnits"},
      {32959, L"Import data from other programs\nImport"},
      {32962, L"Dynamically modify the view.\nDynView"},
      {32982, L"Open existing view\nOpen View"},
      {33031, L"Redo the next action\nRedo"},
      {33032, L"Undo the last action\nUndo"},
      {33065, L"Toggle backgound color black or white"},
      {33069, L"Toggle HLR params for Pelmar temporarily."},
      {33094, L"Draw image in black and white only"},
      {33132, L"Add a view to the current drawing sheet\nAdd View"},
      {33175, L"Control visibility of objects in this view by description\nVisibility"},
      {33180, L"Display the current OpenGL Version Information.\nOpenGL Version"},
      {33194, L"Toggle light on and off.\nLight On."},
      {33197, L"Modify project lighting options\nLighting"},
      {33288, L"View object properties\nProperties"},
      {33289, L"Clear conflict resolution choices.\nClear"},
      {33290, L"Accept selected conflicting changes into merged project\nAccept"},
      {33291, L"Reject selected conflicting changes in the merged project\nReject"},
      {33313, L"Quit in place family\nQuit"},
      {57605, L"Change the printing options"},
      {57670, L"Display help for current task or command\nHelp"},
  };
  // The string is looked up by the command's own id: command and prompt share one number, and no
  // symbol takes part.
  for (const Row& r : rows) EXPECT_EQ(AString::loadString(r.id), AString(r.text)) << r.id;
}

// Ids of different kinds share numbers: a journal line names an item by a symbol of its own
// kind, and the text it writes reads back as the same id.
TEST(ResourceTables, AnItemIsNamedByASymbolOfItsOwnKind) {
  // One id may appear in several rows, once for each kind asked for, since the expected text
  // depends on both.
  struct Row {
    int id;
    ResourceKind kind;
    const char* written;
  };
  // The id 293 shows the whole rule: asked for as a dialog it gives IDD_CATEGORY_VISIBILITY, as a
  // control IDC_CIRCLE, and as a command, for which it has no symbol, the digits 293. The first
  // symbol in the table is therefore not enough; the kind has to select among those that share the
  // id. Unknown and negative ids, such as 34001 and -5, also fall back to digits.
  const Row rows[] = {
      {237, ResourceKind::Dialog, "IDD_COLORS"},              // the string 237 comes first
      {237, ResourceKind::Control, "237"},                    // no control has the id
      {293, ResourceKind::Dialog, "IDD_CATEGORY_VISIBILITY"}, // a control's symbol comes first
      {293, ResourceKind::Control, "IDC_CIRCLE"},
      {293, ResourceKind::Command, "293"},
      {1, ResourceKind::Control, "IDOK"},
      {2, ResourceKind::Control, "IDCANCEL"},
      {1100, ResourceKind::Control, "ID_SPLIT"}, // a button sends its command
      {57637, ResourceKind::Command, "ID_EDIT_PASTE"},
      {65285, ResourceKind::Command, "AFX_ID_PREVIEW_PRINT"},
      {65285, ResourceKind::Control, "AFX_ID_PREVIEW_PRINT"},
      {65280, ResourceKind::Command, "AFX_IDM_WINDOW_FIRST"},
      {34001, ResourceKind::Command, "34001"},
      {-5, ResourceKind::Control, "-5"},
  };
  for (const Row& r : rows) {
    // The kind is given only when writing. Reading back takes the text alone, so whichever symbol
    // or number is chosen here must lead to the same id without that help.
    const AString written = resourceIdToSymbol(r.id, r.kind);
    EXPECT_EQ(written.astr(), r.written) << r.id;
    // No row has the id 0, so a value left unwritten is noticed.
    int id = 0;
    EXPECT_TRUE(resourceSymbolToId(written, id)) << r.written;
    EXPECT_EQ(id, r.id) << r.written;
  }
}

// Repeats the rule of the previous test over the whole table, asking for each row's id as all
// three kinds, so that a new row is covered without being listed here.
TEST(ResourceTables, EveryIdIsWrittenAsItsOwnKindOrAsItsNumberAndReadsBack) {
  // Judges a symbol's kind by its prefix alone, independently of the code under test. Symbols with
  // other prefixes, such as IDS_ for strings, belong to none of the three kinds.
  auto isKind = [](const std::string& s, ResourceKind kind) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that does not scan the rest of the text.
    auto starts = [&](const char* p) { return s.rfind(p, 0) == 0; };
    switch (kind) {
    // The underscore matters: IDD_COLORS does not start with ID_, so dialogs and commands stay
    // apart.
    case ResourceKind::Command: return starts("ID_") || starts("AFX_ID_") || starts("AFX_IDM_");
    case ResourceKind::Dialog: return starts("IDD_");
    case ResourceKind::Control:
      // Command prefixes count for controls too, because a button may carry the id of the command
      // it sends, as 1100 does with ID_SPLIT. IDOK and IDCANCEL have no underscore and match none
      // of the prefixes, so they are compared whole.
      return starts("IDC_") || starts("AFX_IDC_") || starts("COLOR_") || starts("ID_") ||
             starts("AFX_ID_") || s == "IDOK" || s == "IDCANCEL";
    }
    // Reached only for a kind with no case above; such a kind would have to be given its prefixes
    // before this test could judge it.
    return false;
  };
  // The loop goes over rows, so an id with two symbols is tried twice, which lets the check on
  // row.symbol below see each of them.
  for (const ResourceSymbol& row : resourceSymbols()) {
    for (ResourceKind kind : {ResourceKind::Command, ResourceKind::Dialog, ResourceKind::Control}) {
      const std::string written = resourceIdToSymbol(row.id, kind).astr();
      // For a string's id asked for as a command, digits are the right answer unless a command
      // shares the number. A symbol of another kind is wrong in either case.
      EXPECT_TRUE(written == std::to_string(row.id) || isKind(written, kind))
          << row.id << " written " << written;
      // An id with a symbol of the kind is never written as a number.
      if (isKind(row.symbol, kind)) {
        // Together with the check above this demands some symbol of the kind, not this row's own:
        // for IDC_SPLIT as a control, the answer ID_SPLIT passes.
        EXPECT_NE(written, std::to_string(row.id)) << row.symbol;
      }
      int id = 0;
      // Digits and symbols go through the same lookup, so the fallback number has to be readable
      // as well.
      EXPECT_TRUE(resourceSymbolToId(AString(written), id)) << written;
      EXPECT_EQ(id, row.id) << written;
    }
  }
}

} // namespace
