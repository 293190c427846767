/*
 * Checks that ids stored in an element's fields are matched against the deletion parents the
 * element reports. A test element holds ids in two fields, and each case sets them, gathers the
 * parents and compares the resulting warnings. The check speaks up only while its debug mode is
 * on.
 */
#include "RegenTestSupport.h"

#include "model/DependencySets.h"
#include "regen/ElemDep.h"
#include "tarnel/ADDTable.h"
#include "tarnel/DebugModeTable.h"

#include <string>

namespace {

/// An element that stores ids of other elements, alone and in a list.
class IdHoldingElem : public RegenElem {
  DECLARE_SERIAL(IdHoldingElem)
public:
  IdHoldingElem() = default;
  explicit IdHoldingElem(const ControlledDocAccess& access) : RegenElem(access) {}
  ElementId m_ref;
  Arr<ElementId> m_more;
};
IMPLEMENT_SERIAL(IdHoldingElem, RegenElem)
ADDTable IdHoldingElem::describe() {
  // The field names given here are the ones the warnings quote, so renaming them changes the
  // expected texts below.
  return ADDTable(1).field<&IdHoldingElem::m_ref>("m_ref").field<&IdHoldingElem::m_more>("m_more");
}

class ElemDepCheckTest : public RegenDocTest {};

} // namespace

TEST_F(ElemDepCheckTest, EveryStoredIdMustBeADeletionParent) {
  RegenElem* reported = add();
  RegenElem* unreported = add();
  begin();
  auto* e = new IdHoldingElem(ControlledDocAccess(m_doc));
  m_doc->addElement(e);
  end();
  // This is the one element that e will report as a parent; the unreported one exists but stays
  // out of the list.
  script(e).refs = {reported->id()};
  // Lies well past the three elements made here, so it names none.
  const int missing = e->id().asInt() + 500;
  const std::string head = "IdHoldingElem with id " + std::to_string(e->id().asInt()) + " ";
  const std::string tail = ".  Assign this bug to someone responsible for IdHoldingElem";

  struct Case {
    const char* name;
    ElementId ref;
    Arr<ElementId> more;
    std::vector<std::string> warnings;
  };
  // An element's own id, an invalid id and a repeated id need no report. In the last case
  // m_more[0] is fine, so the warning has to name index 1.
  const Case cases[] = {
      {"reported, own and no ids", reported->id(), {e->id(), ElementId(), reported->id()}, {}},
      {"an element not reported",
       unreported->id(),
       {},
       {head + "doesn't report a deletion parent (id " + std::to_string(unreported->id().asInt()) +
        "), at (m_ref)" + tail}},
      {"every failing field is named",
       unreported->id(),
       {reported->id(), ElementId(missing)},
       {head + "doesn't report a deletion parent (id " + std::to_string(unreported->id().asInt()) +
            "), at (m_ref)" + tail,
        head + "refers to a nonexistent element (id " + std::to_string(missing) +
            "), at (m_more[1])" + tail}},
  };
  for (const Case& c : cases) {
    e->m_ref = c.ref;
    e->m_more = c.more;
    qel::Set<ElementId> total, partial;
    DependencySets sets;
    // The sets must be filled after the fields are assigned and before the check, which compares
    // the two.
    e->addDeletionParents(&total, &sets, &partial);
    {
      DebugModeTable::ScopedMode off(21, false);
      ScopedWarnCapture warnings;
      checkDependencyConsistency(e, partial, sets, total);
      EXPECT_TRUE(warnings.reports().empty()) << c.name << ": only in the debug mode";
    }
    DebugModeTable::ScopedMode on(21, true);
    ScopedWarnCapture warnings;
    checkDependencyConsistency(e, partial, sets, total);
    // Stops before the loop below can index a report that is not there.
    ASSERT_EQ(warnings.reports().size(), c.warnings.size()) << c.name;
    for (size_t i = 0; i < c.warnings.size(); ++i)
      EXPECT_NE(warnings.reports()[i].find(c.warnings[i]), std::string::npos)
          << c.name << "\n"
          << warnings.reports()[i];
    // The merge's check reads the parents itself and comes to the same.
    ScopedWarnCapture again;
    checkElementDependencies(e);
    EXPECT_EQ(again.reports().size(), c.warnings.size()) << c.name;
  }
}
