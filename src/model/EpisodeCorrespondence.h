/// \file EpisodeCorrespondence.h
/// The pairing of the editing episodes of the two documents of a merge, by GUID: which
/// episodes only one of them has, and how the shared ones are numbered in each.
#pragma once

#include "model/EpisodeId.h"

#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"

class DocumentHistory;

/// Episodes are numbered per document, so the merge translates every episode id of an
/// element history through these maps. The upgrade pseudo-episode -2 is always paired with
/// itself: upgrade-created elements of both copies count as made in one shared episode.
/// The merge reads the fields directly.
class EpisodeCorrespondence {
public:
  /// No episodes yet; only -2 paired with -2.
  EpisodeCorrespondence();
  /// Matches the GUIDs of the two histories. Episodes without a GUID appear nowhere.
  EpisodeCorrespondence(const DocumentHistory& active, const DocumentHistory& other);

  /// Records the pair in both maps, overwriting an entry with the same key.
  void addPair(EpisodeId active, EpisodeId other);

  /// Indices into the active history of the episodes whose GUID the other lacks.
  qel::Set<EpisodeId> m_onlyActive;
  /// Indices into the other history of the episodes whose GUID the active one lacks.
  qel::Set<EpisodeId> m_onlyOther;
  qel::Map<EpisodeId, EpisodeId> m_activeToOther;
  qel::Map<EpisodeId, EpisodeId> m_otherToActive;
};
