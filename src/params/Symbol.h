/// \file Symbol.h
/// The base of every type element (wall types, door types, viewport types, imported
/// drawings): its name record, colour and render style, and the display name of a type.
#pragma once

#include "model/Element.h"
#include "tarnel/AObject.h"
#include "tarnel/AString.h"

#include <cstdint>

class FamilyBase;
class StyleSettings;

/// The name record of one type.
class SymbolInfo : public AObject {
  DECLARE_SERIAL(SymbolInfo)
public:
  SymbolInfo() = default;
  ~SymbolInfo() override;

  AString m_name;
};

/// Types live in the element table beside every other element; the type iterators know
/// them by this class.
class Symbol : public Element {
  DECLARE_SERIAL(Symbol)
public:
  /// A plain type, as a stored plain type reads back.
  Symbol();
  ~Symbol() override;

  /// No undo of its own beyond the pre-touch, and nothing regenerates: for types being made.
  void setName(const AString& name);
  /// setName, then everything drawn from the type's first B-rep step regenerates.
  void reName(const AString& name);
  const ElementId& getRenderStyleId() const { return m_renderStyleId; }
  /// Pre-touches also when the id does not change.
  void setRenderStyleId(ElementId id);
  int32_t getColor() const { return m_color; }

  // --- the element's operations ----------------------------------------------------------
  /// An empty symbol graphics group.
  GRep* createBaseGRep() override;
  /// Only in the family-editing view kind, and only when the type is its own master.
  bool maybeVisible(const DBView* view) const override;
  /// A type has no position.
  void move(const double* const vector, Arr<Atom>* atoms) override;
  void dump(ADumpContext& ctx, bool full) const override;
  const AString& getName(AString* name) const override;
  /// The type name (-1002001), the family name (-1002002), and "family: type" (-1002003).
  Err getParamAString(ElementId id, AString* value) override;

  // --- the type's own operations, after the element's --------------------------------------
  /// The family of the type, as the family base every concrete family derives from.
  virtual FamilyBase* getFamily() const;
  virtual FamilyBase* getFamilyBase() const;
  /// Types that depend on a master type answer true.
  virtual bool isASlave() const;
  virtual bool canCreateCopy();
  /// A deep copy of every stored field (the id too), owned by the caller and in no document.
  virtual Symbol* createIdenticalSymbol();
  virtual void postDocAdd(StyleSettings* styles, bool flag);

protected:
  /// A new type of the token's document.
  explicit Symbol(const ControlledDocAccess& access);

private:
  const SymbolInfo* getSymbolInfo() const { return m_symbolInfo.get(); }
  SymbolInfo* getSymbolInfoForWrite();
  /// Pre-touches; a different record replaces (and deletes) the held one.
  void setSymbolInfo(SymbolInfo* info);

  Owner<SymbolInfo> m_symbolInfo;
  int32_t m_color = -1;
  ElementId m_renderStyleId;
};

/// The name lists and choice boxes show: the type name, or "family : type" when asked for
/// the family and the two names differ.
void makeSymbolName(Symbol* symbol, bool withFamily, AString* out);
