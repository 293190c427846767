// Cut and copy closures and their pastes, on a fixture of element kinds whose deletion
// parents, copy children, dependency groups, paste helpers and retained groups a test sets.

#include "canvas/Canvas.h"
#include "canvas/ModScope.h"
#include "exchange/Clipboard.h"
#include "exchange/ElementCutting.h"
#include "frame/CmdTarget.h"
#include "frame/FrameMessages.h"
#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/GroupHelper.h"
#include "model/PasteHelper.h"
#include "model/Register.h"
#include "params/Symbol.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "support/NamedModules.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CutElem;

/// A paste helper whose answers a test sets.
class CutPasteHelper : public PasteHelper {
public:
  // Writes messageId only when refusing with a nonzero m_refusal, so with 0 the caller's own
  // default message stands.
  bool canCopy(const qel::Set<ElementId>&, int* messageId) const override {
    if (m_refuse && m_refusal) *messageId = m_refusal;
    return !m_refuse;
  }
  bool isAllowedOptionalChild() const override { return m_optional; }
  void addRequiredRefs(qel::Set<ElementId>* refs) override {
    for (ElementId id : m_required) refs->insert(id);
  }
  void addDesiredRefs(qel::Set<ElementId>* refs) override {
    for (ElementId id : m_desired) refs->insert(id);
  }
  bool m_refuse = false;
  int m_refusal = 0; ///< 0 leaves the message as it is
  bool m_optional = false;
  std::vector<ElementId> m_required, m_desired;
};

/// A group helper that may keep its group as a parent of a cut.
class CutGroupHelper : public GroupHelper {
public:
  void getMemberIds(Arr<ElementId>*) const override {}
  bool areMembersTotalParents() const override { return false; }
  bool retainGroupAsParentInCutting() const override { return m_retain; }
  // True from the start, so giving an element this helper is enough to have it kept outside the
  // cut; an element without the helper is treated as an ordinary parent.
  bool m_retain = true;
};

/// An element of the cutting fixture. Its relations are stored, so copies keep them; the
/// helpers are not.
class CutElem : public Element {
  DECLARE_SERIAL(CutElem)
public:
  CutElem() = default;
  explicit CutElem(const ControlledDocAccess& access) : Element(access) {}

  void move(const double* const, Arr<Atom>*) override {}
  // Each of the three outputs may be null, and only the ones given are filled. Parents say what
  // the element cannot exist without, referenced ids can be dropped by updateForDeletion, and sets
  // hold the weighted groups.
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* sets,
                          qel::Set<ElementId>* referenced) override {
    if (parents)
      for (ElementId p : m_parentIds) parents->insert(p);
    if (referenced)
      for (ElementId r : m_refIds) referenced->insert(r);
    // m_groupSpec is a flat list of groups, each laid out as required weight, member count, then
    // an id and a weight per member. {1, 1, 42, 1} reads as one group that needs weight 1 and has
    // one member, 42, weighing 1: without 42 the weight is 0 and the group fails. The loop
    // advances i itself, by 2 for the head and 2 per member.
    if (sets)
      for (int i = 0; i + 1 < m_groupSpec.size();) {
        DependencyGroup group;
        group.m_requiredWeight = m_groupSpec[i];
        const int n = m_groupSpec[i + 1];
        i += 2;
        for (int k = 0; k < n; ++k, i += 2)
          group.m_memberWeights.insert(ElementId(m_groupSpec[i]), m_groupSpec[i + 1]);
        sets->m_groups.append(group);
      }
  }
  void addCopyChildren(qel::Set<ElementId>* children) override {
    for (ElementId c : m_copyChildIds) children->insert(c);
  }
  // Only m_refIds is pruned; the parent and copy child lists are left alone. The loop runs
  // backwards because removeAt shifts the later entries down, which would make a forward loop skip
  // one.
  void updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted, ADocument*) override {
    for (int i = m_refIds.size() - 1; i >= 0; --i)
      if (isDeleted(m_refIds[i])) m_refIds.removeAt(i);
  }
  const PasteHelper* getPasteHelper() const override { return m_paste.get(); }
  PasteHelper* getPasteHelper() override { return m_paste.get(); }
  const GroupHelper* getGroupHelper() const override { return m_group.get(); }
  GroupHelper* getGroupHelper() override { return m_group.get(); }

  // Makes the helper on first use. An element for which no test calls this returns null from
  // getPasteHelper, so plain elements exercise the path without a helper.
  CutPasteHelper& paste() {
    if (!m_paste) m_paste = std::make_unique<CutPasteHelper>();
    return *m_paste;
  }
  void retained() { m_group = std::make_unique<CutGroupHelper>(); }

  Arr<ElementId> m_parentIds;
  Arr<ElementId> m_refIds;
  Arr<ElementId> m_copyChildIds;
  Arr<int32_t> m_groupSpec;
  // A value with no part in any relation, used to show that a paste carries the original's data.
  int32_t m_mark = 0;
  std::unique_ptr<CutPasteHelper> m_paste;
  std::unique_ptr<CutGroupHelper> m_group;
};
IMPLEMENT_SERIAL(CutElem, Element)
ADDTable CutElem::describe() {
  return ADDTable(1)
      .field<&CutElem::m_parentIds>("m_parentIds")
      .field<&CutElem::m_refIds>("m_refIds")
      .field<&CutElem::m_copyChildIds>("m_copyChildIds")
      .field<&CutElem::m_groupSpec>("m_groupSpec")
      .field<&CutElem::m_mark>("m_mark");
}

