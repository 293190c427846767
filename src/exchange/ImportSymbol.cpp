// Imported drawing symbols: the split of a file's blocks into slaves, the tables the master
// keeps for all symbols of its file, linking, deletion, storage and the once-only
// regeneration of geometry and graphics from the raw entities.

#include "exchange/ImportSymbol.h"

#include "model/ADocument.h"
#include "model/DependencySets.h"
#include "ondrix/DxfImport.h"
#include "regen/RegenHelper.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "vospin/GFilter.h"
#include "vospin/GLinkFilter.h"
#include "vospin/GRep.h"
#include "vospin/ObjectStyleId.h"

IMPLEMENT_VALUE_CLASS(ImportFileData)

ADDTable ImportFileData::describe() {
  return ADDTable(1)
      .field<&ImportFileData::m_dbDrawingId>("m_dbDrawingId")
      .field<&ImportFileData::m_symbolId>("m_symbolId")
      .field<&ImportFileData::m_fileType>("m_fileType", IFT_DxfR14, IFT_Dwg2000)
      .field<&ImportFileData::m_fullName>("m_fullName")
      .field<&ImportFileData::m_fileNameOnly>("m_fileNameOnly");
}

namespace {

/// Once the geometry exists, nothing of the symbol regenerates again.
class ImportSymbolRegenHelper : public RegenHelper {
public:
  explicit ImportSymbolRegenHelper(ImportSymbol* symbol) : RegenHelper(symbol), m_symbol(symbol) {}
  // The flag is read from the symbol at each question and the atom is ignored, so clearing the
  // flag stops geometry and graphics alike, and setting it again allows both.
  bool shouldRegen(const Atom&) const override { return m_symbol->getVirginGeom(); }

private:
  const ImportSymbol* m_symbol;
};

} // namespace

IMPLEMENT_SERIAL(ImportSymbol, Symbol)

ADDTable ImportSymbol::describe() {
  // The oldField entries name data stored in earlier forms; each goes to a converter that fills
  // the current field, such as the m_parentIds list into m_parentIdSet.
  return ADDTable(7)
      .field<&ImportSymbol::m_entities>("m_entities")
      .field<&ImportSymbol::m_layerCategoryIds>("m_layerCategoryIds")
      .field<&ImportSymbol::m_lineStyles>("m_lineStyles")
      .field<&ImportSymbol::m_parentIdSet>("m_parentIdSet")
      .field<&ImportSymbol::m_subSymbolMapInt>("m_subSymbolMapInt")
      .field<&ImportSymbol::m_subSymbolMapElemId>("m_subSymbolMapElemId")
      .field<&ImportSymbol::m_masterSymbolId>("m_masterSymbolId")
      .field<&ImportSymbol::m_dbViewId>("m_dbViewId")
      .field<&ImportSymbol::m_categoryId>("m_categoryId")
      .field<&ImportSymbol::m_virginData>("m_virginData")
      .field<&ImportSymbol::m_virginGeom>("m_virginGeom")
      .oldField<&ImportSymbol::convertOldParentIds>("m_parentIds")
      .oldField<&ImportSymbol::convertOldLayerObjectStyles>("m_layerObjectStyles")
      .oldField<&ImportSymbol::convertOldObjectStyleId>("m_objectStyleId")
      .postRead<&ImportSymbol::postRead>();
}

// Every constructor goes through reset, so a new symbol starts with both virgin flags set and with
// no master, view or category.
ImportSymbol::ImportSymbol() { reset(false); }

ImportSymbol::ImportSymbol(const ControlledDocAccess& access) : Symbol(access) { reset(false); }

ImportSymbol::ImportSymbol(const ControlledDocAccess& access, const AString& name)
    : Symbol(access) {
  setName(name);
  reset(false);
}

ImportSymbol::~ImportSymbol() = default;

