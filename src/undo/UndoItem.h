/// \file UndoItem.h
/// The undo records: each saves what is needed to put one object of the model back as it
/// was before a change, and two marker kinds cut the history into transactions.
#pragma once

#include "model/AppInfo.h"
#include "model/ElemTable.h"
#include "model/ElementHistory.h"
#include "tarnel/AUnits.h"
#include "tarnel/ElementId.h"
#include "tarnel/FieldImage.h"
#include "tarnel/Owner.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/GRep.h"

#include <cstdint>
#include <span>
#include <string>

class ADocument;
class StyleSettings;
class UndoElement;
class UndoElementBase;
class UndoInternalTransactionMarker;
class UndoMgr;
class UndoTransactionMarker;

/// Undone with `swap` true, a record exchanges the state it holds with the live state, so
/// that the same record then redoes the change; with `swap` false it only puts its state
/// back and keeps nothing (an aborted transaction). The records form a doubly linked list,
/// oldest first, whose links live in the records: each record owns the next newer one and
/// the manager owns the first, so that removing a record from the list deletes it.
class UndoItem : public ownership::Marked {
public:
  UndoItem() = default;
  virtual ~UndoItem();
  UndoItem(const UndoItem&) = delete;
  UndoItem& operator=(const UndoItem&) = delete;

  virtual bool isTransactionMarker() const { return false; }
  virtual bool isInternalTransactionMarker() const { return false; }
  virtual bool isViewItem() const { return false; }
  virtual void undo(bool swap);
  /// The manager undoes every record through this call. Records that reach the document
  /// or the manager take them from here, so that they need not keep pointers of their own;
  /// the others implement undo(bool).
  virtual void undoWith(UndoMgr& mgr, bool swap) { undo(swap); }
  /// Whether the record is one of `window` (dropped when the window closes).
  virtual bool isOfWindow(const UndoWindow* window) const { return false; }
  /// The record's tag in the undo trace: "(R5)" for a modification of element 5, "T" for a
  /// transaction marker, ...
  virtual std::string undoPrintThis() const { return std::string(); }
  virtual UndoElementBase* asUndoElementBase() { return nullptr; }
  virtual UndoElement* asUndoElement() { return nullptr; }
  virtual const UndoElement* asUndoElement() const { return nullptr; }
  virtual UndoTransactionMarker* asUndoTransactionMarker() { return nullptr; }
  virtual const UndoTransactionMarker* asUndoTransactionMarker() const { return nullptr; }
  virtual UndoInternalTransactionMarker* asUndoInternalTransactionMarker() { return nullptr; }
  /// An editing episode ended.
  virtual void onEndOfEpisode() {}
  /// The bytes the record keeps: the record itself and the saved state it holds (a saved
  /// state of live objects is weighed by its compact image). The undo size limit counts
  /// this figure in its byte mode.
  virtual size_t heldBytes() const { return sizeof(UndoItem); }

  /// The older and the newer neighbour in the list; null at either end.
  UndoItem* getPrevious() const { return m_pPrevious; }
  UndoItem* getNext() const { return m_pNext.get(); }

  /// The document's user-changing flag when the record was added; undo sets the document's
  /// flag to it while it undoes the record.
  bool getUserChange() const { return m_userChange; }
  void setUserChange(bool userChange) { m_userChange = userChange; }

private:
  friend class UndoMgr;
  friend class UndoSizeMgr;

  // The small members first: they share a word with the owner mark of the base.
  bool m_userChange = true;
  /// What the size limit counted for the record when it last weighed it.
  int32_t m_countedBytes = 0;
  UndoItem* m_pPrevious = nullptr;
  Owner<UndoItem> m_pNext;
  /// The order in which the manager added the records: within the open transaction it is
  /// the order of the list.
  uint64_t m_sequence = 0;
};

/// Ends a committed transaction. The block count says how many transaction blocks have a
/// boundary at this marker; it never goes below zero.
class UndoTransactionMarker : public UndoItem {
public:
  bool isTransactionMarker() const override { return true; }
  std::string undoPrintThis() const override { return "T"; }
  size_t heldBytes() const override { return sizeof(*this); }
  UndoTransactionMarker* asUndoTransactionMarker() override { return this; }
  const UndoTransactionMarker* asUndoTransactionMarker() const override { return this; }

