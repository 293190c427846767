/// \file MergeBookend.h
/// The undo record at either end of a merge: it leaves or re-enters merge mode and, while
/// merge mode is off, keeps the reference document's model and the merge object.
#pragma once

#include "shell/document/ShellMerge.h"
#include "tarnel/Owner.h"
#include "undo/UndoItem.h"

class ADocument;
class MFCDoc;
class UpgradeElementHistorySet;

/// The start's bookend is made with the active model's upgrade histories and a copy of
/// them (the merge adds the ghosts' histories, and undo swaps them back); the finish's
/// without. Undone with `swap` it leaves merge mode keeping both, or re-enters it with
/// what it keeps; aborted it leaves merge mode and discards them.
class MergeBookend : public UndoItem {
public:
  MergeBookend(MFCDoc* doc, UpgradeElementHistorySet* liveHistories);
  /// Destroys a kept model, then the saved histories and a kept merge.
  ~MergeBookend() override;
  void undo(bool swap) override;
  std::string undoPrintThis() const override { return "(Merge bookend)"; }
  bool holdsOtherDocument() const { return m_pOther != nullptr; }

private:
  MFCDoc* m_pDoc;
  ADocument* m_pOther = nullptr;
  Owner<ShellMerge> m_pMerge;
  UpgradeElementHistorySet* m_pLive;
  Owner<UpgradeElementHistorySet> m_pSaved;
};