void ImportSymbol::postRead(uint32_t version) {
  // Before version 3 the view of the import was the element's owner view.
  if (version < 3) {
    m_dbViewId = getSpecificDBViewId();
    setSpecificDBViewId(ElementId());
  }
  // Both block maps run in step.
  if (m_subSymbolMapInt.size() != m_subSymbolMapElemId.size())
    throw Archive::Exception("an import symbol's block maps differ in length");
}

// Older data kept the parents as a list, and object styles where categories are now.
void ImportSymbol::convertOldParentIds(Arr<ElementId>& ids) {
  for (ElementId id : ids) m_parentIdSet.insert(id);
}

void ImportSymbol::convertOldLayerObjectStyles(Arr<ObjectStyleId>& styles) {
  // Only the file's master holds the layers' table.
  if (!dynamic_cast<MasterImportSymbol*>(this)) return;
  m_layerCategoryIds.clear();
  // One category is appended per style, in order, because getCategoryIdForLayer uses the layer
  // number as the index into this table.
  for (ObjectStyleId style : styles) m_layerCategoryIds.append(categoryIdFromObjectStyleId(style));
}

void ImportSymbol::convertOldObjectStyleId(ObjectStyleId& style) {
  m_categoryId = categoryIdFromObjectStyleId(style);
}

const RegenHelper* ImportSymbol::getRegenHelper() const {
  return const_cast<ImportSymbol*>(this)->getRegenHelper();
}

RegenHelper* ImportSymbol::getRegenHelper() {
  // Made at the first request and kept for later ones; the const overload casts its way here so
  // that both share one helper.
  if (!m_pRegenHelper) m_pRegenHelper.reset(new ImportSymbolRegenHelper(this));
  return m_pRegenHelper.get();
}

AString& ImportSymbol::getFamilyName(AString* name) const {
  *name = AString::loadString(33258);
  return *name;
}

// A file's master names itself as master. Symbol 20 with master 20 is no slave, symbol 21 with
// master 20 is one, and a symbol without a master is none either.
bool ImportSymbol::isASlave() const {
  return m_masterSymbolId.isValid() && m_masterSymbolId != id();
}

// --- accessors -------------------------------------------------------------------------

void ImportSymbol::setCategoryId(ElementId id) {
  // The setters and the ForWrite accessors call preTouchElement before anything changes; a new
  // writer has to keep that order.
  preTouchElement();
  m_categoryId = id;
}
void ImportSymbol::setDBViewId(ElementId id) {
  preTouchElement();
  m_dbViewId = id;
}
void ImportSymbol::setMasterSymbolId(ElementId id) {
  preTouchElement();
  m_masterSymbolId = id;
}
void ImportSymbol::setVirginData(bool virgin) {
  preTouchElement();
  m_virginData = virgin;
}
void ImportSymbol::setVirginGeom(bool virgin) {
  preTouchElement();
  m_virginGeom = virgin;
}
qel::Set<ElementId>& ImportSymbol::getParentSetForWrite() {
  preTouchElement();
  return m_parentIdSet;
}
Arr<EntityInfo>& ImportSymbol::getEntitiesForWrite() {
  preTouchElement();
  return m_entities;
}

const ImportSymbol* ImportSymbol::getMasterSymbol() const {
  return const_cast<ImportSymbol*>(this)->getMasterSymbol();
}

ImportSymbol* ImportSymbol::getMasterSymbol() {
  // The symbol's own id is answered without a lookup. Otherwise the result is null when the master
  // is gone or is not an import symbol, and callers must test for that.
  if (m_masterSymbolId == id()) return this;
  return dynamic_cast<ImportSymbol*>(getOtherElement(m_masterSymbolId));
}

namespace {
// The symbol whose tables serve this one: its master, walking up while it is a slave. A
// slave whose master is gone uses its own (empty) tables.
template <class S> S* tableHolder(S* symbol) {
  // From slave 21 with master 20 the walk takes one step and ends, since 20 is its own master. The
  // test inside the loop ends it at a missing master.
  while (symbol->isASlave()) {
    S* master = symbol->getMasterSymbol();
    if (!master || master == symbol) break;
    symbol = master;
  }
  return symbol;
}
} // namespace