// A symbol rather than a plain element, which is what makes a cutting report it as external
// instead of as a total parent.
class CutType : public Symbol {
  DECLARE_SERIAL(CutType)
public:
  CutType() = default;
  explicit CutType(const ControlledDocAccess& access) : Symbol(access) {}
};
IMPLEMENT_SERIAL(CutType, Symbol)
ADDTable CutType::describe() { return ADDTable(1); }

namespace {

constexpr int kName = 33041;
using Elems = std::map<char, CutElem*>;

class CuttingTest : public ::testing::Test {
protected:
  CuttingTest() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
  }

  void begin() { m_doc->beginUndoTransaction(kName, ElementId(), false); }
  // Regeneration comes before the end so that whatever it changes belongs to the same undo step.
  // The id must be the one begin opened the transaction with.
  void end() {
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  }

  /// Elements A to H ('T' is a type), related as `relate` says.
  Elems build(const std::function<void(Elems&)>& relate = nullptr) {
    Elems e;
    begin();
    // Elements are added in letter order and the type after them, so their ids ascend the same
    // way. The expected strings rely on this: sets are read in id order and give ABC, or FT with
    // the type last.
    for (char c = 'A'; c <= 'H'; ++c) {
      auto* elem = new CutElem(ControlledDocAccess(m_doc));
      m_doc->addElement(elem);
      e[c] = elem;
    }
    auto* type = new CutType(ControlledDocAccess(m_doc));
    m_doc->addSymbol(type);
    m_type = type->id();
    // Relations are set only after every element and the type have ids, so a case can point
    // forwards or form a cycle. It is still inside the transaction, before regeneration.
    if (relate) relate(e);
    end();
    return e;
  }
  std::string letters(const qel::Set<ElementId>& ids, const Elems& e) const {
    std::string out;
    for (ElementId id : ids) {
      if (id == m_type) out += 'T';
      for (const auto& [c, elem] : e)
        if (elem->id() == id) out += c;
    }
    return out;
  }
  qel::Set<ElementId> ids(const std::string& s, const Elems& e) const {
    qel::Set<ElementId> out;
    for (char c : s) out.insert(c == 'T' ? m_type : e.at(c)->id());
    return out;
  }
  unsigned postedMessage() const { return m_doc->getClipboard()->lastRefusal(); }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  ElementId m_type;
};

// Appends, so a second call adds to the parents already there: optionalRelations gives D first C
// and then E.
void parents(CutElem* x, std::initializer_list<CutElem*> of) {
  for (CutElem* p : of) x->m_parentIds.append(p->id());
}

// The last five strings are what the cutting must answer, in letters and in the order cut, roots,
// total parents, external, optional. A null relate leaves the elements unrelated.
struct ClosureCase {
  const char* name;
  std::function<void(Elems&, ElementId type)> relate;
  std::string request;
  ElementCuttingOptions options;
  std::string cut, roots, totalParents, external, optional;
};

TEST_F(CuttingTest, TheClosureOfARequest) {
  auto chain = [](Elems& e, ElementId) {
    parents(e['B'], {e['A']});
    parents(e['C'], {e['B']});
  };
  const ElementCuttingOptions plain;
  // The first flag asks for copy children, the second for optional children, and the pointer names
  // the views an optional child may have as parents. None are given here.
  const ElementCuttingOptions optional(true, true, nullptr, false, false);
  const ElementCuttingOptions noChildren(false, false, nullptr, false, false);
  const std::vector<ClosureCase> cases = {
      {"an empty request", nullptr, "", plain, "", "", "", "", ""},
      {"one element alone", nullptr, "A", plain, "A", "A", "", "", ""},
      {"of two in a chain only the one depended on is a root", chain, "AB", plain, "AB", "A", "",
       "", ""},
      {"an unrequested element between is a total parent", chain, "AC", plain, "AC", "A", "B", "",
       ""},
      {"a cycle travels whole",
       [](Elems& e, ElementId) {
         // Neither can be copied without the other, so B comes along; only the requested A counts
         // as a root.
         parents(e['A'], {e['B']});
         parents(e['B'], {e['A']});
       },
       "A", plain, "AB", "A", "", "", ""},
      {"a parent that is a type is external",
       [](Elems& e, ElementId type) { e['A']->m_parentIds.append(type); }, "A", plain, "A", "A", "",
       "T", ""},
      {"a retained group is external",
       [](Elems& e, ElementId) {
         parents(e['A'], {e['B']});
         e['B']->retained();
       },
       "A", plain, "A", "A", "", "B", ""},
      {"a copy child joins with its whole component",
       [](Elems& e, ElementId) {
         // B is asked for by A, but B and C are each other's parents. Taking B alone would split
         // the cycle, so C joins as well.
         e['A']->m_copyChildIds.append(e['B']->id());
         parents(e['B'], {e['C']});
         parents(e['C'], {e['B']});
       },
       "A", plain, "ABC", "A", "", "", ""},
      {"without copy children none join",
       [](Elems& e, ElementId) { e['A']->m_copyChildIds.append(e['B']->id()); }, "A", noChildren,
       "A", "A", "", "", ""},
      {"a copy child's own children follow in the next pass",
       [](Elems& e, ElementId) {
         e['A']->m_copyChildIds.append(e['B']->id());
         e['B']->m_copyChildIds.append(e['C']->id());
       },
       "A", plain, "ABC", "A", "", "", ""},
      {"a copy child that would lose references leaves with its dependents",
       [](Elems& e, ElementId) {
         e['A']->m_copyChildIds.append(e['B']->id());
         e['A']->m_copyChildIds.append(e['D']->id());
         // B's group needs weight 1 and its one member C is outside the cut, leaving 0, so B drops
         // out. D was asked for directly by A, yet depends on B and goes with it, which leaves A
         // alone.
         e['B']->m_groupSpec = Arr<int32_t>({1, 1, e['C']->id().asInt(), 1});
         parents(e['D'], {e['B']});
       },
       "A", plain, "A", "A", "", "", ""},
      {"a dependent of the request blocks itself as an optional child",
       [](Elems& e, ElementId) {
         // B offers itself as optional and the options ask for such children, but its parent is
         // the requested A and no views are given, so it stays out.
         parents(e['B'], {e['A']});
         e['B']->paste().m_optional = true;
       },
       "A", optional, "A", "A", "", "", ""},
      {"a required reference is a total parent",
       [](Elems& e, ElementId) { e['A']->paste().m_required = {e['E']->id()}; }, "A", plain, "A",
       "A", "E", "", ""},
  };
  for (const ClosureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case adds fresh elements to the same document. build sets m_type before it calls back,
    // so the type passed on is this case's own.
    Elems e = build([&](Elems& x) {
      if (c.relate) c.relate(x, m_type);
    });
    ElementCutting cutting(m_doc, ids(c.request, e), c.options);
    EXPECT_EQ(letters(cutting.cutElements(), e), c.cut);
    EXPECT_EQ(letters(cutting.roots(), e), c.roots);
    EXPECT_EQ(letters(cutting.totalParents(), e), c.totalParents);
    EXPECT_EQ(letters(cutting.externalSymbolsAndGroups(), e), c.external);
    EXPECT_EQ(letters(cutting.optionalChildren(), e), c.optional);
    EXPECT_EQ(cutting.copyCount(), cutting.cutElements().size());
  }
}

