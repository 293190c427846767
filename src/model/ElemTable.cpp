// The element table: its records kept in an id-ordered set, adding, replacing and removing
// elements (transient ones give way), the id counter and reserved runs of ids, the histories
// and upgrade keys of elements, and the iterators over the records.

#include "model/ElemTable.h"

#include "family/FamilyBase.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/DocumentHistory.h"
#include "model/DocumentViews.h"
#include "model/Element.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/DisplayInfo.h"
#include "vospin/GRep.h"

#include <algorithm>
#include <limits>
#include <string>

// ---------------------------------------------------------------------------------------
// ElemRec

IMPLEMENT_VALUE_CLASS(ElemRec)

ADDTable ElemRec::describe() {
  return ADDTable(2)
      .field<&ElemRec::m_id>("m_id")
      .field<&ElemRec::m_pElement>("m_pElement")
      .field<&ElemRec::m_pGRep>("m_pGRep")
      .field<&ElemRec::m_history>("m_history")
      .postRead<&ElemRec::postRead>();
}

ElemRec::ElemRec() : ElemRec(ElementId()) {}

// The new record is its own origin and carries default episodes; internalAddElement puts in real
// ones when it has a document.
ElemRec::ElemRec(ElementId id) : m_id(id), m_history(id, EpisodeId(), EpisodeId()) {}

ElemRec::ElemRec(ElemRec&& other) noexcept = default;
ElemRec& ElemRec::operator=(ElemRec&& other) noexcept = default;
ElemRec::~ElemRec() = default;

void ElemRec::setElement(Element* element) {
  // Takes ownership. The test keeps the record from being reset to the very element it already
  // owns.
  if (element != m_pElement.get()) m_pElement.reset(element);
}

void ElemRec::setGRep(GRep* grep) {
  if (grep != m_pGRep.get()) m_pGRep.reset(grep);
}

// The caller becomes the owner; the record stays in the table without an element, which is why
// walks test getElement() before using it.
Element* ElemRec::relinquishElement() { return m_pElement.release(); }
GRep* ElemRec::relinquishGRep() { return m_pGRep.release(); }

void ElemRec::postRead(uint32_t storedVersion) {
  // Records before version 2 had no history: the element was made under its own id, in the
  // document's first episode.
  if (storedVersion < 2 && !m_history.m_originalId.isValid())
    m_history = ElementHistory(m_id, EpisodeId(0), EpisodeId(0));
}

// ---------------------------------------------------------------------------------------
// ElemRecSet

namespace {
// Squeezing the empty slots costs a pass over the array: done only when they are many.
constexpr size_t kMinEmptySlotsToSqueeze = 1024;
} // namespace

// Gives the index of the first slot whose id is not below `id`, or the slot count when there is
// none. Empty slots count too, as they keep their id and their place in the order.
size_t ElemRecSet::lowerBound(ElementId id) const {
  // New ids go at the end: answer the common look-ups of the last id and beyond at once.
  if (m_slots.empty() || m_slots.back().id < id) return m_slots.size();
  // Ids come from a counter, and removal leaves slots in place: in most tables an id sits at
  // its distance from the first one.
  int64_t guess = int64_t(id.asInt()) - int64_t(m_slots.front().id.asInt());
  // With slots 100, 101, 102, 103, id 102 gives guess 2 and is found at once. With slots 100, 101,
  // 105, id 105 gives guess 5, which is out of range, and the binary search finds index 2. The
  // 64-bit subtraction cannot overflow for ids far apart.
  if (guess >= 0 && guess < int64_t(m_slots.size()) && m_slots[size_t(guess)].id == id)
    return size_t(guess);
  auto it = std::lower_bound(m_slots.begin(), m_slots.end(), id,
                             [](const Slot& s, ElementId key) { return s.id < key; });
  return static_cast<size_t>(it - m_slots.begin());
}

// Null both for an unknown id and for a slot whose record was erased. Records live on the heap
// apart from their slots, so the pointer stays good when slots move, until that record itself is
// erased.
ElemRec* ElemRecSet::find(ElementId id) const {
  size_t i = lowerBound(id);
  if (i < m_slots.size() && m_slots[i].id == id) return m_slots[i].rec.get();
  return nullptr;
}

