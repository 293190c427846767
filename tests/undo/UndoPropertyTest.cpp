// The property of the whole: random sequences of transactions (adds, changes, graphics,
// deletes, document data and records, internal transactions; committed, aborted or
// appended) on a real document, then undo one step at a time back to the start and redo
// to the end. After every step the stored form of the document is byte for byte what it
// was when the sequence passed that point.
//
// Element ids are never handed out twice: the id counter keeps counting through undo, so
// on the way back the comparison stores the document with the counter it had then. That is
// the one stored value undo does not put back; redoing gives the end's counter exactly.

#include "undo/UndoTestDocument.h"

#include "views/LightMgr.h"

#include <random>

namespace {

/// Equal bytes; otherwise where they part, for the failure message.
::testing::AssertionResult sameBytes(const std::string& now, const std::string& then) {
  if (now == then) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < now.size() && at < then.size() && now[at] == then[at]) ++at;
  return ::testing::AssertionFailure()
         << "the stored forms part at byte " << at << " of " << now.size() << " and "
         << then.size();
}

class UndoPropertyTest : public UndoDocTest, public ::testing::WithParamInterface<unsigned> {
protected:
  struct Snapshot {
    std::string stored;
    int32_t idCounter;
  };

  Snapshot snapshot() { return {stored(), m_doc->identifierSource().last()}; }
  /// The stored form with the counter it had at `then`.
  std::string storedAsAt(const Snapshot& then) {
    int32_t now = m_doc->identifierSource().last();
    m_doc->identifierSource().setLast(then.idCounter);
    std::string bytes = stored();
    m_doc->identifierSource().setLast(now);
    return bytes;
  }

  ElementId pick(std::mt19937& random) {
    Arr<ElementId> live;
    for (ElementId id : m_ids)
      if (elem(id)) live.append(id);
    if (live.isEmpty()) return ElementId();
    return live[static_cast<int>(random() % static_cast<unsigned>(live.size()))];
  }

  void randomChange(std::mt19937& random) {
    ElementId id = pick(random);
    switch (random() % 8) {
    case 0:
    case 1:
      m_ids.append(add(double(random() % 100)));
      break;
    case 2:
      if (id.isValid()) change(id, double(random() % 100));
      break;
    case 3:
      if (id.isValid()) {
        m_doc->registerElementForUserChange(id);
        elem(id)->setLabel(AString(std::to_string(random() % 1000)));
      }
      break;
    case 4:
      if (id.isValid()) giveGraphics(id, int32_t(random() % 50));
      break;
    case 5:
      if (id.isValid()) remove(id);
      break;
    case 6:
      m_doc->setDisplayAccuracy(int(random() % 6));
      break;
    case 7:
      getAppInfoAs<LightMgr>(m_doc, AIT_LightMgr)->setAmbientLight(double(random() % 10) / 10);
      break;
    }
  }

  Arr<ElementId> m_ids;
};

TEST_P(UndoPropertyTest, UndoingAllGivesTheStartBackAndRedoingAllTheEnd) {
  std::mt19937 random(GetParam());
  for (int i = 0; i < 5; ++i) m_ids.append(add(i));
  m_undo->flushUndoManager();
  // states[k]: the document after k committed steps of the history.
  std::vector<Snapshot> states{snapshot()};
  for (int t = 0; t < 40; ++t) {
    bool history = m_undo->getNumUndoItems() > 0;
    unsigned ending = random() % 10;
    bool append = history && ending < 2;
    begin(kName, ElementId(), append);
    int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes; ++c) {
      if (random() % 6 == 0) {
        m_undo->beginUndoInternalTransaction();
        randomChange(random);
        randomChange(random);
        m_undo->endOrAbortUndoInternalTransaction(EoaType(random() % 2 ? 1 : 2));
      } else {
        randomChange(random);
      }
    }
    if (ending == 2) {
      abort();
      ASSERT_TRUE(sameBytes(storedAsAt(states.back()), states.back().stored))
          << "an abort gives the state before it back";
      continue;
    }
    int before = m_undo->getNumUndoItems();
    end(kName, append);
    if (m_undo->getNumUndoItems() == before + 1)
      states.push_back(snapshot());
    else if (m_undo->getNumUndoItems() == before && before > 0 && append)
      states.back() = snapshot(); // joined to the last step
    else
      ASSERT_TRUE(sameBytes(storedAsAt(states.back()), states.back().stored))
          << "nothing was recorded";
  }
  ASSERT_TRUE(takeWarnings().empty());
  const int32_t endCounter = m_doc->identifierSource().last();
  int steps = m_undo->getNumUndoItems();
  ASSERT_EQ(steps + 1, int(states.size()));

  for (int k = steps - 1; k >= 0; --k) {
    m_undo->undoTransactions(1);
    ASSERT_TRUE(sameBytes(storedAsAt(states[size_t(k)]), states[size_t(k)].stored))
        << "undo to step " << k;
  }
  for (int k = 1; k <= steps; ++k) {
    m_undo->redoTransactions(1);
    ASSERT_TRUE(sameBytes(storedAsAt(states[size_t(k)]), states[size_t(k)].stored))
        << "redo to step " << k;
  }
  EXPECT_EQ(m_doc->identifierSource().last(), endCounter) << "ids are never handed out again";

  // All at once, both ways.
  m_undo->undoTransactions(steps);
  EXPECT_TRUE(sameBytes(storedAsAt(states.front()), states.front().stored));
  m_undo->redoTransactions(steps);
  EXPECT_TRUE(sameBytes(storedAsAt(states.back()), states.back().stored));
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoPropertyTest, ::testing::Range(1u, 21u));

} // namespace
