// Every change of the selection goes through the building module's update of the
// temporary elements, with undo recording off while it runs, and then through the element
// dialog bars, which follow the first selected element's bar factory.

#include "canvas/ModScope.h"

#include "canvas/OptionBars.h"

#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/Element.h"
#include "model/MessageIds.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "undo/UndoMgrInterface.h"

#include <exception>
#include <string>

// Keeps what is shown beside the selection in step with it. A mutator sets the handler flag,
// changes the base Selection, then calls updateTempElements or updateTempElementsForClear. Both
// run inside runUpdate under an undo guard, refresh the option bar first and then call the
// building module's handler, which gets the picks and, for an update, the flag. So the flag and
// the picks must have their new values before the update starts. Showing or hiding the bar goes
// straight to updateDialogBars, which compares the factory of the selected elements with the one
// that made the current bar.
TempSelectionHandler::~TempSelectionHandler() = default;

namespace {
// Undo recording is off while the temporary elements are refreshed, on every path.
class UndoOffForTempElements {
public:
  UndoOffForTempElements(ADocument* doc, bool tempUpdate)
      : m_pMgr(doc ? doc->getUndoMgrForWrite() : nullptr), m_tempUpdate(tempUpdate) {
    // The same flag goes to enableUndo in the destructor, so the two calls stay a matching pair.
    // Without a document there is no manager and the guard does nothing.
    if (m_pMgr) m_pMgr->disableUndo(m_tempUpdate);
  }
  ~UndoOffForTempElements() {
    if (m_pMgr) m_pMgr->enableUndo(m_tempUpdate);
  }
  // A copy would switch undo recording back on a second time.
  UndoOffForTempElements(const UndoOffForTempElements&) = delete;
  UndoOffForTempElements& operator=(const UndoOffForTempElements&) = delete;

private:
  UndoMgrInterface* m_pMgr;
  bool m_tempUpdate;
};
} // namespace

ModScope::ModScope(ADocument* doc) : m_pADoc(doc) {
  // Both an empty optional and a null handler inside it leave m_pHandler null, which is why its
  // uses test it first.
  std::optional<TempSelectionHandler*> handler = buildingModules::tempSelHndlrFactory(doc);
  if (handler && *handler) m_pHandler.reset(*handler);
}

ModScope::~ModScope() { setDialogBar(nullptr); }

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

namespace {
// An update that throws cannot go on: with undo recording back on (the guard inside
// `update` has gone), the exception passes on under debug mode 19 and is otherwise fatal.
template <class F> void runUpdate(F update) {
  // Declared outside the try because the exception is gone once its catch block ends, while the
  // text is still needed for the report below it.
  std::string what;
  try {
    update();
    return;
  } catch (const DbgCrashException&) {
    // This handler must stand before the general ones, or the crash would be reported a second
    // time as a failed update.
    throw; // a broken invariant has had its report already
  } catch (const std::exception& e) {
    if (DebugModeTable::isSet(debugMode::kPassExceptions)) throw;
    what = e.what();
  } catch (...) {
    if (DebugModeTable::isSet(debugMode::kPassExceptions)) throw;
    what = "unknown exception";
  }
  std::string message = "the selection's update failed: " + what;
  dbgCrash(__LINE__, __FILE__, message.c_str());
}
} // namespace

void ModScope::updateTempElements(ElementId view) {
  runUpdate([&] {
    UndoOffForTempElements off(m_pADoc, true);
    updateDialogBars();
    if (m_pHandler) m_pHandler->update(getPicksArr(), view, m_handlerFlag);
  });
}

void ModScope::updateTempElementsForClear() {
  runUpdate([&] {
    // The clear update passes false to the undo manager where updateTempElements passes true.
    UndoOffForTempElements off(m_pADoc, false);
    updateDialogBars();
    if (m_pHandler) m_pHandler->clear(getPicksArr());
  });
}

void ModScope::onElementDeletion(ElementId id) {
  if (m_pHandler) m_pHandler->elementAboutToBeDeleted(id);
}

const Selection* ModScope::getSelectionToHilite() const {
  return m_pHandler ? m_pHandler->getSelectionToHilite() : nullptr;
}

