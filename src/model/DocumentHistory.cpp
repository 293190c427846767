#include "model/DocumentHistory.h"

#include "model/ElementHistory.h"
#include "model/EpisodeCorrespondence.h"

#include "tarnel/Debug.h"

#include <utility>

IMPLEMENT_SERIAL(DocumentHistory, AObject)

// The two flags describe the editing session, not the document: a history read back is
// closed, so the first change after a load opens an episode of its own.
ADDTable DocumentHistory::describe() {
  return ADDTable(1)
      .field<&DocumentHistory::m_episodes>("m_episodes")
      .field<&DocumentHistory::m_firstEpisodeId>("m_firstEpisodeId");
}

int DocumentHistory::currentEpisodeIndex(bool open) {
  int i = m_episodes.size() - 1;
  // A closed history that is asked to open goes straight to a new episode; otherwise the
  // current one is the last that still has a GUID (a merge undone leaves cleared ones).
  if (!(open && m_episodeClosed)) {
    while (i >= 0 && !m_episodes[i].isValid()) --i;
  }
  if (!open) return i;
  if (!m_episodeClosed && i != -1) return i;

  m_episodeClosed = false;
  m_currentUsed = false;
  m_episodes.append(Episode());
  i = m_episodes.size() - 1;
  if (firstEpisodeId() == EpisodeId::kInvalid) m_firstEpisodeId = EpisodeId(i);
  return i;
}

EpisodeId DocumentHistory::currentEpisodeId() { return EpisodeId(currentEpisodeIndex(true)); }

const Episode& DocumentHistory::currentEpisode() { return m_episodes[currentEpisodeIndex(true)]; }

const Episode& DocumentHistory::currentEpisode() const {
  // Histories are always made on the heap by their document, never as const objects.
  return const_cast<DocumentHistory*>(this)->currentEpisode();
}

EpisodeId DocumentHistory::firstEpisodeId() const {
  const int first = m_firstEpisodeId.asInteger();
  // A stored id is not trusted: out of range or naming a cleared episode reads as none.
  if (first < 0 || first >= m_episodes.size() || !m_episodes[first].isValid()) return EpisodeId();
  return m_firstEpisodeId;
}

namespace {
const AString& emptyText() {
  static const AString empty;
  return empty;
}
} // namespace

const AString& DocumentHistory::firstEpisodeGuid() const {
  const EpisodeId first = firstEpisodeId();
  if (first == EpisodeId::kInvalid) return emptyText();
  return m_episodes[first.asInteger()].getGuid();
}

const AString& DocumentHistory::currentEpisodeGuid() {
  int i = currentEpisodeIndex(false);
  if (i < 0) {
    // The file header must name a current episode; a history that never had one gets
    // an episode of its own, closed again at once.
    dbgWarn(__LINE__, __FILE__, "Why no episode?");
    currentEpisode();
    closeEpisode();
    i = currentEpisodeIndex(false);
  }
  return m_episodes[i].getGuid();
}

bool DocumentHistory::hasEpisode(const AString& guid) const {
  // Newest first: the episodes asked about are most often the recent ones.
  for (int i = m_episodes.size() - 1; i >= 0; --i) {
    const Episode& e = m_episodes[i];
    if (e.isValid() && e.getGuid().compare(guid) == 0) return true;
  }
  return false;
}

EpisodeId DocumentHistory::markCurrentEpisodeUsed() {
  const EpisodeId current = currentEpisodeId();
  m_currentUsed = true;
  return current;
}

EpisodeId DocumentHistory::noteElementDeletion(const ElementHistory& deleted) {
  const EpisodeId current = currentEpisodeId();
  // An element made and deleted within this episode leaves no trace to keep.
  if (deleted.m_creationDate == current) return current;
  return markCurrentEpisodeUsed();
}

void DocumentHistory::closeEpisode() { m_episodeClosed = true; }

void DocumentHistory::endEpisode(const qel::Closure1<EpisodeId, bool>& someElementStampedWith) {
  if (m_episodeClosed) return;
  const EpisodeId current = currentEpisodeId();
  // The current episode is the last entry whenever it was opened here. Should cleared
  // entries follow it, dropping the last entry would throw away another episode, and
  // dropping the current one would renumber the entries after it: it is kept instead.
  const bool isLast = current.asInteger() == m_episodes.size() - 1;
  if (!m_currentUsed && isLast && !someElementStampedWith(current)) {
    if (firstEpisodeId() == current) m_firstEpisodeId = EpisodeId();
    m_episodes.removeAt(current.asInteger());
  }
  m_episodeClosed = true;
}

void DocumentHistory::setEpisodeCount(int count) {
  DBG_ASSERT_MSG(count >= 0, "an episode count is not negative");
  if (count < m_episodes.size()) {
    m_episodes.setSize(count);
    return;
  }
  m_episodes.reserve(count);
  while (m_episodes.size() < count) m_episodes.append(Episode());
}

const Episode& DocumentHistory::getEpisode(int index) const {
  DBG_ASSERT_MSG(index >= 0 && index < m_episodes.size(), "the episode index is in range");
  return m_episodes[index];
}

Episode& DocumentHistory::getEpisodeForWrite(int index) {
  DBG_ASSERT_MSG(index >= 0 && index < m_episodes.size(), "the episode index is in range");
  return m_episodes[index];
}

void DocumentHistory::appendEpisodesFrom(bool intoActive, const DocumentHistory& other,
                                         EpisodeCorrespondence& corr) {
  const qel::Set<EpisodeId>& missing = intoActive ? corr.m_onlyOther : corr.m_onlyActive;
  const int base = m_episodes.size();
  Arr<Episode> taken;
  for (EpisodeId k : missing) {
    const int index = k.asInteger();
    if (index < 0) continue;
    if (index >= other.getEpisodeCount()) break; // the set is ascending
    const EpisodeId here(base + taken.size());
    if (intoActive)
      corr.addPair(here, k);
    else
      corr.addPair(k, here);
    taken.append(other.m_episodes[index]);
  }
  for (Episode& e : taken) m_episodes.append(std::move(e));
}
