/// \file ElemTable.h
/// The element table of a document: one record per id (the element, its base graphics and
/// its history), the id counter, and the iterators that walk the records in id order.
#pragma once

#include "model/ElementHistory.h"
#include "model/UpgradeElementHistorySet.h"
#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/FieldType.h"
#include "tarnel/IdentifierSource.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelClosure.h"
#include "tarnel/QelSet.h"

#include <cstdint>
#include <memory>
#include <vector>

class ADocument;
class ControlledDocAccess;
class DisplayInfo;
class DocumentHistory;
class ElemRecIterAll;
class Element;
class GRep;

/// One id of the table: it owns the element and its base graphics and keeps the element's
/// history. Records move, never copy: a record owns what it holds.
class ElemRec {
  DECLARE_VALUE_CLASS(ElemRec)
public:
  /// ElemRec(-1), as records are created to be read.
  ElemRec();
  explicit ElemRec(ElementId id);
  /// The target takes the id, the history, the element and the graphics; the source keeps
  /// its id and history but holds no element or graphics any more.
  ElemRec(ElemRec&& other) noexcept;
  /// Deletes the element and graphics held before, then takes over as above.
  ElemRec& operator=(ElemRec&& other) noexcept;
  ElemRec(const ElemRec&) = delete;
  ElemRec& operator=(const ElemRec&) = delete;
  /// Deletes the graphics, then the element.
  ~ElemRec();

  friend bool operator<(const ElemRec& a, const ElemRec& b) { return a.m_id < b.m_id; }

  ElementId id() const { return m_id; }
  void setId(ElementId id) { m_id = id; }
  Element* getElement() const { return m_pElement.get(); }
  GRep* getGRep() const { return m_pGRep.get(); }
  /// Take ownership, deleting a different previous object.
  void setElement(Element* element);
  void setGRep(GRep* grep);
  /// Hand the object out; the record holds none afterwards.
  [[nodiscard]] Element* relinquishElement();
  [[nodiscard]] GRep* relinquishGRep();
  const ElementHistory& history() const { return m_history; }
  ElementHistory& history() { return m_history; }

private:
  friend class ElemTable;
  void postRead(uint32_t storedVersion);

  ElementId m_id;
  ElementHistory m_history;
  Owner<Element> m_pElement;
  Owner<GRep> m_pGRep;
};

/// The records of a table in ascending id order, unique ids. An array of (id, record) slots
/// sorted by id: new ids come from the counter and go at the end, look-ups halve the array,
/// walks are sequential. Records live on their own, so a record stays where it is while
/// others come and go. A removed record leaves an empty slot behind, so that removal moves
/// nothing; empty slots are squeezed out once they outnumber the records.
class ElemRecSet {
public:
  ElemRecSet() = default;
  ElemRecSet(ElemRecSet&&) noexcept = default;
  ElemRecSet& operator=(ElemRecSet&&) noexcept = default;

  /// The number of records.
  int size() const { return m_count; }
  bool isEmpty() const { return m_count == 0; }
  ElemRec* find(ElementId id) const;
  /// The record of `id`, made empty when there is none; `inserted` tells which.
  ElemRec& findOrInsert(ElementId id, bool* inserted = nullptr);
  /// Takes `record` in; false (the record untouched) when its id is there already.
  bool insert(ElemRec&& record);
  /// Removes the record of `id`, deleting what it holds; false when there is none.
  bool erase(ElementId id);
  void clear();
  /// The largest id of a record; -1 for an empty set.
  ElementId lastId() const;

  /// Calls `fn(record)` for every record in ascending id order.
  template <class F> void forEach(F&& fn) const {
    for (const Slot& s : m_slots)
      if (s.rec) fn(static_cast<const ElemRec&>(*s.rec));
  }
  /// The same, allowing changes (ids included: the order is restored afterwards).
  template <class F> void forEachMutable(F&& fn) {
    for (Slot& s : m_slots)
      if (s.rec) fn(*s.rec);
    restoreOrder();
  }

  /// A position for walks that stays valid whatever happens to the set meanwhile: records
  /// added or removed, the slots squeezed.
  class Cursor {
  public:
    Cursor() = default;
    /// At the first slot.
    explicit Cursor(const ElemRecSet& set);
    bool atEnd(const ElemRecSet& set) const;
    /// The record under the cursor, or null when it was removed (or at the end).
    ElemRec* record(const ElemRecSet& set) const;
    /// To the next slot.
    void advance(const ElemRecSet& set);

  private:
    /// Finds the position again after the set moved its slots.
    void sync(const ElemRecSet& set) const;

    mutable size_t m_index = 0;
    mutable uint64_t m_generation = 0;
    /// The id of the slot under the cursor, when `m_onSlot` (or of the slot that went, when
    /// `m_removed`: the cursor then stands on the slot after it).
    mutable ElementId m_id;
    mutable bool m_onSlot = false;
    mutable bool m_removed = false;
  };

private:
  struct Slot {
    ElementId id;
    std::unique_ptr<ElemRec> rec; ///< null: the record was removed
  };