ElemRec& ElemRecSet::findOrInsert(ElementId id, bool* inserted) {
  size_t i = lowerBound(id);
  if (inserted) *inserted = false;
  if (i < m_slots.size() && m_slots[i].id == id) {
    Slot& slot = m_slots[i];
    // An erased id gets its old slot back. No slot moves, so the generation stays and cursors keep
    // their index.
    if (!slot.rec) {
      slot.rec = std::make_unique<ElemRec>(id);
      ++m_count;
      if (inserted) *inserted = true;
    }
    return *slot.rec;
  }
  // An insertion at the end needs no new generation: cursors hold an index, not an iterator, so
  // even a reallocation of the array leaves them right.
  if (i != m_slots.size()) ++m_generation; // the slots after it move on by one
  auto it = m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(i),
                           Slot{id, std::make_unique<ElemRec>(id)});
  ++m_count;
  if (inserted) *inserted = true;
  return *it->rec;
}

// Answers false, with `record` not moved from, when the id already has a record. Otherwise the
// contents move into a new heap record, and pointers to the old one do not follow.
bool ElemRecSet::insert(ElemRec&& record) {
  ElementId id = record.id();
  size_t i = lowerBound(id);
  if (i < m_slots.size() && m_slots[i].id == id) {
    if (m_slots[i].rec) return false;
    m_slots[i].rec = std::make_unique<ElemRec>(std::move(record));
  } else {
    if (i != m_slots.size()) ++m_generation;
    m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(i),
                   Slot{id, std::make_unique<ElemRec>(std::move(record))});
  }
  ++m_count;
  return true;
}

bool ElemRecSet::erase(ElementId id) {
  size_t i = lowerBound(id);
  if (i >= m_slots.size() || m_slots[i].id != id || !m_slots[i].rec) return false;
  // The slot stays with its id and no record, so the indices of cursors and the distance guess in
  // lowerBound go on working. Only a squeeze takes the slot away.
  m_slots[i].rec.reset();
  --m_count;
  compactIfSparse();
  return true;
}

void ElemRecSet::clear() {
  m_slots.clear();
  m_count = 0;
  // Tells cursors made before the clearing that their index no longer counts.
  ++m_generation;
}

ElementId ElemRecSet::lastId() const {
  // Slots at the end may be empty after deletions, so the last slot's id is not always the answer.
  // An empty set gives the default id.
  for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it)
    if (it->rec) return it->id;
  return ElementId();
}

void ElemRecSet::compactIfSparse() {
  size_t empty = m_slots.size() - static_cast<size_t>(m_count);
  // Both conditions must hold. 3000 slots with 1200 records have 1800 empty ones, more than 1024
  // and more than 1200, and are squeezed; with 1600 records the 1400 empty ones stay. Squeezing
  // thus removes more than half of the array each time it runs.
  if (empty < kMinEmptySlotsToSqueeze || empty <= static_cast<size_t>(m_count)) return;
  std::erase_if(m_slots, [](const Slot& s) { return !s.rec; });
  ++m_generation;
}

void ElemRecSet::restoreOrder() {
  // A walk may have rewritten ids: take them from the records, and keep the first record
  // of an id, as an ordered set does.
  bool sorted = true;
  for (size_t i = 0; i < m_slots.size(); ++i) {
    Slot& s = m_slots[i];
    if (s.rec) s.id = s.rec->id();
    // The slot before already has its refreshed id. The strict comparison makes two equal ids
    // count as unsorted, so duplicates take the slow path below as well.
    if (i > 0 && !(m_slots[i - 1].id < s.id)) sorted = false;
  }
  if (sorted) return;
  std::erase_if(m_slots, [](const Slot& s) { return !s.rec; });
  // Stability decides which duplicate survives: records 5a, 3, 5b become 3, 5a, 5b, and unique
  // then keeps 5a, the one that stood first.
  std::stable_sort(m_slots.begin(), m_slots.end(),
                   [](const Slot& a, const Slot& b) { return a.id < b.id; });
  auto last = std::unique(m_slots.begin(), m_slots.end(),
                          [](const Slot& a, const Slot& b) { return a.id == b.id; });
  m_slots.erase(last, m_slots.end());
  // The empty slots were dropped before sorting, so slots and records now agree in number.
  m_count = static_cast<int>(m_slots.size());
  ++m_generation;
}

// Starts on no slot; the first sync takes up the id of slot 0, if there is one.
ElemRecSet::Cursor::Cursor(const ElemRecSet& set) : m_index(0), m_generation(set.m_generation) {}

