/// \file ImportSymbol.h
/// Imported drawings as symbols: a master for the whole file and a slave for each block,
/// holding the file's raw entities until regeneration has made their geometry and graphics
/// once, with the master's tables of layer categories, line styles and blocks.
#pragma once

#include "kelgar/CurveLoop.h"
#include "ondrix/EntityInfo.h"
#include "params/Symbol.h"
#include "regen/GeomStep.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"
#include "views/ImportedDrawing.h"
#include "vospin/StyleIds.h"

#include <utility>
#include <vector>

struct ImportReturnData;
class ADocument;
class DBView;
class GNode;
class GText;
class ObjectStyleId;
class Geometry;
class RegenHelper;
class StyleSettings;

/// The description of one import, kept by the placed instance so that a link can reload.
class ImportFileData {
  DECLARE_VALUE_CLASS(ImportFileData)
public:
  ImportFileData() = default;

  ElementId getDBDrawingId() const { return m_dbDrawingId; }
  ElementId getSymbolId() const { return m_symbolId; }
  int32_t getFileType() const { return m_fileType; }
  const AString& getFullName() const { return m_fullName; }
  const AString& getFileNameOnly() const { return m_fileNameOnly; }
  void setDBDrawingId(ElementId id) { m_dbDrawingId = id; }
  void setSymbolId(ElementId id) { m_symbolId = id; }
  void setFileType(int32_t type) { m_fileType = type; }
  void setFullName(const AString& name) { m_fullName = name; }
  void setFileNameOnly(const AString& name) { m_fileNameOnly = name; }

private:
  ElementId m_dbDrawingId;
  ElementId m_symbolId;
  int32_t m_fileType = 0;
  AString m_fullName;
  AString m_fileNameOnly;
};

class ImportSymbol : public Symbol, public ImportedDrawing {
  DECLARE_SERIAL(ImportSymbol)
public:
  ImportSymbol();
  explicit ImportSymbol(const ControlledDocAccess& access);
  ImportSymbol(const ControlledDocAccess& access, const AString& name);
  ~ImportSymbol() override;

  // --- the element's operations ----------------------------------------------------------
  ElementId getMasterSymbolId() const override { return m_masterSymbolId; }
  ElementId getCategoryId() const override { return m_categoryId; }
  const RegenHelper* getRegenHelper() const override;
  RegenHelper* getRegenHelper() override;
  /// With an array: the finish atoms of the symbols this one depends on. Without: adds the
  /// graphics made from the entities.
  Err finishOrGetParents(Arr<Atom>* parents) override;
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                          qel::Set<ElementId>* referenced) override;
  AString& getFamilyName(AString* name) const override;
  /// A symbol of a file whose master is another symbol.
  bool isASlave() const override;

  bool isImportedDrawingMaster() const override { return false; }
  ElementId getImportedDrawingViewId() const override { return m_dbViewId; }
  ElementId getImportedDrawingCategoryId() const override { return getCategoryId(); }

  /// Marks the symbol's graphics as coming from a linked file, and back.
  virtual void linkSymbol();
  virtual void unlinkSymbol();

  const Arr<EntityInfo>& getEntities() const { return m_entities; }
  ElementId getDBViewId() const { return m_dbViewId; }
  bool getVirginGeom() const { return m_virginGeom; }
  bool getVirginData() const { return m_virginData; }
  void setCategoryId(ElementId id);
  /// Makes the enclosing blocks (all but the last set) depend on this symbol and this one
  /// on what it inserts (the last set); then the geometry step and the atoms that make the
  /// geometry and graphics at the next regeneration.
  void postImportTouch(Arr<qel::Set<ElementId>>* blockSets);

  // --- for the import and the graphics ---------------------------------------------------
  /// Loads the open file into this symbol, which becomes a master, with a slave per block.
  /// ErrFailure (with nothing split) when the file's blocks are not balanced.
  Err import(ADocument* doc, ElementId view, ImportReturnData* returnData);
  /// Turns the block definitions of the master's entities into slaves.
  Err extractSubSymbols(ADocument* doc, Arr<qel::Set<ElementId>>* blockSets);
  ImportSymbol* createSubSymbol(ADocument* doc, const Arr<EntityInfo>& entities);
  void reset(bool all);
  void clearData(bool all);
  const ImportSymbol* getMasterSymbol() const;
  ImportSymbol* getMasterSymbol();
  void setDBViewId(ElementId id);
  void setMasterSymbolId(ElementId id);
  void setVirginData(bool virgin);
  void setVirginGeom(bool virgin);
  const qel::Set<ElementId>& getParentSet() const { return m_parentIdSet; }
  qel::Set<ElementId>& getParentSetForWrite();
  Arr<EntityInfo>& getEntitiesForWrite();
  const Arr<ElementId>& getLayerCategoryIds() const;
  Arr<ElementId>& getLayerCategoryIdsForWrite();
  const Arr<LineStyleId>& getLineStyles() const;
  Arr<LineStyleId>& getLineStylesForWrite();
  const Arr<int32_t>& getSymbolMapInt() const;
  Arr<int32_t>& getSymbolMapIntForWrite();
  const Arr<ElementId>& getSymbolMapElemId() const;
  Arr<ElementId>& getSymbolMapElemIdForWrite();
  /// The slave made for a block number, or the invalid id.
  ElementId getSymbolIdForBlock(int block) const;
  /// The category of a layer index (the invalid id outside the table).
  ElementId getCategoryIdForLayer(int layer) const;
  LineStyleId getLineStyleForEntity(int index) const;

  /// Gives every text its colour id and font (once per symbol: the texts of a block are
  /// prepared with their block, however often it is inserted).
  void createFontInformation(StyleSettings* styles);
  /// The geometry step's work (hatches, solids and extruded arcs); always ErrSuccess.
  Err generateImportSymbolGeom(int* messageId, qel::Set<ElementId>* ids);
  /// The graphics of the entities, grouped by layer, on the element's base graphics.
  GRep* generateImportSymbolGRep();