const Arr<ElementId>& ImportSymbol::getLayerCategoryIds() const {
  return tableHolder(this)->m_layerCategoryIds;
}
const Arr<LineStyleId>& ImportSymbol::getLineStyles() const {
  return tableHolder(this)->m_lineStyles;
}
const Arr<int32_t>& ImportSymbol::getSymbolMapInt() const {
  return tableHolder(this)->m_subSymbolMapInt;
}
const Arr<ElementId>& ImportSymbol::getSymbolMapElemId() const {
  return tableHolder(this)->m_subSymbolMapElemId;
}

Arr<ElementId>& ImportSymbol::getLayerCategoryIdsForWrite() {
  ImportSymbol* holder = tableHolder(this);
  // The holder is touched rather than this symbol, because a write made through a slave changes
  // the master's table.
  holder->preTouchElement();
  return holder->m_layerCategoryIds;
}
Arr<LineStyleId>& ImportSymbol::getLineStylesForWrite() {
  ImportSymbol* holder = tableHolder(this);
  holder->preTouchElement();
  return holder->m_lineStyles;
}
Arr<int32_t>& ImportSymbol::getSymbolMapIntForWrite() {
  ImportSymbol* holder = tableHolder(this);
  holder->preTouchElement();
  return holder->m_subSymbolMapInt;
}
Arr<ElementId>& ImportSymbol::getSymbolMapElemIdForWrite() {
  ImportSymbol* holder = tableHolder(this);
  holder->preTouchElement();
  return holder->m_subSymbolMapElemId;
}

ElementId ImportSymbol::getSymbolIdForBlock(int block) const {
  const Arr<int32_t>& numbers = getSymbolMapInt();
  const Arr<ElementId>& ids = getSymbolMapElemId();
  // The first match wins if a block number occurs twice, and an unknown number gives an invalid
  // id.
  for (int i = 0; i < numbers.size() && i < ids.size(); ++i)
    if (numbers[i] == block) return ids[i];
  return ElementId();
}

ElementId ImportSymbol::getCategoryIdForLayer(int layer) const {
  const Arr<ElementId>& categories = getLayerCategoryIds();
  return layer >= 0 && layer < categories.size() ? categories[layer] : ElementId();
}

LineStyleId ImportSymbol::getLineStyleForEntity(int index) const {
  const Arr<LineStyleId>& styles = getLineStyles();
  // An index outside the table, a negative one included, gets the fixed id -10.
  return index >= 0 && index < styles.size() ? styles[index] : LineStyleId(-10);
}

// --- import ----------------------------------------------------------------------------

Err ImportSymbol::import(ADocument* doc, ElementId view, ImportReturnData* returnData) {
  Arr<qel::Set<ElementId>> blockSets;
  // The sets form a stack that collects the parents of each symbol under construction. The bottom
  // one belongs to this symbol, and each open block puts its own on top.
  blockSets.append(qel::Set<ElementId>());
  setDBViewId(view);
  // Needed before the split: slaves take over this master id, and naming itself is what makes this
  // symbol the holder of the shared tables. The symbol must therefore already have its id.
  setMasterSymbolId(id());
  importMain(returnData, &getEntitiesForWrite(), true);
  // A failed split returns before anything of this symbol is marked for regeneration.
  if (extractSubSymbols(doc, &blockSets) != ErrSuccess) return ErrFailure;
  postImportTouch(&blockSets);
  return ErrSuccess;
}

