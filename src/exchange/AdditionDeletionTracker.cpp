/*
 * Gathers the ids of elements added to and deleted from a document, in two sets that grow only
 * while tracking is on.
 */
#include "exchange/AdditionDeletionTracker.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(AdditionDeletionTracker, AppInfo)
ADDTable AdditionDeletionTracker::describe() { return ADDTable(1); }

AdditionDeletionTracker::~AdditionDeletionTracker() {
  m_deletedIds.clear();
  m_addedIds.clear();
}

// An id added and then deleted during tracking ends up in both sets.
Err AdditionDeletionTracker::onElementDeletion(const Arr<ElementId>& deleted, ADocument*) {
  if (m_isTracking)
    for (ElementId id : deleted) m_deletedIds.insert(id);
  return ErrSuccess;
}

Err AdditionDeletionTracker::onElementAddition(ElementId id, ADocument*) {
  if (m_isTracking) m_addedIds.insert(id);
  return ErrSuccess;
}
