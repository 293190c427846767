/// \file DxfImport.h
/// Importing a drawing file as a list of entities: open it for a transform into a view,
/// hand over its entities, line types and layers, close it. Blocks come first, each as a
/// begin entity, its entities and an end entity, every block after the blocks it inserts;
/// then the entities of the model space.
#pragma once

#include "ondrix/EntityInfo.h"
#include "tarnel/AString.h"
#include "tarnel/AUnits.h"
#include "tarnel/Arr.h"
#include "tarnel/Trf.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// The four kinds of exchange file.
enum InterfaceFileType : int32_t {
  IFT_DxfR14 = 0,
  IFT_DwgR14 = 1,
  IFT_Dxf2000 = 2,
  IFT_Dwg2000 = 3,
};

/// What an import hands over beside the entities.
struct ImportReturnData {
  struct Segment {
    int32_t kind = 0; // 0 a dash, 1 a gap, 2 a dot
    double length = 0;
  };
  struct LineType {
    AString name;
    std::vector<Segment> segments;
    double scale = 1.0;
  };
  struct Layer {
    AString name;
    int lineType = -1; // an index of lineTypes, -1 for continuous
    int colorIndex = 7;
  };
  std::vector<LineType> lineTypes;
  std::vector<Layer> layers;
  /// Per layer: whether it is on.
  std::vector<uint8_t> layerVisible;
};

/// Results of importStartLoad.
enum : int {
  kImportOk = 0,
  kImportFailed = 1,
  kImportDataFileMissing = 6,
  kImportR14Beta = -1,
};

/// Opens `fullName` for an import whose entities are placed by `trf`. 0 when the file was
/// read; any other value a failure, whose reason importLastMessage gives.
int importStartLoad(const AString& fullName, const AString& fileNameOnly, InterfaceFileType type,
                    const Trf& trf, bool modelView, UnitsType units);
/// The entities, line types and layers of the open file; nothing when none is open.
void importMain(ImportReturnData* data, Arr<EntityInfo>* entities, bool all);
/// Closes the open file.
void importEndLoad();
/// Why the last importStartLoad failed, and what it dropped from a file it read.
const std::string& importLastMessage();
const std::vector<std::string>& importLastWarnings();
/// The kinds of entity the last file read holds that are not imported, each with how many
/// there are, in the order first met.
const std::vector<std::pair<std::string, int>>& importLastNotImported();

/// A colour index of the exchange format (0 to 255) as red in the low byte, green in the
/// next and blue in the next; an index outside gives white.
unsigned long importConvertACADColorToRGB(int index);

/// A test seam: while set (not 0), importStartLoad reads nothing and answers `result`
/// (6 a missing data file, -1 the beta variant, which then reads the file as usual).
void setImportStartLoadResultForTest(int result);
