/// \file ShellMerge.h
/// The merge of two documents as the shell document drives it: the document starts a merge
/// from a file, links the two documents and enters or leaves merge mode, and hands every
/// command to the running merge first. The merge itself (correspondence, ghosts, conflicts)
/// is the exchange layer's: it implements this interface and registers its maker; with none
/// registered a document cannot merge.
#pragma once

#include "tarnel/Owner.h"

#include <functional>

class ADocument;
class ADocumentMerge;
class CCmdUI;
class Editor;
class MFCDoc;

class ShellMerge {
public:
  virtual ~ShellMerge() = default;

  /// A command or a command's update offered first to the merge; true when it took it.
  virtual bool onCmdMsg(unsigned id) = 0;
  virtual bool onCmdUI(unsigned id, CCmdUI* ui) = 0;

  /// The merge's first steps: pairs the elements of the two documents and classifies each
  /// (kNoSharedHistory when the documents share no history).
  virtual void createElementCorrespondence() = 0;
  static constexpr int kNoSharedHistory = 24;
  virtual int findChangesAndConflicts() = 0;
  /// The steps run for each side (1 into the active model from the other, 0 back).
  virtual void importEpisodes(int side, ADocument* into, ADocument* from) = 0;
  virtual void mergeStyleSettings(int side, ADocument* into, ADocument* from) = 0;
  virtual void reserveGhostIds(int side, ADocument* model, ADocument* second) = 0;
  virtual void collectChangesPerView(int side, ADocument* model) = 0;
  virtual void createUnpairedGhosts(int side, ADocument* into, ADocument* from) = 0;
  virtual void createPairedGhosts(int side, ADocument* into, ADocument* from) = 0;

  /// The merge's styles shown over both models' views while it runs.
  virtual void applyStyleOverrider(ADocument* model, bool on) = 0;
  virtual void installImageClickCallbacks() = 0;
  virtual void removeImageClickCallbacks() = 0;
  /// The pick tool Modify starts while the merge runs (null: none).
  virtual Editor* newMergePickEditor(ADocument* model) { return nullptr; }
  /// The kernel's view of the merge (what ADocument::merge answers); null for none.
  virtual ADocumentMerge* documentMerge() { return nullptr; }
  /// The reference document was opened again (a redo of the merge start).
  virtual void setOtherDoc(MFCDoc* other) = 0;
};

/// Makes the merge of `active` with `other`; `pathDiffers` when the file merged is not the
/// active document's own.
using ShellMergeMaker =
    std::function<Owner<ShellMerge>(MFCDoc* active, MFCDoc* other, bool pathDiffers)>;

/// The registered maker (empty: none); the exchange layer registers it at start-up.
void setShellMergeMaker(ShellMergeMaker maker);
const ShellMergeMaker& getShellMergeMaker();
