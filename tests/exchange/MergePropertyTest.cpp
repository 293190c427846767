// The merge against a model: a project stored once and read as two copies, each edited
// apart by a seeded script of additions, changes and deletions (with deletion parents, so
// that groups form) over several episodes; merged, every conflict resolved by a seeded
// choice (or all accepted, or all rejected), applied and finished. The result must be the
// model's, in both copies and in their colour tables; undoing the Apply from the other copy
// must give both copies back, undoing the finished merge the active copy exactly, and
// redoing either the result again. Quit right after the start leaves the active copy as it
// was. More seeds: ZOLMO_MERGE_SEEDS=n.
#include "MergeFixture.h"

#include "exchange/ConflictResolutionState.h"
#include "vospin/ColorTable.h"
#include "vospin/StyleSettings.h"

#include <cstdlib>
#include <functional>
#include <random>
#include <set>

namespace {

constexpr unsigned kApply = 1390, kFinish = 1389, kQuit = 1391, kChoose = 33362, kDelete = 33358,
                   kUndelete = 33359, kAccept = 33290, kReject = 33291;

/// One copy's elements as its script leaves them.
struct ModelElem {
  int value = 0;
  int parent = 0; // 0: none
  bool changed = false;
  bool added = false;
};
using Model = std::map<int, ModelElem>;

/// One edit of a script, applied to the model and to the document alike.
struct Op {
  enum Kind { Add, Change, Delete, Colour } kind;
  int tag;
  int value;
  int parent;
};

class Script {
public:
  Script(unsigned seed, int firstNewTag) : m_rng(seed), m_next(firstNewTag) {}

  /// A session of edits on `model`; now and then it adds a named colour too.
  std::vector<Op> session(Model& model, int count, std::set<std::string>& colours) {
    std::vector<Op> ops;
    if (m_rng() % 2) {
      Op op{Op::Colour, m_next++, int(m_rng() % 0xFFFFFF), 0};
      colours.insert(colourName(op.tag));
      ops.push_back(op);
    }
    for (int i = 0; i < count; ++i) {
      std::vector<int> alive;
      for (const auto& [t, e] : model) alive.push_back(t);
      const int pick = int(m_rng() % 10);
      if (alive.empty() || pick < 3) {
        Op op{Op::Add, m_next++, int(m_rng() % 1000), 0};
        if (!alive.empty() && m_rng() % 2) op.parent = alive[m_rng() % alive.size()];
        model[op.tag] = ModelElem{op.value, op.parent, true, true};
        ops.push_back(op);
      } else if (pick < 7) {
        Op op{Op::Change, alive[m_rng() % alive.size()], int(1000 + m_rng() % 1000), 0};
        model[op.tag].value = op.value;
        model[op.tag].changed = true;
        ops.push_back(op);
      } else {
        Op op{Op::Delete, alive[m_rng() % alive.size()], 0, 0};
        removeWithChildren(model, op.tag);
        ops.push_back(op);
      }
    }
    return ops;
  }
  static void removeWithChildren(Model& model, int tag) {
    std::set<int> gone{tag};
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& [t, e] : model)
        if (e.parent && gone.count(e.parent) && gone.insert(t).second) grew = true;
    }
    for (int t : gone) model.erase(t);
  }
  std::mt19937& rng() { return m_rng; }
  static std::string colourName(int tag) { return "Merge colour " + std::to_string(tag); }

private:
  std::mt19937 m_rng;
  int m_next;
};

/// What the merge must make of the two copies: per side, the conflict groups (connected
/// elements the other copy deleted), the components of groups and the changes hanging on
/// them, and the changes made in both copies.
struct Expectation {
  const Model& base;
  const Model& a;
  const Model& o;

  struct Side {
    std::map<int, int> groupOf;              // member -> group
    std::map<int, std::set<int>> reach;      // addition or change -> groups
    std::map<int, int> componentOfGroup;     // group -> component
    std::map<int, std::vector<int>> members; // component -> group members
    std::set<int> conflictGroups;
  } sides[2];
  std::set<int> both; // changed in both copies

