/// \file UndoSizeMgr.h
/// Bounds the undo history of one document: counts it as it grows and shrinks and removes
/// the oldest transactions when, after a commit, the count is above the limit.
#pragma once

#include "tarnel/Arr.h"

#include <cstdint>

class UndoItem;
class UndoMgr;

/// What is counted, and so what the limit bounds.
enum UndoSizeMode : int {
  USM_Records = 0,      ///< records other than markers of either kind
  USM_Transactions = 1, ///< committed transactions (transaction markers)
  USM_Bytes = 2,        ///< the bytes the records keep (UndoItem::heldBytes)
  USM_Suspended = 3,    ///< nothing: the limit is suspended (an open transaction block)
};

/// The current setting is the top of a stack whose bottom is the constructor's; push
/// saves it and sets another, pop sets the saved one again. Setting recounts the whole
/// history, so that what was committed while counting was suspended counts at once.
class UndoSizeMgr {
public:
  /// A limit below 1 is stored as 0.
  UndoSizeMgr(UndoMgr* owner, int mode, int limit);
  UndoSizeMgr(const UndoSizeMgr&) = delete;
  UndoSizeMgr& operator=(const UndoSizeMgr&) = delete;

  void itemAdded(const UndoItem* item);
  void itemRemoved(const UndoItem* item);
  /// itemRemoved for every record from `first` through `last` (to the end when null).
  void itemsRemoved(const UndoItem* first, const UndoItem* last);
  /// A record that is in the list now keeps more or less than when it was counted (it
  /// was undone, or it became an appearance record).
  void itemResized(UndoItem* item);

  void set(int limit, int mode);
  void push(int limit, int mode);
  /// Nothing when no setting was pushed.
  void pop();
  /// The number of settings pushed and not yet popped.
  int getPushedCount() const { return m_savedLimits.size(); }

  /// Removes the oldest transactions until the count is within the limit. Only what can
  /// be undone is removed: the current transaction marker and the redo side stay, and with
  /// nothing undoable (the position before the first record) nothing is removed.
  void trim();

  int64_t getCount() const { return m_count; }
  int getLimit() const { return m_limit; }
  int getMode() const { return m_mode; }

private:
  bool counts(const UndoItem* item) const;
  /// What counting the record adds: 1, or its bytes in the byte mode.
  int64_t weigh(const UndoItem* item) const;

  int64_t m_count = 0;
  int m_limit;
  int m_mode;
  Arr<int> m_savedLimits;
  Arr<int> m_savedModes;
  UndoMgr* m_pOwner;
};