/// B goes with A through a group and has only the view C as its parent; D likewise, but
/// with the outside E as a parent too.
Elems optionalRelations(CuttingTest& t,
                        const std::function<Elems(const std::function<void(Elems&)>&)>& build) {
  // build is protected in the fixture and this is a free function, so the caller passes it in as a
  // callable. B and D each need A in a group of weight 1, which holds as long as A is in the cut.
  return build([](Elems& x) {
    for (char c : {'B', 'D'}) {
      x[c]->m_refIds.append(x['A']->id());
      x[c]->m_groupSpec = Arr<int32_t>({1, 1, x['A']->id().asInt(), 1});
      parents(x[c], {x['C']});
      x[c]->paste().m_optional = true;
    }
    parents(x['D'], {x['E']});
  });
}

TEST_F(CuttingTest, OptionalChildrenWhoseParentsAreTheViewsJoin) {
  Elems e =
      optionalRelations(*this, [this](const std::function<void(Elems&)>& r) { return build(r); });
  // With C as the only view, B's parents {C} all lie among the views and it joins. D's parents are
  // {C, E}, and E is no view, so D stays out. C is not cut and becomes a total parent through B.
  const qel::Set<ElementId> views = ids("C", e);
  ElementCutting withViews(m_doc, ids("A", e),
                           ElementCuttingOptions(true, true, &views, false, false));
  EXPECT_EQ(letters(withViews.optionalChildren(), e), "B");
  EXPECT_EQ(letters(withViews.cutElements(), e), "AB");
  EXPECT_EQ(letters(withViews.totalParents(), e), "C");
  ElementCutting without(m_doc, ids("A", e),
                         ElementCuttingOptions(true, true, nullptr, false, false));
  EXPECT_EQ(letters(without.optionalChildren(), e), "");
  ElementCutting notAsked(m_doc, ids("A", e),
                          ElementCuttingOptions(true, false, &views, false, false));
  EXPECT_EQ(letters(notAsked.cutElements(), e), "A");
  // A transient element never joins.
  begin();
  e['B']->setTransient(m_doc, true);
  end();
  ElementCutting transient(m_doc, ids("A", e),
                           ElementCuttingOptions(true, true, &views, false, false));
  EXPECT_EQ(letters(transient.optionalChildren(), e), "");
}

TEST_F(CuttingTest, ADroppedCopyChildTakesTheRequestedElementsThatDependOnIt) {
  // A asks for B as a copy child; B would lose C; the requested D depends on B.
  Elems e = build([](Elems& x) {
    // B joins because A asks for it, then loses its group, since C is not cut and 0 falls short of
    // the required 1. Removing B also removes D, although D was requested, because D cannot exist
    // without B.
    x['A']->m_copyChildIds.append(x['B']->id());
    x['B']->m_groupSpec = Arr<int32_t>({1, 1, x['C']->id().asInt(), 1});
    parents(x['D'], {x['B']});
    parents(x['B'], {x['E']});
  });
  ElementCutting cutting(m_doc, ids("AD", e), ElementCuttingOptions());
  EXPECT_EQ(letters(cutting.cutElements(), e), "A");
  EXPECT_EQ(letters(cutting.droppedRequest(), e), "D");
  EXPECT_EQ(letters(cutting.roots(), e), "A");
  // E was B's parent only: no copy needs it.
  EXPECT_EQ(letters(cutting.totalParents(), e), "");
  begin();
  Clipboard& clipboard = *m_doc->getClipboard();
  // The cutting itself settles for A, but the clipboard refuses this request because D was dropped
  // from it, and holds nothing afterwards.
  EXPECT_EQ(clipboard.clip(ids("AD", e), ElementCuttingOptions()), ErrFailure);
  EXPECT_EQ(clipboard.size(), 0);
  m_doc->endOrAbortUndoTransaction(EoaType(0), kName);
}

