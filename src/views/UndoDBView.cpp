// The view frame record, and the view layer's part of undo: which elements are views, their
// stamps, and the cleaning of the views shown in open windows.

#include "views/UndoDBView.h"

#include "model/ADocument.h"
#include "tarnel/Debug.h"
#include "undo/UndoLayers.h"
#include "undo/UndoMgr.h"
#include "views/DBView.h"

#include <cstdio>
#include <string>

namespace {
// The format must take exactly one long. Text beyond 47 characters is cut off.
std::string tagged(const char* fmt, long value) {
  char buf[48];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}
} // namespace

// --- UndoDBView --------------------------------------------------------------------------------

UndoDBView::UndoDBView(ADocument* doc, ElementId id, UndoElementAction action)
    : UndoElementBase(doc, id, action) {
  // A view being created has no earlier frame to save; changeElement reads its frame when the
  // creation is swapped.
  if (action != UEA_Create) m_frame = readFrame(doc);
}

// The view must be in the document whenever a frame is read or written, so a deleted view has to
// be back before its record is applied.
UndoDBView::Frame UndoDBView::readFrame(ADocument* doc) const {
  Frame frame;
  DBView* view = dynamic_cast<DBView*>(doc->getElement(getElementId()));
  DBG_ASSERT_MSG(view, "a view record for an element that is not a view");
  view->getViewFrameInfo(&frame.scale, frame.origin, nullptr, frame.horz, frame.vert);
  return frame;
}

void UndoDBView::writeFrame(ADocument* doc, const Frame& frame) const {
  DBView* view = dynamic_cast<DBView*>(doc->getElement(getElementId()));
  DBG_ASSERT_MSG(view, "a view record for an element that is not a view");
  // The frame alone: the camera the frame follows has an undo record of its own.
  view->setViewFrameInfoDirectly(frame.scale, frame.origin, nullptr, frame.horz, frame.vert);
}

// With swap set, the record trades its saved frame for the current one, so it can serve the
// opposite direction next. Without swap it only writes and stays as it was.
void UndoDBView::changeElement(UndoMgr& mgr, bool swap) {
  ADocument* doc = mgr.getADocument();
  switch (getAction()) {
  case UEA_Modify:
    if (swap) {
      // The current frame is read before the write, which would otherwise destroy it.
      Frame now = readFrame(doc);
      writeFrame(doc, m_frame);
      m_frame = now;
    } else {
      writeFrame(doc, m_frame);
    }
    break;
  case UEA_Create:
    if (swap) m_frame = readFrame(doc);
    break;
  case UEA_Delete: writeFrame(doc, m_frame); break;
  case UEA_Appearance: break;
  }
  // The action changes only after the switch, which depends on the old one. The frame saved in the
  // creation case is thus there for a later deletion case to write back.
  if (swap) swapAction();
}

std::string UndoDBView::undoPrintThis() const { return tagged("(d%ld)", getElementId().asInt()); }

namespace {

// Holds no data, so one shared constant object can serve every document.
class ViewRecords final : public UndoViewRecords {
public:
  bool isView(const Element* element) const override {
    return dynamic_cast<const DBView*>(element) != nullptr;
  }
  // The cast is unchecked here and in setViewStamp, so callers pass only elements that isView
  // accepts.
  int viewStamp(const Element* view) const override {
    return static_cast<const DBView*>(view)->getLastViewTransactionId();
  }
  void setViewStamp(Element* view, int stamp) const override {
    static_cast<DBView*>(view)->setLastViewTransactionId(stamp);
  }
  Owner<UndoItem> makeRecord(ADocument* doc, ElementId id,
                             UndoElementAction action) const override {
    return Owner<UndoItem>(new UndoDBView(doc, id, action));
  }
  // Open ids that do not lead to a view are skipped, and a null document means there is nothing to
  // clean.
  void cleanOpenViews(ADocument* doc) const override {
    if (!doc) return;
    qel::Set<ElementId> open;
    doc->getOpenDBViews(open);
    for (ElementId id : open)
      if (auto* view = dynamic_cast<DBView*>(doc->getElement(id))) view->cleanDBView();
  }
};

} // namespace

void registerViewUndoRecords() {
  // The object is static because its address is handed over and must outlive this call.
  // Registering again passes the same object.
  static const ViewRecords records;
  setUndoViewRecords(&records);
}
