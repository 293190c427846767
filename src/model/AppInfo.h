/// \file AppInfo.h
/// The per-document records (at most one per record type, kept in the document's record
/// array): their base class, the record types, and the look-up, add and replace operations.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/Debug.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/Owner.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"
#include "tarnel/StoredDomain.h"

#include <cstdint>

class ADocument;

/// The kind of a per-document record. The building modules may add values of their own.
enum AppInfoType : int32_t {
  AIT_SymbolIdMgr = 2,              ///< default type of each kind of new element
  AIT_DBViewInfo = 3,               ///< the view index
  AIT_DBDrawingInfo = 6,            ///< the drawing-sheet index and saved windows
  AIT_AppearanceInfo = 9,           ///< document-wide display switches
  AIT_LightMgr = 12,                ///< lights and ambient light
  AIT_TimeDatePlaceMgr = 13,        ///< time, date and place
  AIT_ElementTracking = 14,         ///< elements and types of tracked categories
  AIT_NewItemNumber = 17,           ///< last item name per category and kind
  AIT_LinkedFileInfo = 18,          ///< linked drawing files
  AIT_AdditionDeletionTracker = 19, ///< elements added and deleted by a merge
  AIT_CategoryParamTracking = 21,   ///< user parameters bound to categories
  AIT_ADocWarnings = 26,            ///< warnings the user chose to ignore
  AIT_CategoryTracking = 28,        ///< category ids and their style ids
  AIT_ScheduleDefinitions = 40,     ///< what each schedule view lists (the grid layer's)
};
// The building modules add record types of their own.
template <> struct StoredDomain<AppInfoType> : StoredAnyValue {};

/// One id that entered or left one of a record's id sets; `set` and `kind` name the set in
/// the record's own terms.
struct AppInfoIdChange {
  int32_t set = 0;
  int32_t kind = 0;
  ElementId id;
  bool inserted = false;
};

/// Base of the per-document records. Every operation of a record that changes stored data
/// calls preTouchAppInfo() first, so that undo can put the old record back.
class AppInfo : public AObject {
  DECLARE_SERIAL(AppInfo)
public:
  explicit AppInfo(ADocument* doc);
  ~AppInfo() override;

  virtual AppInfoType getInfoType() const = 0;
  /// Merges `other` (the other document's record of this type, or null) into this one.
  virtual void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                             const qel::Set<ElementId>& notTaken,
                             const qel::Map<Identifier, Identifier>& idMap) = 0;

  /// The document that owns the record (null for a record not bound to one).
  ADocument* getADoc() const { return m_pADoc; }

  /// The first record of the document's array whose type is `type`, or null.
  static const AppInfo* getAppInfo(const ADocument* doc, AppInfoType type);
  /// Takes ownership of `record` and appends it to the document's array. The record must be
  /// an AppInfo and the document must hold no record of its type (broken invariants).
  static void addAppInfo(ADocument* doc, AppInfo* record);

protected:
  // The document tells its records about element changes; the results are not used.
  virtual Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc);
  virtual Err onElementAddition(ElementId id, ADocument* doc);
  virtual Err onElementSetTransient(ElementId id, ADocument* doc);
  /// An element is about to change (its pre-touch) or was put back by undo or redo; only
  /// records that asked the document for these notices (`wantElementChangeNotices`) get
  /// them.
  virtual void onElementChanging(ElementId id);
  /// Undo or redo put this record in: what it derived from the document at run time may
  /// belong to another state.
  virtual void dropRunTimeIndexes() {}
  /// From now on the document tells its records of every element change.
  void wantElementChangeNotices();

  /// Records the record for undo (once per transaction); nothing for an unbound record.
  void preTouchAppInfo();
  /// Records for undo, before the change, that one id enters or leaves one of the record's
  /// sets: what undo keeps follows the change, not the size of the record. A record
  /// already recorded whole in the open transaction needs nothing more.
  void preTouchIdChange(const AppInfoIdChange& change);
  /// Undo and redo of such a change: the id goes into its set (`insert`) or out of it.
  virtual void applyIdChange(const AppInfoIdChange& change, bool insert);

private:
  friend class ADocument;
  friend class ADocumentMerge;
  friend class DocumentViews;
  friend class UndoAppInfoIdChange;
  friend class UndoMgr;
  friend class UndoMgrInterface;

  /// Undo and redo put a recorded copy back in the place of the record of its type.
  static void replaceAppInfoDuringUndo(ADocument* doc, AppInfo* record);
  void setADoc(ADocument* doc) { m_pADoc = doc; }
  int getLastTransactionId() const { return m_lastTransactionId; }
  void setLastTransactionId(int id) { m_lastTransactionId = id; }

  ADocument* m_pADoc;
  int32_t m_lastTransactionId = -1;
};

/// The record of `type` as a `T` (a record of that type that is not a T counts as none);
/// also stored through `out` when given.
template <class T> T* getAppInfoAs(const ADocument* doc, AppInfoType type, T** out = nullptr) {
  T* found = dynamic_cast<T*>(const_cast<AppInfo*>(AppInfo::getAppInfo(doc, type)));
  if (out) *out = found;
  return found;
}

/// The record of `type`, made for the document and added when it has none.
template <class T> T* getOrCreateAppInfo(ADocument* doc, AppInfoType type, T** out = nullptr) {
  T* found = getAppInfoAs<T>(doc, type);
  if (!found) {
    Owner<T> made(new T(doc));
    DBG_ASSERT_MSG(made->getInfoType() == type, "the maker makes a record of the type asked for");
    found = made.get();
    AppInfo::addAppInfo(doc, made.release());
  }
  if (out) *out = found;
  return found;
}

/// `record` as a `T`, or null when it is null or not a T.
template <class T> const T* downcastAppInfo(const AppInfo* record) {
  return dynamic_cast<const T*>(record);
}