TEST_F(CuttingTest, AnIdWithoutAnElementIsPassedOver) {
  Elems e = build([](Elems& x) { x['A']->m_parentIds.append(ElementId(987654)); });
  // Two ids lead nowhere, one as a parent of A and one in the request. The capture collects the
  // warnings they cause so the test can check that something was reported.
  ScopedWarnCapture warnings;
  qel::Set<ElementId> request = ids("A", e);
  request.insert(ElementId(987653));
  ElementCutting cutting(m_doc, request, ElementCuttingOptions());
  EXPECT_EQ(letters(cutting.cutElements(), e), "A");
  EXPECT_FALSE(warnings.reports().empty());
}

TEST_F(CuttingTest, TheDumpListsTheSets) {
  Elems e = build([](Elems& x) { parents(x['A'], {x['B']}); });
  ElementCutting plain(m_doc, ids("A", e), ElementCuttingOptions());
  ADumpContext ctx;
  plain.dump(ctx);
  const std::wstring a = std::to_wstring(e['A']->id().asInt());
  const std::wstring b = std::to_wstring(e['B']->id().asInt());
  // The heading for externals is written even when the set is empty, whereas optionalChildren has
  // no heading here and gets one in the second dump, where B joined.
  EXPECT_EQ(ctx.text(), L"----- ElementCutting:\n  cutElements:\n    id = " + a +
                            L" CutElem\n  roots:\n    id = " + a +
                            L" CutElem\n  totalParents:\n    id = " + b +
                            L" CutElem\n  externalSymbols and Groups:\n\n");
  Elems f =
      optionalRelations(*this, [this](const std::function<void(Elems&)>& r) { return build(r); });
  const qel::Set<ElementId> views = ids("C", f);
  ElementCutting withOptional(m_doc, ids("A", f),
                              ElementCuttingOptions(true, true, &views, false, false));
  ADumpContext ctx2;
  withOptional.dump(ctx2);
  EXPECT_NE(ctx2.text().find(L"optionalChildren:\n"), std::wstring::npos);
}

TEST_F(CuttingTest, AChainOfAHundredThousandParents) {
  begin();
  std::vector<CutElem*> chain;
  // Deep enough that a visit calling itself once per parent could run out of stack.
  for (int i = 0; i < 100000; ++i) {
    auto* elem = new CutElem(ControlledDocAccess(m_doc));
    if (!chain.empty()) elem->m_parentIds.append(chain.back()->id());
    m_doc->addElement(elem);
    chain.push_back(elem);
  }
  end();
  // Requesting the head and the tail: every element between is a total parent-to-be, and
  // the visit goes down the whole chain.
  qel::Set<ElementId> request{chain.front()->id(), chain.back()->id()};
  ElementCutting cutting(m_doc, request, ElementCuttingOptions());
  // The tail depends on the head through the 99,998 elements between, so only the head is a root.
  // Of those between, only the tail's direct parent, at index 99,998, is a total parent, because
  // it is the only one a copied element names.
  EXPECT_EQ(cutting.cutElements().size(), 2);
  EXPECT_EQ(cutting.roots(), qel::Set<ElementId>{chain.front()->id()});
  EXPECT_EQ(cutting.totalParents(), qel::Set<ElementId>{chain[chain.size() - 2]->id()});
}

// --- the clipboard and paste ---------------------------------------------------------------

TEST_F(CuttingTest, AClipReplacesTheHeldCuttingOrLeavesTheClipboardEmpty) {
  Elems e = build();
  Clipboard& clipboard = *m_doc->getClipboard();
  begin();
  ASSERT_EQ(clipboard.clip(ids("A", e), ElementCuttingOptions()), ErrSuccess);
  ASSERT_EQ(clipboard.clip(ids("B", e), ElementCuttingOptions()), ErrSuccess);
  EXPECT_EQ(clipboard.size(), 1);
  EXPECT_EQ(letters(clipboard.current().cutElements(), e), "B");
  e['C']->paste().m_refuse = true;
  // A refused clip also gives up the cutting held before: B is gone and nothing is left to paste.
  EXPECT_EQ(clipboard.clip(ids("C", e), ElementCuttingOptions()), ErrFailure);
  EXPECT_EQ(clipboard.size(), 0);
  m_doc->endOrAbortUndoTransaction(EoaType(0), kName);
}

TEST_F(CuttingTest, ARefusalPostsTheHelpersMessageOrTheDefault) {
  Elems e = build();
  // With 0 the helper leaves the message alone and the default 10898 is posted; 10942 is passed on
  // as it is.
  const std::vector<std::pair<int, unsigned>> cases = {{0, 10898}, {10942, 10942}};
  for (const auto& [refusal, posted] : cases) {
    e['A']->paste().m_refuse = true;
    e['A']->paste().m_refusal = refusal;
    begin();
    EXPECT_EQ(m_doc->getClipboard()->clip(ids("A", e), ElementCuttingOptions()), ErrFailure);
    EXPECT_EQ(postedMessage(), posted);
    m_doc->clearDocFailureInfo();
    m_doc->endOrAbortUndoTransaction(EoaType(0), kName);
  }
}

