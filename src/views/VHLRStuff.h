/// \file VHLRStuff.h
/// A view's hidden-line state: one record per element with a hidden-line-processed copy
/// of its graphics, and the symbol graphics the processing produced with their symbols.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelSet.h"
#include "views/ViewElemRec.h"

class GRep;

/// Never stored; made empty and invalid with its view.
class VHLRStuff {
public:
  VHLRStuff() = default;
  ~VHLRStuff() = default;
  VHLRStuff(const VHLRStuff&) = delete;
  VHLRStuff& operator=(const VHLRStuff&) = delete;

  bool isValid() const { return m_valid; }
  /// False also drops every record and symbol graphics; true only sets the flag.
  void setValid(bool valid);
  const qel::Set<ViewElemRec>& getElemRecs() const { return m_records; }
  qel::Set<ViewElemRec>& getElemRecsForWrite() { return m_records; }
  GRep* getSymbolGRep(int index) const;
  OwnerArr<GRep>& getSymbolGRepsForWrite() { return m_symbolGReps; }
  ElementId getSymbolId(int index) const;
  Arr<ElementId>& getSymbolIdsForWrite() { return m_symbolIds; }

private:
  qel::Set<ViewElemRec> m_records;
  bool m_valid = false;
  OwnerArr<GRep> m_symbolGReps;
  Arr<ElementId> m_symbolIds;
};
