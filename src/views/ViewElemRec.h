/// \file ViewElemRec.h
/// One element of a view with its view-specific graphics (none: the element's base
/// graphics are used). A record in a set owns its graphics exactly once: moving a record
/// moves them.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "vospin/GRep.h"

class ViewElemRec {
  DECLARE_VALUE_CLASS(ViewElemRec)
public:
  ViewElemRec() = default;
  /// A dirty record without graphics.
  explicit ViewElemRec(ElementId id) : m_elemId(id) {}
  ViewElemRec(ViewElemRec&& other) noexcept = default;
  ViewElemRec& operator=(ViewElemRec&& other) noexcept = default;

  friend bool operator<(const ViewElemRec& a, const ViewElemRec& b) {
    return a.m_elemId < b.m_elemId;
  }

  ElementId getId() const { return m_elemId; }
  bool isDirty() const { return m_isDirty; }
  GRep* getSpecGRep() const { return m_pGRep.get(); }
  /// Marks the record dirty; its graphics go to `out` when given, else they are deleted.
  /// (The set's records are reached const; their state is not part of the order.)
  void setDirty(Owner<GRep>* out) const;
  /// Stores the graphics (deleting the old ones when they are others) and clears the
  /// dirty flag.
  void setClean(Owner<GRep> grep) const;

private:
  ElementId m_elemId;
  mutable bool m_isDirty = true;
  mutable Owner<GRep> m_pGRep;
};
