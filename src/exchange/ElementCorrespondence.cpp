#include "exchange/ElementCorrespondence.h"

#include "model/ADocument.h"
#include "model/DocumentHistory.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "model/EpisodeCorrespondence.h"
#include "tarnel/Debug.h"
#include "vospin/StyleSettings.h"

#include <iterator>
#include <unordered_map>
#include <utility>

namespace {

// The identity of an element across copies: original id first, then the creation episode
// in the active document's numbering, packed into one word for hashing.
uint64_t crossKey(ElementId original, int32_t episode) {
  return (uint64_t(uint32_t(original.asInt())) << 32) | uint32_t(episode);
}

// Whether the element's creation episode is one this document's history still names:
// an episode whose GUID an undone merge cleared, or no episode at all, names nothing the
// other copy could share.
bool createdInNamedEpisode(const ADocument& doc, EpisodeId created) {
  if (created == EpisodeId(EpisodeId::kUpgrade)) return true;
  const int i = created.asInteger();
  const DocumentHistory& history = doc.getHistory();
  return i >= 0 && i < history.getEpisodeCount() && history.getEpisode(i).isValid();
}

// Inserts the pair unless the key is there (the entry held stays); a key beyond the last
// goes straight to the end, so that the walks, which meet ids in ascending order, fill
// the maps in constant time per pair.
void insertKept(qel::Map<ElementId, ElementId>& map, ElementId key, ElementId value) {
  auto& impl = map.impl();
  if (!impl.empty() && std::prev(impl.end())->first < key)
    impl.emplace_hint(impl.end(), key, value);
  else
    map.insert(key, value);
}

void insertKept(qel::Set<ElementId>& set, ElementId id) {
  auto& impl = set.impl();
  if (!impl.empty() && *std::prev(impl.end()) < id)
    impl.emplace_hint(impl.end(), id);
  else
    set.insert(id);
}

} // namespace

ElementCorrespondence::ElementCorrespondence(ADocument* active, ADocument* other,
                                             const qel::Map<ElementId, ElementId>& upgradePairs,
                                             const EpisodeCorrespondence& episodes)
    : m_activeDoc(active), m_otherDoc(other) {
  for (const auto& [otherId, activeId] : upgradePairs) {
    addPair(activeId, otherId);
    // Their histories are looked at by detection, which checks that both records exist.
    m_changeCandidates.append({activeId, otherId});
  }

  // The other copy's elements waiting for their partner, by key: the id and the element.
  // Each walk looks at every element once, so the correspondence costs one pass over each
  // table and its look-ups do not grow with the project.
  struct Waiting {
    ElementId id;
    const Element* element;
    EpisodeId modified;
  };
  std::unordered_map<uint64_t, Waiting> waiting;
  waiting.reserve(static_cast<size_t>(other->getElemTable().getRecordCount()));
  const EpisodeId upgrade(EpisodeId::kUpgrade);
  ElemRecIterTestTrue all;
  {
    ElemRecIterAll it(all);
    for (other->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
      const ElementId id = it.elementId();
      if (!upgradePairs.isEmpty() && m_otherToActive.contains(id)) continue;
      const ElementHistory& h = it.getHistory();
      if (h.m_creationDate == upgrade || episodes.m_onlyOther.contains(h.m_creationDate) ||
          !createdInNamedEpisode(*other, h.m_creationDate)) {
        insertKept(m_unpairedOther, id);
        continue;
      }
      const EpisodeId* shared = episodes.m_otherToActive.find(h.m_creationDate);
      DBG_ASSERT_MSG(shared, "a shared creation episode is in the episode map");
      // A second element under one key cannot be told from the first: neither gets the
      // partner the key would give, the second stays alone.
      if (!waiting
               .emplace(crossKey(h.m_originalId, shared->asInteger()),
                        Waiting{id, it.getElement(), h.m_lastModificationDate})
               .second)
        insertKept(m_unpairedOther, id);
    }
  }
  {
    ElemRecIterAll it(all);
    for (active->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
      const ElementId id = it.elementId();
      if (!upgradePairs.isEmpty() && m_activeToOther.contains(id)) continue;
      const ElementHistory& h = it.getHistory();
      if (h.m_creationDate == upgrade || episodes.m_onlyActive.contains(h.m_creationDate) ||
          !createdInNamedEpisode(*active, h.m_creationDate)) {
        insertKept(m_unpairedActive, id);
        continue;
      }
      auto found = waiting.find(crossKey(h.m_originalId, h.m_creationDate.asInteger()));
      if (found == waiting.end()) {
        insertKept(m_unpairedActive, id);
        continue;
      }
      const Waiting partner = found->second;
      waiting.erase(found);
      addPair(id, it.getElement(), partner.id, partner.element);
      if (episodes.m_onlyActive.contains(h.m_lastModificationDate) ||
          episodes.m_onlyOther.contains(partner.modified))
        m_changeCandidates.append({id, partner.id});
    }
  }
  for (const auto& [key, entry] : waiting) m_unpairedOther.insert(entry.id);
}

void ElementCorrespondence::addPair(ElementId active, ElementId other) {
  addPair(active, m_activeDoc ? m_activeDoc->getElement(active) : nullptr, other,
          m_otherDoc ? m_otherDoc->getElement(other) : nullptr);
}

void ElementCorrespondence::addPair(ElementId active, const Element* a, ElementId other,
                                    const Element* o) {
  DBG_ASSERT_MSG(!a || !o || a->GetRuntimeClass() == o->GetRuntimeClass(),
                 "paired elements are of one runtime class");
  insertKept(m_activeToOther, active, other);
  insertKept(m_otherToActive, other, active);
}

void ElementCorrespondence::mergeStyleSettings(bool intoActive, ADocument* receiving,
                                               ADocument* giving) {
  qel::Map<Identifier, Identifier> map;
  receiving->getStyleSettingsForWrite()->mergeIntoSelf(giving->getStyleSettings(), 0,
                                                       &receiving->identifierSource(), map);
  for (const auto& [given, received] : map) {
    if (intoActive)
      addPair(received, given);
    else
      addPair(given, received);
  }
}
