// Which element of one copy is which of the other: pairs by original id and creation
// episode, whatever the ids and the last changes; what only one copy made or kept stays
// unpaired, also when its history names no episode the copies could share.
#include "MergeFixture.h"

#include "exchange/ElementCorrespondence.h"
#include "model/DocumentHistory.h"
#include "model/ElementHistory.h"
#include "model/EpisodeCorrespondence.h"

#include <set>

namespace {

class ElementCorrespondenceTest : public MergeFixture {
protected:
  // The shared project: tags 1 to 8, 7 made by an upgrade in both copies. The other copy
  // deletes 3 and 8, changes 6, adds 5, makes 9 as the same element as 8 under a new id,
  // 10 and 11 under the key of 1, 12 in no episode and 13 in an episode no history has.
  // The active copy deletes 2, changes 6 and adds 4.
  void SetUp() override {
    begin(A());
    for (int tag : {1, 2, 3, 6, 7, 8}) add(A(), tag, tag * 10);
    const ElementId upgraded = idOf(A(), 7);
    setElementHistoryOrigin(
        A(), upgraded,
        ElementHistory(upgraded, EpisodeId(EpisodeId::kUpgrade), EpisodeId(EpisodeId::kUpgrade)));
    end(A());
    const AString theirs = makeOtherCopy([this](ADocument* doc) {
      const ElementHistory one = doc->getElementHistory(idOf(doc, 1));
      const ElementHistory eight = doc->getElementHistory(idOf(doc, 8));
      remove(doc, 3);
      change(doc, 6, 61);
      add(doc, 5, 50);
      remove(doc, 8);
      setElementHistoryOrigin(doc, add(doc, 9, 90), eight);
      setElementHistoryOrigin(doc, add(doc, 10, 100), one);
      setElementHistoryOrigin(doc, add(doc, 11, 110), one);
      setElementHistoryOrigin(doc, add(doc, 12, 120),
                              ElementHistory(ElementId(900), EpisodeId(), EpisodeId()));
      setElementHistoryOrigin(doc, add(doc, 13, 130),
                              ElementHistory(ElementId(901), EpisodeId(99), EpisodeId(99)));
    });
    begin(A());
    remove(A(), 2);
    change(A(), 6, 62);
    add(A(), 4, 40);
    end(A());
    m_other = m_template.OpenDocumentFile(theirs, true);
    ASSERT_NE(m_other, nullptr);
    m_episodes.reset(new EpisodeCorrespondence(A()->getHistory(), O()->getHistory()));
  }
  ADocument* O() { return m_other->getADocument(); }

  std::set<int> tags(ADocument* doc, const qel::Set<ElementId>& ids) {
    std::set<int> out;
    for (ElementId id : ids) {
      const auto* e = dynamic_cast<const MergeElem*>(doc->getElement(id));
      if (e) out.insert(e->m_tag);
    }
    return out;
  }
  std::set<std::pair<int, int>> pairs(const ElementCorrespondence& c) {
    std::set<std::pair<int, int>> out;
    for (const auto& [a, o] : c.m_activeToOther) {
      const auto* ea = dynamic_cast<const MergeElem*>(A()->getElement(a));
      const auto* eo = dynamic_cast<const MergeElem*>(O()->getElement(o));
      if (ea && eo) out.insert({ea->m_tag, eo->m_tag});
    }
    return out;
  }

  MFCDoc* m_other = nullptr;
  Owner<EpisodeCorrespondence> m_episodes;
};

TEST_F(ElementCorrespondenceTest, PairsByOriginAndCreationAndLeavesTheRestUnpaired) {
  const ElementCorrespondence c(A(), O(), qel::Map<ElementId, ElementId>(), *m_episodes);
  // 6 is changed in both and still one element; 8 and 9 have different ids.
  EXPECT_EQ(pairs(c), (std::set<std::pair<int, int>>{{1, 1}, {6, 6}, {8, 9}}));
  EXPECT_EQ(tags(A(), c.m_unpairedActive), (std::set<int>{3, 4, 7}));
  // 5 has the original id of the active copy's 4, in an episode only the other has; 10
  // and 11 repeat the key of 1; 12 and 13 name no shared episode.
  EXPECT_EQ(tags(O(), c.m_unpairedOther), (std::set<int>{2, 5, 7, 10, 11, 12, 13}));
  EXPECT_EQ(idOf(A(), 4), idOf(O(), 5)) << "the case of one original id in both copies";
  for (const auto& [a, o] : c.m_activeToOther) {
    EXPECT_EQ(c.m_otherToActive.lookup(o, ElementId()), a);
    EXPECT_FALSE(c.m_unpairedActive.contains(a));
    EXPECT_FALSE(c.m_unpairedOther.contains(o));
  }
}

TEST_F(ElementCorrespondenceTest, UpgradeMadeElementsPairOnlyThroughTheUpgradeMap) {
  qel::Map<ElementId, ElementId> upgrades;
  upgrades.set(idOf(O(), 7), idOf(A(), 7));
  const ElementCorrespondence c(A(), O(), upgrades, *m_episodes);
  EXPECT_TRUE(pairs(c).count({7, 7}));
  EXPECT_EQ(tags(A(), c.m_unpairedActive), (std::set<int>{3, 4}));
  EXPECT_FALSE(tags(O(), c.m_unpairedOther).count(7));
}

TEST_F(ElementCorrespondenceTest, PairingElementsOfTwoClassesIsABrokenInvariant) {
  ScopedThrowingCrashHandler crash;
  ElementCorrespondence c(A(), O(), qel::Map<ElementId, ElementId>(), *m_episodes);
  ElementId notMerge;
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  for (O()->getElemTable().initIter(&it); !it.isDone() && !notMerge.isValid(); it.increment())
    if (!dynamic_cast<const MergeElem*>(it.getElement())) notMerge = it.elementId();
  ASSERT_TRUE(notMerge.isValid());
  EXPECT_THROW(c.addPair(idOf(A(), 1), notMerge), DbgCrashException);
  // Ids that name no element (ghosts to come) pair freely.
  c.addPair(ElementId(5000), ElementId(6000));
  EXPECT_EQ(c.m_otherToActive.lookup(ElementId(6000), ElementId()), ElementId(5000));
}

} // namespace
