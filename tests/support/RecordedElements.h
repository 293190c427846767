/// \file RecordedElements.h
/// Which elements a document's undo manager records as changed while a piece of a test runs.
#pragma once

#include "model/ADocument.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "undo/UndoMgrInterface.h"

/// The elements recorded for undo while `fn` runs, in the order the undo manager noted them.
template <class F> Arr<ElementId> recordedWhile(ADocument* doc, F&& fn) {
  Arr<ElementId> ids;
  doc->getUndoMgrForWrite()->startCollectingElements(&ids);
  fn();
  doc->getUndoMgrForWrite()->finishCollectingElements();
  return ids;
}