Err ImportSymbol::extractSubSymbols(ADocument* doc, Arr<qel::Set<ElementId>>* blockSets) {
  Arr<EntityInfo>& entities = getEntitiesForWrite();
  // The reader hands blocks over balanced; stored or hand-made lists are checked first, so
  // that a broken one is refused before anything is split.
  int depth = 0;
  for (const EntityInfo& e : entities) {
    if (e.getKind() == EntityInfo::kBlockBegin) ++depth;
    // Stopping at the first end without a begin keeps the depth at -1. Counting on, an end
    // followed by a begin would come back to 0 and pass as balanced.
    if (e.getKind() == EntityInfo::kBlockEnd && --depth < 0) break;
  }
  if (depth != 0) {
    dbgWarn(__LINE__, __FILE__, "unbalanced block definitions in an import", "", "");
    return ErrFailure;
  }
  // A stack with one entity list per open block; entities go to the innermost one, which becomes
  // the slave's content at the block's end.
  std::vector<Arr<EntityInfo>> open;
  for (int i = 0; i < entities.size(); ++i) {
    const EntityInfo& e = entities[i];
    switch (e.getKind()) {
    case EntityInfo::kBlockBegin:
      open.emplace_back();
      blockSets->append(qel::Set<ElementId>());
      break;
    case EntityInfo::kBlockEnd: {
      const int n = open.back().size();
      ImportSymbol* slave = createSubSymbol(doc, open.back());
      // Has to run while the block's own set is still on top, as that set supplies the slave's
      // parents. For a block directly in the file the stack is [file, block]: the slave's id goes
      // into the file's set, its parents come from the block's set, and then the block's set is
      // removed.
      slave->postImportTouch(blockSets);
      blockSets->removeAt(blockSets->size() - 1);
      // `e` refers into the list that is cut below, so the block number is read before the
      // removal. From here on inserts can find the block by that number.
      getSymbolMapIntForWrite().append(e.getInt(0));
      getSymbolMapElemIdForWrite().append(slave->id());
      open.pop_back();
      const int begin = i - n - 1;
      // Going from the highest position down keeps the positions still to be removed from
      // shifting.
      for (int k = i; k >= begin; --k) entities.removeAt(k);
      // One before the first removed position, so that the loop's increment lands on the entry
      // that moved up into it.
      i = begin - 1;
      break;
    }
    case EntityInfo::kBlockInsert: {
      const ElementId symbol = getSymbolIdForBlock(e.getInt(0));
      if (!symbol.isValid()) {
        // An insert of a block defined nowhere before it: drawn as nothing.
        dbgWarn(__LINE__, __FILE__, "an insert of an unknown block was dropped", "", "");
      } else {
        // Each open block and the file itself come to depend on the inserted symbol, not just the
        // innermost block.
        for (qel::Set<ElementId>& set : *blockSets) set.insert(symbol);
      }
      if (!open.empty() && symbol.isValid()) open.back().append(e);
      break;
    }
    default:
      if (!open.empty()) open.back().append(e);
    }
  }
  return ErrSuccess;
}

ImportSymbol* ImportSymbol::createSubSymbol(ADocument* doc, const Arr<EntityInfo>& entities) {
  auto* slave = new SlaveImportSymbol(ControlledDocAccess(doc));
  slave->m_dbViewId = m_dbViewId;
  // The master's id is passed on instead of this symbol's, so slaves at every nesting depth point
  // straight at the file's master.
  slave->m_masterSymbolId = getMasterSymbolId();
  slave->m_entities = entities;
  // The slave joins the document before it is returned, since the caller at once uses its id for
  // the parent sets and the block map.
  doc->addElement(slave);
  return slave;
}