TEST_F(CuttingTest, ACopyWhoseGroupLosesItsMembersIsRefused) {
  Elems e = build([](Elems& x) {
    x['A']->m_refIds.append(x['B']->id());
    // A needs weight 1 from a group whose only member B is not cut, so its copy would have 0. A is
    // the request itself and cannot simply be left out, so the clip fails with a message of its
    // own.
    x['A']->m_groupSpec = Arr<int32_t>({1, 1, x['B']->id().asInt(), 1});
  });
  begin();
  EXPECT_EQ(m_doc->getClipboard()->clip(ids("A", e), ElementCuttingOptions()), ErrFailure);
  EXPECT_EQ(postedMessage(), 10965u);
  m_doc->clearDocFailureInfo();
  m_doc->endOrAbortUndoTransaction(EoaType(0), kName);
}

TEST_F(CuttingTest, TheClipboardsCopyTakesTheCuttingOver) {
  Elems e = build();
  Clipboard& clipboard = *m_doc->getClipboard();
  begin();
  ASSERT_EQ(clipboard.clip(ids("A", e), ElementCuttingOptions()), ErrSuccess);
  end();
  // The constructor takes the cutting out of its source and leaves that empty, so after the copy
  // only one of the two clipboards holds it.
  Clipboard taken(clipboard);
  EXPECT_EQ(taken.size(), 1);
  EXPECT_EQ(clipboard.size(), 0);
}

class PasteTest : public CuttingTest {
protected:
  /// A depends on the total parent P(=E), has a copy child B in a cycle with C, refers to
  /// the type and to the retained group G(=F), and B refers to A.
  Elems related() {
    return build([this](Elems& x) {
      parents(x['A'], {x['E']});
      x['A']->m_copyChildIds.append(x['B']->id());
      parents(x['B'], {x['C']});
      parents(x['C'], {x['B']});
      x['A']->m_refIds.append(m_type);
      x['A']->m_refIds.append(x['F']->id());
      x['A']->m_refIds.append(x['H']->id()); // outside the cut: gone in the copy
      x['F']->retained();
      x['B']->m_refIds.append(x['A']->id());
      x['A']->m_mark = 7;
    });
  }
};

TEST_F(PasteTest, PastesGetConsecutiveIdsAndRewrittenReferences) {
  Elems e = related();
  begin();
  ASSERT_EQ(m_doc->getClipboard()->clip(ids("A", e), ElementCuttingOptions()), ErrSuccess);
  end();
  const ElementCutting& cutting = m_doc->getClipboard()->current();
  EXPECT_EQ(letters(cutting.cutElements(), e), "ABC");
  EXPECT_EQ(letters(cutting.totalParents(), e), "E");
  EXPECT_EQ(letters(cutting.externalSymbolsAndGroups(), e), "FT");
  const int undoBefore = m_doc->getUndoMgr()->getNumUndoItems();

  std::vector<qel::Map<ElementId, ElementId>> pastes(2);
  // Pasting twice from one cutting shows that a paste works on fresh copies: had the first one
  // rewritten the stored elements, the second would not find the old ids to map.
  for (auto& oldToNew : pastes) {
    begin();
    qel::Map<ElementId, ElementId> parentMap;
    // Each total parent needs an entry saying which element takes its place; here the pasted A
    // hangs on G instead of E.
    parentMap.set(e['E']->id(), e['G']->id()); // E mapped to another element
    ASSERT_EQ(cutting.pasteInto(m_doc, parentMap, &oldToNew, false, nullptr), ErrSuccess);
    end();
    ASSERT_EQ(oldToNew.size(), 3);
    // Consecutive, in ascending order of the cut.
    const int first = oldToNew.find(e['A']->id())->asInt();
    EXPECT_EQ(oldToNew.find(e['B']->id())->asInt(), first + 1);
    EXPECT_EQ(oldToNew.find(e['C']->id())->asInt(), first + 2);
    auto* a = dynamic_cast<CutElem*>(m_doc->getElement(*oldToNew.find(e['A']->id())));
    auto* b = dynamic_cast<CutElem*>(m_doc->getElement(*oldToNew.find(e['B']->id())));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->m_mark, 7);
    EXPECT_EQ(a->m_parentIds, Arr<ElementId>({e['G']->id()}));
    EXPECT_EQ(a->m_refIds, Arr<ElementId>({m_type, e['F']->id()}));
    EXPECT_EQ(b->m_refIds, Arr<ElementId>({a->id()}));
    EXPECT_EQ(b->m_parentIds, Arr<ElementId>({*oldToNew.find(e['C']->id())}));
  }
  EXPECT_GT(pastes[1].find(e['A']->id())->asInt(), pastes[0].find(e['C']->id())->asInt());
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), undoBefore + 2);
  // The stored copies still hold the old ids.
  auto* storedA = dynamic_cast<const CutElem*>(cutting.copyAt(0));
  ASSERT_TRUE(storedA);
  EXPECT_EQ(storedA->id(), e['A']->id());
  EXPECT_EQ(storedA->m_parentIds, Arr<ElementId>({e['E']->id()}));
  // The originals are untouched.
  EXPECT_EQ(e['A']->m_refIds.size(), 3);
}