private:
  void createFontInformationOnce(StyleSettings* styles, qel::Set<ElementId>* done);
  void postRead(uint32_t version);
  void convertOldParentIds(Arr<ElementId>& ids);
  void convertOldLayerObjectStyles(Arr<ObjectStyleId>& styles);
  void convertOldObjectStyleId(ObjectStyleId& style);

  ElementId m_masterSymbolId;
  ElementId m_dbViewId;
  Arr<int32_t> m_subSymbolMapInt;
  Arr<ElementId> m_subSymbolMapElemId;
  qel::Set<ElementId> m_parentIdSet;
  Arr<EntityInfo> m_entities;
  Arr<ElementId> m_layerCategoryIds;
  Arr<LineStyleId> m_lineStyles;
  bool m_virginData = true;
  bool m_virginGeom = true;
  ElementId m_categoryId;
};

class SlaveImportSymbol : public ImportSymbol {
  DECLARE_SERIAL(SlaveImportSymbol)
public:
  SlaveImportSymbol() = default;
  explicit SlaveImportSymbol(const ControlledDocAccess& access) : ImportSymbol(access) {}
  SlaveImportSymbol(const ControlledDocAccess& access, const AString& name)
      : ImportSymbol(access, name) {}
  ~SlaveImportSymbol() override;
};

class MasterImportSymbol : public ImportSymbol {
  DECLARE_SERIAL(MasterImportSymbol)
public:
  MasterImportSymbol() = default;
  explicit MasterImportSymbol(const ControlledDocAccess& access) : ImportSymbol(access) {}
  MasterImportSymbol(const ControlledDocAccess& access, const AString& name)
      : ImportSymbol(access, name) {}

  bool isImportedDrawingMaster() const override { return true; }
  /// Empties the master for a reload, keeping the view it belongs to; with a document its
  /// slaves are deleted first.
  void resetMaster(ADocument* doc);
  /// The master and every symbol it depends on.
  void linkSymbol() override;
  void unlinkSymbol() override;

private:
  void eraseSlaveSymbols(ADocument* doc);
};

/// The one geometry step of an import symbol.
class ImportSymbolBaseGStep : public GeomStep {
  DECLARE_SERIAL(ImportSymbolBaseGStep)
public:
  ImportSymbolBaseGStep() = default;
  explicit ImportSymbolBaseGStep(Element* element) : GeomStep(element) {}
  GStepType getGStepType() const override { return GStepBRepForm; }
  Err generateGeometry(Element* element, Arr<EdgeLoop*>* newLoops) override;
};

/// The pieces an imported arc from `start` to `end` (radians) is drawn in: halves while
/// what is left is nearly a full turn, the piece ending at `end` first, then the others by
/// increasing angle. Nothing for equal or non-finite angles.
std::vector<std::pair<double, double>> splitImportArc(double start, double end);
/// The triangle mesh of a polyface entity; a face naming a vertex the entity lacks is left
/// out with a developer warning.
Owner<GNode> makeImportMesh(const EntityInfo& entity);
/// The boundary loops of a hatch or solid from its sub-entities, each counter-clockwise
/// about `normal`, the curves tagged 0, 1, 2, ... across the loops and in `category`. A join
/// mark bridges the gap to the next piece (or, last in a loop, closes it) with a line.
/// Empty when the first loop has no curves; a later loop without curves ends the list.
std::vector<CurveLoop> makeImportFaceLoops(const EntityInfo& entity, const Vec3& normal,
                                           ElementId category);
/// The outlines of an import's faces as graphics: the boundary curves and hatch lines of
/// its flat faces, the two ends and sides of its swept ones, each in its face's category.
Owner<GNode> makeFaceOutlines(const Geometry* geometry);
/// How the transform given with a text entity applies: not at all, or to place an instance
/// (or its symbol) of the text's drawing.
enum TrfHint : int32_t { TrfHintNone = 0, TrfHintInstance = 1, TrfHintSymbol = 2 };

/// A text entity as a graphics text (owned by the caller, through `text`) and/or a text
/// note element of the building module (through `element`), in the font of the document's
/// font table for its font name, colour and size times the view's scale. With hint 1 or 2
/// its position is placed by `trf`. Without the module's text-note functions, or when
/// they make nothing, no element is made (a developer warning says so).
void createTextFromEntityInfo(const EntityInfo& entity, ADocument* doc, DBView* view,
                              Arr<ElementId>* created, AString name, const Trf& trf, TrfHint hint,
                              GText** text, Element** element);
/// The document colour made for a colour index of the exchange format ("Color r-g-b").
ColorId importColorFromIndex(StyleSettings* styles, int index);