// Brings the cursor in line with the set before each use. With m_onSlot, m_id names the slot at
// m_index; with m_removed, that slot is gone and m_index is already at its successor; with
// neither, the cursor is new, has just stepped, or is at the end.
void ElemRecSet::Cursor::sync(const ElemRecSet& set) const {
  const size_t size = set.m_slots.size();
  if (m_generation != set.m_generation) {
    // The slots moved: find the cursor's slot again by its id, or, when it went, the first
    // slot after it.
    m_generation = set.m_generation;
    if (m_onSlot || m_removed) {
      // Take slots 5, 7, 9 with the cursor on 7. If a squeeze drops 7, lowerBound gives index 1,
      // now slot 9, and m_removed is set. If 6 is inserted instead, 7 is found again at index 2.
      m_index = set.lowerBound(m_id);
      m_onSlot = m_index < size && set.m_slots[m_index].id == m_id;
      m_removed = !m_onSlot;
    } else {
      // Once synced, a cursor with neither flag is at the end, and it stays there after the slots
      // have moved.
      m_index = size;
    }
  }
  // Remembering the id now is what lets a later sync find the slot after a move. A cursor at the
  // end also takes up a slot appended since, as an append leaves the generation alone.
  if (!m_onSlot && !m_removed && m_index < size) {
    m_id = set.m_slots[m_index].id;
    m_onSlot = true;
  }
}

// An empty slot is not the end: record() can be null while this is still false, so a loop has to
// ask both.
bool ElemRecSet::Cursor::atEnd(const ElemRecSet& set) const {
  sync(set);
  return m_index >= set.m_slots.size();
}

ElemRec* ElemRecSet::Cursor::record(const ElemRecSet& set) const {
  sync(set);
  return m_onSlot && m_index < set.m_slots.size() ? set.m_slots[m_index].rec.get() : nullptr;
}

// The sync comes first because a removal changes what one step means: when the cursor's slot went,
// m_index already stands on the next one, and adding one would skip it.
void ElemRecSet::Cursor::advance(const ElemRecSet& set) {
  sync(set);
  if (m_removed)
    m_removed = false; // already on the slot after the one that went
  else if (m_index < set.m_slots.size())
    ++m_index;
  m_onSlot = false;
  sync(set);
}

// ---------------------------------------------------------------------------------------
// The stored form of the record set

namespace {

// Lets the archive code walk and fill the record set as a sequence. Reading passes through insert,
// which checks the order, the ids and the elements of the stream before a record enters the set.
class ElemRecSetFieldType final : public SequenceFieldType {
public:
  ElemRecSetFieldType() : SequenceFieldType(fieldTypeOf<ElemRec>(), true, sizeof(ElemRecSet)) {}

  void* create() const override { return new ElemRecSet(); }
  void destroy(void* v) const override { delete static_cast<ElemRecSet*>(v); }
  size_t count(const void* seq) const override {
    return static_cast<size_t>(static_cast<const ElemRecSet*>(seq)->size());
  }
  void forEach(const void* seq, ConstElementFn fn) const override {
    static_cast<const ElemRecSet*>(seq)->forEach([&](const ElemRec& r) { fn(&r); });
  }
  void forEachMutable(void* seq, ElementFn fn) const override {
    static_cast<ElemRecSet*>(seq)->forEachMutable([&](ElemRec& r) { fn(&r); });
  }
  void clear(void* seq) const override { static_cast<ElemRecSet*>(seq)->clear(); }
  void reserve(void*, size_t) const override {}
  // A record has no place in an ordered set before its id is known, so none is made here; records
  // come in through insert.
  void* appendDefault(void*) const override { return nullptr; }
  const void* insert(void* seq, void* value) const override {
    auto* set = static_cast<ElemRecSet*>(seq);
    auto* record = static_cast<ElemRec*>(value);
    ElementId id = record->id();
    // The writer stores the records in ascending order of their valid ids, each under the
    // id of its element: anything else is a corrupt stream.
    if (!id.isValid()) throw Archive::Exception("the element table holds an invalid id");
    // Catches a falling id only: after 12, a 9 is refused here, while a second 12 passes and is
    // refused by the insertion below.
    if (!set->isEmpty() && id.asInt() < set->lastId().asInt())
      throw Archive::Exception("the element table holds id " + std::to_string(id.asInt()) +
                               " after id " + std::to_string(set->lastId().asInt()));
    if (const Element* element = record->getElement(); element && element->id() != id)
      throw Archive::Exception("the element table holds the element of id " +
                               std::to_string(element->id().asInt()) + " under id " +
                               std::to_string(id.asInt()));
    // Two records of one id: the stream is corrupt, and keeping either would lose the other.
    if (!set->insert(std::move(*record)))
      throw Archive::Exception("the element table holds id " + std::to_string(id.asInt()) +
                               " twice");
    // The contents were moved into a record of the set's own, so the answer is its address and not
    // `value`.
    return set->find(id);
  }
};

} // namespace

