/// \file DocumentViews.h
/// The views' part of a document: the view and drawing records, the filing of views and
/// drawings as they come and go, and the telling of views about changed elements.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "tarnel/QelSet.h"

#include <cstdint>

class ADocument;
class AppInfo;
class DBView;
class DisplayInfo;
class Element;
class GFilter;
class GraphicsMgr;
enum ViewDataType : int32_t;

/// One per document, made with it by the maker the views register at start-up. A document
/// made while none is registered has no views: no view records, no view elements, nothing
/// to tell.
class DocumentViews {
public:
  using Maker = Owner<DocumentViews> (*)(ADocument* doc);
  /// The maker later documents use (null: none).
  static void setMaker(Maker maker);
  static Owner<DocumentViews> make(ADocument* doc);

  /// What elements ask of a view when they decide whether they show in it, registered with
  /// the maker; without views no element is a view.
  struct ViewFacts {
    DBView* (*asDBView)(Element* element);
    ElementId (*idOf)(const DBView* view);
    int (*viewTypeOf)(const DBView* view);
  };
  static void setViewFacts(const ViewFacts& facts);
  /// The element as a view, or null.
  static DBView* asDBView(Element* element);
  static ElementId idOf(const DBView* view);
  static int viewTypeOf(const DBView* view);

  virtual ~DocumentViews();

  /// The view records of a new project, each only when missing.
  virtual void addNewProjectRecords() = 0;
  /// The document's batcher of changed elements, which a closed transaction empties.
  virtual GraphicsMgr* getGraphicsMgr() = 0;
  virtual void clearChangedElements() = 0;
  /// Holds redraws back while a regeneration runs; answers whether they were enabled.
  virtual bool disableUpdates() = 0;
  virtual void setUpdatesEnabled(bool on) = 0;

  // --- filing ------------------------------------------------------------------------------
  /// An element was added: views and drawings of this document are listed.
  virtual void onElementAdded(Element* element) = 0;
  /// An element is about to be deleted: it leaves the lists it is in.
  virtual void onElementDeleting(Element* element) = 0;
  /// An element is about to take another's place in the table.
  virtual void onElementReplacing(Element* incoming) = 0;

  // --- look-ups ------------------------------------------------------------------------------
  virtual const qel::Set<ElementId>& getAllDBViews() const = 0;
  virtual qel::Set<ElementId>& getAllDBViewsForWrite() = 0;
  virtual const qel::Set<ElementId>& getAllDBDrawings() = 0;
  virtual qel::Set<ElementId>& getAllDBDrawingsForWrite() = 0;
  virtual void deleteDBView(ElementId id) = 0;
  /// The views on the given drawings.
  virtual void getViewsOnDrawings(const qel::Set<ElementId>& drawings,
                                  qel::Set<ElementId>& views) const = 0;
  /// The data type of the view `id`; a broken invariant when it is not a view.
  virtual ViewDataType getViewDataType(ElementId id) const = 0;
  virtual ElementId getDefDBView(ElementId genElem) const = 0;
  virtual ElementId getOrCreateDBView(const GFilter& filter) const = 0;

  // --- telling -------------------------------------------------------------------------------
  /// Elements changed or went: the batcher learns the changed ones, and every fresh view
  /// both (`open` are the views shown in windows).
  virtual void updateDBViews(const Arr<ElementId>& changed, const Arr<ElementId>& deleted,
                             const qel::Set<ElementId>& open, Arr<DisplayInfo>* displayInfos) = 0;
  /// Whether the document holds its view record (a document being read may not yet).
  virtual bool hasViewRecord() const = 0;
  /// A view built its visible elements: it is told of changes from now on.
  virtual void noteFreshView(ElementId /*id*/) {}

protected:
  /// Tells a record that elements are going, as the document does.
  static void tellRecordOfDeletion(AppInfo* record, const Arr<ElementId>& ids, ADocument* doc);
};
