/// \file ADocumentMerge.h
/// The merge of two copies of one project, both open: the active document receives it,
/// the other (the merge reference document) is merged into it. The merge object owns the
/// correspondences and both merge states, runs the two-document transactions, finds the
/// changes and conflicts, resolves, applies, and answers the merge commands.
#pragma once

#include "exchange/ConflictResolutionState.h"
#include "model/BuildingModules.h"
#include "model/EpisodeCorrespondence.h"
#include "shell/document/ShellMerge.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/Owner.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"
#include "vospin/ViewDisplayMgr.h"

class ADocument;
class ADocumentMerge;
class DrivingPartnerUndoItem;
class Editor;
class Element;
class GRep;
class ElementCorrespondence;
class MFCDoc;

/// Colours every element of either document by its merge state.
class MergeStyleOverrider : public StyleOverrider {
public:
  explicit MergeStyleOverrider(ADocumentMerge* merge) : m_pMerge(merge) {}
  /// `view` is a DBView of one of the two documents.
  StyleOverridingInfo* getOverridingInfo(const AObject* view, ElementId id,
                                         bool highlight) override;

private:
  ADocumentMerge* m_pMerge;
};

/// What the building module calls when an element of an image is clicked while merging.
class MergeImageClickCallback : public buildingModules::ImageClickCallback {
public:
  MergeImageClickCallback(ADocument* doc, ADocumentMerge* merge) : m_pDoc(doc), m_pMerge(merge) {}
  void onImageClick(ElementId id) override;

private:
  ADocument* m_pDoc;
  ADocumentMerge* m_pMerge;
};

/// Per-document operations take a bool first: true for the active document, false for
/// the other one.
class ADocumentMerge : public ShellMerge {
public:
  ADocumentMerge(MFCDoc* active, MFCDoc* other, bool saveAs);
  ~ADocumentMerge() override;
  ADocumentMerge(const ADocumentMerge&) = delete;
  ADocumentMerge& operator=(const ADocumentMerge&) = delete;

  // --- the documents and what the merge owns ---------------------------------------------
  MFCDoc* getActiveDoc() const { return m_activeDoc; }
  MFCDoc* getOtherDoc() const { return m_otherDoc; }
  void setOtherDoc(MFCDoc* other) override { m_otherDoc = other; }
  ADocument* activeModel() const;
  ADocument* otherModel() const;
  ADocument* model(bool active) const { return active ? activeModel() : otherModel(); }
  const EpisodeCorrespondence& getEpisodeCorrespondence() const { return *m_episodeCorrespondence; }
  bool hasElementCorrespondence() const { return m_elementCorrespondence.get() != nullptr; }
  ElementCorrespondence& getElementCorrespondence() const;
  /// From the other document's upgrade-created ids to the active one's.
  void createElementCorrespondence(const qel::Map<ElementId, ElementId>& upgradePairs);
  MergeStyleOverrider* getStyleOverrider() const { return m_styleOverrider.get(); }
  /// The two states, active then other.
  ConflictResolutionState* getStates() { return m_states; }
  ConflictResolutionState& state(bool active) { return m_states[active ? 0 : 1]; }
  const ConflictResolutionState& state(bool active) const { return m_states[active ? 0 : 1]; }
  static int mergeTransactionNameId() { return 10664; }
  int getCurrentTool() const { return m_currentTool; }

  // --- two-document transactions -----------------------------------------------------------
  void beginUndoTransaction(int nameId);
  void endOrAbortUndoTransaction(bool abort);
  void continueEndOrAbort(bool ended);
  int getTransactionState() const { return m_transactionState; }

  // --- the start (ShellMerge) -----------------------------------------------------------------
  /// Pairs the upgrade-created elements, then builds the element correspondence.
  void createElementCorrespondence() override;
  int findChangesAndConflicts() override;
  int findChangesAndConflicts(const qel::Set<ElementId>& activeOnlyUpgrade,
                              const qel::Set<ElementId>& otherOnlyUpgrade);
  void importEpisodes(int side, ADocument* into, ADocument* from) override;
  void mergeStyleSettings(int side, ADocument* into, ADocument* from) override;
  void reserveGhostIds(int side, ADocument* into, ADocument* from) override;
  void collectChangesPerView(int side, ADocument* doc) override;
  void createUnpairedGhosts(int side, ADocument* into, ADocument* from) override;
  void createPairedGhosts(int side, ADocument* into, ADocument* from) override;
  void createGhosts(bool unpaired, bool side, ADocument* into, ADocument* from,
                    const Arr<ElementId>& foreignIds, Arr<ElementId>* ghostIds);
  void applyStyleOverrider(ADocument* doc, bool on) override;
  void installImageClickCallbacks() override;
  void removeImageClickCallbacks() override;
  Editor* newMergePickEditor(ADocument* doc) override;
  ADocumentMerge* documentMerge() override { return this; }

