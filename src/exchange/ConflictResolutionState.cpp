/*
 * Tracks one side of a merge from detected changes to applied resolutions. Additions, changes and
 * deletions are entered first; formGroups then splits the deletions into connected groups, and
 * attachChangesToGroups finds which groups each addition or change depends on and counts the
 * conflicts. Resolutions are recorded as kept or discarded elements and groups, from which the
 * collect methods derive what an Apply copies and deletes. Finally afterApply moves settled
 * entries out and lowers the counts, leaving unresolved ones for a later round. The steps share
 * m_groups, whose indices serve as group numbers throughout.
 */
#include "exchange/ConflictResolutionState.h"

#include "model/ADocument.h"
#include "model/Element.h"
#include "tarnel/Debug.h"

#include <algorithm>
#include <map>
#include <vector>

// Group 0 must exist from the start: addDeleted collects into it, and formGroups reads it as the
// flat list of deletions.
ConflictResolutionState::ConflictResolutionState() { m_groups.append(qel::Set<ElementId>()); }

void ConflictResolutionState::addChanged(ElementId id) {
  // The group set starts empty and is filled by attachChangesToGroups. The counter rises on each
  // call, so an id should be entered once.
  m_changed.insert(id, qel::Set<int>());
  ++m_numPlainChanges;
}

void ConflictResolutionState::addAdded(ElementId id) {
  m_added.insert(id, qel::Set<int>());
  ++m_numPlainAdditions;
}

void ConflictResolutionState::addDeleted(ElementId id) {
  DBG_ASSERT_MSG(!m_groupsFormed, "deleted elements are added before the groups are formed");
  m_groups[0].insert(id);
}

void ConflictResolutionState::addChangeChange(ElementId here, ElementId there) {
  DBG_ASSERT_MSG(!m_changeChange.contains(here), "an element is changed in both copies once");
  m_changeChange.set(here, there);
  ++m_numConflicts;
  // Takes back the count addChanged made for the same element, which is now a conflict instead of
  // a plain change.
  --m_numPlainChanges;
}

void ConflictResolutionState::addChangeToView(ElementId view, ElementId id) {
  qel::Set<ElementId>* set = m_changesPerView.find(view);
  if (!set) {
    m_changesPerView.set(view, qel::Set<ElementId>());
    set = m_changesPerView.find(view);
  }
  set->insert(id);
}

namespace {

// Union-find with path halving; an element maps to its parent, a root to the invalid id.
class UnionFind {
public:
  // Enters an unknown element as a root of its own. Each parent in the map has an entry too, so
  // the lookup of the grandparent finds one.
  ElementId find(ElementId e) {
    ElementId* p = m_parent.find(e);
    if (!p) {
      m_parent.set(e, ElementId());
      return e;
    }
    while (p->isValid()) {
      ElementId* grand = m_parent.find(*p);
      if (grand->isValid()) *p = *grand;
      e = *p;
      p = m_parent.find(e);
    }
    return e;
  }
  void unite(ElementId a, ElementId b) {
    const ElementId ra = find(a), rb = find(b);
    // Equal roots must be left alone: a root made its own parent would keep find looping forever.
    if (ra != rb) m_parent.set(ra, rb);
  }
  const qel::Map<ElementId, ElementId>& elements() const { return m_parent; }

private:
  qel::Map<ElementId, ElementId> m_parent;
};

} // namespace

// Deleted elements linked directly or through other deleted ones share a group; parents that were
// not deleted link nothing. With 10, 11 and 12 deleted, 11 having parent 10 and 12 having the
// surviving parent 7, the groups are {10, 11} and {12}.
void ConflictResolutionState::formGroups(const DeletionParentMap& parents) {
  // A copy, since clearing m_groups destroys the set it is taken from.
  const qel::Set<ElementId> deleted = m_groups[0];
  m_groups.clear();
  m_groupOfElem.clear();
  UnionFind uf;
  for (ElementId e : deleted) {
    uf.find(e);
    const qel::Set<ElementId>* ps = parents.find(e);
    DBG_ASSERT_MSG(ps, "every deleted element has its deletion parents");
    for (ElementId d : *ps)
      if (deleted.contains(d)) uf.unite(e, d);
  }
  qel::Map<ElementId, int> groupOfRoot;
  for (const auto& [e, parent] : uf.elements()) {
    // Path halving may rewrite values of the map being iterated, but each key already has an
    // entry, so nothing is inserted during the loop.
    const ElementId root = uf.find(e);
    int* g = groupOfRoot.find(root);
    if (!g) {
      groupOfRoot.set(root, m_groups.size());
      m_groups.append(qel::Set<ElementId>());
      g = groupOfRoot.find(root);
    }
    m_groups[*g].insert(e);
    m_groupOfElem.set(e, *g);
  }
  m_groupsFormed = true;
}

