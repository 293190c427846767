/*
 * Ties the canvas code to the document model at start-up. The model receives a maker function, and
 * the object it makes for a document passes deletions and selection clearing on to that document's
 * ModScope.
 */
#include "canvas/CanvasLayer.h"
#include "canvas/CanvasJournalLink.h"
#include "canvas/DragEditors.h"
#include "canvas/UndoCanvas.h"

#include "canvas/ModScope.h"
#include "model/DocumentCanvases.h"

namespace {

class CanvasesOfDocument : public DocumentCanvases {
public:
  explicit CanvasesOfDocument(ADocument* doc) : m_scope(new ModScope(doc)) {}

  // The scope stays owned by this object, so the pointer must not outlive it.
  ModScope* getModScope() override { return m_scope.get(); }
  void onElementDeletion(ElementId id) override { m_scope->onElementDeletion(id); }
  void clearSelected() override { m_scope->clearSelected(); }

private:
  Owner<ModScope> m_scope;
};

Owner<DocumentCanvases> makeCanvases(ADocument* doc) {
  return Owner<DocumentCanvases>(new CanvasesOfDocument(doc));
}

} // namespace

void registerCanvasLayer() {
  DocumentCanvases::setMaker(&makeCanvases);
  registerWindowUndoRecords();
  registerCanvasEditors();
  registerCanvasJournal();
}