const FieldType& FieldTypeFor<ElemRecSet>::get() {
  static const ElemRecSetFieldType t;
  return t;
}

// ---------------------------------------------------------------------------------------
// ElemTable

IMPLEMENT_SERIAL(ElemTable, AObject)

ADDTable ElemTable::describe() {
  return ADDTable(4)
      .field<&ElemTable::m_elemArr>("m_elemArr")
      .field<&ElemTable::m_pSource>("m_pSource")
      .field<&ElemTable::m_pExtendedIds>("m_pExtendedIds")
      .postRead<&ElemTable::postRead>();
}

ElemTable::ElemTable()
    : m_pSource(new IdentifierSource()), m_pExtendedIds(new UpgradeElementHistorySet()) {}

ElemTable::~ElemTable() = default;

// The two id sets filled here are not among the described fields and are derived again from the
// records. An absent source or history set is replaced first, since the code after it and the
// other methods use them without a test.
void ElemTable::postRead(uint32_t) {
  if (!m_pSource) m_pSource.reset(new IdentifierSource());
  if (!m_pExtendedIds) m_pExtendedIds.reset(new UpgradeElementHistorySet());
  // The records are ordered by id, so the last id is the highest, and passing it keeps new ids
  // clear of all that were read.
  keepCounterPast(m_elemArr.lastId());
  m_regenUpdated.clear();
  m_families.clear();
  m_elemArr.forEach([this](const ElemRec& rec) { noteRegenUpdates(rec.id(), rec.getElement()); });
}

// Only adds. An id whose element was replaced by another kind stays in the set until a reader
// comes across it, so both sets may hold too much and have to be checked against the table.
void ElemTable::noteRegenUpdates(ElementId id, const Element* element) {
  if (element && hasOwnRegenUpdates(*element)) m_regenUpdated.insert(id);
  if (dynamic_cast<const FamilyBase*>(element)) m_families.insert(id);
}

Arr<ElementId> ElemTable::familyElementIds() const {
  // Ids whose element went, or gave way to one of another kind, are dropped on the way.
  Arr<ElementId> ids;
  for (auto it = m_families.begin(); it != m_families.end();) {
    if (dynamic_cast<const FamilyBase*>(getElement(*it))) {
      ids.append(*it);
      ++it;
    } else {
      // erase gives the iterator after the erased id, which keeps the loop valid. Pruning from a
      // const method leaves the answer unchanged, as such ids are skipped anyway.
      it = m_families.impl().erase(it);
    }
  }
  return ids;
}

ElementId ElemTable::nextWithRegenUpdates(qel::Set<ElementId>::const_iterator it) const {
  // Ids whose element went, or gave way to one of another class, are dropped on the way.
  while (it != m_regenUpdated.end()) {
    const Element* element = getElement(*it);
    if (element && hasOwnRegenUpdates(*element)) return *it;
    it = m_regenUpdated.impl().erase(it);
  }
  return ElementId();
}

ElementId ElemTable::firstWithRegenUpdates() const {
  return nextWithRegenUpdates(m_regenUpdated.begin());
}

// upper_bound looks for the first id above `after`, which need not be in the set any more. A walk
// can therefore go on after the element it just visited was deleted.
ElementId ElemTable::nextWithRegenUpdates(ElementId after) const {
  return nextWithRegenUpdates(m_regenUpdated.impl().upper_bound(after));
}

// Makes a record without an element when the id has none, so asking about an id that may be
// unknown belongs to getElemRec.
ElemRec& ElemTable::getElemRecForWrite(ElementId id) { return m_elemArr.findOrInsert(id); }

const ElemRec* ElemTable::getElemRec(ElementId id) const { return m_elemArr.find(id); }

void ElemTable::appendElementIds(std::vector<ElementId>* out) const {
  m_elemArr.forEach([out](const ElemRec& rec) {
    if (rec.getElement()) out->push_back(rec.id());
  });
}

