#include "canvas/ModScope.h"

#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/Element.h"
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

void ModScope::setSelected(Pick* pick, ElementId view, bool flag) {
  Selection::clearSelected();
  if (flag) updateTempElementsForClear();
  Selection::addSelected(pick, view);
  m_handlerFlag = flag;
  updateTempElements(view);
}

void ModScope::setSelectedPicks(Arr<Pick*>* picks, ElementId view) {
  m_handlerFlag = true;
  // The clearing inside goes through clearSelected, which runs the clear update first.
  Selection::setSelectedPicks(picks, view);
  updateTempElements(view);
}

bool ModScope::removeSelected(ElementId elem, ElementId view) {
  m_handlerFlag = true;
  bool removed = Selection::removeSelected(elem, view);
  if (removed) updateTempElements(view);
  return removed;
}

bool ModScope::removeSelected(Pick* pick, ElementId view) {
  m_handlerFlag = true;
  bool removed = Selection::removeSelected(pick, view);
  if (removed) updateTempElements(view);
  return removed;
}

void ModScope::xorSelected(const Arr<ElementId>& ids, ElementId view) {
  m_handlerFlag = true;
  Selection::xorSelected(ids, view);
  updateTempElements(view);
}

bool ModScope::showSecretNodes(ElementId elem) const {
  if (getSize() != 1) return false;
  const Pick* pick = getPick(0);
  if (!pick->getTagPath().isEmpty() || !pick->getElementId().isValid() ||
      pick->getElementId() != elem)
    return false;
  Element* element = m_pADoc ? m_pADoc->getElement(elem) : nullptr;
  return element && !element->isLocked();
}
