/// \file InstanceInfo.h
/// The two ways an instance node finds its symbol's graphics: in the document as the
/// view being drawn sees it (InstanceInfo, stored with the graphics), and in the
/// hidden-line state of one view (InstanceInfoVHLR).
#pragma once

#include "model/ControlledDocAccess.h"
#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"
#include "vospin/InstInfoBase.h"

class ADocument;
class DBView;

class InstanceInfo : public InstInfoBase {
  DECLARE_SERIAL(InstanceInfo)
public:
  InstanceInfo() = default;
  explicit InstanceInfo(const ADocument* doc);
  explicit InstanceInfo(const ControlledConstDocAccess& access);
  InstanceInfo(const InstanceInfo& other);

  Owner<InstInfoBase> copy() const override;
  /// The view's graphics of the symbol (its own when it has some), or without a view the
  /// symbol's base graphics.
  GRep* getSymbolGRep(const DBView* view) const override;
  void getSymbolName(AString* out) const override;
  ElementId getSymbolId() const override { return ElementId(getSymbolRef()); }

private:
  ControlledConstDocAccess m_cda;
};

/// Made by the view's hidden-line drawing and kept with its graphics, never stored with a
/// document.
class InstanceInfoVHLR : public InstInfoBase {
  DECLARE_SERIAL(InstanceInfoVHLR)
public:
  InstanceInfoVHLR() = default;
  InstanceInfoVHLR(const ControlledConstDocAccess& access, ElementId viewId);
  InstanceInfoVHLR(const InstanceInfoVHLR& other) = default;

  Owner<InstInfoBase> copy() const override;
  /// The symbol graphics at the index in the hidden-line state of its own view; the
  /// argument is not used. Null when the index lies outside that state's symbols.
  GRep* getSymbolGRep(const DBView* view) const override;
  /// The name of the symbol at the index; empty outside the state's symbols.
  void getSymbolName(AString* out) const override;

private:
  DBView* getDBView() const;

  ControlledConstDocAccess m_cda;
  ElementId m_viewId;
};