  Expectation(const Model& base, const Model& a, const Model& o) : base(base), a(a), o(o) {
    build(sides[0], a, o);
    build(sides[1], o, a);
    for (const auto& [t, e] : a)
      if (o.count(t) && e.changed && o.at(t).changed && !e.added) both.insert(t);
  }

  static void build(Side& s, const Model& here, const Model& there) {
    // Members: base elements here that there deleted.
    std::map<int, int> root;
    std::function<int(int)> find = [&](int x) {
      return root[x] == x ? x : root[x] = find(root[x]);
    };
    for (const auto& [t, e] : here)
      if (!e.added && !there.count(t)) root[t] = t;
    for (const auto& [t, r] : root) {
      const int p = here.at(t).parent;
      if (p && root.count(p)) root[find(t)] = find(p);
    }
    for (const auto& [t, r] : root) s.groupOf[t] = find(t);
    // Reach of additions and changes, up the parent chain to the first member.
    for (const auto& [t, e] : here) {
      if (!e.added && !e.changed) continue;
      if (!e.added && there.count(t)) continue; // a paired change reaches nothing
      int x = t;
      while (x && !s.groupOf.count(x)) x = here.at(x).parent;
      if (x) s.reach[t].insert(s.groupOf[x]);
    }
    // Components: groups joined through the changes that reach them.
    std::map<int, int> comp;
    std::function<int(int)> cfind = [&](int x) {
      return comp[x] == x ? x : comp[x] = cfind(comp[x]);
    };
    for (const auto& [t, gs] : s.reach)
      for (int g : gs) {
        s.conflictGroups.insert(g);
        if (!comp.count(g)) comp[g] = g;
      }
    for (const auto& [t, gs] : s.reach) {
      const int first = *gs.begin();
      for (int g : gs) comp[cfind(g)] = cfind(first);
    }
    for (int g : s.conflictGroups) s.componentOfGroup[g] = cfind(g);
    for (const auto& [t, g] : s.groupOf)
      if (s.conflictGroups.count(g)) s.members[s.componentOfGroup[g]].push_back(t);
  }

  /// The merged model, given each component's fate (true: kept, against the deletion) and
  /// each change-change element's winner (true: the active copy's).
  Snapshot result(const std::map<std::pair<int, int>, bool>& keepComponent,
                  const std::map<int, bool>& activeWins) const {
    Snapshot out;
    auto fate = [&](int side, int tag) -> bool { // whether a conflicting element stays
      const Side& s = sides[side];
      int group = s.groupOf.count(tag) ? s.groupOf.at(tag) : *s.reach.at(tag).begin();
      return keepComponent.at({side, s.componentOfGroup.at(group)});
    };
    auto put = [&](int tag, const ModelElem& e) {
      out[tag] = ElemState{e.value, e.parent ? std::vector<int>{e.parent} : std::vector<int>{}};
    };
    for (int side = 0; side < 2; ++side) {
      const Model& here = side == 0 ? a : o;
      const Model& there = side == 0 ? o : a;
      const Side& s = sides[side];
      for (const auto& [t, e] : here) {
        if (there.count(t)) continue; // both have it: below
        if (e.added) {
          if (!s.reach.count(t) || fate(side, t)) put(t, e);
          continue;
        }
        // Deleted there.
        const int g = s.groupOf.at(t);
        if (s.conflictGroups.count(g) && fate(side, t)) put(t, e);
      }
    }
    for (const auto& [t, e] : a) {
      if (!o.count(t)) continue;
      const ModelElem& other = o.at(t);
      ModelElem merged = e;
      if (both.count(t))
        merged.value = activeWins.at(t) ? e.value : other.value;
      else if (other.changed && !e.changed)
        merged.value = other.value;
      put(t, merged);
    }
    return out;
  }
};

enum class Choice { AllAccept, AllReject, Seeded, Quit };