// Fills the two lists in step, ids ascending, so equal positions belong together when they start
// at equal length. What they already hold is kept.
void ElemTable::appendElements(std::vector<ElementId>* ids, std::vector<Element*>* elements) const {
  m_elemArr.forEach([ids, elements](const ElemRec& rec) {
    if (Element* element = rec.getElement()) {
      ids->push_back(rec.id());
      elements->push_back(element);
    }
  });
}

Element* ElemTable::getElement(ElementId id) const {
  const ElemRec* rec = m_elemArr.find(id);
  return rec ? rec->getElement() : nullptr;
}

GRep* ElemTable::getGRep(ElementId id) const {
  const ElemRec* rec = m_elemArr.find(id);
  return rec ? rec->getGRep() : nullptr;
}

// With the counter at 40, n = 5 gives 41 and leaves the counter at 45, so 41 to 45 belong to the
// caller. With n = 0 the counter stays and the 41 returned is not reserved. The sum is made in 64
// bits so that the assertion sees an overflow.
ElementId ElemTable::reserveSequentialIds(unsigned n) {
  int64_t first = int64_t(m_pSource->last()) + 1;
  DBG_ASSERT_MSG(first - 1 + int64_t(n) <= std::numeric_limits<int32_t>::max(),
                 "the reserved ids stay within 32 bits");
  m_pSource->setLast(static_cast<int32_t>(first - 1 + int64_t(n)));
  return ElementId(static_cast<int32_t>(first));
}

// Never lowers the counter, so an id below it can be passed without harm.
void ElemTable::keepCounterPast(ElementId id) {
  if (id.asInt() > m_pSource->last()) m_pSource->setLast(id.asInt());
}

// The element passes to the temporary array and from there to its record, so the caller no longer
// owns it.
void ElemTable::addElement(Element* element, ADocument* doc, ElementId id) {
  OwnerArr<Element> one;
  one.append(element);
  addElements(&one, doc, id);
}

void ElemTable::addSymbol(Element* element, ADocument* doc, ElementId id) {
  addElement(element, doc, id);
}

void ElemTable::addElements(OwnerArr<Element>* elements, ADocument* doc, ElementId firstId) {
  if (!firstId.isValid()) {
    // The typed null selects the overload with an id list, where null means that ids come from the
    // counter.
    addElements(elements, doc, static_cast<Arr<ElementId>*>(nullptr));
    return;
  }
  Arr<ElementId> ids;
  ids.reserve(elements->size());
  // Three elements with firstId 50 get 50, 51 and 52, in the order of the array.
  for (int i = 0; i < elements->size(); ++i) ids.append(ElementId(firstId.asInt() + i));
  addElements(elements, doc, &ids);
}

// A given list may be longer than the elements; the surplus ids are ignored. The array comes back
// empty, its elements now owned by the records.
void ElemTable::addElements(OwnerArr<Element>* elements, ADocument* doc, Arr<ElementId>* ids) {
  DBG_ASSERT_MSG(!ids || ids->size() >= elements->size(), "an id for every element added");
  std::vector<Owner<Element>>& slots = elements->slots();
  for (size_t i = 0; i < slots.size(); ++i) {
    ElementId id = ids ? (*ids)[static_cast<int>(i)] : m_pSource->next();
    internalAddElement(id, &slots[i], doc);
  }
  elements->clear();
}

void ElemTable::internalAddElement(ElementId id, Owner<Element>* owner, ADocument* doc) {
  // Only an upgrade lists what it creates; outside one the list would only grow.
  if (m_inUpgrade && !m_inStep)
    dbgWarn(__LINE__, __FILE__, "Added element needs upgrade history");
  else if (m_inUpgrade)
    m_createdIds.append(id);
  DBG_ASSERT_MSG(owner && owner->get(), "an element is added");
  Element* element = owner->get();
  if (element->id().isValid()) {
    const ElemRec* own = m_elemArr.find(element->id());
    if (own && own->getElement() == element)
      dbgWarn(__LINE__, __FILE__, "re-adding existing element!");
  }
  DBG_ASSERT_MSG(id.isValid(), "an added element has a valid id");
  ElemRec& rec = m_elemArr.findOrInsert(id);
  // Read before the new element moves in, because afterwards the record has an element in either
  // case. It decides below whether the history starts afresh.
  bool hadElement = rec.getElement() != nullptr;
  // Only a transient element may give way to one added at its id.
  DBG_ASSERT_MSG(!hadElement || rec.getElement()->isTransient(),
                 "only a transient element gives way to one added at its id");
  rec.m_pElement.take(*owner);
  // Remembered by id for takeMoribund, which tests the element again before reporting it.
  if (element->isMoribund()) m_moribund.insert(id);
  noteRegenUpdates(id, element);
  // An explicit id above the counter would otherwise be handed out again later.
  keepCounterPast(id);
  element->setId(id);
  element->getDocAccess().setDoc(doc);
  // Without a document there is no undo entry and no current episode, so a new record keeps the
  // default episodes of its constructor.
  if (!doc) return;
  doc->getUndoMgrForWrite()->createUndoElement(id, UEA_Create, false);
  // An element that took a transient one's place goes on with the history already in the record. A
  // new one is created and last modified in the same episode.
  if (!hadElement) {
    EpisodeId episode = ControlledDocAccess(doc).currentEpisodeId();
    rec.m_history = ElementHistory(id, episode, episode);
  }
}