void ModScope::setSelected(Pick* pick, ElementId view, bool flag) {
  // The qualified call bypasses the override, which would force the flag to true and run the clear
  // update unasked. With `flag` false the handler therefore sees a single update call and no clear
  // call before it.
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
  // When nothing was removed the temporary elements still fit the selection, so the update is
  // skipped.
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

OptionBarOps::~OptionBarOps() = default;

namespace {
OptionBarOps* s_pOptionBarOps = nullptr;
} // namespace

OptionBarOps* OptionBarOps::get() { return s_pOptionBarOps; }
void OptionBarOps::set(OptionBarOps* ops) { s_pOptionBarOps = ops; }

void ModScope::setDialogBar(ADialogBar* bar) {
  if (bar == m_pDialogBar) return;
  ADialogBar* old = m_pDialogBar;
  // The pointer is cleared before the old bar goes, so that it is never deleted twice.
  m_pDialogBar = bar;
  if (old && OptionBarOps::get()) OptionBarOps::get()->destroyBar(old);
}

ModScope::DialogBarFunc ModScope::computeDialogBar(Element** first) const {
  *first = nullptr;
  if (!getUpdateDialogBars() || !m_pADoc) return nullptr;
  DialogBarFunc factory = nullptr;
  bool differs = false;
  for (const Pick* pick : getPicksArr()) {
    // One pick of a part of an element, or one without a valid id, rules out a bar for the whole
    // selection. A pick whose element is gone is merely skipped with a warning.
    if (!pick->getTagPath().isEmpty() || !pick->getElementId().isValid()) return nullptr;
    Element* element = m_pADoc->getElement(pick->getElementId());
    if (!element) {
      dbgWarn(__LINE__, __FILE__, "no valid element for pick");
      continue;
    }
    if (!*first) {
      *first = element;
      // The first element found sets the factory and later ones must give the same one. Picks of
      // A, B and C with factories F, F and G yield null, so no bar is made.
      factory = element->getDialogBarFunc(m_pADoc, element);
    } else if (element->getDialogBarFunc(m_pADoc, *first) != factory) {
      differs = true;
    }
  }
  return differs ? nullptr : factory;
}

void ModScope::updateDialogBars() {
  OptionBarOps* ops = OptionBarOps::get();
  Element* first = nullptr;
  DialogBarFunc factory = computeDialogBar(&first);
  // A bar from another factory goes before the new one is made. With an unchanged factory the bar
  // stays, and the loop below decides between it and the fresh one.
  if (m_pDialogBar && factory != m_dialogBarFactory) setDialogBar(nullptr);
  ADialogBar* made = factory ? factory(m_pADoc, first) : nullptr;
  m_dialogBarFactory = factory;
  if (ops) {
    for (int i = 0; i < ops->liveBarCount(); ++i) {
      ADialogBar* live = ops->liveBar(i);
      // The factory runs on every update, so an unchanged kind of selection yields a second bar
      // with the dialog id of the live one. The fresh bar is dropped and the live one kept, then
      // told of the new selection.
      if (made && live != made && ops->getDialogId(live) == ops->getDialogId(made)) {
        ops->destroyBar(made);
        made = nullptr;
      }
      ops->notifyChangedModScope(live);
    }
  }
  if (made) {
    setDialogBar(made);
    if (ops) ops->createBar(made);
  }
  if (m_pDialogBar && ops) {
    if (m_showDialogBars)
      ops->showBar(m_pDialogBar);
    else
      ops->hideBar(m_pDialogBar);
  }
}

void ModScope::popUpdateDialogBars() {
  // Popping an empty stack is allowed and changes nothing.
  if (!m_updateDialogBars.isEmpty()) m_updateDialogBars.removeAt(m_updateDialogBars.size() - 1);
}

void ModScope::showElementDialogBars() {
  // The flag outlasts this call: later selection changes show or hide the bar according to it.
  m_showDialogBars = true;
  updateDialogBars();
}

void ModScope::hideElementDialogBars() {
  m_showDialogBars = false;
  updateDialogBars();
}
