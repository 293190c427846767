#include "canvas/ModScope.h"

#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "undo/UndoMgrInterface.h"

TempSelectionHandler::~TempSelectionHandler() = default;

namespace {
// Undo recording is off while the temporary elements are refreshed, on every path.
class UndoOffForTempElements {
public:
  UndoOffForTempElements(ADocument* doc, bool tempUpdate)
      : m_pMgr(doc ? doc->getUndoMgrForWrite() : nullptr), m_tempUpdate(tempUpdate) {
    if (m_pMgr) m_pMgr->disableUndo(m_tempUpdate);
  }
  ~UndoOffForTempElements() {
    if (m_pMgr) m_pMgr->enableUndo(m_tempUpdate);
  }
  UndoOffForTempElements(const UndoOffForTempElements&) = delete;
  UndoOffForTempElements& operator=(const UndoOffForTempElements&) = delete;

private:
  UndoMgrInterface* m_pMgr;
  bool m_tempUpdate;
};
} // namespace

ModScope::ModScope(ADocument* doc) : m_pADoc(doc) {
  std::optional<TempSelectionHandler*> handler = buildingModules::tempSelHndlrFactory(doc);
  if (handler && *handler) m_pHandler.reset(*handler);
}

ModScope::~ModScope() = default;

void ModScope::clearSelected() {
  m_handlerFlag = true;
  Selection::clearSelected();
  updateTempElementsForClear();
}

void ModScope::addSelected(Pick* pick, ElementId view) {
  m_handlerFlag = true;
  Selection::addSelected(pick, view);
  updateTempElements(view);
}

void ModScope::updateTempElements(ElementId view) {
  UndoOffForTempElements off(m_pADoc, true);
  // (The element option bars follow the selection once option bars exist.)
  if (m_pHandler) m_pHandler->update(getPicksArr(), view, m_handlerFlag);
}

void ModScope::updateTempElementsForClear() {
  UndoOffForTempElements off(m_pADoc, false);
  if (m_pHandler) m_pHandler->clear(getPicksArr());
}

void ModScope::onElementDeletion(ElementId id) {
  if (m_pHandler) m_pHandler->elementAboutToBeDeleted(id);
}

const Selection* ModScope::getSelectionToHilite() const {
  return m_pHandler ? m_pHandler->getSelectionToHilite() : nullptr;
}
