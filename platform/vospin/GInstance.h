/// \file GInstance.h
/// A node that places the graphics of a symbol instead of copying them: its information
/// object gives the placing transform and finds the symbol's graphics when the node is
/// drawn, exported or measured.
#pragma once

#include "tarnel/Owner.h"
#include "tarnel/Trf.h"
#include "vospin/GNode.h"
#include "vospin/InstInfoBase.h"

class DBView;
class GRep;

class GInstance : public GNode {
  DECLARE_SERIAL(GInstance)
public:
  GInstance() = default;
  explicit GInstance(Owner<InstInfoBase> info) : m_pInfo(std::move(info)) {}
  /// Places the model element `symbol` with `trf` (from the symbol's coordinates into those
  /// of the graphics that hold the node); its graphics are found through the element.
  GInstance(ElementId symbol, const Trf& trf);

  InstInfoBase* getInfo() const { return m_pInfo.get(); }
  /// Takes `info`, deleting the one held before.
  void setInfo(Owner<InstInfoBase> info) { m_pInfo = std::move(info); }
  /// The placing transform (the identity without information).
  Trf getTrf() const { return m_pInfo ? m_pInfo->getTrf() : Trf(); }
  /// The element whose graphics are placed (invalid without information).
  ElementId getSymbolId() const { return m_pInfo ? m_pInfo->getSymbolId() : ElementId(); }
  /// The symbol's graphics as `view` sees them (null: the symbol's own), or null.
  GRep* getSymbolGRep(const DBView* view) const {
    return m_pInfo ? m_pInfo->getSymbolGRep(view) : nullptr;
  }

  /// The symbol's nodes, placed.
  void addToBox(Outline& box) const override;
  void internalDraw(const Drawer& drawer) const override;
  void exportTo(const Exporter& exporter) const override;

private:
  Owner<InstInfoBase> m_pInfo;
};
