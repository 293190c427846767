#include "exchange/ElementCorrespondence.h"

#include "model/ADocument.h"
#include "model/DocumentHistory.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "model/EpisodeCorrespondence.h"
#include "tarnel/Debug.h"
#include "vospin/StyleSettings.h"

#include <utility>

namespace {

// The identity of an element across copies: original id first, then the creation episode
// in the active document's numbering.
using CrossKey = std::pair<int32_t, int32_t>;

// Whether the element's creation episode is one this document's history still names:
// an episode whose GUID an undone merge cleared, or no episode at all, names nothing the
// other copy could share.
bool createdInNamedEpisode(const ADocument& doc, EpisodeId created) {
  if (created == EpisodeId(EpisodeId::kUpgrade)) return true;
  const int i = created.asInteger();
  const DocumentHistory& history = doc.getHistory();
  return i >= 0 && i < history.getEpisodeCount() && history.getEpisode(i).isValid();
}

} // namespace

ElementCorrespondence::ElementCorrespondence(ADocument* active, ADocument* other,
                                             const qel::Map<ElementId, ElementId>& upgradePairs,
                                             const EpisodeCorrespondence& episodes)
    : m_activeDoc(active), m_otherDoc(other) {
  for (const auto& [otherId, activeId] : upgradePairs) addPair(activeId, otherId);

  const EpisodeId upgrade(EpisodeId::kUpgrade);
  qel::Map<CrossKey, ElementId> waiting;
  ElemRecIterTestTrue all;
  {
    ElemRecIterAll it(all);
    for (other->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
      const ElementId id = it.elementId();
      if (m_otherToActive.contains(id)) continue;
      const ElementHistory& h = it.getHistory();
      if (h.m_creationDate == upgrade || episodes.m_onlyOther.contains(h.m_creationDate) ||
          !createdInNamedEpisode(*other, h.m_creationDate)) {
        m_unpairedOther.insert(id);
        continue;
      }
      const EpisodeId* shared = episodes.m_otherToActive.find(h.m_creationDate);
      DBG_ASSERT_MSG(shared, "a shared creation episode is in the episode map");
      // A second element under one key cannot be told from the first: neither gets the
      // partner the key would give, the second stays alone.
      if (!waiting.insert(CrossKey(h.m_originalId.asInt(), shared->asInteger()), id)) m_unpairedOther.insert(id);
    }
  }
  {
    ElemRecIterAll it(all);
    for (active->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
      const ElementId id = it.elementId();
      if (m_activeToOther.contains(id)) continue;
      const ElementHistory& h = it.getHistory();
      if (h.m_creationDate == upgrade || episodes.m_onlyActive.contains(h.m_creationDate) ||
          !createdInNamedEpisode(*active, h.m_creationDate)) {
        m_unpairedActive.insert(id);
        continue;
      }
      const CrossKey key(h.m_originalId.asInt(), h.m_creationDate.asInteger());
      if (const ElementId* found = waiting.find(key)) {
        addPair(id, *found);
        waiting.erase(key);
      } else {
        m_unpairedActive.insert(id);
      }
    }
  }
  for (const auto& [key, id] : waiting) m_unpairedOther.insert(id);
}

void ElementCorrespondence::addPair(ElementId active, ElementId other) {
  const Element* a = m_activeDoc ? m_activeDoc->getElement(active) : nullptr;
  const Element* o = m_otherDoc ? m_otherDoc->getElement(other) : nullptr;
  DBG_ASSERT_MSG(!a || !o || a->GetRuntimeClass() == o->GetRuntimeClass(),
                 "paired elements are of one runtime class");
  m_activeToOther.insert(active, other);
  m_otherToActive.insert(other, active);
}

void ElementCorrespondence::mergeStyleSettings(bool intoActive, ADocument* receiving, ADocument* giving) {
  qel::Map<Identifier, Identifier> map;
  receiving->getStyleSettingsForWrite()->mergeIntoSelf(giving->getStyleSettings(), 0, &receiving->identifierSource(),
                                                       map);
  for (const auto& [given, received] : map) {
    if (intoActive)
      addPair(received, given);
    else
      addPair(given, received);
  }
}
