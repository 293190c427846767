/// \file Viewport.h
/// A viewport: the element that places one model view in a drawing, moved on the sheet by
/// its offset and labelled with a title.
#pragma once

#include "model/Element.h"
#include "tarnel/AString.h"
#include "tarnel/ElementId.h"
#include "vospin/GPoint.h"

class ADocument;
class DBDrawing;
class DBView;

class Viewport : public Element {
  DECLARE_SERIAL(Viewport)
public:
  /// For reading: the defaults.
  Viewport();
  /// A new viewport of `drawingId` showing `viewId`, of viewport type `attrId`. It adds
  /// itself to the document under a new id, but not to the drawing's list: the caller
  /// appends it there.
  Viewport(ADocument* doc, ElementId drawingId, ElementId viewId, ElementId attrId);
  ~Viewport() override;

  ElementId getDBViewId() const { return m_dbViewId; }
  ElementId getDBDrawingId() const { return m_dbDrawingId; }
  /// Plain stores, no write barrier.
  void setDBViewId(ElementId id) { m_dbViewId = id; }
  void setDBDrawingId(ElementId id) { m_dbDrawingId = id; }
  bool getClipping() const { return m_clipping; }
  AString getDetailNumber() const { return m_detailNumber; }
  void getOffset(double* out) const;
  void getLabelOffset(double* out) const;
  /// The shown view when it exists and is a DBView, else null.
  DBView* getDBView() const;
  /// The drawing when it exists and is a DBDrawing, else null.
  DBDrawing* getDBDrawing() const;

  // --- Element --------------------------------------------------------------------------------
  ElementId getSymbolId() const override { return m_attrId; }
  /// "Viewports".
  ElementId getCategoryId() const override { return ElementId(-2000510); }
  /// Moving a viewport on its sheet comes with the sheet editing of canvases.
  void move(const double* const vector, Arr<Atom>* atoms) override;
  /// The view and the drawing are parents: deleting either deletes the viewport.
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                          qel::Set<ElementId>* referenced) override;

private:
  ElementId m_dbViewId;
  ElementId m_dbDrawingId;
  ElementId m_attrId;
  GPoint m_offset;
  GPoint m_labelOffset;
  bool m_clipping = false;
  AString m_detailNumber;
};