  int getBlockCount() const { return m_blockCount; }
  void raiseBlockCount() { ++m_blockCount; }
  /// False, changing nothing, when the count is 0 already.
  bool lowerBlockCount();

private:
  int m_blockCount = 0;
};

/// Starts an internal transaction inside the open one.
class UndoInternalTransactionMarker : public UndoItem {
public:
  bool isInternalTransactionMarker() const override { return true; }
  std::string undoPrintThis() const override { return "I"; }
  size_t heldBytes() const override { return sizeof(*this); }
  UndoInternalTransactionMarker* asUndoInternalTransactionMarker() override { return this; }
};

/// A record of a window's view rather than of the model.
class UndoView : public UndoItem {
public:
  bool isViewItem() const override { return true; }
};

/// The document's own data: its display units, owner family and style tables.
class UndoDocItem : public UndoItem {
public:
  /// Copies the document's data now.
  explicit UndoDocItem(ADocument* doc);
  ~UndoDocItem() override;

  void undo(bool swap) override;
  std::string undoPrintThis() const override;
  size_t heldBytes() const override;

  const AUnits& getSavedUnits() const { return m_units; }
  ElementId getSavedOwnerFamilyId() const { return m_ownerFamilyId; }
  const StyleSettings* getSavedStyleSettings() const { return m_pStyleSettings.get(); }

private:
  struct Data {
    AUnits units;
    ElementId ownerFamilyId;
    Owner<StyleSettings> styles;
  };
  static Data capture(ADocument* doc);
  void apply(const Data& data) const;

  ADocument* m_pADoc;
  AUnits m_units;
  ElementId m_ownerFamilyId;
  Owner<StyleSettings> m_pStyleSettings;
};

/// One per-document record, as a deep copy.
class UndoAppInfo : public UndoItem {
public:
  /// Keeps a deep copy of `record` (which must be copyable).
  UndoAppInfo(UndoMgr* mgr, const AppInfo& record);
  ~UndoAppInfo() override;

  void undo(bool swap) override;
  std::string undoPrintThis() const override;
  size_t heldBytes() const override;

  AppInfoType getInfoType() const { return m_type; }
  /// The saved copy; null once an undo without swap has used it.
  const AppInfo* getSavedAppInfo() const { return m_pSaved.get(); }

private:
  UndoMgr* m_pMgr;
  AppInfoType m_type;
  Owner<AppInfo> m_pSaved;
};

/// One id that entered or left a set of a per-document record: undone, it goes back out
/// (or in), and with `swap` the record then redoes the change.
class UndoAppInfoIdChange : public UndoItem {
public:
  UndoAppInfoIdChange(UndoMgr* mgr, AppInfoType type, const AppInfoIdChange& change)
      : m_pMgr(mgr), m_type(type), m_change(change) {}

  void undo(bool swap) override;
  std::string undoPrintThis() const override;
  size_t heldBytes() const override { return sizeof(*this); }

private:
  UndoMgr* m_pMgr;
  AppInfoType m_type;
  AppInfoIdChange m_change;
};

/// The records of one element: what the change did to it, and its history as it was.
class UndoElementBase : public UndoItem {
public:
  /// Copies the element's history when the document holds the element.
  UndoElementBase(ADocument* doc, ElementId id, UndoElementAction action);

  void undoWith(UndoMgr& mgr, bool swap) override;
  UndoElementBase* asUndoElementBase() override { return this; }
  /// Once an episode has ended, undoing the record leaves the element's history alone.
  void onEndOfEpisode() override { m_restoreHistory = false; }

  virtual void setAction(UndoElementAction action) { m_action = action; }
  virtual const UndoElementBase* asUndoElementBase() const { return this; }
  /// Changes the element of the document of `mgr`.
  virtual void changeElement(UndoMgr& mgr, bool swap) = 0;
  virtual bool shouldRestoreHistory() const = 0;

