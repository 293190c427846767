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

  /// Each pre-touches the viewport and marks the atom its change touches.
  void setOffset(const double* offset);
  void setLabelOffset(const double* offset);
  void setDetailNumber(const AString& number);
  /// Also turns the four crop sides of the view's camera on or off.
  void setClipping(bool on);
  /// The placed view's scale over the sheet view's.
  double getScaleFactor() const;
  /// Every graphic canvas showing this viewport as its active one goes back to viewport 0;
  /// whether any did.
  bool deactivateViewportInAllCanvases(ADocument* doc);

  // --- Element --------------------------------------------------------------------------------
  ElementId getSymbolId() const override { return m_attrId; }
  void changeSymbolId(ElementId attrId) override;
  /// In a view of kind 7, or in its owner view (the sheet's view).
  bool maybeVisible(const DBView* view) const override;
  bool canDeletePick(const Pick&, const PickPredicate&) const override { return true; }
  /// "Activate Viewport".
  int onContextMenu() override { return 251; }
  bool isAtomic() const override { return true; }
  Err regenAtomic() override { return ErrSuccess; }
  /// The Finish atoms of the view, its camera and the viewport type.
  void getParentsAtomic(Arr<Atom>* parents) override;
  /// "Viewports".
  ElementId getCategoryId() const override { return ElementId(-2000510); }
  /// Moves the viewport on its sheet (its offset); with atoms, only reports them.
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
