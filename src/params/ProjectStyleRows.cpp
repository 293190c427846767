// The constant tables of the default project styles. Each row is written out as the
// system defines it; the tests read them back through the functions of ProjectStyleRows.h
// and compare them, row by row, with a table of their own.

#include "params/ProjectStyleRows.h"

namespace {

// {name, pen, colour, material, line style, flag, kind, id, parent}
constexpr BuiltInCategoryRow kBuiltInCategoryRows[] = {
    // Model categories.
    {10384, 2, -49, -11, -1, 0, CT_Model, -2000011, -1},       // Walls
    {10391, 2, -49, -1, -1, 0, CT_Model, -2000012, -2000011},  // Cut Outlines
    {10392, 2, -56, -1, -1, 0, CT_Model, -2000013, -2000011},  // Projection Outlines
    {10386, 2, -56, -1, -1, 0, CT_Model, -2000014, -1},        // Windows
    {10393, 2, -49, -13, -1, 0, CT_Model, -2000015, -2000014}, // Glass Cut
    {10394, 2, -56, -13, -1, 0, CT_Model, -2000016, -2000014}, // Glass Projection
    {10395, 2, -50, -1, -1, 0, CT_Model, -2000017, -2000014},  // Frame/Mullion Cut
    {10396, 2, -55, -1, -1, 0, CT_Model, -2000018, -2000014},  // Frame/Mullion Projection
    {10397, 2, -53, -1, -1, 0, CT_Model, -2000019, -2000014},  // Sill/Head Cut
    {10398, 2, -53, -1, -1, 0, CT_Model, -2000020, -2000014},  // Sill/Head Projection
    {10399, 2, -49, -1, -1, 0, CT_Model, -2000021, -2000014},  // Opening Cut
    {10400, 2, -49, -1, -1, 0, CT_Model, -2000022, -2000014},  // Opening Projection
    {10385, 2, -50, -1, -1, 0, CT_Model, -2000023, -1},        // Doors
    {10401, 2, -49, -1, -1, 0, CT_Model, -2000024, -2000023},  // Panel Cut
    {10402, 2, -56, -1, -1, 0, CT_Model, -2000025, -2000023},  // Panel Projection
    {10399, 2, -50, -1, -1, 0, CT_Model, -2000026, -2000023},  // Opening Cut
    {10400, 2, -55, -1, -1, 0, CT_Model, -2000027, -2000023},  // Opening Projection
    {10395, 2, -53, -1, -1, 0, CT_Model, -2000028, -2000023},  // Frame/Mullion Cut
    {10396, 2, -53, -1, -1, 0, CT_Model, -2000029, -2000023},  // Frame/Mullion Projection
    {10393, 2, -53, -1, -1, 0, CT_Model, -2000030, -2000023},  // Glass Cut
    {10394, 2, -53, -1, -1, 0, CT_Model, -2000031, -2000023},  // Glass Projection
    {10387, 2, -55, -1, -1, 0, CT_Model, -2000032, -1},        // Floors
    {38515, 2, -49, -1, -1, 0, CT_Model, -2000033, -2000032},  // Cut
    {10406, 2, -56, -1, -1, 0, CT_Model, -2000034, -2000032},  // Projection
    {10433, 2, -49, -12, -1, 0, CT_Model, -2000035, -1},       // Roofs
    {38515, 2, -49, -1, -1, 0, CT_Model, -2000036, -2000035},  // Cut
    {10406, 2, -56, -1, -1, 0, CT_Model, -2000037, -2000035},  // Projection
    {10388, 2, -49, -1, -1, 0, CT_Model, -2000038, -1},        // Ceilings
    {38515, 2, -49, -1, -1, 0, CT_Model, -2000039, -2000038},  // Cut
    {10406, 2, -56, -1, -1, 0, CT_Model, -2000040, -2000038},  // Projection
    {10794, 1, -49, -1, -16, 0, CT_Model, -2000066, -1},       // Area Separation Lines
    {10389, 1, -44, -1, -1, 0, CT_Model, -2000051, -1},        // Lines
    {10574, 6, -58, -1, -1, 0, CT_Model, -2000045, -2000051},  // Lines in a Sketch
    {10407, 2, -49, -1, -1, 0, CT_Model, -2000042, -2000051},  // Thin Lines
    {10408, 2, -56, -1, -1, 0, CT_Model, -2000043, -2000051},  // Medium Lines
    {10409, 2, -50, -1, -1, 0, CT_Model, -2000044, -2000051},  // Wide Lines
    {10579, 2, -57, -1, -1, 0, CT_Model, -2000064, -2000051},  // Invisible lines
    {10750, 6, -58, -1, -13, 0, CT_Model, -2000065, -2000051}, // Axis of rotation
    {38755, 2, -53, -1, -1, 0, CT_Model, -2000067, -2000051},  // Stair/Ramp Boundary Line
    {38756, 2, -49, -1, -1, 0, CT_Model, -2000068, -2000051},  // Stairs Riser/Ramp Run End Line
    {38757, 2, -50, -1, -1, 0, CT_Model, -2000069, -2000051},  // Stair/Ramp Run Line
    {38758, 2, -56, -1, -1, 0, CT_Model, -2000070, -2000051},  // Stair/Ramp Landing Center Line
    {10529, 1, -49, -1, -1, 0, CT_Model, -2000080, -1},        // Furniture
    {10531, 1, -49, -1, -1, 0, CT_Model, -2000100, -1},        // Columns
    {10235, 1, -49, -1, -1, 0, CT_Model, -2000120, -1},        // Stairs
    {33230, 6, -58, -1, -1, 0, CT_Model, -2000121, -2000120},  // Incomplete Stairs
    {33233, 1, -49, -1, -12, 0, CT_Model, -2000122, -2000120}, // Stairs Beyond Cut Line
    {33236, 1, -49, -1, -1, 0, CT_Model, -2000123, -2000120},  // Stringer
    {33237, 1, -49, -1, -12, 0, CT_Model, -2000124, -2000120}, // Stringer Beyond Cut Line
    {33242, 1, -49, -1, -1, 0, CT_Model, -2000125, -2000120},  // Stairs Text
    {38613, 1, -49, -1, -1, 0, CT_Model, -2000126, -2000120},  // Railing
    {38633, 1, -49, -1, -1, 0, CT_Model, -2000175, -1},        // Railing
    {38749, 1, -49, -1, -1, 0, CT_Model, -2000176, -2000175},  // Baluster/Rail
    {38515, 2, -49, -1, -1, 0, CT_Model, -2000177, -2000176},  // Cut
    {38655, 1, -49, -1, -1, 0, CT_Model, -2000180, -1},        // Ramp
    {10569, 1, -49, -1, -1, 0, CT_Model, -2000500, -1},        // Cameras
    {10575, 1, -49, -1, -1, 0, CT_Model, -2000520, -1},        // Lights
    {38539, 1, -49, -1, -1, 0, CT_Model, -2000170, -1},        // Panels
    {10932, 1, -49, -1, -1, 0, CT_Model, -2000171, -1},        // Curtain Wall Mullions
    {38515, 2, -49, -1, -1, 0, CT_Model, -2000172, -2000171},  // Cut
    {38537, 1, -49, -1, -1, 0, CT_Model, -2000151, -1},        // Generic Model
    {10662, 1, -49, -1, -1, 0, CT_Model, -2000160, -1},        // Rooms
    {10817, 1, -49, -1, -1, 0, CT_Model, -2001000, -1},        // Casework
    {10818, 1, -49, -1, -1, 0, CT_Model, -2001040, -1},        // Electrical Equipment
    {10819, 1, -49, -1, -1, 0, CT_Model, -2001060, -1},        // Electrical Fixtures
    {10820, 1, -49, -1, -1, 0, CT_Model, -2001100, -1},        // Furniture Systems
    {10821, 1, -49, -1, -1, 0, CT_Model, -2001120, -1},        // Lighting Fixtures
    {10822, 1, -49, -1, -1, 0, CT_Model, -2001140, -1},        // Mechanical Equipment
    {10823, 1, -49, -1, -1, 0, CT_Model, -2001160, -1},        // Plumbing Fixtures
    {10824, 1, -49, -1, -1, 0, CT_Model, -2001180, -1},        // Parking
    {10825, 1, -49, -1, -1, 0, CT_Model, -2001200, -1},        // Property
    {10826, 1, -49, -1, -1, 0, CT_Model, -2001220, -1},        // Roads
    {10827, 1, -49, -1, -1, 0, CT_Model, -2001240, -1},        // Sewer
    {10828, 1, -49, -1, -1, 0, CT_Model, -2001260, -1},        // Site
    {10829, 1, -49, -1, -1, 0, CT_Model, -2001300, -1},        // Structural Foundation
    {10830, 1, -49, -1, -1, 0, CT_Model, -2001320, -1},        // Structural Framing
    {10831, 1, -49, -1, -1, 0, CT_Model, -2001340, -1},        // Topography
    {10847, 1, -49, -1, -1, 0, CT_Model, -2001350, -1},        // Specialty Equipment
    // Annotation categories.
    {10533, 1, -49, -1, -1, 0, CT_Annotation, -2000200, -1},       // Sections
    {10534, 1, -49, -1, -1, 0, CT_Annotation, -2000220, -1},       // Grids
    {10535, 1, -49, -1, -1, 0, CT_Annotation, -2000240, -1},       // Levels
    {10673, 1, -41, -1, -20, 0, CT_Annotation, -2000530, -1},      // Construction Line
    {10536, 1, -49, -1, -1, 0, CT_Annotation, -2000260, -1},       // Dimensions
    {38695, 1, -55, -1, -1, 0, CT_Annotation, -2000261, -2000260}, // Automatic Sketch Dimensions
    {10537, 1, -49, -1, -1, 0, CT_Annotation, -2000280, -1},       // Title Blocks
    {10407, 1, -49, -1, -1, 8, CT_Annotation, -2000281, -2000280}, // Thin Lines
    {10408, 1, -49, -1, -1, 8, CT_Annotation, -2000282, -2000280}, // Medium Lines
    {10409, 1, -49, -1, -1, 8, CT_Annotation, -2000283, -2000280}, // Wide Lines
    {10373, 1, -49, -1, -1, 0, CT_Annotation, -2000300, -1},       // Text Notes
    {10570, 1, -49, -1, -1, 0, CT_Annotation, -2000510, -1},       // Viewports
    {10784, 1, -49, -1, -1, 0, CT_Annotation, -2000515, -1},       // View Title
    {38538, 1, -49, -1, -1, 0, CT_Annotation, -2000150, -1},       // Generic Annotation
    {10713, 1, -49, -1, -1, 0, CT_Annotation, -2000535, -1},       // Elevations
    {10769, 1, -49, -1, -1, 0, CT_Annotation, -2000536, -1},       // Crop Boundary
    {10770, 1, -49, -1, -1, 0, CT_Annotation, -2000537, -1},       // Callouts
    {10832, 1, -49, -1, -1, 0, CT_Annotation, -2005001, -1},       // Casework Tags
    {10848, 1, -49, -1, -1, 0, CT_Annotation, -2005002, -1},       // Ceiling Tags
    {10833, 1, -49, -1, -1, 0, CT_Annotation, -2005003, -1},       // Electrical Equipment Tags
    {10834, 1, -49, -1, -1, 0, CT_Annotation, -2005004, -1},       // Electrical Fixture Tags
    {10840, 1, -49, -1, -1, 0, CT_Annotation, -2005006, -1},       // Furniture Tags
    {10835, 1, -49, -1, -1, 0, CT_Annotation, -2005007, -1},       // Furniture System Tags
    {10836, 1, -49, -1, -1, 0, CT_Annotation, -2005008, -1},       // Lighting Fixture Tags
    {10837, 1, -49, -1, -1, 0, CT_Annotation, -2005009, -1},       // Mechanical Equipment Tags
    {10838, 1, -49, -1, -1, 0, CT_Annotation, -2005010, -1},       // Plumbing Fixture Tags
    {10839, 1, -49, -1, -1, 0, CT_Annotation, -2005011, -1},       // Wall Tags
    {10844, 1, -49, -1, -1, 0, CT_Annotation, -2005012, -1},       // Panel Tags
    {10845, 1, -49, -1, -1, 0, CT_Annotation, -2005013, -1},       // Generic Model Tags
    {10843, 1, -49, -1, -1, 0, CT_Annotation, -2005014, -1},       // Specialty Equipment Tags
    {10846, 1, -49, -1, -1, 0, CT_Annotation, -2005015, -1},       // Structural Framing Tags
    {10559, 1, -49, -1, -1, 0, CT_Annotation, -2000450, -1},       // Window Tag
    {10556, 1, -49, -1, -1, 0, CT_Annotation, -2000460, -1},       // Door Tag
    {10558, 1, -49, -1, -1, 0, CT_Annotation, -2000480, -1},       // Room Tag
    {10562, 1, -49, -1, -1, 8, CT_Annotation, -2000400, -1},       // Section Head
    {10407, 1, -49, -1, -1, 8, CT_Annotation, -2000401, -2000400}, // Thin Lines
    {10408, 1, -49, -1, -1, 8, CT_Annotation, -2000403, -2000400}, // Medium Lines
    {10562, 1, -49, -1, -1, 8, CT_Annotation, -2000404, -2000400}, // Section Head
    {10792, 1, -49, -1, -1, 8, CT_Annotation, -2000538, -1},       // Callout Head
    // Internal object styles.
    {10421, 0, -49, -1, -1, 0, CT_InternalObjectStyles, -2000059, -1}, // Internal Object Styles
    {10422, 3, -38, -1, -1, 0, CT_InternalObjectStyles, -2000010, -2000059}, // Regeneration Failure
    {10423, 3, -39, -1, -1, 0, CT_InternalObjectStyles, -2000046, -2000059}, // Regenerated Elements
    {10424, 2, -40, -1, -1, 0, CT_InternalObjectStyles, -2000047, -2000059}, // Backed Up Elements
    {10425, 0, -41, -1, -20, 0, CT_InternalObjectStyles, -2000048, -2000059}, // Aligning Line
    {10429, 0, -45, -1, -13, 0, CT_InternalObjectStyles, -2000052, -2000059}, // Datum Plane
    {10431, 3, -47, -1, -1, 0, CT_InternalObjectStyles, -2000054, -2000059},  // Suspended Sketch
    {10432, 0, -48, -1, -14, 0, CT_InternalObjectStyles, -2000055, -2000059}, // Sketch Grid
    {10434, 0, -50, -1, -1, 0, CT_InternalObjectStyles, -2000056, -2000059},  // Flip Control
    {10435, 0, -49, -1, -10, 0, CT_InternalObjectStyles, -2000057, -2000059}, // Thin Pixel
    {10550, 0, -49, -1, -14, 0, CT_InternalObjectStyles, -2000061, -2000059}, // Thin Pixel - Dot
    {10551, 0, -49, -1, -12, 0, CT_InternalObjectStyles, -2000062, -2000059}, // Thin Pixel - Dash
    {10552, 0, -49, -1, -13, 0, CT_InternalObjectStyles, -2000063,
     -2000059}, // Thin Pixel - DashDot
    {10906, 0, -57, -1, -10, 0, CT_InternalObjectStyles, -2000071, -2000059}, // Ghost
    {10917, 0, -49, -1, -1, 0, CT_InternalObjectStyles, -2000072, -1},        // Groups
};

constexpr int32_t kObsoleteBuiltInCategoryIds[] = {-2000041, -2000049, -2000050, -2000053,
                                                   -2005000};

constexpr double kDefaultPenScales[] = {1.0 / 12, 1.0 / 24,  1.0 / 48,
                                        1.0 / 96, 1.0 / 192, 1.0 / 384};

// Widths in inches: at 1/12, 1/24, 1/48, 1/96, 1/192 and 1/384, then the annotation width.
constexpr DefaultPenRow kDefaultPenRows[] = {
    {{0.003, 0.003, 0.003, 0.002, 0.001, 0.001}, 0.002}, // 1
    {{0.007, 0.007, 0.007, 0.005, 0.002, 0.001}, 0.005}, // 2
    {{0.012, 0.012, 0.011, 0.008, 0.004, 0.002}, 0.008}, // 3
    {{0.018, 0.018, 0.016, 0.012, 0.006, 0.004}, 0.012}, // 4
    {{0.025, 0.025, 0.022, 0.018, 0.009, 0.006}, 0.018}, // 5
    {{0.035, 0.035, 0.03, 0.025, 0.013, 0.009}, 0.025},  // 6
    {{0.05, 0.05, 0.042, 0.035, 0.018, 0.013}, 0.035},   // 7
    {{0.075, 0.075, 0.06, 0.05, 0.025, 0.018}, 0.05},    // 8
    {{0.1, 0.1, 0.09, 0.075, 0.035, 0.025}, 0.075},      // 9
    {{0.135, 0.135, 0.12, 0.1, 0.05, 0.035}, 0.1},       // 10
    {{0.175, 0.175, 0.155, 0.135, 0.065, 0.05}, 0.135},  // 11
    {{0.225, 0.225, 0.2, 0.175, 0.085, 0.065}, 0.175},   // 12
    {{0.3, 0.3, 0.25, 0.225, 0.11, 0.085}, 0.225},       // 13
    {{0.3, 0.3, 0.3, 0.3, 0.15, 0.11}, 0.3},             // 14
    {{0.4, 0.4, 0.4, 0.4, 0.2, 0.15}, 0.4},              // 15
    {{0.5, 0.5, 0.5, 0.5, 0.25, 0.2}, 0.5},              // 16
};

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// {name, colour, id}
constexpr DefaultColorRow kDefaultColorRows[] = {
    {10422, rgb(0, 255, 0), -38},     // Regeneration Failure
    {10423, rgb(0, 255, 0), -39},     // Regenerated Elements
    {10424, rgb(0, 255, 0), -40},     // Backed Up Elements
    {10425, rgb(0, 127, 0), -41},     // Aligning Line
    {10428, rgb(0, 166, 0), -44},     // Generic Line
    {10574, rgb(225, 0, 255), -58},   // Lines in a Sketch
    {10429, rgb(128, 128, 255), -45}, // Datum Plane
    {10431, rgb(0, 255, 0), -47},     // Suspended Sketch
    {10432, rgb(167, 167, 167), -48}, // Sketch Grid
    {10436, rgb(0, 0, 0), -49},       // Black
    {10437, rgb(0, 0, 255), -50},     // Blue
    {10466, rgb(0, 0, 0), -51},       // Cut Line
    {10376, rgb(255, 0, 0), -52},     // Red
    {10377, rgb(0, 255, 0), -53},     // Green
    {10501, rgb(0, 0, 127), -56},     // Dark Blue
    {10500, rgb(0, 127, 0), -55},     // Dark Green
    {10502, rgb(127, 0, 0), -54},     // Dark Red
    {10543, rgb(127, 127, 127), -57}, // Grey
    {38761, rgb(192, 192, 0), -59},   // Amber
    {38762, rgb(255, 192, 0), -60},   // Orange
};

constexpr DefaultLineSegment dash(double inches) { return {LineSegmentType::Dash, inches}; }
constexpr DefaultLineSegment space(double inches) { return {LineSegmentType::Space, inches}; }
constexpr DefaultLineSegment dot() { return {LineSegmentType::Dot, 0.0}; }

// {name, segment count, segments, id}
constexpr DefaultLineStyleRow kDefaultLineStyleRows[] = {
    {10411, 2, {dash(0.25), space(0.125)}, -16},                         // Long dash
    {10418, 2, {dash(0.125), space(0.125)}, -12},                        // Dash
    {10412, 2, {dash(0.125), space(0.25)}, -17},                         // Loose dash
    {10415, 4, {dash(0.25), space(0.63), dash(0.63), space(0.63)}, -11}, // Center
    {10416,
     6,
     {dash(0.25), space(0.63), dash(0.63), space(0.63), dash(0.63), space(0.63)},
     -15}, // Double dash
    {10417,
     8,
     {dash(0.25), space(0.63), dash(0.63), space(0.63), dash(0.63), space(0.63), dash(0.63),
      space(0.63)},
     -18},                                                          // Triple dash
    {10414, 4, {dash(0.25), space(0.63), dot(), space(0.63)}, -13}, // Dash dot
    {10467,
     6,
     {dash(0.25), space(0.63), dot(), space(0.63), dot(), space(0.63)},
     -19},                                        // Dash dot dot
    {10413, 2, {dot(), space(0.63)}, -14},        // Dot
    {10425, 2, {dash(0.125), space(0.125)}, -20}, // Aligning Line
};

// {name, colour, transparency, glow, smoothness, shininess, texture name, id}
constexpr DefaultMaterialRow kDefaultMaterialRows[] = {
    {10544, -57, 0.0f, false, 0.5f, 64, 0, -10},  // Default
    {10547, -57, 0.0f, false, 0.5f, 64, 0, -11},  // Default Wall
    {10548, -55, 0.0f, false, 0.5f, 64, 0, -12},  // Default Roof
    {38529, -50, 0.75f, false, 0.5f, 64, 0, -13}, // Glass
};

} // namespace

std::span<const BuiltInCategoryRow> builtInCategoryRows() { return kBuiltInCategoryRows; }

const BuiltInCategoryRow* findBuiltInCategoryRow(ElementId id) {
  for (const BuiltInCategoryRow& row : kBuiltInCategoryRows)
    if (row.id == id.asInt()) return &row;
  return nullptr;
}

std::span<const int32_t> obsoleteBuiltInCategoryIds() { return kObsoleteBuiltInCategoryIds; }

bool isObsoleteBuiltInCategoryId(ElementId id) {
  for (int32_t obsolete : kObsoleteBuiltInCategoryIds)
    if (obsolete == id.asInt()) return true;
  return false;
}

std::span<const double> defaultPenScales() { return kDefaultPenScales; }
std::span<const DefaultPenRow> defaultPenRows() { return kDefaultPenRows; }
std::span<const DefaultColorRow> defaultColorRows() { return kDefaultColorRows; }
std::span<const DefaultLineStyleRow> defaultLineStyleRows() { return kDefaultLineStyleRows; }
std::span<const DefaultMaterialRow> defaultMaterialRows() { return kDefaultMaterialRows; }
