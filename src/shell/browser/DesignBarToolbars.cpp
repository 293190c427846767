// The buttons of the design bar's toolbar resources: the command of each button in order,
// 0 for a separator. A button's label is the text after the line break of its command's
// string.

#include "shell/browser/DesignBar.h"

#include <map>

namespace {

// Commands shared by several toolbars.
constexpr unsigned kModify = 32776;
constexpr unsigned kWall = 32771;
constexpr unsigned kDoor = 32772;
constexpr unsigned kWindow = 32773;
constexpr unsigned kComponent = 33003;
constexpr unsigned kRoof = 32915;
constexpr unsigned kFloor = 32914;
constexpr unsigned kRoom = 33198;
constexpr unsigned kGrid = 32770;
constexpr unsigned kLines = 32994;
constexpr unsigned kCLine = 33026;
constexpr unsigned kDimension = 32943;
constexpr unsigned kSection = 32955;
constexpr unsigned kLevel = 32794;
constexpr unsigned kText = 33134;
constexpr unsigned kControl = 33034;
constexpr unsigned kPickWalls = 33312;
constexpr unsigned kFinishSketch = 1054;
constexpr unsigned kQuitSketch = 1055;

const std::map<unsigned, std::vector<unsigned>>& builtInToolBars() {
  static const std::map<unsigned, std::vector<unsigned>> toolBars = {
      // Basics
      {415,
       {kModify, kWall, kDoor, kWindow, kComponent, kRoof, kFloor, kRoom, kGrid, kLines, kCLine,
        kDimension, kSection, kLevel, kText}},
      // Model: ... Column, Ceiling, Stairs, Ramp, Area Separation, Curtain Grid, Mullion,
      // Railing, Railing Grid, Baluster/Rail
      {409, {kModify, kWall, kDoor, kWindow, 32918, kComponent, kRoof, kFloor, 33158, kLines,
             kCLine,  32916, 33316, kRoom,   33318, 33199,      33200, 38632,  33346, 33348}},
      // Documentation: ... Tag, Symbol, Room Color, Sheet, Elevation, Section, Callout, Schedule
      {411,
       {kModify, kDimension, kText, kGrid, kLevel, kLines, kCLine, 33329, 33221, 33252, 32958,
        33255, kSection, 33298, 33296}},
      // Edit: Mirror, Rotate, Split, Align, Edit Wall Joins, Join Roofs, Lock and Unlock
      // Objects. Array and Group are commands the program does not have: no buttons.
      {417, {kModify, 32936, 32934, 1100, 33218, 33323, 33277, 32997, 33004}},
      // Family: ... Opening, Region, Extrusion, Blend, Revolve, Sweep, ..., Finish Family, Quit
      {191,
       {kModify, kDimension, kLines, 33177, 33204, 33002, 33278, 33287, 33300, kCLine, kControl,
        kText, 0, 33119, 33313}},
      // Annotation family: ... Label
      {286, {kModify, kDimension, kLines, kControl, kText, 33174}},
      // Sketches: the common buttons, then the sketch's own around the separator.
      {732, {kModify, kDimension, kLines, kCLine, 0, kFinishSketch, kQuitSketch}},
      // Ceiling: Auto Ceiling, Pick Walls
      {734,
       {kModify, kDimension, kLines, kCLine, 33283, kPickWalls, 0, kFinishSketch, kQuitSketch}},
      // Revolution: Axis
      {736, {kModify, kDimension, kLines, kCLine, 33295, 0, kFinishSketch, kQuitSketch}},
      // Stairs: Run
      {749, {kModify, kDimension, kLines, kCLine, 33325, 0, kFinishSketch, kQuitSketch}},
      // Merge: Properties, Choose, Delete, Undelete, Accept All, Reject All, Apply, Finish
      // Merge, Quit Merge
      {373, {33288, 0, 33362, 33358, 33359, 0, 1388, 33326, 1390, 0, 1389, 1391}},
      // Sweep path: Edit Profile; sweep profile: Edit Path
      {738, {kModify, kDimension, kLines, kCLine, 0, 33302, kFinishSketch, kQuitSketch}},
      {739, {kModify, kDimension, kLines, kCLine, 0, 33303, kFinishSketch, kQuitSketch}},
      // Blend base: Edit Top; blend top: Edit Base
      {742, {kModify, kDimension, kLines, kCLine, 0, 33309, kFinishSketch, kQuitSketch}},
      {743, {kModify, kDimension, kLines, kCLine, 0, 33310, kFinishSketch, kQuitSketch}},
      // Roof: Pick Walls, Align Eaves, Finish Roof
      {746, {kModify, kDimension, kLines, kCLine, 0, kPickWalls, 33353, 0, 33337, kQuitSketch}},
      // Floor: Pick Walls
      {433, {kModify, kDimension, kLines, kCLine, kPickWalls, 0, kFinishSketch, kQuitSketch}},
  };
  return toolBars;
}

} // namespace

const std::vector<unsigned>* DesignBar::getBuiltInToolBar(unsigned toolbarId) {
  const auto& toolBars = builtInToolBars();
  auto it = toolBars.find(toolbarId);
  return it == toolBars.end() ? nullptr : &it->second;
}