void ConflictResolutionState::attachChangesToGroups(const DeletionParentMap& parents) {
  // The groups each element reaches through deletion parents, a deleted element reaching
  // its own group and stopping there. Deletion parents may form cycles: the elements are
  // taken in strongly connected components (an iterative Tarjan walk), each of which
  // reaches the union of what its members and the components after it reach.
  qel::Map<ElementId, qel::Set<int>> reach;
  struct NodeInfo {
    int index;
    int low;
    bool onStack;
  };
  // References to entries of a std::map survive later insertions, so nx and parent below can be
  // held side by side.
  std::map<ElementId, NodeInfo> info;
  std::vector<ElementId> stack;
  struct Frame {
    ElementId id;
    std::vector<ElementId> next;
    size_t at;
  };
  int counter = 0;
  auto successors = [&](ElementId x) {
    std::vector<ElementId> out;
    // A deleted element gets no successors, which is what stops the walk at its own group.
    if (m_groupOfElem.contains(x)) return out;
    if (const qel::Set<ElementId>* ps = parents.find(x))
      for (ElementId p : *ps)
        if (p.isValid()) out.push_back(p);
    return out;
  };
  // Explicit frames replace recursion, so a long chain of parents cannot exhaust the call stack.
  // Nodes already visited in an earlier walk are not walked again.
  auto reachFrom = [&](ElementId start) {
    if (info.count(start)) return;
    std::vector<Frame> frames;
    auto open = [&](ElementId x) {
      info[x] = NodeInfo{counter, counter, true};
      ++counter;
      stack.push_back(x);
      frames.push_back(Frame{x, successors(x), 0});
    };
    open(start);
    while (!frames.empty()) {
      Frame& f = frames.back();
      if (f.at < f.next.size()) {
        const ElementId y = f.next[f.at++];
        auto it = info.find(y);
        if (it == info.end()) {
          // This can reallocate the frames and leave f dangling; the loop therefore continues at
          // once and fetches the top frame anew.
          open(y);
        } else if (it->second.onStack) {
          NodeInfo& fx = info[f.id];
          fx.low = std::min(fx.low, it->second.index);
        }
        continue;
      }
      // The id is copied out before the pop destroys the frame that f refers to.
      const ElementId x = f.id;
      std::vector<ElementId> after = std::move(f.next);
      frames.pop_back();
      NodeInfo& nx = info[x];
      if (!frames.empty()) {
        NodeInfo& parent = info[frames.back().id];
        parent.low = std::min(parent.low, nx.low);
      }
      // A lower low means x can reach a node opened earlier that is still on the stack; its
      // component is closed later, by that node.
      if (nx.low != nx.index) continue;
      // x roots a component: pop it and give every member the component's reach.
      std::vector<ElementId> members;
      for (;;) {
        const ElementId m = stack.back();
        stack.pop_back();
        info[m].onStack = false;
        members.push_back(m);
        if (m == x) break;
      }
      // Components that members point to are already closed and have their reach. A parent inside
      // this same component has none yet, but it is a member too and contributes on its own turn.
      qel::Set<int> groups;
      for (ElementId m : members) {
        if (const int* g = m_groupOfElem.find(m)) groups.insert(*g);
        for (ElementId p : successors(m))
          if (const qel::Set<int>* r = reach.find(p))
            for (int g : *r) groups.insert(g);
      }
      for (ElementId m : members) reach.set(m, groups);
      (void)after;
    }
  };
  auto groupsOfKey = [&](ElementId x) {
    // An element without an entry (a paired change: detection walks from the unpaired
    // elements) reaches nothing.
    reachFrom(x);
    return reach.lookup(x, qel::Set<int>());
  };

  // Collects the groups some addition or change depends on; these turn into conflicts below, the
  // rest into plain deletions.
  qel::Set<int> dependedOn;
  for (auto& [id, groups] : m_added.impl()) {
    groups = groupsOfKey(id);
    if (groups.isEmpty()) continue;
    ++m_numConflicts;
    --m_numPlainAdditions;
    for (int g : groups) dependedOn.insert(g);
  }
  for (auto& [id, groups] : m_changed.impl()) {
    groups = groupsOfKey(id);
    if (groups.isEmpty()) continue;
    --m_numPlainChanges;
    // A change that depends on a group is a conflict of its own, counted once: a group
    // member is counted with its group, a change made in both copies already was.
    if (!m_groupOfElem.contains(id) && !m_changeChange.contains(id)) ++m_numConflicts;
    for (int g : groups) dependedOn.insert(g);
  }
  // A group that is depended on counts once per element. If 20 is added under deleted 11 of group
  // {10, 11}, the total is 3: one for 20 and two for the group.
  for (int g = 0; g < m_groups.size(); ++g) {
    if (dependedOn.contains(g))
      m_numConflicts += m_groups[g].size();
    else
      m_plainDeletionGroups.insert(g);
  }
}

