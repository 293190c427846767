// Which elements a regeneration calls before and after it runs: those whose class declares
// its own calls (or inherits them from a class between it and Element), and any element
// whose class has no runtime class of its own; in ascending id order, as a walk over the
// table meets them, through additions, deletions, undo and reading.

#include "RegenTestSupport.h"

#include "model/ControlledDocAccess.h"
#include "model/ElemTable.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Persistence.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> s_calls; ///< "+id" for a pre call, "-id" for a post call

/// Does nothing in either call.
class QuietElem : public Element {
  DECLARE_SERIAL(QuietElem)
public:
  QuietElem() = default;
  explicit QuietElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
};
IMPLEMENT_SERIAL(QuietElem, Element)
ADDTable QuietElem::describe() { return ADDTable(1); }

/// Notes both calls; its pre call can add an element of its own kind.
class NotedElem : public Element {
  DECLARE_SERIAL(NotedElem)
public:
  NotedElem() = default;
  explicit NotedElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  Err preRegenUpdate(ADocument* doc) override {
    s_calls.push_back(id().asInt());
    if (s_addOnce) {
      s_addOnce = false;
      doc->addElement(new NotedElem(ControlledDocAccess(doc)));
    }
    return ErrSuccess;
  }
  void postRegenUpdate(ADocument*, Err, const qel::Set<ElementId>&) override {
    s_calls.push_back(-id().asInt());
  }
  static bool s_addOnce;
};
bool NotedElem::s_addOnce = false;
IMPLEMENT_SERIAL(NotedElem, Element)
ADDTable NotedElem::describe() { return ADDTable(1); }

/// Takes both calls over from its base.
class InheritingElem : public NotedElem {
  DECLARE_SERIAL(InheritingElem)
public:
  InheritingElem() = default;
  explicit InheritingElem(const ControlledDocAccess& access) : NotedElem(access) {}
};
IMPLEMENT_SERIAL(InheritingElem, NotedElem)
ADDTable InheritingElem::describe() { return ADDTable(1); }

/// Declares its own pre call but no runtime class: it answers as a QuietElem does.
class UnnamedElem : public QuietElem {
public:
  explicit UnnamedElem(const ControlledDocAccess& access) : QuietElem(access) {}
  Err preRegenUpdate(ADocument*) override {
    s_calls.push_back(id().asInt());
    return ErrSuccess;
  }
};

class RegenUpdatesTest : public RegenDocTest {
protected:
  RegenUpdatesTest() {
    s_calls.clear();
    NotedElem::s_addOnce = false;
  }
  template <class E> E* addOf() {
    begin();
    auto* e = new E(ControlledDocAccess(m_doc));
    m_doc->addElement(e);
    end();
    return e;
  }
  /// Regenerates one touched test element and gives the calls made.
  std::vector<int> regenerateCalls() {
    s_calls.clear();
    begin();
    m_touched->setValue(m_touched->m_value + 1.0);
    EXPECT_EQ(m_doc->regenerate(), ErrSuccess);
    end();
    return s_calls;
  }
  /// The ids the table walks for the calls.
  static std::vector<int> walked(const ElemTable& table) {
    std::vector<int> ids;
    for (ElementId id = table.firstWithRegenUpdates(); id.isValid();
         id = table.nextWithRegenUpdates(id))
      ids.push_back(id.asInt());
    return ids;
  }
  RegenElem* m_touched = nullptr;
};

} // namespace

TEST_F(RegenUpdatesTest, AClassHasItsOwnCallsWhenItOrABaseBelowElementDeclaresThem) {
  struct Case {
    const char* what;
    Element* element;
    bool called;
  };
  QuietElem quiet;
  NotedElem noted;
  InheritingElem inheriting;
  UnnamedElem unnamed{ControlledDocAccess(m_doc)};
  RegenElem scripted;
  const Case cases[] = {
      {"a class that declares neither", &quiet, false},
      {"a class that declares both", &noted, true},
      {"a class that inherits them from its base", &inheriting, true},
      {"a class without a runtime class of its own", &unnamed, true},
      {"the test element kind", &scripted, true},
  };
  for (const Case& c : cases) EXPECT_EQ(hasOwnRegenUpdates(*c.element), c.called) << c.what;
  EXPECT_EQ(QuietElem::classInfo().traits() & Element::kOwnRegenUpdates, 0u);
  EXPECT_NE(InheritingElem::classInfo().traits() & Element::kOwnRegenUpdates, 0u);
}

TEST_F(RegenUpdatesTest, OnlyElementsWithTheirOwnCallsAreCalledInAscendingIdOrder) {
  QuietElem* q1 = addOf<QuietElem>();
  NotedElem* n1 = addOf<NotedElem>();
  m_touched = add();
  InheritingElem* i1 = addOf<InheritingElem>();
  QuietElem* q2 = addOf<QuietElem>();
  UnnamedElem* u1 = addOf<UnnamedElem>();
  (void)q1;
  (void)q2;
  const int n = n1->id().asInt(), i = i1->id().asInt(), u = u1->id().asInt();
  EXPECT_EQ(regenerateCalls(), (std::vector<int>{n, i, u, -n, -i}));

  // An element added by a pre call beyond the one called is called in the same walk.
  NotedElem::s_addOnce = true;
  std::vector<int> calls = regenerateCalls();
  ASSERT_EQ(calls.size(), 7u);
  const int added = calls[3];
  EXPECT_GT(added, u);
  EXPECT_EQ(calls, (std::vector<int>{n, i, u, added, -n, -i, -added}));
}

TEST_F(RegenUpdatesTest, DeletionUndoRedoAndReadingKeepTheCalledElements) {
  NotedElem* n1 = addOf<NotedElem>();
  m_touched = add();
  NotedElem* n2 = addOf<NotedElem>();
  // The touched test element declares its own calls too.
  const int a = n1->id().asInt(), t = m_touched->id().asInt(), b = n2->id().asInt();
  const ElementId aId = n1->id(), touchedId = m_touched->id();

  begin();
  Arr<ElementId> gone;
  gone.append(aId);
  m_doc->deleteElementsAndChildren(gone);
  end();
  EXPECT_EQ(walked(m_doc->getElemTable()), (std::vector<int>{t, b}));

  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  undo->undoTransactionsDriver(1);
  EXPECT_EQ(walked(m_doc->getElemTable()), (std::vector<int>{a, t, b}))
      << "the undone deletion puts it back";
  m_touched = static_cast<RegenElem*>(m_doc->getElement(touchedId));
  EXPECT_EQ(regenerateCalls(), (std::vector<int>{a, b, -a, -b}));
  undo->undoTransactionsDriver(1); // the regeneration's transaction
  undo->redoTransactionsDriver(1);
  EXPECT_EQ(walked(m_doc->getElemTable()), (std::vector<int>{a, t, b}));

  // A table read from its stored form knows them again.
  Owner<ElemTable> copy = copyObjectAs(m_doc->getElemTable());
  ASSERT_TRUE(copy);
  EXPECT_EQ(walked(*copy), (std::vector<int>{a, t, b}));
}
