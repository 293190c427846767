/// \file DocumentHistory.h
/// A document's history of editing episodes, oldest first: which episode is current, which
/// was the document's first, and the episodes a merge brings over from another copy.
#pragma once

#include "model/Episode.h"
#include "model/EpisodeId.h"

#include "tarnel/ADDTable.h"
#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/QelClosure.h"

class ADocument;
class ElementHistory;
class EpisodeCorrespondence;

/// An episode opens lazily, at the first request for the current episode after the last
/// one closed, and closes when the document is saved or merged; one that left no trace in
/// any element is dropped again when it closes. The history is outside undo.
class DocumentHistory : public AObject {
  DECLARE_SERIAL(DocumentHistory)
public:
  /// Closed and empty, also when created to be read: after a load, the first request for
  /// the current episode opens a new one.
  DocumentHistory() = default;

  /// The index of the current episode (the last valid one); with `open`, a new episode is
  /// opened when the last one was closed or there is none. -1 when there is none.
  int currentEpisodeIndex(bool open);
  /// currentEpisodeIndex(true).
  EpisodeId currentEpisodeId();
  /// The current episode, opened when needed; valid until the list of episodes changes.
  const Episode& currentEpisode();
  /// Opens an episode too: lazily opening one does not change what the history says.
  const Episode& currentEpisode() const;

  /// -1 unless the stored first episode lies in the list and has a GUID.
  EpisodeId firstEpisodeId() const;
  /// The GUID of firstEpisodeId(), or an empty text.
  const AString& firstEpisodeGuid() const;
  /// The GUID the file header records as current. A history without any episode gets
  /// one opened and closed, with the developer warning "Why no episode?".
  const AString& currentEpisodeGuid();
  /// Whether a valid episode has exactly this GUID.
  bool hasEpisode(const AString& guid) const;

  /// The current episode (opened when needed), marked so that closing it keeps it.
  EpisodeId markCurrentEpisodeUsed();
  /// Told of every deleted element: deleting an element made in an earlier episode is a
  /// change that the current episode must keep, although no element records it.
  EpisodeId noteElementDeletion(const ElementHistory& deleted);

  /// Only marks the last episode closed.
  void closeEpisode();
  /// Closes the current episode of the document, dropping it when it is not marked used
  /// and no element record names it. Defined with the document, which walks its records.
  void endEpisode(ADocument* document);
  /// The same, with the walk's answer given: `someElementStampedWith(c)` is true when any
  /// element record's creation or last-modification episode is c. It is asked only when
  /// the episode is not marked used.
  void endEpisode(const qel::Closure1<EpisodeId, bool>& someElementStampedWith);

  /// The next episode opened becomes the first: a project made from a template starts
  /// its own history, while the template's episodes stay in the list.
  void clearFirstEpisode() { m_firstEpisodeId = EpisodeId(); }
  void resetFirstEpisode() { m_firstEpisodeId = EpisodeId(0); }

  int getEpisodeCount() const { return m_episodes.size(); }
  /// Truncates the list, or extends it with new episodes (new GUIDs).
  void setEpisodeCount(int count);
  /// The episode at `index` (0 to getEpisodeCount() - 1). Undoing a merge clears the
  /// episodes it brought in place and redoing it puts them back, so indices stay put.
  const Episode& getEpisode(int index) const;
  Episode& getEpisodeForWrite(int index);

  /// Merging: appends copies of `other`'s episodes that this history lacks (the
  /// correspondence's episodes found only in the other document when `intoActive`, else
  /// those found only in the active one; both are indices into `other`) and records in
  /// `corr` the pair of each with its new index here.
  void appendEpisodesFrom(bool intoActive, const DocumentHistory& other,
                          EpisodeCorrespondence& corr);

private:
  /// Not stored: the current episode is kept when it closes.
  bool m_currentUsed = false;
  /// Not stored: the next request for the current episode opens a new one.
  bool m_episodeClosed = true;
  Arr<Episode> m_episodes;
  EpisodeId m_firstEpisodeId;
};
