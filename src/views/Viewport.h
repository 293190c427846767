/// \file Viewport.h
/// A viewport: the element that places one model view in a drawing, moved on the sheet by
/// its offset and labelled with a title; and the viewport type, which says how the title
/// and the box around the viewport show.
#pragma once

#include "model/Element.h"
#include "model/MoveHelper.h"
#include "model/PasteHelper.h"
#include "params/Symbol.h"
#include "tarnel/AString.h"
#include "tarnel/ElementId.h"
#include "tarnel/StoredDomain.h"
#include "vospin/GPoint.h"
#include "vospin/Picker.h"

class ADocument;
class DBDrawing;
class DBView;
class GViewportLabel;
class ViewportAttributes;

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
  /// The viewport's type when it exists and is a ViewportAttributes, else null.
  ViewportAttributes* getViewportAttributes() const;
  /// Where the crop edge of pick tag 1 to 4 lies on the sheet along `direction`: the offset's
  /// component plus the camera's clip offset scaled to the sheet. Other tags give the
  /// offset's component alone.
  double getPickCoord(int tag, const double* direction) const;
  /// A new title node of this viewport (pick tag 5); the caller owns it.
  GViewportLabel* createViewportLabel() const;

  /// While set, exporting a viewport leaves its title out (the export of a sheet's view
  /// sets it while it exports the sheet's viewports). Returns the previous value.
  static bool setSuppressLabelExport(bool on);
  static bool getSuppressLabelExport() { return s_suppressLabelExport; }

  // --- Element --------------------------------------------------------------------------------
  ElementId getSymbolId() const override { return m_attrId; }
  void changeSymbolId(ElementId attrId) override;
  /// On a sheet: a viewport centred on the view's projected outline moved by the offset,
  /// then the title unless the view is not a sheet's. Nothing without a drafting viewport.
  void exportGRep(GRep* grep, const Exporter& exporter) override;
  /// The title (when the type shows one and the drawing is a sheet) and the box.
  GRep* generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>* ids) override;
  /// In a view of kind 7, or in its owner view (the sheet's view).
  bool maybeVisible(const DBView* view) const override;
  /// Tags 1 to 4 move the crop edges of the view's camera, 5 the title; a pick without tags
  /// the whole viewport.
  void movePick(const double* const vector, const Pick& pick, Arr<Atom>* atoms) override;
  const MoveHelper* getMoveHelper() const override;
  MoveHelper* getMoveHelper() override;
  const PasteHelper* getPasteHelper() const override;
  PasteHelper* getPasteHelper() override;
  /// Viewport types.
  SymbolTestFunc getSymbolTestFunc() override;
  /// Clipping (33142) and activating the viewport (33181).
  bool onCommand(CanvasInterface* canvas, const Pick* pick, int command, Editor** editor,
                 Err* result) override;
  bool onUpdateCommand(CanvasInterface* canvas, bool flag, const Pick* pick, int command,
                       ActionUI* ui) override;
  /// Clipping (-1005200) as an integer; the detail number (-1005201), the view's title
  /// (-1005203) and scale text (-1005204) as text.
  Err getParamInt(ElementId id, int* value) override;
  Err setParamInt(ElementId id, int value) override;
  Err getParamAString(ElementId id, AString* value) override;
  Err setParamAString(ElementId id, const AString& value) override;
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
  void activateViewport(ADocument* doc);

  static bool s_suppressLabelExport;

  ElementId m_dbViewId;
  ElementId m_dbDrawingId;
  ElementId m_attrId;
  GPoint m_offset;
  GPoint m_labelOffset;
  bool m_clipping = false;
  AString m_detailNumber;
};

/// A viewport type: whether and which title shows, the box and the title's extension line.
class ViewportAttributes : public Symbol {
  DECLARE_SERIAL(ViewportAttributes)
public:
  /// 0 "No", 1 "Yes", 2 "When multiple viewports".
  enum ShowLabel : int32_t { SL_No = 0, SL_Yes = 1, SL_WhenMultiple = 2 };

  /// For reading: the defaults.
  ViewportAttributes();
  ViewportAttributes(const ControlledDocAccess& access, ElementId familyTagId, ShowLabel showLabel,
                     bool showBox, bool showExtensionLine);
  ~ViewportAttributes() override;

  ElementId getFamilyTagId() const { return m_familyTagId; }
  ShowLabel getShowLabel() const { return m_showLabel; }
  bool getShowBox() const { return m_showBox; }
  bool getShowExtensionLine() const { return m_showExtensionLine; }
  /// Each pre-touches the type, stores and marks its Finish atom.
  void setFamilyTagId(ElementId id);
  void setShowLabel(ShowLabel show);
  void setShowBox(bool on);
  void setShowExtensionLine(bool on);

  /// With atoms, the tag type's Finish atom; the finishing call pre-touches the type.
  Err finishOrGetParents(Arr<Atom>* parents) override;
  /// The tag type is referenced: deleting it resets the type's tag.
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                          qel::Set<ElementId>* referenced) override;
  void updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted, ADocument* doc) override;
  /// The title, "Show Title" and the extension line; the box is served but not listed.
  Err listParams(Arr<ElementId>* ids) override;
  Err getParamInt(ElementId id, int* value) override;
  Err setParamInt(ElementId id, int value) override;
  /// "Viewport".
  AString& getFamilyName(AString* name) const override;

private:
  ElementId m_familyTagId;
  ShowLabel m_showLabel = SL_No;
  bool m_showBox = false;
  bool m_showExtensionLine = false;
};

template <> struct StoredDomain<ViewportAttributes::ShowLabel> : StoredRange<0, 2> {};

/// The move helper of a viewport: a whole viewport snaps its crop edges to those of the
/// other viewports, a dragged edge only itself.
class ViewportMoveHelper : public MoveHelper {
public:
  explicit ViewportMoveHelper(Viewport* viewport) : MoveHelper(viewport) {}
  bool doesCustomSnapping(const Pick* pick, Owner<PickFilter>* filter) override;
  void getCustomSnappedMoveVec(const Pick* pick, const double* moveVec, double tolerance,
                               const OwnerArr<Pick>& picks, bool oneAxis, const double* reference,
                               double* out) override;
};

/// Viewports are never copied: the same view would be on a sheet twice.
class ViewportPasteHelper : public PasteHelper {
public:
  explicit ViewportPasteHelper(Viewport* viewport) : m_pViewport(viewport) {}
  Viewport* getViewport() const { return m_pViewport; }
  /// False, with message 10942.
  bool canCopy(const qel::Set<ElementId>& cutElements, int* messageId) const override;

private:
  Viewport* m_pViewport;
};

/// While a viewport moves, only the other viewports are snapping candidates.
class ViewportPickFilter : public PickFilter {
public:
  explicit ViewportPickFilter(ElementId moving) : m_moving(moving) {}
  bool allowElement(const Element* element) const override;

private:
  ElementId m_moving;
};