  size_t lowerBound(ElementId id) const;
  void compactIfSparse();
  void restoreOrder();

  std::vector<Slot> m_slots;
  int m_count = 0;
  // Raised whenever slots move to other positions, so that cursors find theirs again.
  uint64_t m_generation = 0;
};

/// The element table.
class ElemTable : public AObject {
  DECLARE_SERIAL(ElemTable)
public:
  ElemTable();
  ~ElemTable() override;
  ElemTable(const ElemTable&) = delete;
  ElemTable& operator=(const ElemTable&) = delete;

  /// The record of `id`; an empty record is inserted when there is none.
  ElemRec& getElemRecForWrite(ElementId id);
  const ElemRec* getElemRec(ElementId id) const;
  Element* getElement(ElementId id) const;
  GRep* getGRep(ElementId id) const;
  bool isElementValid(ElementId id) const { return getElement(id) != nullptr; }
  /// The number of records (with or without element).
  int getRecordCount() const { return m_elemArr.size(); }
  /// Calls `fn(id)` with the id of every record that holds an element, in ascending order:
  /// a walk over the whole table that needs no iterator.
  template <class F> void forEachElementId(F&& fn) const {
    m_elemArr.forEach([&fn](const ElemRec& record) {
      if (record.getElement()) fn(record.id());
    });
  }

  IdentifierSource& identifierSource() { return *m_pSource; }
  const IdentifierSource& identifierSource() const { return *m_pSource; }
  /// Returns counter + 1 and advances the counter by n: the caller owns those n ids.
  ElementId reserveSequentialIds(unsigned n);

  /// Takes ownership; -1 gives a new id.
  void addElement(Element* element, ADocument* doc, ElementId id);
  void addSymbol(Element* element, ADocument* doc, ElementId id);
  /// Adds in array order under firstId, firstId + 1, ... or new ids (-1); empties the array.
  void addElements(OwnerArr<Element>* elements, ADocument* doc, ElementId firstId);
  /// The same with element i under ids[i], or new ids when `ids` is null.
  void addElements(OwnerArr<Element>* elements, ADocument* doc, Arr<ElementId>* ids);
  /// The record of the id (made when absent) takes the graphics.
  void addGRep(ElementId id, GRep* grep);
  /// Puts the history, element and graphics of `newRec` in the record of `id`, which keeps
  /// its id; what was there goes to `oldOut` (a record of the id with its history) when
  /// given, else the element and graphics are deleted. With `markModified` the record is
  /// then stamped with the current episode.
  void replaceElement(ElementId id, ElemRec* newRec, Owner<ElemRec>* oldOut, ADocument* doc,
                      bool markModified);
  /// Removes the record of `id`; its graphics go to `displayInfos` when given. An id without
  /// a record is refused with a developer warning.
  void deleteElement(ElementId id, DocumentHistory* history, const ControlledDocAccess& access,
                     Arr<DisplayInfo>* displayInfos);
  /// Positions the iterator at the first acceptable record; returns it.
  ElemRecIterAll* initIter(ElemRecIterAll* iter) const;
  /// Appends the id of every record that holds an element, ascending: the ids a walk with
  /// an iterator that accepts every element meets, without its cost per record.
  void appendElementIds(std::vector<ElementId>* out) const;
  /// The same, with each id's element beside it in `elements`.
  void appendElements(std::vector<ElementId>* ids, std::vector<Element*>* elements) const;
  /// The element of `id` was marked moribund: the table keeps the ids of marked elements
  /// as they are marked or added, so that finding them costs what was marked rather than
  /// what the table holds. (Bookkeeping of the elements' own flags, hence const.)
  void noteMoribund(ElementId id) const { m_moribund.insert(id); }
  /// The ids of the elements whose moribund flag is set, in ascending id order; the table
  /// forgets them (they are about to be deleted).
  Arr<ElementId> takeMoribund();
  /// The elements whose class declares its own pre- and post-regeneration calls
  /// (hasOwnRegenUpdates), in ascending id order as a walk over the table meets them: the
  /// first one's id, or an invalid id when there is none.
  ElementId firstWithRegenUpdates() const;
  /// The next such id after `after`; an element added meanwhile beyond `after` is met too.
  ElementId nextWithRegenUpdates(ElementId after) const;
  /// The ids of the family elements (FamilyBase) of the table, in ascending order: noted as
  /// they come into the table, so that finding them costs what the table holds of them
  /// rather than what it holds.
  Arr<ElementId> familyElementIds() const;
  bool isInUpgrade() const { return m_inUpgrade; }
  /// Whether a keyed step of the upgrade is open, and the key of the current (or last) one.
  bool isInUpgradeStep() const { return m_inStep; }
  int32_t getUpgradeStepKey() const { return m_stepKey; }
  /// The upgrade histories of the elements document upgrades created.
  const UpgradeElementHistorySet& getUpgradeHistories() const { return *m_pExtendedIds; }
  /// For merging: the ghosts' histories are added, and undo swaps the set back.
  UpgradeElementHistorySet& getUpgradeHistoriesForWrite() { return *m_pExtendedIds; }

private:
  friend class ADocument;
  friend class ElemRecIterAll;
  friend class UpgradeElementHistoryAssigner;
  friend class UpgradeElementHistoryStepScope;
  friend class UpgradeElementHistoryTracker;