  UndoElementAction getAction() const { return m_action; }
  ElementId getElementId() const { return m_id; }
  const ElementHistory& getSavedHistory() const { return m_history; }
  bool getRestoreHistory() const { return m_restoreHistory; }

protected:
  /// With the element's history at hand: null when the document does not hold the element.
  UndoElementBase(ElementId id, UndoElementAction action, const ElementHistory* history);
  /// With `swap`, a creation record becomes a deletion record and the other way round.
  void swapAction();

private:
  friend class UndoMgr;

  UndoElementAction m_action;
  ElementId m_id;
  /// While the record is in the open transaction: the element's next older record there.
  UndoElementBase* m_pOlderOfElement = nullptr;
  bool m_restoreHistory = true;
  ElementHistory m_history;
};

/// An element with its base graphics: its record as it was before a modification, the
/// deleted element itself after a deletion, nothing for a creation or an appearance change.
/// Until the record is first undone, the state from before a modification is kept as the
/// packed image of the record's stored fields (FieldImage), in the record's own allocation
/// right after it; undoing reads it back into a fresh element and graphics, which carry the
/// run-time state a new object starts with.
class UndoElement final : public UndoElementBase {
public:
  /// The record of `live`, the element's record in its document's table; a deletion with
  /// `keepLive` false takes the element and graphics out of it.
  static Owner<UndoElement> make(ElemRec& live, UndoElementAction action, bool keepLive);
  ~UndoElement() override;
  /// The record and its image are one allocation, freed as one.
  static void operator delete(void* p) { ::operator delete(p); }

  std::string undoPrintThis() const override;
  UndoElement* asUndoElement() override { return this; }
  const UndoElement* asUndoElement() const override { return this; }

  /// An appearance record keeps no copy.
  void setAction(UndoElementAction action) override;
  void changeElement(UndoMgr& mgr, bool swap) override;
  bool shouldRestoreHistory() const override { return true; }

  /// The saved record, or null (creation and appearance records, or one that was used).
  /// A record kept as an image is read back into a copy on the first call.
  const ElemRec* getSavedRec() const;
  ElemRec* getSavedRecForWrite();
  /// Whether the record holds a saved state, without reading an image back.
  bool hasSavedState() const { return m_pSavedRec || m_imageSize > 0; }
  /// Whether the saved state is still kept as an image.
  bool keepsImage() const { return m_imageSize > 0; }
  /// Whether `live` holds the stored values of the saved state, its history apart (the
  /// first change in an episode stamps the history, which undo puts back anyway).
  bool savedStateEquals(ElemRec& live) const;
  size_t heldBytes() const override;

  /// An independent copy of a record: the element and its graphics copied together
  /// through their data dictionaries, so that the copied element's geometry table points
  /// into the copied graphics. Null when the record cannot be copied.
  static Owner<ElemRec> copyElemRec(const ElemRec& rec);

private:
  /// The bytes allocated after the record for its image.
  struct ImageRoom {
    size_t bytes;
  };
  static void* operator new(size_t size, ImageRoom room) {
    return ::operator new(size + room.bytes);
  }
  static void operator delete(void* p, ImageRoom) { ::operator delete(p); }

  /// `image` is the packed image of `live` (for a modification or a kept deletion), which
  /// the record copies into the room allocated after it; empty when the walk could not
  /// take the record, which is then copied through the stream.
  UndoElement(ElemRec& live, UndoElementAction action, bool keepLive,
              std::span<const unsigned char> image);

  /// The room for the image, right after the record.
  unsigned char* room() { return reinterpret_cast<unsigned char*>(this + 1); }
  std::span<const unsigned char> image() const {
    return {reinterpret_cast<const unsigned char*>(this + 1), m_imageSize};
  }
  /// The saved record, read back from the image when that is how it is kept; the record
  /// holds nothing afterwards.
  Owner<ElemRec> takeSaved();
  Owner<ElemRec> readImage() const;

  /// The saved state as objects; while the image is kept, a copy read back from it for a
  /// look at the saved state, or null.
  mutable Owner<ElemRec> m_pSavedRec;
  /// The bytes of the image kept after the record (0 when none is kept), and of the room
  /// allocated for it, which stays with the record once the image is used.
  uint32_t m_imageSize = 0;
  uint32_t m_roomSize = 0;
};
