/*
 * Gates redraws with two flags: canUpdateNow records a refusal while updates are off, and
 * setUpdatesEnabled(true) turns however many refusals there were into one updateAllViews. Changed
 * element ids are gathered apart from this. The merge functions set or clear the style overrider
 * of two managers and update the views of each.
 */
#include "views/GraphicsMgr.h"

#include "model/ADocument.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

GraphicsMgr::GraphicsMgr(ADocument* doc) : m_pADoc(doc) {}

GraphicsMgr::~GraphicsMgr() { m_changedElems.clear(); }

bool GraphicsMgr::disableUpdates() {
  bool previous = m_updatesEnabled;
  if (previous) m_updatePending = false;
  m_updatesEnabled = false;
  return previous;
}

void GraphicsMgr::setUpdatesEnabled(bool on) {
  m_updatesEnabled = on;
  if (!on) return;
  if (m_updatePending) {
    DBG_ASSERT_MSG(m_pADoc, "a pending view update without its document");
    // Cleared before the update, so that a setUpdatesEnabled(true) reached from within it does not
    // start a second one.
    m_updatePending = false;
    m_pADoc->updateAllViews(nullptr, 0, nullptr);
  }
}

bool GraphicsMgr::canUpdateNow() {
  if (!m_updatesEnabled) m_updatePending = true;
  return m_updatesEnabled;
}

void GraphicsMgr::addChangedElements(const Arr<ElementId>& ids) {
  DBG_ASSERT_MSG(m_pADoc && m_pADoc->getUndoMgr(), "changed elements without an undo manager");
  if (!m_pADoc->getUndoMgr()->isInATransaction()) return;
  for (ElementId id : ids) m_changedElems.insert(id);
}

void beginMergeStyle(GraphicsMgr& open, GraphicsMgr& other, StyleOverrider* overrider) {
  for (GraphicsMgr* mgr : {&open, &other}) {
    mgr->m_pStyleOverrider = overrider;
    if (mgr->m_pADoc) mgr->m_pADoc->updateAllViews(nullptr, 1, nullptr);
  }
}

void endMergeStyle(GraphicsMgr& open, GraphicsMgr& other) {
  for (GraphicsMgr* mgr : {&open, &other}) {
    mgr->m_pStyleOverrider = nullptr;
    if (mgr->m_pADoc) mgr->m_pADoc->updateAllViews(nullptr, 0, nullptr);
  }
}
