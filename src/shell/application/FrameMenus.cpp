// The main frame's menu bars. The frame shows its own bar while no document is active; a
// document brings its template's project bar, in which a family document (or the in-place
// family of a project) sees its own model popup, under the same caption, in place of the
// project's. Items whose command nothing handles are greyed when their popup opens.

#include "shell/application/FrameMenus.h"

#include "tarnel/AString.h"

#include <map>
#include <utility>

namespace {

// Builds the menu bars as trees of MenuItem values and hands them out by resource number. Small
// builders make commands, separators and popups, the menu functions nest them, and
// frameMenuResource stores the five results in one map on its first call. The two family bars are
// the project bar with the contents of its model popup swapped, so a change to another project
// popup shows in them too. A caption and its id must stay paired, since the id alone selects the
// command.
MenuItem item(unsigned id, const wchar_t* text) { return MenuItem{id, AString(text), {}}; }
MenuItem separator() { return MenuItem{}; }
// A popup carries id 0, as it opens a list and has no command of its own. The items arrive by
// value and are moved into place, which spares another copy of a nested tree.
MenuItem popup(const wchar_t* text, std::vector<MenuItem> items) {
  return MenuItem{0, AString(text), std::move(items)};
}

// The New popup and the journal popup are the same in the main frame's bar and a document's.
MenuItem newPopup() {
  // 33179 opens the new-project dialog, while the other three run doNewFamily with 0, 1 and 2 in
  // this order, which selects the template folder. In captions, & marks the mnemonic and the text
  // after \t is the shortcut shown.
  return popup(L"&New", {item(33179, L"&Project...\tCtrl+N"), item(32983, L"&Family..."),
                         item(33140, L"&Titleblock..."), item(33339, L"&Annotation Symbol...")});
}

// The timer's Start and Stop are enabled in turn by m_timerRunning, and the update handler of CBT
// Panel (33363) greys that item in every state.
MenuItem debugPopup() {
  return popup(L"Debu&g", {popup(L"&Journal", {item(33037, L"&Play..."), item(33035, L"&Record"),
                                               item(33036, L"&Stop"), item(33038, L"S&tep"),
                                               item(33363, L"&CBT Panel...")}),
                           item(33019, L"Debug &Mode"), item(33223, L"Mem &Usage"),
                           item(33253, L"&Crash"), item(33306, L"&Test Retrival"),
                           popup(L"Tim&er", {item(33307, L"&Start"), item(33308, L"Sto&p")})});
}

// 57667 and 57664 pass isHelpCommand and so stay enabled in a perspective view; 33342 is neither
// in that range nor in kPerspectiveAllowed, so it is disabled there.
MenuItem helpPopup() {
  return popup(L"&Help", {item(57667, L"&Help Topics"), item(33342, L"&Training"), separator(),
                          item(57664, L"&About Zolmo...")});
}

// Menu 125: the main window without a document.
CMenu mainFrameMenu() {
  // 57616 is the first of the sixteen recent-file ids; its update handler enables it when the list
  // holds a file or a journal plays.
  return CMenu({
      popup(L"&File", {newPopup(), item(57601, L"&Open...\tCtrl+O"), separator(),
                       item(57606, L"P&rint Setup..."), separator(), item(57616, L"Recent File"),
                       separator(), item(57665, L"E&xit")}),
      popup(L"&View", {item(59392, L"Standard &Toolbar"), item(59393, L"&Status Bar"), separator(),
                       item(33195, L"&Options...")}),
      debugPopup(),
      helpPopup(),
  });
}

// The position of the model popup in the project bar, which a family's replaces.
constexpr size_t kModelPopup = 4;

// Menu 126: a document's bar.
CMenu projectMenu() {
  // The order matters: File, Edit, View and Display take positions 0 to 3 and Model 4, so a popup
  // inserted before Model needs kModelPopup raised, or the family bars would replace the wrong
  // one. Two Display items are captioned Wireframe but treat a running document editor
  // differently: 32907 keeps it, while 32921 ends it unless an old enough journal plays. A double
  // && shows one ampersand.
  return CMenu({
      popup(L"&File", {newPopup(),
                       item(57601, L"&Open...\tCtrl+O"),
                       item(57602, L"&Close"),
                       separator(),
                       item(57603, L"&Save\tCtrl+S"),
                       item(57604, L"Save &As..."),
                       separator(),
                       item(33122, L"&Merge..."),
                       item(32959, L"&Import..."),
                       item(32960, L"&Export..."),
                       item(33279, L"Lin&k..."),
                       separator(),
                       item(32984, L"&Load Family..."),
                       separator(),
                       item(57607, L"&Print...\tCtrl+P"),
                       item(57609, L"Print Pre&view"),
                       item(57606, L"P&rint Setup..."),
                       separator(),
                       item(57616, L"Recent File"),
                       separator(),
                       item(57665, L"E&xit")}),
      popup(L"&Edit", {item(57643, L"&Undo\tCtrl+Z"), item(57644, L"&Redo\tCtrl+Y"), separator(),
                       item(57635, L"Cu&t\tCtrl+X"), item(57634, L"&Copy\tCtrl+C"),
                       item(57637, L"&Paste\tCtrl+V"), item(33320, L"Paste Ali&gned"),
                       item(32778, L"&Delete\tDel"), separator(), item(32776, L"Modi&fy"),
                       item(32793, L"&Cancel")}),
      popup(L"&View",
            {item(59392, L"&Toolbar"), item(59393, L"&Status Bar"), item(32774, L"&Design Bar"),
             item(32926, L"Text &labels"), item(32957, L"Project &Browser"), separator(),
             item(32780, L"Zoom In &Region..."), item(32912, L"Zoom &In (2x)"),
             item(32781, L"Zoom &Out (2x)"), item(32782, L"Zoom To &Fit"), item(33151, L"Fit &All"),
             item(32783, L"&Sheet Size"), item(32901, L"&Pan to Center"),
             item(32932, L"&Previous Pan/Zoom"), item(33071, L"&Next Pan/Zoom"), separator(),
             item(33090, L"&View Properties..."), item(33175, L"V&isibility..."),
             item(33087, L"&Refresh\tF5")}),
      popup(L"&Display",
            {item(32921, L"&Wireframe"), item(32923, L"&Hidden Line"), item(32922, L"&Shading"),
             item(33041, L"Shading with &Edges"), separator(),
             item(32941, L"&Projection Settings..."), item(33197, L"Lig&hting..."),
             item(33216, L"Time, Date && Pl&ace..."), item(33217, L"&Raytrace"),
             item(33331, L"Recalculate Ray&trace"), separator(), item(32909, L"&Use OpenGL"),
             item(32910, L"Windows &GDI"), item(32906, L"&Shaded"), item(32907, L"&Wireframe"),
             item(32908, L"&Points"), item(33016, L"Display &Normals"), item(33033, L"&HLR"),
             item(33064, L"PolyOffset &Fill")}),
      popup(L"&Model",
            {item(32771, L"&Wall"), item(32772, L"&Door"), item(32773, L"&Window"),
             item(32918, L"Col&umn"), item(33003, L"Com&ponent"), item(32915, L"&Roof"),
             item(32914, L"&Floor"), item(33158, L"C&eiling"), item(32916, L"&Stairs"),
             item(33316, L"R&amp"), item(33198, L"R&oom"), item(32770, L"&Grid"),
             item(32794, L"&Level"), separator(), item(33118, L"Create &Family in place...")}),
      popup(L"&Annotations",
            {item(32943, L"&Dimension"), item(33134, L"&Text"), item(33329, L"T&ag"),
             item(33221, L"S&ymbol"), item(32994, L"&Lines"), item(33026, L"&C Line"), separator(),
             item(32955, L"&Section"), item(33255, L"&Elevation"), item(33298, L"Ca&llout"),
             item(33296, L"Sc&hedule"), item(32958, L"Shee&t..."), item(33132, L"&Add View")}),
      popup(L"&Settings", {item(33098, L"&Colors..."), item(32946, L"Line &Weights..."),
                           item(33120, L"Line &Patterns..."), item(33163, L"F&ill Patterns..."),
                           item(32947, L"O&bject Styles..."), item(33184, L"Render St&yles..."),
                           item(33251, L"&Export Layers..."), separator(),
                           item(33352, L"Review &Warnings..."), item(33195, L"&Options...")}),
      debugPopup(),
      popup(L"&Window", {item(57648, L"&New Window"), item(57650, L"&Cascade"),
                         item(57651, L"&Tile"), item(57649, L"&Arrange Icons")}),
      helpPopup(),
  });
}

// The project bar with the model popup replaced, under its caption, by a family's.
CMenu withModelPopup(std::vector<MenuItem> familyItems) {
  std::vector<MenuItem> bar = projectMenu().items();
  // Only the nested list changes; the caption and the place in the bar stay. The index is
  // unchecked, so the bar must have more than four popups.
  bar[kModelPopup].popup = std::move(familyItems);
  return CMenu(std::move(bar));
}

// Menu 193: a family's model tools.
std::vector<MenuItem> familyPopup() {
  // An id shared with the Annotations popup runs the same command whatever its caption: 33134 is
  // Text there and Text Tag here. Mnemonics are distinct within this list: Opening takes O, so
  // Control uses N.
  return {item(32943, L"&Dimension"),  item(32994, L"&Lines"),     item(33177, L"&Opening"),
          item(33204, L"Re&gion"),     item(33002, L"&Extrusion"), item(33278, L"&Blend"),
          item(33287, L"&Revolution"), item(33300, L"&Sweep"),     item(33026, L"&C Line"),
          item(33034, L"Co&ntrol"),    item(33134, L"&Text Tag")};
}

// Menu 289: an annotation family's.
std::vector<MenuItem> annotationFamilyPopup() {
  return {item(32943, L"&Dimension"), item(32994, L"&Lines"), item(33034, L"C&ontrol"),
          item(33134, L"&Text Tag")};
}

// Menu 250: the Zoom button's.
CMenu zoomMenu() {
  // The items sit in a popup inside a one-entry bar, so a caller has to step into the first popup
  // to reach them. Each command here is in kKeepDocEditor, so zooming from this menu leaves a
  // running document editor open.
  return CMenu({popup(
      L"Zoom", {item(32781, L"Zoom &Out (2x)"), item(32780, L"Zoom In &Region"),
                item(32782, L"Zoom To &Fit"), separator(), item(33151, L"Zoom &All to Fit"),
                separator(), item(32932, L"&Previous Pan/Zoom"), item(33071, L"&Next Pan/Zoom")})});
}

} // namespace

const CMenu& frameMenuResource(unsigned menuId) {
  // The lambda runs once, on the first call, and C++ makes other threads wait for it. The map is
  // const afterwards, so the references handed out stay valid until the program's static objects
  // are destroyed.
  static const std::map<unsigned, CMenu> menus = [] {
    std::map<unsigned, CMenu> m;
    m[frameMenu::kMainFrame] = mainFrameMenu();
    m[frameMenu::kProject] = projectMenu();
    m[frameMenu::kFamily] = withModelPopup(familyPopup());
    m[frameMenu::kAnnotationFamily] = withModelPopup(annotationFamilyPopup());
    m[frameMenu::kZoom] = zoomMenu();
    return m;
  }();
  auto found = menus.find(menuId);
  // An unknown id such as 999 gives the bar of 125. The at() finds its key, as the lambda stored
  // it.
  return found != menus.end() ? found->second : menus.at(frameMenu::kMainFrame);
}
