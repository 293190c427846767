/// \file Clipboard.h
/// The document's clipboard: the cutting made by the last copy in the document, pasted from
/// there any number of times; in-place copies of elements for the building modules; and
/// the guard that keeps automatic dimensioning off meanwhile.
#pragma once

#include "exchange/ElementCutting.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"

#include <utility>

class ADocument;

/// Owned by its document and created empty with it; holds at most one cutting.
class Clipboard {
public:
  explicit Clipboard(ADocument* doc);
  ~Clipboard();
  /// Takes the source's cutting over: the source ends empty.
  Clipboard(Clipboard& source);
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  /// 1 when the clipboard holds a cutting, else 0.
  int size() const;
  /// The cutting held; only when size() is 1.
  const ElementCutting& current() const;
  ElementCutting& current() { return const_cast<ElementCutting&>(std::as_const(*this).current()); }
  /// Removes the current cutting, when there is one.
  void deleteCurrent();
  /// Replaces the held cutting by the closure of `request`: 0 when it is kept, 1 when it is
  /// refused with a posted error (an element that must be unique, a copy that would lose
  /// its references, a requested element that would not travel), which leaves the
  /// clipboard empty. Runs inside an open transaction of the document.
  Err clip(const qel::Set<ElementId>& request, const ElementCuttingOptions& options);

  /// The message the last clip was refused with; 0 after a clip that was kept.
  unsigned lastRefusal() const { return m_lastRefusal; }

  ADocument* getADocument() const { return m_pADoc; }
  int getCurrentIndex() const { return m_current; }

private:
  Err refuse(unsigned messageId, const qel::Set<ElementId>& ids);

  OwnerArr<ElementCutting> m_cuttings;
  int m_current = 0;
  ADocument* m_pADoc;
  unsigned m_lastRefusal = 0;
};

/// Copies the elements (and what travels with them) within their document, the copies
/// referring to the same parents as the elements they copy; `oldToNew` gets the new id of
/// every element cut. The copies are made consistent while automatic dimensioning is
/// suspended, then the document is regenerated. The first failure of the clip, of making
/// the copies consistent and of the regeneration is returned. Runs inside the caller's
/// open transaction.
Err copyElementsInPlace(ADocument* doc, const Arr<ElementId>& ids,
                        qel::Map<ElementId, ElementId>* oldToNew,
                        const ElementCuttingOptions& options);

/// Suspends automatic dimensioning in the document through the building module for its
/// lifetime and then restores the state it replaced.
class AutodimSuspender {
public:
  explicit AutodimSuspender(ADocument* doc);
  ~AutodimSuspender();
  AutodimSuspender(const AutodimSuspender&) = delete;
  AutodimSuspender& operator=(const AutodimSuspender&) = delete;

private:
  ADocument* m_pADoc;
  bool m_previous = false;
};