TEST_F(PasteTest, ImproperOrForeignPastesChangeNothing) {
  Elems e = build([](Elems& x) { parents(x['A'], {x['E'], x['F']}); });
  begin();
  ASSERT_EQ(m_doc->getClipboard()->clip(ids("A", e), ElementCuttingOptions()), ErrSuccess);
  end();
  const ElementCutting& cutting = m_doc->getClipboard()->current();
  const int count = m_doc->getElemTable().getRecordCount();
  ScopedWarnCapture warnings;
  MFCDoc other;
  other.OnNewDocument(UT_Metric);
  ADocument* otherDoc = other.getADocument();
  const int otherCount = otherDoc->getElemTable().getRecordCount();
  // twoToOne sends both parents to G and is refused, as is an empty map, which names neither.
  // invalidTwice also repeats its target, but an invalid id may stand for several parents, so that
  // paste succeeds. identity is a proper map, which leaves the foreign document as the reason for
  // its refusal.
  qel::Map<ElementId, ElementId> twoToOne, invalidTwice, identity;
  twoToOne.set(e['E']->id(), e['G']->id());
  twoToOne.set(e['F']->id(), e['G']->id());
  invalidTwice.set(e['E']->id(), ElementId());
  invalidTwice.set(e['F']->id(), ElementId());
  identity.set(e['E']->id(), e['E']->id());
  identity.set(e['F']->id(), e['F']->id());
  begin();
  EXPECT_EQ(cutting.pasteInto(m_doc, twoToOne, nullptr, false, nullptr), ErrFailure);
  EXPECT_EQ(cutting.pasteInto(m_doc, qel::Map<ElementId, ElementId>(), nullptr, false, nullptr),
            ErrFailure);
  EXPECT_EQ(m_doc->getElemTable().getRecordCount(), count);
  EXPECT_EQ(cutting.pasteInto(m_doc, invalidTwice, nullptr, false, nullptr), ErrSuccess);
  end();
  otherDoc->beginUndoTransaction(kName, ElementId(), false);
  EXPECT_EQ(cutting.pasteInto(otherDoc, identity, nullptr, false, nullptr), ErrFailure);
  otherDoc->endOrAbortUndoTransaction(EoaType(0), kName);
  EXPECT_EQ(otherDoc->getElemTable().getRecordCount(), otherCount);
  EXPECT_EQ(m_doc->getElemTable().getRecordCount(), count + 1);
}

TEST_F(PasteTest, FixedIdsReplaceTheirRecords) {
  Elems e = build([](Elems& x) { x['A']->m_copyChildIds.append(x['B']->id()); });
  e['A']->m_mark = 3;
  begin();
  ASSERT_EQ(m_doc->getClipboard()->clip(ids("A", e), ElementCuttingOptions()), ErrSuccess);
  end();
  const ElementCutting& cutting = m_doc->getClipboard()->current();
  const int count = m_doc->getElemTable().getRecordCount();
  // Only A has a fixed id (D): B's copy is discarded.
  const ElementId replaced = e['D']->id(); // its element goes with the paste
  qel::Map<ElementId, ElementId> fixed;
  fixed.set(e['A']->id(), replaced);
  begin();
  ASSERT_EQ(cutting.pasteInto(m_doc, {}, nullptr, false, &fixed), ErrSuccess);
  end();
  // The pasted A takes over D's record and B's copy is dropped, so the count stays the same.
  EXPECT_EQ(m_doc->getElemTable().getRecordCount(), count);
  auto* d = dynamic_cast<CutElem*>(m_doc->getElement(replaced));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->m_mark, 3);
  // B's copy was discarded: A's copy no longer names it.
  EXPECT_EQ(d->m_copyChildIds, Arr<ElementId>({ElementId()}));
  // A fixed id without a record is refused before anything changes.
  qel::Map<ElementId, ElementId> missing;
  missing.set(e['A']->id(), ElementId(999999));
  ScopedWarnCapture warnings;
  begin();
  EXPECT_EQ(cutting.pasteInto(m_doc, {}, nullptr, false, &missing), ErrFailure);
  end();
  EXPECT_EQ(m_doc->getElemTable().getRecordCount(), count);
}

TEST_F(PasteTest, InPlaceCopiesReferToTheSameParents) {
  Elems e = build([](Elems& x) {
    parents(x['A'], {x['E']});
    x['A']->m_copyChildIds.append(x['B']->id());
  });
  qel::Map<ElementId, ElementId> oldToNew;
  begin();
  ASSERT_EQ(copyElementsInPlace(m_doc, Arr<ElementId>({e['A']->id()}), &oldToNew,
                                ElementCuttingOptions()),
            ErrSuccess);
  end();
  // A and its copy child B; E is a total parent and is kept in place rather than copied, without
  // the caller giving a map.
  ASSERT_EQ(oldToNew.size(), 2);
  auto* a = dynamic_cast<CutElem*>(m_doc->getElement(*oldToNew.find(e['A']->id())));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->m_parentIds, Arr<ElementId>({e['E']->id()}));
  EXPECT_EQ(a->m_copyChildIds, Arr<ElementId>({*oldToNew.find(e['B']->id())}));
}

} // namespace

// --- the document's Paste and Paste Aligned -------------------------------------------------------

