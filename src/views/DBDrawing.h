/// \file DBDrawing.h
/// A drawing: the element a view window shows, an ordered list of viewports of which the
/// first, the base viewport, shows the drawing's own view.
#pragma once

#include "model/Element.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"

class ADocument;
class CanvasBase;
class Viewport;

/// The drawing does not own its viewports: the element table does.
class CanvasInterface;
class ImportFileData;

class DBDrawing : public Element {
  DECLARE_SERIAL(DBDrawing)
public:
  /// For reading: no document.
  DBDrawing();
  /// A new drawing of `doc` (not null); it adds itself to the document under a new id.
  explicit DBDrawing(ADocument* doc);
  ~DBDrawing() override;

  const Arr<ElementId>& getViewports() const { return m_viewports; }
  /// Pre-touches the drawing first.
  Arr<ElementId>& getViewportsForWrite();
  /// The id at `index`; the invalid id out of range.
  ElementId getViewportElementId(int index) const;
  /// The element of that id when it is a Viewport (of any drawing), else null.
  Viewport* getViewport(ElementId id) const;
  Viewport* getViewport(int index) const { return getViewport(getViewportElementId(index)); }
  /// The first viewport, or null for a drawing without viewports.
  Viewport* getBaseViewport() const { return getViewport(0); }
  /// The base viewport when its view is a drafting view (the drawing is a sheet), else null.
  Viewport* getDraftingViewport() const;
  /// The canvases that show this drawing, and closing them all (the last first).
  int numCanvases() const;
  void closeAllCanvases();
  /// The formatted title of the base viewport's view.
  const AString& getName(AString* out) const override;
  /// Pre-touches the drawing; the id must be in the list.
  void removeViewport(ElementId id);
  ADocument* getADocument() const { return m_pADoc; }

  /// Imports a drawing file into the model view of the base viewport (`*data` null or
  /// `data` null: chosen in a file dialog; with `link`, a new description of the import is
  /// stored through `data`), or reloads the file `*data` describes into its symbol. The
  /// caller runs it in a transaction and aborts that on failure. ErrSuccess stores the
  /// symbol made through `symbol` when given.
  Err import(ImportFileData** data, bool link, ElementId* symbol);
  /// Exports what `canvas` shows of this drawing to a drawing file chosen in a file dialog.
  void exportDrawing(CanvasInterface* canvas);

  // --- Element --------------------------------------------------------------------------------
  /// A drawing is never moved.
  void move(const double* const vector, Arr<Atom>* atoms) override;
  /// The base viewport is a parent (deleting it deletes the drawing); the other viewports
  /// are only referenced (deleting one updates the list).
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                          qel::Set<ElementId>* referenced) override;
  /// Drops the viewports being deleted from the list.
  void updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted, ADocument* doc) override;

private:
  friend class ADocument;
  friend class ViewsOfDocument;
  /// Binds a drawing of a family the document does not own.
  void setADocument(ADocument* doc) { m_pADoc = doc; }
  void getCanvases(Arr<CanvasBase*>& out) const;

  Arr<ElementId> m_viewports;
  ADocument* m_pADoc = nullptr;
};

/// Makes a drawing with one base viewport showing the view; the drawing's id.
ElementId makeDefaultDBDrawingAndViewportForDBView(ADocument* doc, ElementId viewId);
/// The first drawing (ascending ids) whose base viewport shows the view; -1 when none.
ElementId getDBDrawingIdFromActiveDBViewId(ADocument* doc, ElementId viewId);
/// The first drawing (ascending ids, of the open ones only when asked) whose first viewport
/// shows the view; a drawing without viewports matches nothing. -1 when none.
ElementId getDBDrawingIDFromDBViewID(ADocument* doc, ElementId viewId, bool openOnly);