class MergeProperty : public MergeFixture {
protected:
  void applyOps(ADocument* doc, const std::vector<Op>& ops) {
    for (const Op& op : ops) {
      switch (op.kind) {
      case Op::Add:
        add(doc, op.tag, op.value, op.parent ? std::vector<int>{op.parent} : std::vector<int>{});
        break;
      case Op::Change: change(doc, op.tag, op.value); break;
      case Op::Delete: remove(doc, op.tag); break;
      case Op::Colour: {
        ColorTable& colours = doc->getStyleSettingsForWrite()->getColorTableForWrite();
        colours.setIdentifierSource(&doc->identifierSource());
        EXPECT_EQ(
            colours.addColor(AString(Script::colourName(op.tag)), uint32_t(op.value), ColorId(-1)),
            ErrSuccess);
        break;
      }
      }
    }
  }

  static std::set<std::string> colourNames(ADocument* doc) {
    std::set<std::string> out;
    for (const AString& name : doc->getStyleSettings().getColorTable().getAllColors())
      out.insert(name.astr());
    return out;
  }

  void run(unsigned seed, Choice choice) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " choice " + std::to_string(int(choice)));
    std::mt19937 rng(seed);
    Model base;
    begin(A());
    for (int t = 1; t <= 14; ++t) {
      const int parent = t > 1 && rng() % 5 < 2 ? int(1 + rng() % (t - 1)) : 0;
      base[t] = ModelElem{t * 10, parent, false, false};
      add(A(), t, t * 10, parent ? std::vector<int>{parent} : std::vector<int>{});
    }
    end(A());

    Model o = base, a = base;
    std::set<std::string> theirColours, ourColours;
    Script theirs(seed * 7 + 1, 200), ours(seed * 13 + 5, 100);
    std::vector<std::function<void(ADocument*)>> sessions;
    for (int k = 0; k < 2; ++k) {
      const std::vector<Op> ops = theirs.session(o, 4, theirColours);
      sessions.push_back([this, ops](ADocument* doc) { applyOps(doc, ops); });
    }
    const AString file = makeOtherCopy(sessions);
    for (int k = 0; k < 2; ++k) {
      begin(A());
      applyOps(A(), ours.session(a, 4, ourColours));
      end(A());
      if (k == 0) {
        ASSERT_TRUE(m_active.OnSaveDocument(AString((m_dir / "ours.zmo").string())));
      }
    }
    const Snapshot before = snapshot(A());
    ASSERT_EQ(before.size(), a.size());
    const std::set<std::string> coloursBefore = colourNames(A());
    const int undoSteps = A()->getUndoMgr()->getNumUndoItems();

    const Expectation expect(base, a, o);
    ASSERT_TRUE(startMerge(file));
    ADocumentMerge* m = merge();
    ASSERT_NE(m, nullptr);
    const Snapshot theirsBefore = snapshot(O());
    ASSERT_EQ(theirsBefore.size(), o.size());
    // Each copy's colour table holds the other's colours from the start on.
    std::set<std::string> allColours = coloursBefore;
    allColours.insert(theirColours.begin(), theirColours.end());
    EXPECT_EQ(colourNames(A()), allColours);
    EXPECT_EQ(colourNames(O()), allColours);
    if (choice == Choice::Quit) {
      ASSERT_TRUE(command(kQuit));
      EXPECT_FALSE(m_active.isInMerge());
      EXPECT_EQ(snapshot(A()), before);
      EXPECT_EQ(colourNames(A()), coloursBefore);
      EXPECT_EQ(A()->getUndoMgr()->getNumUndoItems(), undoSteps) << "no undo history of the merge";
      return;
    }

    std::map<std::pair<int, int>, bool> keep;
    std::map<int, bool> activeWins;
    for (int side = 0; side < 2; ++side)
      for (const auto& [component, members] : expect.sides[side].members) {
        bool k;
        if (choice == Choice::Seeded)
          k = rng() % 2;
        else
          k = (choice == Choice::AllAccept) == (side == 0);
        keep[{side, component}] = k;
      }
    for (int t : expect.both)
      activeWins[t] = choice == Choice::Seeded ? bool(rng() % 2) : choice == Choice::AllAccept;

    if (choice != Choice::Seeded) {
      m->resolveAllFrom(A(), choice == Choice::AllAccept);
    } else {
      for (const auto& [key, k] : keep) {
        ADocument* doc = key.first == 0 ? A() : O();
        const int tag = expect.sides[key.first].members.at(key.second).front();
        ASSERT_TRUE(command(k ? kUndelete : kDelete));
        m->applyToolToElement(doc, idOf(doc, tag));
      }
      for (const auto& [t, win] : activeWins) {
        // Alternately from either document, with Accept, Reject or Choose.
        const bool fromActive = rng() % 2;
        ADocument* doc = fromActive ? A() : O();
        const unsigned tool = rng() % 2 ? kChoose : (win == fromActive ? kAccept : kReject);
        ASSERT_TRUE(command(tool));
        ElementId target = idOf(doc, t);
        if (tool == kChoose && win != fromActive) target = m->getPairedGhostOrElement(doc, target);
        m->applyToolToElement(doc, target);
      }
    }
    EXPECT_FALSE(m->hasUnresolvedConflicts());
    const Snapshot expected = expect.result(keep, activeWins);
    if (m->hasChangesToApply()) {
      const ConflictResolutionState resolved[2] = {m->state(true), m->state(false)};
      ASSERT_TRUE(command(kApply));
      EXPECT_EQ(snapshot(A()), expected);
      EXPECT_EQ(snapshot(O()), expected);
      // The Apply is one step of each copy: undone from the other copy, both copies and
      // both states are as they were, and redone from it, the result is back.
      O()->getUndoMgrForWrite()->undoTransactions(1);
      EXPECT_EQ(snapshot(A()), before);
      EXPECT_EQ(snapshot(O()), theirsBefore);
      EXPECT_TRUE(m->state(true) == resolved[0]);
      EXPECT_TRUE(m->state(false) == resolved[1]);
      O()->getUndoMgrForWrite()->redoTransactions(1);
    }
    EXPECT_EQ(snapshot(A()), expected);
    EXPECT_EQ(snapshot(O()), expected);
    EXPECT_FALSE(m->hasChangesToApply());

    m_answers.push(IDNO);
    ASSERT_TRUE(command(kFinish));
    EXPECT_FALSE(m_active.isInMerge());
    EXPECT_EQ(snapshot(A()), expected);
    EXPECT_EQ(colourNames(A()), allColours);

    A()->getUndoMgrForWrite()->undoTransactions(1);
    EXPECT_FALSE(m_active.isInMerge());
    EXPECT_EQ(snapshot(A()), before) << "undoing the finished merge gives the active copy back";
    EXPECT_EQ(colourNames(A()), coloursBefore);
    EXPECT_EQ(A()->getUndoMgr()->getNumUndoItems(), undoSteps);
    A()->getUndoMgrForWrite()->redoTransactions(1);
    EXPECT_FALSE(m_active.isInMerge());
    EXPECT_EQ(snapshot(A()), expected) << "redoing it gives the result again";
    EXPECT_EQ(colourNames(A()), allColours);
  }
};

int extraSeeds() {
  const char* text = std::getenv("ZOLMO_MERGE_SEEDS");
  return text ? std::atoi(text) : 0;
}

TEST_F(MergeProperty, EveryConflictAccepted) { run(1, Choice::AllAccept); }
TEST_F(MergeProperty, EveryConflictAcceptedAgain) { run(2, Choice::AllAccept); }
TEST_F(MergeProperty, EveryConflictRejected) { run(3, Choice::AllReject); }
TEST_F(MergeProperty, QuitRightAfterTheStart) { run(24, Choice::Quit); }

class MergePropertySeeds : public MergeProperty, public ::testing::WithParamInterface<int> {};

TEST_P(MergePropertySeeds, SeededChoices) { run(unsigned(GetParam()), Choice::Seeded); }

// The ordinary suite's seeds give conflict groups on both sides and changes made in both
// copies; more run from 200 on.
std::vector<int> seeds() {
  std::vector<int> out{27, 108, 112, 133};
  for (int i = 0; i < extraSeeds(); ++i) out.push_back(200 + i);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MergePropertySeeds, ::testing::ValuesIn(seeds()));

} // namespace