  // --- commands ---------------------------------------------------------------------------
  bool onCmdMsg(unsigned id) override;
  bool onCmdUI(unsigned id, CCmdUI* ui) override;
  bool hasUnresolvedConflicts() const;
  bool hasChangesToApply() const;
  bool otherAddsNoEpisodes() const { return m_episodeCorrespondence->m_onlyOther.isEmpty(); }
  /// Whether the file shares `doc`'s history, and whether it holds an episode `doc` lacks.
  struct HistoryComparison {
    bool sharesHistory = false;
    bool hasNewEpisode = false;
  };
  static HistoryComparison compareHistoryWithFile(MFCDoc* doc, const AString& path);

  // --- resolution ---------------------------------------------------------------------------
  /// kind: 0 accept, 1 reject, 2 choose, 3 delete, 4 undelete.
  bool resolve(int kind, bool side, ElementId id);
  bool resolveAll(bool accept, bool side);
  void applyToolToElement(ADocument* doc, ElementId id);
  /// Accept All or Reject All from `doc` (one of the two), as the commands do.
  void resolveAllFrom(ADocument* doc, bool accept);
  ElementId getCorrespondingId(ADocument* doc, ElementId id) const;
  bool isPropertiesToolActive() const { return m_currentTool == 33288; }
  int getPickMode() const;
  void setHighlightedElement(ElementId id) { m_highlightedElement = id; }
  ElementId getHighlightedElement() const { return m_highlightedElement; }
  bool isConflict(ADocument* doc, ElementId id) const;
  bool isGhostOfConflict(ADocument* doc, ElementId id) const;
  ElementId getPairedGhostOrElement(ADocument* doc, ElementId id) const;

  // --- apply ------------------------------------------------------------------------------------
  /// The Apply command, inside its own two-document transaction; its Err.
  Err applyCommand();
  Err apply(ADocument* doc, const qel::Set<ElementId>& deleteHere,
            const qel::Set<ElementId>& deleteThereHere, const qel::Set<ElementId>& copyThereHere,
            const qel::Set<ElementId>& deleteThere, const qel::Set<ElementId>& deletedThereByApply);
  void mergeAppInfos(bool side, ADocument* into, ADocument* from,
                     const qel::Set<ElementId>& deleted, const qel::Set<ElementId>& notCopied);
  Err regenerateGhosts();
  static Err makeElementsConsistent(const Arr<ElementId>& ids, ADocument* doc,
                                    const qel::Set<ElementId>& all);

  // --- finish and quit ----------------------------------------------------------------------
  void finishMerge();
  void quitMerge();

  /// For tests: the next apply of `failingDoc` fails after its deletions (null: never).
  static void injectApplyFailure(ADocument* failingDoc) { s_failApplyIn = failingDoc; }

private:
  bool isActive(const ADocument* doc) const { return doc == activeModel(); }
  /// The correspondence's map into the side's document.
  const qel::Map<ElementId, ElementId>& mapInto(bool side) const;
  const qel::Map<EpisodeId, EpisodeId>& episodeMapInto(bool side) const;
  const qel::Set<EpisodeId>& onlyHere(bool active) const;
  /// Additions, then the members of the groups from the last group to the first.
  Arr<ElementId> ghostList(const ConflictResolutionState& from) const;
  void assertReferenceFlags() const;
  Element* copyForeignElement(ADocument* into, ADocument* from,
                              const qel::Map<ElementId, ElementId>& map,
                              const qel::Set<ElementId>& notCopied, ElementId foreignId,
                              Owner<GRep>* grep);
  void copyHistory(ADocument* doc, ElementId here, ADocument* other, ElementId foreignId,
                   const qel::Map<EpisodeId, EpisodeId>& episodes);
  bool takeOverOtherVersion(ADocument* doc, ElementId local, ADocument* other, ElementId foreignId,
                            const qel::Set<ElementId>& notCopied);

  MFCDoc* m_activeDoc;
  MFCDoc* m_otherDoc;
  Owner<EpisodeCorrespondence> m_episodeCorrespondence;
  Owner<ElementCorrespondence> m_elementCorrespondence;
  ConflictResolutionState m_states[2];
  int m_currentTool = 33288;
  Owner<MergeStyleOverrider> m_styleOverrider;
  Owner<MergeImageClickCallback> m_activeImageClickCallback;
  Owner<MergeImageClickCallback> m_otherImageClickCallback;
  int m_transactionState = 3;
  bool m_saveAs;
  DrivingPartnerUndoItem* m_partnerItemInActive = nullptr;
  DrivingPartnerUndoItem* m_partnerItemInOther = nullptr;
  int m_transactionNameId = 0;
  ElementId m_highlightedElement;
  // The upgrade-created elements whose partner is gone, found by the pairing.
  qel::Set<ElementId> m_activeOnlyUpgrade;
  qel::Set<ElementId> m_otherOnlyUpgrade;

  static inline ADocument* s_failApplyIn = nullptr;
};

/// Makes the merge the shell runs (registered at start-up).
Owner<ShellMerge> makeDocumentMerge(MFCDoc* active, MFCDoc* other, bool saveAs);