  void internalAddElement(ElementId id, Owner<Element>* element, ADocument* doc);
  /// Records the key frames as the upgrade history of element `id`, made by a keyed step.
  void addElementHistoryKeys(ElementId id, const Arr<DocLocalElemHistoryKeys>& keys);
  const ElemRecSet& getElemRecSet() const { return m_elemArr; }
  ElemRecSet& getElemRecSetForWrite() { return m_elemArr; }
  Arr<DocLocalElemHistoryKeys>& defaultKeys() { return m_keyStack; }
  /// Explicit ids must never be handed out again by the counter.
  void keepCounterPast(ElementId id);
  /// Older tables may hold ids beyond their stored counter.
  void postRead(uint32_t storedVersion);

  ElemRecSet m_elemArr;
  Owner<IdentifierSource> m_pSource;
  Owner<UpgradeElementHistorySet> m_pExtendedIds;
  bool m_inUpgrade = false;
  bool m_inStep = false;
  int32_t m_stepKey = -1;
  Arr<ElementId> m_createdIds;
  Arr<DocLocalElemHistoryKeys> m_keyStack;
  /// Ids of elements marked moribund; some may have been cleared or deleted since.
  mutable qel::Set<ElementId> m_moribund;
  /// Ids of elements whose class has its own pre- and post-regeneration calls, noted as
  /// they come into the table (added, put in place, read); some may have gone since.
  mutable qel::Set<ElementId> m_regenUpdated;
  void noteRegenUpdates(ElementId id, const Element* element);
  /// Ids of family elements, noted as they come into the table; some may have gone since.
  mutable qel::Set<ElementId> m_families;
  ElementId nextWithRegenUpdates(qel::Set<ElementId>::const_iterator it) const;
};

/// The stored form of the record set: a collection of embedded records in ascending id order.
template <> struct FieldTypeFor<ElemRecSet> { static const FieldType& get(); };

/// Walks the records of a table in ascending id order, stopping at the records that hold an
/// element the predicate accepts. Records without an element are always skipped. Elements
/// may be added and removed during the walk.
class ElemRecIterAll {
public:
  /// The predicate must outlive the iterator; the positions are set by ElemTable::initIter.
  explicit ElemRecIterAll(const qel::Closure1<Element*, bool>& predicate);
  virtual ~ElemRecIterAll();
  ElemRecIterAll(const ElemRecIterAll&) = delete;
  ElemRecIterAll& operator=(const ElemRecIterAll&) = delete;

  bool isDone() const;
  Element* getElement() const;
  const ElementHistory& getHistory() const;
  ElementId elementId() const;
  void increment();

protected:
  /// Null: the predicate is set later by the derived iterator.
  explicit ElemRecIterAll(const qel::Closure1<Element*, bool>* predicate);
  void incToAppropriate();
  void setPredicate(const qel::Closure1<Element*, bool>* predicate) { m_pPredicate = predicate; }

private:
  friend class ElemTable;

  [[nodiscard]] Element* relinquishElement();
  [[nodiscard]] GRep* relinquishGRep();
  ElemRec* current() const;

  const ElemRecSet* m_pSet = nullptr;
  ElemRecSet::Cursor m_current;
  const qel::Closure1<Element*, bool>* m_pPredicate;
};

/// Elements of the document and of its owner family (not those of other families).
class ElemRecIter : public ElemRecIterAll {
public:
  ElemRecIter();
  explicit ElemRecIter(const ADocument& doc);
  /// With the caller's predicate, or the default one when given null.
  explicit ElemRecIter(const qel::Closure1<Element*, bool>* predicate);
};

/// Type elements only.
class ElemRecIterSymbols : public ElemRecIterAll {
public:
  ElemRecIterSymbols();
  explicit ElemRecIterSymbols(const ADocument& doc);
};

/// Everything but type elements.
class ElemRecIterNoSymbols : public ElemRecIterAll {
public:
  ElemRecIterNoSymbols();
  explicit ElemRecIterNoSymbols(const ADocument& doc);
};

/// Accepts every element, family members of other families included.
class ElemRecIterTestTrue : public qel::Closure1<Element*, bool> {
public:
  bool operator()(Element*) const override { return true; }
};

/// For undo and merging: the record of `id` (made when absent) takes the history's original
/// id and creation episode; its last-modification episode stays.
void setElementHistoryOrigin(ADocument* doc, ElementId id, const ElementHistory& history);
/// The record's creation episode and original id must equal the given ones; its
/// last-modification episode takes the given one.
void restoreElementHistory(ADocument* doc, ElementId id, const ElementHistory& history);
/// Stamps the record as modified in the document's current episode.
void markElemRecModified(ElemRec* record, const ControlledDocAccess& access);