// Records the members as well as the group: the members feed the status and the unresolved count,
// the group number feeds collectToCopy and afterApply.
void ConflictResolutionState::keepGroup(int group) {
  DBG_ASSERT_MSG(m_groupsFormed && group >= 0 && group < m_groups.size(), "a kept group exists");
  for (ElementId e : m_groups[group]) m_kept.insert(e);
  m_keptGroups.insert(group);
}

void ConflictResolutionState::deleteGroup(int group) {
  DBG_ASSERT_MSG(m_groupsFormed && group >= 0 && group < m_groups.size(), "a deleted group exists");
  for (ElementId e : m_groups[group]) m_discarded.insert(e);
  m_deletedGroups.insert(group);
}

void ConflictResolutionState::findChangesDependingOnGroup(const ChangeMap& changes, int group,
                                                          Arr<ElementId>* out) const {
  for (const auto& [id, groups] : changes)
    if (groups.contains(group)) out->append(id);
}

bool ConflictResolutionState::isConflictGroup(int group) const {
  return !m_plainDeletionGroups.contains(group) && !m_appliedKeptGroups.contains(group);
}

const qel::Set<int>* ConflictResolutionState::groupsOf(ElementId id) const {
  if (const qel::Set<int>* g = m_added.find(id)) return g;
  return m_changed.find(id);
}

// Three independent grounds: changed in both copies, dependent on a group, or itself a member of a
// conflict group.
bool ConflictResolutionState::isConflict(ElementId id) const {
  if (isChangeChangeConflict(id)) return true;
  if (const qel::Set<int>* g = groupsOf(id); g && !g->isEmpty()) return true;
  const int* group = m_groupOfElem.find(id);
  return group && isConflictGroup(*group);
}

void ConflictResolutionState::getElementStatus(ElementId id, int* kind, int* display) const {
  // The order decides for an element in several sets: applied comes first, then changed, added and
  // group membership.
  int k = 0;
  if (m_appliedAdditions.contains(id) || m_appliedChanges.contains(id))
    k = 0;
  else if (m_changed.contains(id))
    k = 2;
  else if (m_added.contains(id))
    k = 1;
  else if (const int* g = m_groupOfElem.find(id); g && !m_appliedKeptGroups.contains(*g))
    k = 3;
  // A resolution outranks the conflict it settles. An addition depending on a group shows kind 1
  // with display 3, and display 2 once it is kept.
  int d = 0;
  if (m_kept.contains(id))
    d = 2;
  else if (m_discarded.contains(id))
    d = 4;
  else if (isConflict(id))
    d = 3;
  else if (k != 0)
    d = 1;
  if (kind) *kind = k;
  if (display) *display = d;
}

bool ConflictResolutionState::hasUnresolvedConflicts() const {
  // Each resolved element offsets one counted conflict. In the case of 20 and group {10, 11},
  // keeping the group leaves 3 - 2 = 1, and resolving 20 leaves 0.
  return m_numConflicts - m_discarded.size() - m_kept.size() != 0;
}

const Arr<qel::Set<ElementId>>& ConflictResolutionState::getGroups() const {
  DBG_ASSERT_MSG(m_groupsFormed, "the groups are formed");
  return m_groups;
}

void ConflictResolutionState::collectToCopy(qel::Set<ElementId>* out) const {
  DBG_ASSERT_MSG(m_groupsFormed, "the groups are formed");
  for (int g : m_keptGroups)
    for (ElementId e : m_groups[g]) out->insert(e);
  // An addition without groups needs no decision to be copied; one that depends on a group is
  // taken once it is kept.
  for (const auto& [id, groups] : m_added)
    if (groups.isEmpty() || m_kept.contains(id)) out->insert(id);
}