void ElemTable::addGRep(ElementId id, GRep* grep) { m_elemArr.findOrInsert(id).setGRep(grep); }

void ElemTable::replaceElement(ElementId id, ElemRec* newRec, Owner<ElemRec>* oldOut,
                               ADocument* doc, bool markModified) {
  // The record keeps its place and its id and takes over the new record's history with its
  // element and graphics: undo puts a saved record back whole, and a merged element keeps
  // the identity it had in its own document.
  if (Element* incoming = newRec->getElement()) {
    // The views are told while the outgoing element is still in its record and `incoming` still in
    // `newRec`.
    if (DocumentViews* views = doc ? doc->getDocumentViews() : nullptr)
      views->onElementReplacing(incoming);
    if (incoming->isMoribund()) m_moribund.insert(id);
  }
  // Has to come before findOrInsert, which would make the missing record and leave nothing real to
  // hand back in `oldOut`.
  DBG_ASSERT_MSG(!oldOut || m_elemArr.find(id), "the replaced element is in the table");
  ElemRec& rec = m_elemArr.findOrInsert(id);
  // The old contents move to a new record while `rec` itself stays, so pointers to it and cursors
  // on it remain good. Without `oldOut` the old graphics and element are not saved, and the
  // setters below replace them.
  if (oldOut) {
    Owner<ElemRec> old(new ElemRec(id));
    old->history() = rec.history();
    old->setGRep(rec.relinquishGRep());
    old->setElement(rec.relinquishElement());
    *oldOut = std::move(old);
  }
  rec.history() = newRec->history();
  // The graphics go before the element, as a record deletes them.
  rec.setGRep(newRec->relinquishGRep());
  // Leaves `newRec` an empty shell that its caller still owns. When it had no element, the record
  // here ends without one too.
  rec.setElement(newRec->relinquishElement());
  if (Element* element = rec.getElement()) {
    noteRegenUpdates(id, element);
    element->setId(id);
    element->getDocAccess().setDoc(doc);
    keepCounterPast(id);
  }
  // Comes after the history was copied, so the current episode overrides the modification episode
  // that `newRec` brought along.
  if (markModified && doc) markElemRecModified(&rec, ControlledDocAccess(doc));
}

// Hands the list out once and starts it anew. Ids are tested again because deletion and
// replacement do not take them out of m_moribund.
Arr<ElementId> ElemTable::takeMoribund() {
  Arr<ElementId> marked;
  for (ElementId id : m_moribund) {
    const Element* element = getElement(id);
    if (element && element->isMoribund()) marked.append(id);
  }
  m_moribund.clear();
  return marked;
}

void ElemTable::deleteElement(ElementId id, DocumentHistory* history, const ControlledDocAccess&,
                              Arr<DisplayInfo>* displayInfos) {
  ElemRec* rec = m_elemArr.find(id);
  if (!rec) {
    // Nothing to delete: a record made up here would only record a history that never was.
    dbgWarn(__LINE__, __FILE__, "Trying to delete an element that has no record");
    return;
  }
  // Needs the record's creation episode, so it runs while the record still exists.
  if (history) history->noteElementDeletion(rec->history());
  // Passing the graphics on takes them from the record, which would otherwise delete them below.
  if (displayInfos && rec->getGRep())
    displayInfos->append(DisplayInfo(Owner<GRep>(rec->relinquishGRep()), id));
  rec->m_pGRep.reset();
  rec->m_pElement.reset();
  // `rec` dangles from here on; the lines after it use the id alone.
  m_elemArr.erase(id);
  m_regenUpdated.erase(id);
  m_families.erase(id);
}

