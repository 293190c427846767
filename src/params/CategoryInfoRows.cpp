// The rows of the category facts table and the shared parameter sources, written out as the
// system defines them; CategoryUtil builds its table from them once at start-up.

#include "params/CategoryInfoRows.h"

namespace {

// {parameter, source, data type, caption, sample, read-only, unique}
constexpr ParamSourceRow kInstanceSources[] = {
    {-1010106, FST_Instance, PDT_Text, 10852, 1036, false, false}, // Comments
    {-1001203, FST_Instance, PDT_Text, 10853, 1037, false, true},  // Mark
};

// "Type" and "Family" first: they are offered only when asked for.
constexpr ParamSourceRow kTypeSources[] = {
    {-1002001, FST_Type, PDT_Text, 10036, 10036, true, false},      // Type
    {-1002002, FST_Type, PDT_Text, 10012, 10012, true, false},      // Family
    {-1001405, FST_Type, PDT_Text, 10854, 1040, false, true},       // Type Mark
    {-1010103, FST_Type, PDT_Text, 10873, 1041, false, false},      // Description
    {-1010104, FST_Type, PDT_WebAddress, 10874, 1042, true, false}, // URL
    {-1010105, FST_Type, PDT_Text, 10875, 1043, false, false},      // Type Comments
    {-1001205, FST_Type, PDT_Currency, 10611, 1044, false, false},  // Cost
    {-1010108, FST_Type, PDT_Text, 10855, 1045, false, false},      // Manufacturer
    {-1010109, FST_Type, PDT_Text, 10886, 1046, false, false},      // Model
};

// The categories' own sources, by category.
// Plumbing Fixtures
constexpr ParamSourceRow kPlumbingFixturesSources[] = {
    {-1010707, FST_Type, PDT_YesNo, 10871, 10184, false, false},   // Vent Connection
    {-1010706, FST_Type, PDT_YesNo, 10870, 10184, false, false},   // Waste Connection
    {-1010705, FST_Type, PDT_YesNo, 10869, 10184, false, false},   // CW Connection
    {-1010704, FST_Type, PDT_YesNo, 10868, 10184, false, false},   // HW Connection
    {-1010703, FST_Instance, PDT_Text, 10867, 1056, false, false}, // Trap
    {-1010702, FST_Instance, PDT_Text, 10866, 1053, false, false}, // Drain
    {-1010701, FST_Instance, PDT_Text, 10865, 1052, false, false}, // Supply Pipe
    {-1010700, FST_Instance, PDT_Text, 10864, 1051, false, false}, // Supply Fitting
};
// Lighting Fixtures
constexpr ParamSourceRow kLightingFixturesSources[] = {
    {-1010503, FST_Type, PDT_Number, 38766, 38768, false, false},    // Lumens
    {-1010502, FST_Instance, PDT_YesNo, 38767, 10184, false, false}, // Light On
    {-1010501, FST_Type, PDT_Text, 10862, 1050, false, false},       // Lamp
    {-1010500, FST_Type, PDT_Text, 10861, 1048, false, false},       // Wattage
};
// Electrical Equipment
constexpr ParamSourceRow kElectricalEquipmentSources[] = {
    {-1010401, FST_Type, PDT_Text, 10863, 1049, false, false}, // Voltage
    {-1010400, FST_Type, PDT_Text, 10861, 1048, false, false}, // Wattage
};
// Casework
constexpr ParamSourceRow kCaseworkSources[] = {
    {-1010003, FST_Type, PDT_Length, 10858, 1033, false, false},    // Depth
    {-1001301, FST_Type, PDT_Length, 10132, 1033, false, false},    // Width
    {-1001300, FST_Type, PDT_Length, 10134, 1033, false, false},    // Height
    {-1001208, FST_Type, PDT_Finish, 10856, 10856, false, false},   // Finish
    {-1001207, FST_Type, PDT_Material, 10888, 10888, false, false}, // Material
};
// Callouts
constexpr ParamSourceRow kCalloutsSources[] = {
    {-1006602, FST_Instance, PDT_Text, 10566, 1031, true, false}, // Detail number
    {-1006601, FST_Instance, PDT_Text, 10565, 1032, true, false}, // Sheet Number
};
// Viewports
constexpr ParamSourceRow kViewportsSources[] = {
    {-1005204, FST_Instance, PDT_Text, 10316, 1060, true, false},  // View Scale
    {-1005203, FST_Instance, PDT_Text, 10680, 10680, true, false}, // View Name
    {-1005201, FST_Instance, PDT_Text, 10566, 1031, false, false}, // Detail number
};
// Cameras
constexpr ParamSourceRow kCamerasSources[] = {
    {-1006602, FST_Instance, PDT_Text, 10566, 1031, true, false}, // Detail number
    {-1006601, FST_Instance, PDT_Text, 10565, 1032, true, false}, // Sheet Number
};
// Title Blocks
constexpr ParamSourceRow kTitleBlocksSources[] = {
    {-1007405, FST_Instance, PDT_Text, 10625, 1063, false, false},  // Checked By
    {-1007404, FST_Instance, PDT_Text, 120, 1062, false, false},    // Drawn By
    {-1007403, FST_Instance, PDT_Text, 10623, 1061, false, false},  // Date
    {-1007402, FST_Instance, PDT_Text, 119, 1060, false, false},    // Scale
    {-1007401, FST_Instance, PDT_Text, 10565, 1032, false, false},  // Sheet Number
    {-1007400, FST_Instance, PDT_Text, 10564, 10564, false, false}, // Sheet Name
};
// Sections
constexpr ParamSourceRow kSectionsSources[] = {
    {-1006602, FST_Instance, PDT_Text, 10566, 1031, true, false}, // Detail number
    {-1006601, FST_Instance, PDT_Text, 10565, 1032, true, false}, // Sheet Number
};
// Panels
constexpr ParamSourceRow kPanelsSources[] = {
    {-1010301, FST_Instance, PDT_Length, 10132, 1033, true, false}, // Width
    {-1010300, FST_Instance, PDT_Length, 10134, 1033, true, false}, // Height
    {-1001208, FST_Type, PDT_Finish, 10856, 10856, false, false},   // Finish
    {-1001207, FST_Type, PDT_Material, 10888, 10888, false, false}, // Material
};
// Rooms
constexpr ParamSourceRow kRoomsSources[] = {
    {-1007101, FST_Instance, PDT_Text, 10599, 1059, true, false},     // Floor
    {-1006909, FST_Instance, PDT_Text, 10606, 10606, false, false},   // Occupancy
    {-1006907, FST_Instance, PDT_Text, 10604, 10604, false, false},   // Department
    {-1006906, FST_Instance, PDT_Finish, 10603, 10603, false, false}, // Base finish
    {-1006905, FST_Instance, PDT_Finish, 10602, 10602, false, false}, // Ceiling finish
    {-1006904, FST_Instance, PDT_Finish, 10601, 10601, false, false}, // Wall finish
    {-1006903, FST_Instance, PDT_Finish, 10600, 10600, false, false}, // Floor finish
    {-1006902, FST_Instance, PDT_Number, 10659, 1058, true, false},   // Room area
    {-1006901, FST_Instance, PDT_Text, 10572, 1057, false, true},     // Room number
    {-1006900, FST_Instance, PDT_Text, 10571, 10571, false, false},   // Room name
};
// Doors
constexpr ParamSourceRow kDoorsSources[] = {
    {-1001302, FST_Type, PDT_Length, 10137, 1033, false, false},        // Thickness
    {-1001301, FST_Type, PDT_Length, 10132, 1033, false, false},        // Width
    {-1001300, FST_Type, PDT_Length, 10134, 1033, false, false},        // Height
    {-1001210, FST_Instance, PDT_Material, 10860, 10860, false, false}, // Frame Material
    {-1001209, FST_Instance, PDT_Text, 10857, 1047, false, false},      // Frame Type
    {-1001208, FST_Instance, PDT_Finish, 10856, 10856, false, false},   // Finish
    {-1001207, FST_Type, PDT_Material, 10888, 10888, false, false},     // Material
    {-1001206, FST_Type, PDT_Text, 10859, 1035, false, false},          // Fire Rating
    {-1001203, FST_Instance, PDT_Text, 10853, 1034, false, true},       // Mark
};
// Windows
constexpr ParamSourceRow kWindowsSources[] = {
    {-1001301, FST_Type, PDT_Length, 10132, 1033, false, false},    // Width
    {-1001300, FST_Type, PDT_Length, 10134, 1033, false, false},    // Height
    {-1001207, FST_Type, PDT_Material, 10888, 10888, false, false}, // Material
};

// {category, object type, scheduleable, legendable, family-based, in-place family, tag type,
//  tag category, has attributes, discipline, building system, own sources}
constexpr CategoryInfoRow kCategoryInfoRows[] = {
    {-2001350,
     OT_Model,
     true,
     true,
     true,
     false,
     TT_OwnTags,
     -2005014,
     true,
     L"Q",
     L"",
     {}}, // Specialty Equipment
    {-2001340,
     OT_Model,
     false,
     false,
     false,
     false,
     TT_None,
     -1,
     false,
     L"C",
     L"Site",
     {}}, // Topography
    {-2001320,
     OT_Model,
     true,
     false,
     true,
     false,
     TT_OwnTags,
     -2005015,
     true,
     L"S",
     L"Structural",
     {}}, // Structural Framing
    {-2001300,
     OT_Model,
     false,
     false,
     false,
     false,
     TT_None,
     -1,
     false,
     L"S",
     L"Structural",
     {}}, // Structural Foundation
    {-2001260, OT_Model, false, true, true, false, TT_None, -1, true, L"C", L"Site", {}}, // Site
    {-2001240,
     OT_Model,
     false,
     false,
     false,
     false,
     TT_None,
     -1,
     false,
     L"C",
     L"Site",
     {}}, // Sewer
    {-2001220,
     OT_Model,
     false,
     false,
     false,
     false,
     TT_None,
     -1,
     false,
     L"C",
     L"Site",
     {}}, // Roads
    {-2001200,
     OT_Model,
     false,
     false,
     false,
     false,
     TT_None,
     -1,
     false,
     L"C",
     L"Site",
     {}}, // Property
    {-2001180,
     OT_Model,
     false,
     false,
     false,
     false,
     TT_None,
     -1,
     false,
     L"A",
     L"Site",
     {}}, // Parking
    {-2001160, OT_Model, true, true, true, false, TT_OwnTags, -2005010, true, L"P", L"",
     kPlumbingFixturesSources}, // Plumbing Fixtures
    {-2001140,
     OT_Model,
     true,
     true,
     true,
     false,
     TT_OwnTags,
     -2005009,
     true,
     L"M",
     L"",
     {}}, // Mechanical Equipment
    {-2001120, OT_Model, true, true, true, false, TT_OwnTags, -2005008, true, L"A",
     L"General Building", kLightingFixturesSources}, // Lighting Fixtures
    {-2001100,
     OT_Model,
     true,
     true,
     true,
     false,
     TT_OwnTags,
     -2005007,
     true,
     L"A",
     L"Interiors",
     {}}, // Furniture Systems
    {-2001060,
     OT_Model,
     true,
     true,
     true,
     false,
     TT_OwnTags,
     -2005004,
     true,
     L"E",
     L"",
     {}}, // Electrical Fixtures
    {-2001040, OT_Model, true, true, true, false, TT_OwnTags, -2005003, true, L"E", L"",
     kElectricalEquipmentSources}, // Electrical Equipment
    {-2001000, OT_Model, true, false, true, false, TT_OwnTags, -2005001, true, L"A",
     L"General Building", kCaseworkSources}, // Casework
    {-2000537, OT_Annotation, false, false, false, false, TT_Dedicated, -2000538, true, L"", L"",
     kCalloutsSources}, // Callouts
    {-2000510, OT_Annotation, false, false, false, false, TT_Dedicated, -2000515, true, L"", L"",
     kViewportsSources}, // Viewports
    {-2000500, OT_Model, false, false, false, false, TT_None, -1, false, L"A", L"General Building",
     kCamerasSources}, // Cameras
    {-2000280, OT_Annotation, false, false, false, false, TT_Dedicated, -2000280, true, L"", L"",
     kTitleBlocksSources}, // Title Blocks
    {-2000200, OT_Annotation, false, false, false, false, TT_Dedicated, -2000400, true, L"", L"",
     kSectionsSources}, // Sections
    {-2000176,
     OT_Model,
     false,
     false,
     false,
     false,
     TT_None,
     -1,
     true,
     L"A",
     L"General Building",
     {}}, // Baluster/Rail
    {-2000175,
     OT_Model,
     false,
     false,
     false,
     false,
     TT_None,
     -1,
     true,
     L"A",
     L"General Building",
     {}}, // Railing
    {-2000171,
     OT_Model,
     false,
     false,
     false,
     false,
     TT_None,
     -1,
     true,
     L"A",
     L"General Building",
     {}}, // Curtain Wall Mullions
    {-2000170, OT_Model, true, true, true, false, TT_OwnTags, -2005012, true, L"A",
     L"General Building", kPanelsSources}, // Panels
    {-2000160, OT_Model, true, false, false, false, TT_Dedicated, -2000480, false, L"A",
     L"General Building", kRoomsSources}, // Rooms
    {-2000151,
     OT_Model,
     false,
     false,
     true,
     false,
     TT_OwnTags,
     -2005013,
     true,
     L"A",
     L"General Building",
     {}}, // Generic Model
    {-2000120,
     OT_Model,
     false,
     true,
     false,
     false,
     TT_None,
     -1,
     true,
     L"A",
     L"General Building",
     {}}, // Stairs
    {-2000100,
     OT_Model,
     false,
     false,
     true,
     false,
     TT_None,
     -1,
     true,
     L"A",
     L"General Building",
     {}}, // Columns
    {-2000080,
     OT_Model,
     true,
     true,
     true,
     false,
     TT_OwnTags,
     -2005006,
     true,
     L"A",
     L"Interiors",
     {}}, // Furniture
    {-2000051,
     OT_Model,
     false,
     false,
     false,
     false,
     TT_None,
     -1,
     false,
     L"A",
     L"General Building",
     {}}, // Lines
    {-2000038,
     OT_Model,
     false,
     true,
     false,
     false,
     TT_OwnTags,
     -2005002,
     true,
     L"A",
     L"General Building",
     {}}, // Ceilings
    {-2000035,
     OT_Model,
     false,
     true,
     false,
     true,
     TT_None,
     -1,
     true,
     L"A",
     L"General Building",
     {}}, // Roofs
    {-2000032,
     OT_Model,
     false,
     true,
     false,
     true,
     TT_None,
     -1,
     true,
     L"A",
     L"Structural",
     {}}, // Floors
    {-2000023, OT_Model, true, false, true, false, TT_Dedicated, -2000460, true, L"A",
     L"General Building", kDoorsSources}, // Doors
    {-2000014, OT_Model, true, true, true, false, TT_Dedicated, -2000450, true, L"A",
     L"General Building", kWindowsSources}, // Windows
    {-2000011,
     OT_Model,
     false,
     true,
     false,
     true,
     TT_OwnTags,
     -2005011,
     true,
     L"A",
     L"General Building",
     {}}, // Walls
};

} // namespace

std::span<const ParamSourceRow> instanceParamSourceRows() { return kInstanceSources; }
std::span<const ParamSourceRow> typeParamSourceRows() { return kTypeSources; }
std::span<const CategoryInfoRow> categoryInfoRows() { return kCategoryInfoRows; }
