/// \file InstInfoBase.h
/// What an instance node asks to draw repeated content: the placing transform, a
/// reference to the symbol (an id or an index, the implementation's) and the symbol's
/// graphics and name as seen in a view. Stored objects, so that graphics holding instances
/// copy with them.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "tarnel/Trf.h"

#include <cstdint>

class DBView;
class GRep;

class InstInfoBase : public AObject {
  DECLARE_SERIAL(InstInfoBase)
public:
  ~InstInfoBase() override = default;
  virtual Owner<InstInfoBase> copy() const = 0;
  virtual GRep* getSymbolGRep(const DBView* view) const = 0;
  virtual void getSymbolName(AString* out) const = 0;

  const Trf& getTrf() const { return m_trf; }
  void setTrf(const Trf& trf) { m_trf = trf; }
  int32_t getSymbolRef() const { return m_symbolRef; }
  /// The symbol element, where the reference is an element id (the default).
  virtual ElementId getSymbolId() const { return ElementId(m_symbolRef); }
  void setSymbolRef(int32_t ref) { m_symbolRef = ref; }

protected:
  InstInfoBase() = default;
  InstInfoBase(const InstInfoBase&) = default;
  InstInfoBase& operator=(const InstInfoBase&) = default;

private:
  Trf m_trf;
  int32_t m_symbolRef = -1;
};

/// The plain information of an instance of a model element: the symbol is referred to by its
/// element id, and its graphics are the element's, which the graphics library cannot reach
/// (readers that can, such as reference resolution, go through `getSymbolId`).
class SymbolInstInfo : public InstInfoBase {
  DECLARE_SERIAL(SymbolInstInfo)
public:
  SymbolInstInfo() = default;
  Owner<InstInfoBase> copy() const override {
    return Owner<InstInfoBase>(new SymbolInstInfo(*this));
  }
  GRep* getSymbolGRep(const DBView*) const override { return nullptr; }
  void getSymbolName(AString* out) const override { *out = AString(); }
};
