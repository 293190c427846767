/// \file DocumentExchange.h
/// Document exchange's part of a document: its clipboard, its record of linked files, and
/// the upgrade of a document read from a file.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/Owner.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"

#include <cstdint>

class ADocument;
class CanvasInterface;
class Clipboard;
class Element;
class ImportFileData;

/// One per document, made with it by the maker document exchange registers at start-up.
/// A document made while none is registered has no clipboard and no linked files, and
/// reading accepts only documents of the current data version.
class DocumentExchange {
public:
  using Maker = Owner<DocumentExchange> (*)(ADocument* doc);
  static void setMaker(Maker maker);
  static Owner<DocumentExchange> make(ADocument* doc);
  /// What reading does without document exchange: a document of another data version is
  /// refused with Archive::Exception.
  static void refuseOtherVersions(int32_t storedVersion, int32_t currentVersion);

  virtual ~DocumentExchange();

  virtual Clipboard* getClipboard() = 0;
  /// The exchange records of a new project, each only when missing.
  virtual void addNewProjectRecords() = 0;
  /// Brings a document read with `storedVersion` up to the current version, or refuses it
  /// with Archive::Exception.
  virtual void upgradeDocument(int32_t storedVersion) = 0;
  /// The warning dialog of a failure met in a merge was answered: the merge goes on with
  /// whether the answer kept the change. Without a merge in progress nothing happens.
  virtual void continueMerge(bool /*accepted*/) {}
  /// Imports a drawing file into the model view of `drawing`'s base viewport, or reloads
  /// the file of `*data` into its symbol (see the views' DBDrawing::import). Without
  /// drawing exchange nothing is imported: ErrFailure.
  virtual Err importDrawing(Element* drawing, ImportFileData** data, bool link, ElementId* symbol) {
    return ErrFailure;
  }
  /// Exports what `canvas` shows of `drawing` to a drawing file; without drawing exchange,
  /// nothing.
  virtual void exportDrawing(Element* drawing, CanvasInterface* canvas) {}

  /// What one pass of a view's Cut or Copy came to.
  enum class CopyPass {
    Kept,        ///< the building module's cutting environment took the cutting: it stays
    Retry,       ///< no environment; the module named further elements (`more`)
    GiveUp,      ///< no environment and no further elements
    ClipFailed,  ///< the clip itself was refused
    Unavailable, ///< no document exchange: nothing is copied
  };
  /// One pass of a view's Cut or Copy, inside the caller's open transaction: clips `ids`
  /// (with their children and optional children, `view` kept from travelling) onto the
  /// clipboard and asks the building module for the cutting's environment of pass `pass`
  /// for the window of `view`. A cutting without environment is removed again.
  virtual CopyPass copyPass(const qel::Set<ElementId>& /*ids*/, ElementId /*view*/, int /*pass*/,
                            Arr<ElementId>* /*more*/) {
    return CopyPass::Unavailable;
  }
  /// Copies the elements, and what travels with them, within the document, the copies
  /// referring to the same parents; `oldToNew` gets the new id of every element copied.
  /// Runs inside the caller's open transaction. Without document exchange nothing is
  /// copied: ErrFailure.
  virtual Err copyElementsInPlace(const Arr<ElementId>& /*ids*/,
                                  qel::Map<ElementId, ElementId>* /*oldToNew*/) {
    return ErrFailure;
  }
};