/// A 3D view without a camera of its own, for a window to paste into.
class PasteIntoView : public DBView {
  DECLARE_SERIAL(PasteIntoView)
public:
  PasteIntoView() = default;
  explicit PasteIntoView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(PasteIntoView, DBView)
ADDTable PasteIntoView::describe() { return ADDTable(1); }

namespace {

/// A building module's environment that logs what the paste commands ask of it.
class LoggingEnvironment : public CuttingEnvironment {
public:
  // The log belongs to the test and not to the environment, so its entries remain when the
  // environment is replaced.
  explicit LoggingEnvironment(std::vector<std::string>* log) : m_log(log) {}
  Editor* makePasteEditor(ADocument*) override {
    m_log->push_back("editor");
    return nullptr;
  }
  int pasteAligned(ADocument* doc, DBView* view) override {
    m_log->push_back(view ? "aligned" : "aligned without view");
    // The change is made before the result is returned, so a failing paste has already altered the
    // model and leaves something to roll back.
    if (change) change(doc);
    return alignedResult;
  }
  bool canPasteAligned(ADocument*, DBView*) const override { return alignable; }
  std::vector<std::string>* m_log;
  int alignedResult = 0;
  bool alignable = true;
  /// What the paste changes in the model.
  std::function<void(ADocument*)> change;
};

class DocumentPasteTest : public PasteTest {
protected:
  bool enabled(unsigned id) {
    CCmdUI ui(id);
    // True only when some target handles the update message and also leaves the item enabled.
    return m_shell.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui) && ui.m_bEnabled;
  }
  // Sends the command without checking that it is enabled, as a journal would, so the handler's
  // own checks are tested.
  void run(unsigned id) { m_shell.OnCmdMsg(id, CN_COMMAND, nullptr); }
  /// Copies A (which refers to the type T) onto the clipboard, with a logging environment.
  LoggingEnvironment* copyA(const Elems& e) {
    begin();
    EXPECT_EQ(m_doc->getClipboard()->clip(ids("A", e), ElementCuttingOptions()), ErrSuccess);
    end();
    auto* environment = new LoggingEnvironment(&m_log);
    // current gives a const reference, hence the cast. A clip replaces the held cutting, so the
    // environment has to be set after it.
    const_cast<ElementCutting&>(m_doc->getClipboard()->current())
        .setCuttingEnvironment(environment);
    return environment;
  }
  /// A window on a view of the document, made the active one.
  void openWindow() {
    begin();
    auto* view = new PasteIntoView(m_doc);
    end();
    // The document hands this id to the next window opened, so it must be set before addView.
    m_doc->setDBViewIdForNextWindow(view->id());
    m_window = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
    m_window->setClientSize(64, 48);
    setActiveCView(m_window);
  }
  // The active view is kept outside the fixture. Clearing it here, before the base class destroys
  // m_shell and the window with it, keeps it from pointing at a destroyed window.
  ~DocumentPasteTest() override { setActiveCView(nullptr); }