// Puts the iterator on the first element its predicate accepts, or at the end. It keeps a pointer
// into this table, so the table must outlive it.
ElemRecIterAll* ElemTable::initIter(ElemRecIterAll* iter) const {
  iter->m_pSet = &m_elemArr;
  iter->m_current = ElemRecSet::Cursor(m_elemArr);
  iter->incToAppropriate();
  return iter;
}

// Gives an element made by an upgrade step an identity built from keys and the step, not from an
// editing episode. A key element is named by its original id and creation episode: a frame with
// integer 3 and element 12, made as 12 in episode 4, becomes the key 3 with (12, 4).
void ElemTable::addElementHistoryKeys(ElementId id, const Arr<DocLocalElemHistoryKeys>& keys) {
  DBG_ASSERT_MSG(m_inUpgrade && m_inStep, "history keys are added only during an upgrade step");
  UpgradeElementHistoryRec made(CrossDocumentElementId(id, EpisodeId(EpisodeId::kUpgrade)));
  made.m_history.m_docVersion = m_stepKey;
  for (const DocLocalElemHistoryKeys& frame : keys) {
    UpgradeElementHistoryKey key;
    key.m_intKey = frame.m_intKey;
    if (frame.m_elemIdKey.isValid()) {
      const ElemRec* keyRec = m_elemArr.find(frame.m_elemIdKey);
      DBG_ASSERT_MSG(keyRec, "the history key's element is in the table");
      key.m_elemIdKey =
          CrossDocumentElementId(keyRec->history().m_originalId, keyRec->history().m_creationDate);
      // The key's element gets an entry of its own, without keys, beside the one made for `id`.
      m_pExtendedIds->m_set.insert(UpgradeElementHistoryRec(key.m_elemIdKey));
    }
    made.m_history.m_keys.append(key);
  }
  ElemRec* rec = m_elemArr.find(id);
  DBG_ASSERT_MSG(rec && rec->history().m_originalId == id,
                 "the record keeps the original id of its history");
  // Upgrade-created elements are known by their keys alone: no two may share a history.
  for (const UpgradeElementHistoryRec& other : m_pExtendedIds->m_set)
    DBG_ASSERT_MSG(other.m_id == made.m_id || !(other.m_history == made.m_history),
                   "one element for each history");
  DBG_ASSERT_MSG(m_pExtendedIds->m_set.insert(std::move(made)), "each history key is added once");
  // The record now carries the same pair, id and upgrade episode, as `made.m_id`. A later call
  // that uses this element as a key builds its reference from these fields and so arrives at that
  // entry.
  rec->history().m_creationDate = EpisodeId(EpisodeId::kUpgrade);
  rec->history().m_lastModificationDate = EpisodeId(EpisodeId::kUpgrade);
}

// ---------------------------------------------------------------------------------------
// Iterators

namespace {

class DefaultElemPredicate : public qel::Closure1<Element*, bool> {
public:
  // Turns null away first, so the derived predicates can hand the element on without a test of
  // their own.
  bool operator()(Element* element) const override {
    return element && !element->isInNonOwnerFamily();
  }
};

class SymbolElemPredicate : public DefaultElemPredicate {
public:
  bool operator()(Element* element) const override {
    return DefaultElemPredicate::operator()(element) && isSymbolElement(element);
  }
};

class NoSymbolElemPredicate : public DefaultElemPredicate {
public:
  bool operator()(Element* element) const override {
    return DefaultElemPredicate::operator()(element) && !isSymbolElement(element);
  }
};

// Made on first use and kept to the end of the process, whatever order the program's
// static objects are built in.
const qel::Closure1<Element*, bool>& defaultPredicate() {
  static const DefaultElemPredicate p;
  return p;
}
const qel::Closure1<Element*, bool>& symbolPredicate() {
  static const SymbolElemPredicate p;
  return p;
}
const qel::Closure1<Element*, bool>& noSymbolPredicate() {
  static const NoSymbolElemPredicate p;
  return p;
}

} // namespace

// Only the address is kept: the predicate has to live as long as the iterator, so a temporary will
// not do.
ElemRecIterAll::ElemRecIterAll(const qel::Closure1<Element*, bool>& predicate)
    : m_pPredicate(&predicate) {}

ElemRecIterAll::ElemRecIterAll(const qel::Closure1<Element*, bool>* predicate)
    : m_pPredicate(predicate) {}

ElemRecIterAll::~ElemRecIterAll() = default;

