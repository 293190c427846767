/*
 * Measures, draws and exports a symbol's graphics through a placing transform, without copying
 * them. Each operation looks the symbol up anew with a null view, does nothing when it has no
 * graphics, and otherwise visits its nodes within that transform.
 */
#include "vospin/GInstance.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Outline.h"
#include "vospin/Drawer.h"
#include "vospin/Exporter.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"

IMPLEMENT_SERIAL(GInstance, GNode)

ADDTable GInstance::describe() { return ADDTable(1).field<&GInstance::m_pInfo>("m_pInfo"); }

GInstance::GInstance(ElementId symbol, const Trf& trf) {
  auto info = Owner<InstInfoBase>(new SymbolInstInfo);
  info->setTrf(trf);
  info->setSymbolRef(symbol.asInt());
  m_pInfo = std::move(info);
}

// The symbol's sub-nodes are walked rather than the symbol's graphics themselves: what is
// drawn belongs to the element that places the instance, whatever the symbol's own type.

void GInstance::addToBox(Outline& box) const {
  const GRep* symbol = getSymbolGRep(nullptr);
  if (!symbol) return;
  // The nodes are gathered in the symbol's coordinates first, so that the placement applies to
  // them alone and not to what `box` already holds.
  Outline own;
  for (int i = 0; i < symbol->getNodeCount(); ++i)
    if (const GNode* node = symbol->getNode(i)) node->addToBox(own);
  if (own.isEmpty()) return;
  own.transform(getTrf());
  box.addOutline(own);
}

void GInstance::internalDraw(const Drawer& drawer) const {
  const GRep* symbol = getSymbolGRep(nullptr);
  if (!symbol) return;
  // The push comes after the early return, so each push meets its pop and later nodes draw under
  // the former transform.
  GView::pushModelTrf(drawer.getView(), getTrf(), 0);
  for (int i = 0; i < symbol->getNodeCount(); ++i)
    if (const GNode* node = symbol->getNode(i)) node->draw(drawer);
  GView::popModelTrf(drawer.getView());
}

void GInstance::exportTo(const Exporter& exporter) const {
  const GRep* symbol = getSymbolGRep(nullptr);
  if (!symbol) return;
  exportPushTransform(exporter, getTrf());
  for (int i = 0; i < symbol->getNodeCount(); ++i)
    if (const GNode* node = symbol->getNode(i)) node->exportTo(exporter);
  exportPopTransform(exporter);
}