void ConflictResolutionState::collectToDelete(qel::Set<ElementId>* out) const {
  DBG_ASSERT_MSG(m_groupsFormed, "the groups are formed");
  for (int g : m_plainDeletionGroups)
    for (ElementId e : m_groups[g]) out->insert(e);
  for (int g : m_deletedGroups)
    for (ElementId e : m_groups[g]) out->insert(e);
  for (ElementId id : m_discarded) {
    if (m_added.contains(id)) {
      out->insert(id);
    } else if (const qel::Set<int>* g = m_changed.find(id); g && !g->isEmpty()) {
      out->insert(id);
    }
  }
}

void ConflictResolutionState::addDeletedByApply(const qel::Set<ElementId>& ids) {
  for (ElementId id : ids) m_deletedByApply.insert(id);
}

void ConflictResolutionState::afterApply(ADocument* doc, const qel::Set<ElementId>& deleted,
                                         const qel::Set<ElementId>& copied) {
  // Resolved additions and those without groups leave the map; an undecided one that depends on a
  // group stays for a later Apply.
  for (auto it = m_added.begin(); it != m_added.end();) {
    const ElementId id = it->first;
    const bool withGroups = !it->second.isEmpty();
    if (m_discarded.contains(id)) {
      if (withGroups) --m_numConflicts;
      it = m_added.impl().erase(it);
    } else if (m_kept.contains(id)) {
      if (withGroups) --m_numConflicts;
      m_appliedAdditions.insert(id);
      it = m_added.impl().erase(it);
    } else if (withGroups) {
      ++it;
    } else {
      m_appliedAdditions.insert(id);
      it = m_added.impl().erase(it);
    }
  }
  // Must run before resolved pairs leave m_changeChange below, because countedAlone reads it to
  // avoid lowering the count twice for one pair.
  for (auto it = m_changed.begin(); it != m_changed.end();) {
    const ElementId id = it->first;
    const bool withGroups = !it->second.isEmpty();
    // Counted for itself: see attachChangesToGroups.
    const bool countedAlone =
        withGroups && !m_groupOfElem.contains(id) && !m_changeChange.contains(id);
    if (m_discarded.contains(id)) {
      if (countedAlone) --m_numConflicts;
      it = m_changed.impl().erase(it);
    } else if (m_kept.contains(id)) {
      if (countedAlone) --m_numConflicts;
      m_appliedChanges.insert(id);
      it = m_changed.impl().erase(it);
    } else if (withGroups || m_changeChange.contains(id)) {
      ++it;
    } else {
      m_appliedChanges.insert(id);
      it = m_changed.impl().erase(it);
    }
  }
  for (const qel::Set<ElementId>* gone : {&deleted, &copied})
    for (ElementId id : *gone) {
      m_addedGhosts.erase(id);
      m_groupGhosts.erase(id);
    }
  // A paired ghost goes when its element no longer exists in the document; without a document they
  // all stay.
  for (auto it = m_pairedGhosts.begin(); it != m_pairedGhosts.end();) {
    if (doc && !doc->getElement(it->first))
      it = m_pairedGhosts.impl().erase(it);
    else
      ++it;
  }
  for (int g : m_keptGroups) {
    m_appliedKeptGroups.insert(g);
    m_numConflicts -= m_groups[g].size();
  }
  for (int g : m_deletedGroups) m_numConflicts -= m_groups[g].size();
  // Just the pending group numbers are cleared. m_groups keeps its entries, so the indices in
  // m_groupOfElem and m_appliedKeptGroups remain valid.
  m_plainDeletionGroups.clear();
  m_keptGroups.clear();
  m_deletedGroups.clear();
  m_changedThereOnly.clear();
  // A change made in both copies and resolved is settled: it leaves the conflicts, so that
  // it neither draws as one nor can be resolved again.
  for (const qel::Set<ElementId>* resolved : {&m_kept, &m_discarded})
    for (ElementId id : *resolved)
      if (m_changeChange.erase(id)) --m_numConflicts;
  for (const auto& [here, there] : m_changeChange) m_changed.insert(here, qel::Set<int>());
  // Drops resolved elements from each view's set; a view with none left is told that its
  // appearance changed and loses its entry.
  for (auto it = m_changesPerView.begin(); it != m_changesPerView.end();) {
    for (const qel::Set<ElementId>* resolved : {&m_kept, &m_discarded})
      for (ElementId id : *resolved) it->second.erase(id);
    if (!it->second.isEmpty()) {
      ++it;
      continue;
    }
    if (doc)
      if (Element* view = doc->getElement(it->first)) view->changeAppearance();
    it = m_changesPerView.impl().erase(it);
  }
  // Cleared after the loops above, which still read both sets.
  m_kept.clear();
  m_discarded.clear();
  m_numPlainChanges = 0;
  m_numPlainAdditions = 0;
}
