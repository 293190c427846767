/// \file DBView.h
/// The model view element: its frame (origin, directions, scale), the set of elements that
/// may be visible in it, and whether that set has been built (fresh).
#pragma once

#include "tarnel/StoredDomain.h"
#include "model/Element.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "tarnel/QelSet.h"
#include "vospin/GPoint.h"
#include "vospin/GRep.h"

#include <cstdint>

class ADocument;
class DisplayInfo;

/// The kind of a model view, as the view answers it. The building modules define the
/// kinds; the program relies on these.
enum ViewType : int32_t {
  VT_Invalid = -1,
  VT_ThreeD = 4,      ///< a 3D view
  VT_NoScale = 5,     ///< a view without scale parameters
  VT_Drafting = 6,    ///< a drafting view, shown through its drawing's drafting viewport
  VT_FamilyTypes = 7, ///< ordinary elements hidden; types that are their own master and
                      ///< family elements show; the only kind in which a view shows itself
};
// The building modules define view types of their own.
template <> struct StoredDomain<ViewType> : StoredAnyValue {};

/// What kind of window shows a view.
enum ViewDataType : int32_t {
  VDT_ModelView = 0, ///< a model view in a canvas
};

/// One element that may be visible in a view, with its view-specific graphics (none: the
/// element's base graphics are used). Copying moves the graphics.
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
  /// Stores the graphics and clears the dirty flag.
  void setClean(Owner<GRep> grep) const;

private:
  ElementId m_elemId;
  mutable bool m_isDirty = true;
  mutable Owner<GRep> m_pGRep;
};

/// Abstract: the view kinds are defined by the building modules. A new view adds itself to
/// its document, with a drawing of its own whose base viewport shows it.
class DBView : public Element {
  DECLARE_SERIAL(DBView)
public:
  ~DBView() override;

  ADocument* getADocument() const { return m_pADoc; }
  ElementId getGenElemId() const { return m_genElemId; }
  /// Pre-touches the view.
  void setGenElemId(ElementId id);
  ElementId getViewerId() const { return m_viewerId; }
  void setViewerId(ElementId id) { m_viewerId = id; }
  ElementId getSheetViewportId() const { return m_sheetViewportId; }
  const AString& getViewName() const { return m_viewName; }
  double getViewScale() const { return m_scale; }

  // --- frame ----------------------------------------------------------------------------------
  /// Copies each requested part of the frame; any pointer may be null. Points and
  /// directions are three doubles.
  void getViewFrameInfo(double* scale, double* origin, double* viewDir, double* horzDir,
                        double* vertDir) const;
  /// Sets the given parts (null pointers and a zero scale leave theirs); of the three
  /// directions exactly two or none are given, the third follows by a cross product.
  void setViewFrameInfo(double scale, const double* origin, const double* viewDir,
                        const double* horzDir, const double* vertDir);

  // --- visible set and states -------------------------------------------------------------
  bool isFresh() const { return m_fresh; }
  /// False empties the visible set (dropping all view-specific graphics) and makes the view
  /// not clean; true only marks the set built.
  void setFresh(bool fresh);
  bool getOutlineValid() const { return m_outlineValid; }
  void setOutlineValid(bool valid) { m_outlineValid = valid; }
  /// Called just before the view replaces the element of another record.
  void processBeforeReplacement();
  /// The document's change after a transaction or an undo: a view that is not open drops
  /// its set; an open, fresh one brings it up to date.
  void onElementsChanged(const Arr<ElementId>& changed, const Arr<ElementId>& deleted, bool open,
                         Arr<DisplayInfo>* displayInfos);
  /// Builds the visible set when the view is not fresh.
  void refresh();
  /// Brings what an open window shows of the view up to date before it is drawn or after
  /// an undo; so far that is the visible set (view-specific graphics come with drawing).
  void cleanDBView() { refresh(); }
  bool isElementVisible(ElementId id) const;
  const qel::Set<ViewElemRec>& getVisibleElems() const { return m_visibleElems; }
  /// Whether the element may show in this view at all (not in another family, and the
  /// element's own answer).
  bool maybeVisibleInView(const Element* element) const;

  int getLastViewTransactionId() const { return m_lastViewTransactionId; }
  void setLastViewTransactionId(int id) { m_lastViewTransactionId = id; }

  // --- Element --------------------------------------------------------------------------------
  /// A view shows as an element only in a view of kind 7.
  bool maybeVisible(const DBView* view) const override;
  /// A view has no geometry to move.
  void move(const double* const vector, Arr<Atom>* atoms) override;

  // --- the view's own virtual operations -------------------------------------------------------
  virtual ViewType getViewType() const = 0;
  virtual ViewDataType getViewDataType() const { return VDT_ModelView; }
  /// True when the generating element exists and has that id.
  virtual bool isDefGenElemView(ElementId genElem) const;
  virtual bool isClean() const { return m_clean; }
  virtual void onVisibleElementsChanged() {}
  virtual bool elemsAffectView(const Arr<ElementId>&) const { return false; }
  virtual void setClean(bool clean) { m_clean = clean; }
  /// 1 when the element has a record in the drawn set, else 0.
  virtual int getElementVisibility(ElementId id) const { return isElementVisible(id) ? 1 : 0; }

protected:
  /// For reading: no document, nothing registered.
  DBView();
  /// A new view of `doc` driven by camera `viewerId`, generated by `genElemId` (-1 none):
  /// added to the document, with its default drawing and viewport.
  DBView(ADocument* doc, ElementId viewerId, ElementId genElemId);

private:
  bool insertVisibleElement(ElementId id);
  bool removeVisibleElements(const Arr<ElementId>& ids);
  void clearVisibleElements() { m_visibleElems.clear(); }

  ADocument* m_pADoc = nullptr;
  ElementId m_genElemId;
  ElementId m_viewerId;
  AString m_format;
  bool m_outlineValid = false;
  GPoint m_origin;
  GPoint m_viewDir;
  GPoint m_horzDir;
  GPoint m_vertDir;
  double m_scale = 0.05;
  bool m_fresh = false;
  bool m_clean = false;
  qel::Set<ViewElemRec> m_visibleElems;
  bool m_named = true;
  AString m_viewName;
  ElementId m_sheetViewportId;
  int32_t m_lastViewTransactionId = -1;
};
