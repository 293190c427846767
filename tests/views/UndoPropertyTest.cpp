// The property of the whole: random sequences of transactions (adds, changes, graphics,
// deletes, document data and records, internal transactions ended or aborted, trial
// scopes, elements that turn transient and back, elements added again at their deleted id,
// views made, moved and deleted; committed, aborted or appended), in an editing episode
// after the one that made the elements and across the end of another, on a real document,
// then undo one step at a time back to the start and redo to the end. After every step the stored form of the document is byte for byte what it
// was when the sequence passed that point.
//
// Element ids are never handed out twice: the id counter keeps counting through undo, so
// on the way back the comparison stores the document with the counter it had then. That is
// the one stored value undo does not put back; redoing gives the end's counter exactly.

#include "views/UndoViewDocument.h"

#include "model/ADocumentFailure.h"
#include "views/LightMgr.h"

#include <random>

namespace {

/// Equal bytes; otherwise where they part, for the failure message.
::testing::AssertionResult sameBytes(const std::string& now, const std::string& then) {
  if (now == then) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < now.size() && at < then.size() && now[at] == then[at]) ++at;
  return ::testing::AssertionFailure() << "the stored forms part at byte " << at << " of "
                                       << now.size() << " and " << then.size();
}

class UndoPropertyTest : public UndoViewDocTest, public ::testing::WithParamInterface<unsigned> {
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

  void moveView(ElementId id, std::mt19937& random) {
    auto* view = dynamic_cast<DBView*>(m_doc->getElement(id));
    double origin[3] = {double(random() % 10), 0.0, 0.0};
    double horz[3] = {1.0, 0.0, 0.0}, vert[3] = {0.0, 0.0, 1.0};
    view->setViewFrameInfo(1.0 + double(random() % 4), origin, nullptr, horz, vert);
  }

  void randomChange(std::mt19937& random, bool inTrial = false) {
    ElementId id = pick(random);
    switch (random() % (inTrial ? 6 : 14)) {
    case 0:
    case 1: m_ids.append(add(double(random() % 100))); break;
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
    case 6: m_doc->setDisplayAccuracy(int(random() % 6)); break;
    case 7:
      getAppInfoAs<LightMgr>(m_doc, AIT_LightMgr)->setAmbientLight(double(random() % 10) / 10);
      break;
    case 8: {
      // Whatever a trial changes goes with it.
      Snapshot before = snapshot();
      {
        ADocUndoAndFailureSwapper trial(m_doc);
        for (int k = 1 + int(random() % 3); k > 0; --k) randomChange(random, true);
      }
      EXPECT_TRUE(storedAsAt(before) == before.stored) << "a trial left a change behind";
      break;
    }
    case 9:
      if (id.isValid()) {
        elem(id)->setTransient(m_doc, true);
        if (random() % 2) change(id, double(random() % 100));
        elem(id)->setTransient(m_doc, false);
      }
      break;
    case 10:
      if (id.isValid()) {
        // Deleted, and a new element added at its id.
        remove(id);
        auto* again = new UndoElem(ControlledDocAccess(m_doc));
        again->m_value = double(random() % 100);
        m_doc->addElement(again, id);
      }
      break;
    case 11: {
      ElementId view = (new UndoTestView(m_doc))->id();
      if (random() % 2) moveView(view, random);
      if (random() % 2)
        remove(view);
      else
        m_views.append(view);
      break;
    }
    case 12:
    case 13:
      if (!m_views.isEmpty()) {
        int at = int(random() % unsigned(m_views.size()));
        ElementId view = m_views[at];
        if (!m_doc->getElement(view)) break;
        if (random() % 3) {
          moveView(view, random);
        } else {
          if (random() % 2) moveView(view, random);
          remove(view);
        }
      }
      break;
    }
  }

  Arr<ElementId> m_ids;
  Arr<ElementId> m_views;
};

TEST_P(UndoPropertyTest, UndoingAllGivesTheStartBackAndRedoingAllTheEnd) {
  std::mt19937 random(GetParam());
  for (int i = 0; i < 5; ++i) m_ids.append(add(i));
  m_views.append(addView());
  // The transactions run in an episode after the one that made the elements.
  m_doc->endEpisode(false);
  m_doc->currentEpisodeId(); // the new episode is entered in the document's history
  m_undo->flushUndoManager();
  // states[k]: the document after k committed steps of the history.
  std::vector<Snapshot> states{snapshot()};
  for (int t = 0; t < 60; ++t) {
    if (random() % 25 == 0) {
      // Once an episode ends, undo no longer gives element histories back: the history so
      // far goes, and the steps from here on are undone within the new episode.
      m_doc->endEpisode(false);
      m_doc->currentEpisodeId();
      m_undo->flushUndoManager();
      states.assign(1, snapshot());
    }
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
        m_undo->endOrAbortUndoInternalTransaction(random() % 2 ? EoaType::kEnd : EoaType::kAbort);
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
    else if (m_undo->getNumUndoItems() == 0 && append)
      states.assign(1, snapshot()); // nothing to join: the history went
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

INSTANTIATE_TEST_SUITE_P(Seeds, UndoPropertyTest, ::testing::Range(1u, 301u));

} // namespace
