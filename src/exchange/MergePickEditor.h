/// \file MergePickEditor.h
/// The pick tool of merge mode: a click applies the current merge tool to the element, and
/// the element under the cursor lights up with its other version where the tool fits.
#pragma once

#include "canvas/PickEditor.h"
#include "tarnel/Owner.h"

class ADocument;
class ADocumentMerge;
class Selection;

/// The editor's two selections, made before the pick editor that works on the first.
struct MergePickSelections {
  MergePickSelections();
  ~MergePickSelections();
  Owner<Selection> m_pSelection;
  Owner<Selection> m_pPreSelection;
};

class MergePickEditor : private MergePickSelections, public PickEditor {
public:
  MergePickEditor(ADocumentMerge* merge, ADocument* doc);
  ~MergePickEditor() override;

  int statusPrompt() override { return 0; }
  bool restartOnViewSwitch() override { return false; }
  EditorResult onLoadEditor() override { return 0; }
  Selection* getSelectionToHilite(bool) override;
  Selection* getSelectionToPreHilite() override;
  void onSelectionChanged(SelectionChange change, const Pick* pick) override;

private:
  ADocumentMerge* m_pMerge;
  ADocument* m_pDoc;
};
