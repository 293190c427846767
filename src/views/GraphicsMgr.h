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
  friend void beginMergeStyle(GraphicsMgr&, GraphicsMgr&, StyleOverrider*);
  friend void endMergeStyle(GraphicsMgr&, GraphicsMgr&);

  ADocument* m_pADoc;
  bool m_updatesEnabled = true;
  bool m_updatePending = false;
  qel::Set<ElementId> m_changedElems;
};

/// Holds updates back for its lifetime and gives them back as they were on every exit,
/// exceptions included: the outermost holder flushes a refused redraw once.
class UpdatesHeldBack {
public:
  explicit UpdatesHeldBack(GraphicsMgr* mgr)
      : m_pMgr(mgr), m_previous(mgr ? mgr->disableUpdates() : true) {}
  ~UpdatesHeldBack() {
    if (m_pMgr) m_pMgr->setUpdatesEnabled(m_previous);
  }
  UpdatesHeldBack(const UpdatesHeldBack&) = delete;
  UpdatesHeldBack& operator=(const UpdatesHeldBack&) = delete;

private:
  GraphicsMgr* m_pMgr;
  bool m_previous;
};

/// Merge mode: both documents' views take the merge's style overrider, and all their views
/// are updated; at the end both give it up again (so neither keeps a pointer to an
/// overrider that the merge is about to delete).
void beginMergeStyle(GraphicsMgr& open, GraphicsMgr& other, StyleOverrider* overrider);
void endMergeStyle(GraphicsMgr& open, GraphicsMgr& other);
