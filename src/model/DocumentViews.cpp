/*
 * Holds the maker and the table of view functions that are registered from outside, so that this
 * code can build and question views without knowing their class. Until registration the maker
 * gives an empty owner, asDBView answers null, and the two queries on a view fail their assertion.
 */
#include "model/DocumentViews.h"

#include "model/AppInfo.h"
#include "tarnel/Debug.h"

namespace {
DocumentViews::Maker& maker() {
  static DocumentViews::Maker m = nullptr;
  return m;
}
DocumentViews::ViewFacts& facts() {
  static DocumentViews::ViewFacts f{nullptr, nullptr, nullptr};
  return f;
}
} // namespace

void DocumentViews::setMaker(Maker m) { maker() = m; }

Owner<DocumentViews> DocumentViews::make(ADocument* doc) {
  return maker() ? maker()(doc) : Owner<DocumentViews>();
}

DocumentViews::~DocumentViews() = default;

void DocumentViews::setViewFacts(const ViewFacts& f) { facts() = f; }

DBView* DocumentViews::asDBView(Element* element) {
  // Both a null element and missing facts read as "not a view".
  return element && facts().asDBView ? facts().asDBView(element) : nullptr;
}

// A view exists only where views do: asking about one without them is a broken invariant.
ElementId DocumentViews::idOf(const DBView* view) {
  DBG_ASSERT_MSG(facts().idOf, "a view without views");
  return facts().idOf(view);
}

int DocumentViews::viewTypeOf(const DBView* view) {
  DBG_ASSERT_MSG(facts().viewTypeOf, "a view without views");
  return facts().viewTypeOf(view);
}

void DocumentViews::tellRecordOfDeletion(AppInfo* record, const Arr<ElementId>& ids,
                                         ADocument* doc) {
  record->onElementDeletion(ids, doc);
}
