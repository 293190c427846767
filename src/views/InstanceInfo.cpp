/*
 * Finds the graphics and the name of an instance's symbol from the reference the base class holds,
 * read in two ways. InstanceInfo takes the reference as an element id and asks the view or the
 * document; InstanceInfoVHLR hands it to the hidden-line state of its view, which answers with
 * graphics or an element id. Missing symbols give null graphics and an empty name.
 */
#include "views/InstanceInfo.h"

#include "model/ADocument.h"
#include "model/Element.h"
#include "tarnel/ADDTable.h"
#include "views/DBView.h"
#include "views/VHLRStuff.h"

IMPLEMENT_SERIAL(InstanceInfo, InstInfoBase)
IMPLEMENT_SERIAL(InstanceInfoVHLR, InstInfoBase)

ADDTable InstanceInfo::describe() { return ADDTable(2).field<&InstanceInfo::m_cda>("m_cda"); }

InstanceInfo::InstanceInfo(const ADocument* doc) : m_cda(doc) {}

InstanceInfo::InstanceInfo(const ControlledConstDocAccess& access) : m_cda(access) {}

InstanceInfo::InstanceInfo(const InstanceInfo& other) : InstInfoBase(other), m_cda(other.m_cda) {}

Owner<InstInfoBase> InstanceInfo::copy() const {
  return Owner<InstInfoBase>(new InstanceInfo(*this));
}

GRep* InstanceInfo::getSymbolGRep(const DBView* view) const {
  if (view) return view->getGRep(getSymbolId(), true);
  Element* symbol = m_cda.getElement(getSymbolId());
  return symbol ? symbol->getGRep() : nullptr;
}

void InstanceInfo::getSymbolName(AString* out) const {
  Element* symbol = m_cda.getElement(getSymbolId());
  if (symbol)
    symbol->getName(out);
  else
    *out = AString();
}

// Copied with the graphics that hold it; the document never stores it.
ADDTable InstanceInfoVHLR::describe() {
  return ADDTable(1).field<&InstanceInfoVHLR::m_cda>("m_cda").field<&InstanceInfoVHLR::m_viewId>(
      "m_viewId");
}

InstanceInfoVHLR::InstanceInfoVHLR(const ControlledConstDocAccess& access, ElementId viewId)
    : m_cda(access), m_viewId(viewId) {}

Owner<InstInfoBase> InstanceInfoVHLR::copy() const {
  return Owner<InstInfoBase>(new InstanceInfoVHLR(*this));
}

DBView* InstanceInfoVHLR::getDBView() const {
  // Looked up by id at each call, so no view pointer is kept; null when the id names an element
  // that is not a DBView.
  return dynamic_cast<DBView*>(m_cda.getElement(m_viewId));
}

GRep* InstanceInfoVHLR::getSymbolGRep(const DBView*) const {
  DBView* view = getDBView();
  return view && view->getVHLRStuff() ? view->getVHLRStuff()->getSymbolGRep(getSymbolRef())
                                      : nullptr;
}

void InstanceInfoVHLR::getSymbolName(AString* out) const {
  DBView* view = getDBView();
  // The reference is an index here, so the hidden-line state must turn it into an element id
  // before the document can be asked. Without a view or its state the id stays invalid and the
  // name comes out empty.
  ElementId symbolId = view && view->getVHLRStuff()
                           ? view->getVHLRStuff()->getSymbolId(getSymbolRef())
                           : ElementId();
  Element* symbol = symbolId.isValid() ? m_cda.getElement(symbolId) : nullptr;
  if (symbol)
    symbol->getName(out);
  else
    *out = AString();
}