  std::vector<std::string> m_log;
  MFCView* m_window = nullptr;
};

TEST_F(DocumentPasteTest, PasteAsksTheCuttingsEnvironmentOnlyForACuttingThatStillFits) {
  Elems e = related();
  ScopedWarnCapture warnings;
  // Nothing copied: disabled, and the command as a journal or a restart gives it does nothing.
  EXPECT_FALSE(enabled(cmd::kPaste));
  run(cmd::kPaste);
  EXPECT_TRUE(m_log.empty());

  LoggingEnvironment* environment = copyA(e);
  EXPECT_TRUE(enabled(cmd::kPaste));
  run(cmd::kPaste);
  EXPECT_EQ(m_log, std::vector<std::string>({"editor"}));

  // A cutting whose building module left no environment: a developer warning only.
  const_cast<ElementCutting&>(m_doc->getClipboard()->current()).setCuttingEnvironment(nullptr);
  (void)environment;
  run(cmd::kPaste);
  EXPECT_EQ(m_log.size(), 1u);
  ASSERT_FALSE(warnings.reports().empty());
  EXPECT_NE(warnings.reports().back().find("no CuttingEnvironment"), std::string::npos);

  // The type the copy refers to goes: Paste is disabled, and given anyway it pastes nothing.
  copyA(e);
  begin();
  // The cutting stays on the clipboard, but its external reference to the type has lost its
  // element, so it no longer fits the document.
  m_doc->deleteElementAndChildren(m_type);
  end();
  EXPECT_FALSE(enabled(cmd::kPaste));
  run(cmd::kPaste);
  EXPECT_EQ(m_log.size(), 1u) << "the environment was not asked";
}

namespace {
/// A building module's answers to a view's Cut: per pass, the elements it wants clipped
/// along (none: it takes the cutting with a logging environment).
struct CuttingModule {
  // Null with something in more means clip again with these added; null with nothing in more means
  // the module declines. With D in s_further, pass 0 adds D and returns null, and pass 1 returns
  // the environment, so the function is called twice.
  static void* newCuttingEnvironment(ADocument*, DBView* view, const void* cutting, int pass, void*,
                                     Arr<ElementId>* more) {
    s_views.push_back(view ? view->id() : ElementId());
    s_cuttings.push_back(cutting);
    if (pass < int(s_further.size())) {
      more->append(s_further[pass]);
      return nullptr;
    }
    return s_take ? new LoggingEnvironment(s_log) : nullptr;
  }
  // Static, because the function is offered as a plain pointer and has no object to keep state in.
  // The values last between cases, so each case has to set them all again.
  static inline std::vector<ElementId> s_further;
  static inline bool s_take = true;
  static inline std::vector<ElementId> s_views;
  static inline std::vector<const void*> s_cuttings;
  static inline std::vector<std::string>* s_log = nullptr;
};
} // namespace

TEST_F(DocumentPasteTest, CutFromAWindowClipsThroughTheBuildingModulesEnvironment) {
  struct Case {
    const char* name;
    bool offered;
    bool take;
    bool askForD;
    const char* clipped; ///< the cutting left on the clipboard, "" for none
    bool cut;            ///< A went from the document
    const char* warning; ///< a developer warning that must be given, or null
  };
  // The fields after the name are offered, take, askForD, clipped, cut and warning. ABC is the
  // selected A with its copy child B and B's cycle partner C; D is added only when the module
  // asks.
  const Case cases[] = {
      {"no module function", false, true, false, "", false, "newCuttingEnvironment is missing"},
      {"the module takes the first clip", true, true, false, "ABC", true, nullptr},
      {"the module wants D along first", true, true, true, "ABCD", true, nullptr},
      {"the module takes nothing", true, false, false, "", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Elems e = related();
    openWindow();
    const ElementId view = m_window->getCanvas()->getDBView()->id();
    NamedModules modules;
    CuttingModule::s_further.clear();
    if (c.askForD) CuttingModule::s_further.push_back(e['D']->id());
    CuttingModule::s_take = c.take;
    CuttingModule::s_views.clear();
    CuttingModule::s_cuttings.clear();
    CuttingModule::s_log = &m_log;
    modules.offer("newCuttingEnvironment",
                  c.offered ? &CuttingModule::newCuttingEnvironment : nullptr);
    m_doc->getModScope()->addSelected(e['A']->id(), view);
    // Taken after the elements and the window's view were made, as those are undo steps too.
    const int undoBefore = m_doc->getUndoMgr()->getNumUndoItems();
    ScopedWarnCapture warnings;

    m_window->deleteOrCopySelection(true, true);

    Clipboard* clipboard = m_doc->getClipboard();
    ASSERT_EQ(clipboard->size(), *c.clipped ? 1 : 0);
    if (*c.clipped) {
      EXPECT_EQ(letters(clipboard->current().cutElements(), e), c.clipped);
      EXPECT_NE(clipboard->current().getCuttingEnvironment(), nullptr);
      // Comparing addresses shows that the module's last call was given the very cutting the
      // clipboard holds, not one that was later copied or rebuilt.
      EXPECT_EQ(CuttingModule::s_cuttings.back(), &clipboard->current())
          << "the module sees the cutting it keeps";
    }
    for (ElementId seen : CuttingModule::s_views)
      EXPECT_EQ(seen, view) << "the module is asked for this window";
    // No call without a function, one when the first pass settles it, and two when pass 0 asked
    // for D.
    EXPECT_EQ(CuttingModule::s_views.size(), !c.offered ? 0u : c.askForD ? 2u : 1u);
    EXPECT_EQ(m_doc->getElement(e['A']->id()) == nullptr, c.cut);
    EXPECT_NE(m_doc->getElement(e['D']->id()), nullptr) << "what is clipped along is not deleted";
    EXPECT_NE(m_doc->getElement(view), nullptr);
    // The clip changes nothing in the model: the deletion is the one undoable step, and a
    // refused copy leaves none.
    EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), undoBefore + (c.cut ? 1 : 0));
    bool warned = false;
    for (const std::string& r : warnings.reports())
      warned |= c.warning && r.find(c.warning) != std::string::npos;
    EXPECT_EQ(warned, c.warning != nullptr);
    // The document outlives the round, so the selection and the active window are cleared before
    // the next case sets its own.
    m_doc->getModScope()->clearSelected();
    setActiveCView(nullptr);
  }
}

TEST_F(DocumentPasteTest, PasteAlignedRunsInOneTransactionIntoTheActiveView) {
  Elems e = related();
  LoggingEnvironment* environment = copyA(e);
  EXPECT_FALSE(enabled(cmd::kPasteAligned)) << "no active view";
  run(cmd::kPasteAligned);
  EXPECT_TRUE(m_log.empty());

  openWindow();
  environment->alignable = false;
  EXPECT_FALSE(enabled(cmd::kPasteAligned));
  environment->alignable = true;
  EXPECT_TRUE(enabled(cmd::kPasteAligned));

  // The paste adds an element.
  environment->change = [](ADocument* doc) {
    doc->addElement(new CutElem(ControlledDocAccess(doc)));
    doc->regenerate();
  };
  // Counted before the first paste, so one successful paste makes elements + 1.
  const int elements = m_doc->getElemTable().getRecordCount();
  const UndoMgrInterface* undo = m_doc->getUndoMgr();
  const int before = undo->getNumUndoItems();
  EXPECT_FALSE(undo->isInATransaction());
  run(cmd::kPasteAligned);
  EXPECT_FALSE(undo->isInATransaction());
  EXPECT_EQ(m_log, std::vector<std::string>({"aligned"}));
  EXPECT_EQ(undo->getNumUndoItems(), before + 1);
  // Index 0 is the latest step, and it carries the command's own id as its name.
  EXPECT_EQ(undo->getUndoTransactionNameId(0), cmd::kPasteAligned);

  // A failed paste aborts its transaction.
  environment->alignedResult = 1;
  run(cmd::kPasteAligned);
  EXPECT_EQ(m_log.size(), 2u);
  EXPECT_EQ(undo->getNumUndoItems(), before + 1);
  // change still adds an element before the failure is returned, so without the abort the count
  // would be elements + 2.
  EXPECT_EQ(m_doc->getElemTable().getRecordCount(), elements + 1)
      << "the second paste was rolled back";
}

} // namespace
