/*
 * Makes a test view in a transaction that has ended before its id is returned.
 */
#include "views/UndoViewDocument.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(UndoTestView, DBView)
ADDTable UndoTestView::describe() { return ADDTable(1); }

ElementId UndoViewDocTest::addView() {
  begin(kAddName);
  auto* view = new UndoTestView(m_doc);
  end(kAddName);
  return view->id();
}
