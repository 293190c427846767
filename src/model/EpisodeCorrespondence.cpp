#include "model/EpisodeCorrespondence.h"

#include "model/DocumentHistory.h"

#include "tarnel/AString.h"

namespace {

using GuidIndex = qel::Map<AString, EpisodeId>;

// GUID to index over the episodes that still have one. Two entries with one GUID cannot
// come from the program itself; the first of them stands for both.
GuidIndex indexByGuid(const DocumentHistory& history) {
  GuidIndex index;
  for (int i = 0; i < history.getEpisodeCount(); ++i) {
    const Episode& e = history.getEpisode(i);
    if (e.isValid()) index.insert(e.getGuid(), EpisodeId(i));
  }
  return index;
}

} // namespace

EpisodeCorrespondence::EpisodeCorrespondence() {
  addPair(EpisodeId(EpisodeId::kUpgrade), EpisodeId(EpisodeId::kUpgrade));
}

EpisodeCorrespondence::EpisodeCorrespondence(const DocumentHistory& active,
                                             const DocumentHistory& other)
    : EpisodeCorrespondence() {
  const GuidIndex a = indexByGuid(active);
  const GuidIndex b = indexByGuid(other);
  // One ordered pass over both, as the GUIDs sort as text.
  auto ia = a.begin();
  auto ib = b.begin();
  while (ia != a.end() || ib != b.end()) {
    if (ib == b.end() || (ia != a.end() && ia->first.compare(ib->first) < 0)) {
      m_onlyActive.insert(ia->second);
      ++ia;
    } else if (ia == a.end() || ib->first.compare(ia->first) < 0) {
      m_onlyOther.insert(ib->second);
      ++ib;
    } else {
      addPair(ia->second, ib->second);
      ++ia;
      ++ib;
    }
  }
}

void EpisodeCorrespondence::addPair(EpisodeId active, EpisodeId other) {
  m_activeToOther.set(active, other);
  m_otherToActive.set(other, active);
}