// Null at the end, but also when the record under the iterator was erased during the walk;
// isDone() tells the two apart.
ElemRec* ElemRecIterAll::current() const { return m_pSet ? m_current.record(*m_pSet) : nullptr; }

// An iterator not yet bound by initIter counts as done, so a loop over it ends at once.
bool ElemRecIterAll::isDone() const { return !m_pSet || m_current.atEnd(*m_pSet); }

Element* ElemRecIterAll::getElement() const {
  ElemRec* rec = current();
  return rec ? rec->getElement() : nullptr;
}

const ElementHistory& ElemRecIterAll::getHistory() const {
  ElemRec* rec = current();
  DBG_ASSERT_MSG(rec, "the iterator stands on a record");
  return rec->history();
}

ElementId ElemRecIterAll::elementId() const {
  ElemRec* rec = current();
  return rec ? rec->id() : ElementId();
}

// Works also after the current element was deleted, since the cursor keeps its slot or finds the
// one that follows.
void ElemRecIterAll::increment() {
  if (isDone()) return;
  m_current.advance(*m_pSet);
  incToAppropriate();
}

void ElemRecIterAll::incToAppropriate() {
  DBG_ASSERT_MSG(m_pPredicate, "the iterator has its predicate");
  while (!isDone()) {
    ElemRec* rec = current();
    // Passes over empty slots and records without an element before the predicate is asked.
    if (rec && rec->getElement() && (*m_pPredicate)(rec->getElement())) return;
    m_current.advance(*m_pSet);
  }
}

// The record stays in the table without its element, and the walk can go on from it.
Element* ElemRecIterAll::relinquishElement() {
  ElemRec* rec = current();
  return rec ? rec->relinquishElement() : nullptr;
}

GRep* ElemRecIterAll::relinquishGRep() {
  ElemRec* rec = current();
  return rec ? rec->relinquishGRep() : nullptr;
}

ElemRecIter::ElemRecIter() : ElemRecIterAll(&defaultPredicate()) {}
ElemRecIter::ElemRecIter(const ADocument& doc) : ElemRecIterAll(&defaultPredicate()) {
  doc.initElemRecIter(this);
}
// A null predicate means the default one, which incToAppropriate needs in order to run.
ElemRecIter::ElemRecIter(const qel::Closure1<Element*, bool>* predicate)
    : ElemRecIterAll(predicate ? predicate : &defaultPredicate()) {}

ElemRecIterSymbols::ElemRecIterSymbols() : ElemRecIterAll(&symbolPredicate()) {}
ElemRecIterSymbols::ElemRecIterSymbols(const ADocument& doc) : ElemRecIterAll(&symbolPredicate()) {
  doc.initElemRecIterSymbols(this);
}

ElemRecIterNoSymbols::ElemRecIterNoSymbols() : ElemRecIterAll(&noSymbolPredicate()) {}
ElemRecIterNoSymbols::ElemRecIterNoSymbols(const ADocument& doc)
    : ElemRecIterAll(&noSymbolPredicate()) {
  doc.initElemRecIterNoSymbols(this);
}

// ---------------------------------------------------------------------------------------
// Histories, for undo and merging

void setElementHistoryOrigin(ADocument* doc, ElementId id, const ElementHistory& history) {
  ElemRec& rec = doc->getElemRecForWrite(id);
  // Leaves the last modification episode as it is; restoreElementHistory is the counterpart that
  // sets only that one.
  rec.history().m_originalId = history.m_originalId;
  rec.history().m_creationDate = history.m_creationDate;
}

void restoreElementHistory(ADocument* doc, ElementId id, const ElementHistory& history) {
  ElemRec& rec = doc->getElemRecForWrite(id);
  // Origin and creation have to agree beforehand, which guards against putting one element's
  // history on another.
  DBG_ASSERT_MSG(rec.history().m_creationDate == history.m_creationDate,
                 "a restored history keeps its creation date");
  DBG_ASSERT_MSG(rec.history().m_originalId == history.m_originalId,
                 "a restored history keeps its original id");
  rec.history().m_lastModificationDate = history.m_lastModificationDate;
}

void markElemRecModified(ElemRec* record, const ControlledDocAccess& access) {
  // The origin and the creation episode are left alone, so the element keeps its identity however
  // often it changes.
  EpisodeId current = access.currentEpisodeId();
  if (record->history().m_lastModificationDate != current)
    record->history().m_lastModificationDate = current;
}
