/// \file GraphicsMgr.h
/// The document's valve between model changes and view windows: holds back redraws while
/// the model regenerates, and collects the elements changed in the open transaction.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

class ADocument;
class StyleOverrider;

/// Never stored; one per document.
class GraphicsMgr {
public:
  explicit GraphicsMgr(ADocument* doc);
  ~GraphicsMgr();
  GraphicsMgr(const GraphicsMgr&) = delete;
  GraphicsMgr& operator=(const GraphicsMgr&) = delete;

  /// Turns updates off; the previous state (a disabling from the enabled state forgets an
  /// older pending update).
  bool disableUpdates();
  /// Turning updates on flushes a refused redraw as one update of all views.
  void setUpdatesEnabled(bool on);
  /// Whether a canvas may redraw now; a refusal is remembered.
  bool canUpdateNow();
  bool isUpdatePending() const { return m_updatePending; }

  /// Adds to the elements changed in the open transaction; nothing outside a transaction.
  void addChangedElements(const Arr<ElementId>& ids);
  void clearChangedElements() { m_changedElems.clear(); }
  const qel::Set<ElementId>& getChangedElements() const { return m_changedElems; }

  /// Set by the merge commands while the document is merged; every view applies it.
  StyleOverrider* m_pStyleOverrider = nullptr;

private:
  ADocument* m_pADoc;
  bool m_updatesEnabled = true;
  bool m_updatePending = false;
  qel::Set<ElementId> m_changedElems;
};