void ImportSymbol::postImportTouch(Arr<qel::Set<ElementId>>* blockSets) {
  if (blockSets && !blockSets->isEmpty()) {
    // The last set is this symbol's own; the ones below it belong to the enclosing blocks and the
    // file, which thereby depend on this symbol.
    for (int i = 0; i + 1 < blockSets->size(); ++i) (*blockSets)[i].insert(id());
    for (ElementId parent : (*blockSets)[blockSets->size() - 1])
      if (parent != id()) getParentSetForWrite().insert(parent);
  }
  const OwnerArr<GeomStep>& steps = getGeomSteps().getGList(GStepBRepForm);
  int stepId = -1;
  // A symbol touched again keeps its step, so repeated calls do not pile up steps.
  if (steps.isEmpty()) {
    auto* step = new ImportSymbolBaseGStep(this);
    getGeomStepsForWrite().addGStep(step);
    stepId = step->getId();
  } else {
    stepId = steps[0]->getId();
  }
  // The Finish atom leads to the graphics and the GeomStep atom to the geometry; the regeneration
  // helper lets them run only while the geometry is virgin.
  markAtomTouched(Atom(AtomType::Finish, id(), -1));
  markAtomTouched(Atom(AtomType::GeomStep, id(), stepId));
}

void ImportSymbol::reset(bool all) {
  m_virginGeom = true;
  m_virginData = true;
  // Cleared before clearData runs, which has two effects there: with `all` false the layer and
  // line style tables are kept, and with `all` true the table holder is this symbol itself, never
  // a former master.
  m_masterSymbolId = ElementId();
  m_dbViewId = ElementId();
  m_categoryId = ElementId();
  m_subSymbolMapInt.clear();
  m_subSymbolMapElemId.clear();
  m_parentIdSet.clear();
  clearData(all);
}

void ImportSymbol::clearData(bool all) {
  m_entities.clear();
  // The tables serve the whole file. Called directly with `all` false, a master empties them and a
  // slave leaves them alone; with `all` true even a slave empties its master's.
  if (all || (!isASlave() && m_masterSymbolId.isValid())) {
    ImportSymbol* holder = tableHolder(this);
    holder->m_layerCategoryIds.clear();
    holder->m_lineStyles.clear();
  }
}

void MasterImportSymbol::resetMaster(ADocument* doc) {
  // The slaves are found through the parent set, which reset empties, so they are erased first.
  // Without a document they stay, and so do the layer and line style tables.
  if (doc) eraseSlaveSymbols(doc);
  preTouchElement();
  // The emptied master still belongs to the view it was read into: an unloaded link is
  // read again into that view's drawing, not into whichever drawing comes first.
  const ElementId view = getDBViewId();
  reset(doc != nullptr);
  setDBViewId(view);
}

void MasterImportSymbol::eraseSlaveSymbols(ADocument* doc) {
  Arr<ElementId> ids;
  for (ElementId id : getParentSet()) ids.append(id);
  // The ids are copied out and the set is emptied before the deletion. The set's members are
  // deletion parents of this master, so a master still listing them would count as their child and
  // be deleted along with them.
  getParentSetForWrite().clear();
  if (!ids.isEmpty()) doc->deleteElementsAndChildren(ids);
}

// --- regeneration ----------------------------------------------------------------------

Err ImportSymbolBaseGStep::generateGeometry(Element* element, Arr<EdgeLoop*>*) {
  auto* symbol = dynamic_cast<ImportSymbol*>(element);
  if (!symbol) return ErrSuccess;
  int message = 0;
  qel::Set<ElementId> ids;
  return symbol->generateImportSymbolGeom(&message, &ids);
}

Err ImportSymbol::finishOrGetParents(Arr<Atom>* parents) {
  if (parents) {
    // Finishing waits for the symbols this one inserts, because their Finish atoms are reported as
    // its parents. With a list given, nothing is generated.
    for (ElementId parent : m_parentIdSet) parents->append(Atom(AtomType::Finish, parent, -1));
    return ErrSuccess;
  }
  const bool had = getGRep() != nullptr;
  GRep* rep = generateImportSymbolGRep();
  if (!had && rep) addGRep(rep);
  return ErrSuccess;
}

