/// \file ElementCorrespondence.h
/// Which element of one copy of a project is the same element in the other copy of a
/// merge: pairs by original id and creation episode, and the elements each copy alone has.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"

#include <utility>

class ADocument;
class Element;
class EpisodeCorrespondence;

/// Built once when a merge starts; afterwards it only grows by pairs (style entries and
/// the ids reserved for ghosts). addPair is the only writer of the two maps and keeps them
/// inverse to each other. The merge reads the fields directly.
class ElementCorrespondence {
public:
  /// `upgradePairs` maps the other document's upgrade-created ids to the active one's.
  ElementCorrespondence(ADocument* active, ADocument* other,
                        const qel::Map<ElementId, ElementId>& upgradePairs,
                        const EpisodeCorrespondence& episodes);

  /// Records the pair in both maps; an entry already held for either key stays. Two
  /// existing elements must be of one runtime class.
  void addPair(ElementId active, ElementId other);
  /// Merges the giving document's style tables into the receiving one's and pairs the
  /// entries like elements.
  void mergeStyleSettings(bool intoActive, ADocument* receiving, ADocument* giving);

  ADocument* m_activeDoc;
  ADocument* m_otherDoc;
  qel::Set<ElementId> m_unpairedActive;
  qel::Set<ElementId> m_unpairedOther;
  qel::Map<ElementId, ElementId> m_activeToOther;
  qel::Map<ElementId, ElementId> m_otherToActive;

  /// The pairs (active id, other id) the construction made whose element either copy may
  /// have changed on its own: every upgrade pair, and every pair of the walk whose element
  /// was last changed in an episode only one copy has. Change detection looks at these
  /// rather than at every pair, so that it costs what was changed.
  Arr<std::pair<ElementId, ElementId>> m_changeCandidates;

private:
  /// addPair with the elements at hand (either may be null).
  void addPair(ElementId active, const Element* a, ElementId other, const Element* o);
};