void ImportSymbol::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                      qel::Set<ElementId>* referenced) {
  Symbol::addDeletionParents(parents, dependencySets, referenced);
  // The view is only reported as referenced, not as a deletion parent. Either output may be null
  // and is then skipped.
  if (m_dbViewId.isValid() && referenced) referenced->insert(m_dbViewId);
  if (parents) {
    // Master and slaves are deletion parents of each other. With master 20 and slaves 21 and 22,
    // deleting 21 takes 20 with it, and 20 takes 22.
    if (getMasterSymbolId().isValid() && getMasterSymbolId() != id())
      parents->insert(getMasterSymbolId());
    for (ElementId parent : m_parentIdSet) parents->insert(parent);
  }
  if (!isASlave() && referenced)
    for (ElementId slave : m_subSymbolMapElemId) referenced->insert(slave);
}

// --- linking ---------------------------------------------------------------------------

namespace {
// Moves each direct child of the symbol's graphics into a node of the other kind of
// filter; children that are already of the wanted kind stay.
template <class From, class To> void refilter(GRep* rep) {
  // The first loop only looks, so graphics already of the wanted kind are left untouched.
  if (!rep) return;
  bool changed = false;
  bool seenPlain = false;
  for (int i = 0; i < rep->getNodeCount(); ++i) {
    GNode* child = rep->getNode(i);
    const bool wanted = dynamic_cast<To*>(child) && !dynamic_cast<From*>(child);
    DBG_ASSERT_MSG(!(wanted && seenPlain),
                   "a marked filter follows a plain one in imported graphics");
    if (!wanted) {
      DBG_ASSERT_MSG(dynamic_cast<From*>(child),
                     "a child of imported graphics that is not a filter");
      seenPlain = true;
      changed = true;
    }
  }
  if (!changed) return;
  const int n = rep->getNodeCount();
  // Each round takes the front node and adds one at the back, so after exactly n rounds the order
  // is restored: a b c becomes b c A, then c A B, then A B C.
  for (int i = 0; i < n; ++i) {
    Owner<GNode> old = rep->takeNode(0);
    if (dynamic_cast<To*>(old.get()) && !dynamic_cast<From*>(old.get())) {
      rep->addNode(std::move(old));
      continue;
    }
    // The cast is unchecked and relies on the child being a filter, as the first loop asserts.
    auto* group = static_cast<GGroup*>(old.get());
    auto* to = new To;
    if (group->getNodeCount() > 0) to->addNode(group->takeNode(0));
    rep->addNode(Owner<GNode>(to));
  }
}
} // namespace

void ImportSymbol::linkSymbol() {
  if (!id().isValid()) return;
  refilter<GFilter, GLinkFilter>(getGRep());
}

void ImportSymbol::unlinkSymbol() {
  if (!id().isValid()) return;
  refilter<GLinkFilter, GFilter>(getGRep());
}

void MasterImportSymbol::linkSymbol() {
  ImportSymbol::linkSymbol();
  // One flat loop reaches nested slaves too, because postImportTouch enters a slave in the set of
  // every enclosing symbol up to the file. Ids that no longer lead to an import symbol are passed
  // over.
  for (ElementId parent : getParentSet())
    if (auto* symbol = dynamic_cast<ImportSymbol*>(getOtherElement(parent))) symbol->linkSymbol();
}

void MasterImportSymbol::unlinkSymbol() {
  ImportSymbol::unlinkSymbol();
  for (ElementId parent : getParentSet())
    if (auto* symbol = dynamic_cast<ImportSymbol*>(getOtherElement(parent))) symbol->unlinkSymbol();
}

// Slaves and masters add no stored fields of their own; what they keep is described by
// ImportSymbol.
IMPLEMENT_SERIAL(SlaveImportSymbol, ImportSymbol)
ADDTable SlaveImportSymbol::describe() { return ADDTable(0); }
SlaveImportSymbol::~SlaveImportSymbol() = default;

IMPLEMENT_SERIAL(MasterImportSymbol, ImportSymbol)
ADDTable MasterImportSymbol::describe() { return ADDTable(0); }

IMPLEMENT_SERIAL(ImportSymbolBaseGStep, GeomStep)
ADDTable ImportSymbolBaseGStep::describe() { return ADDTable(0); }
