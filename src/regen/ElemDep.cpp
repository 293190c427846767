// The element dependency graph. An element's parents are what its deletion depends on and
// what it refers to (Element::addDeletionParents), the elements of the parent atoms of its
// deterministic steps (a wildcard atom gives the invalid id) and the elements its
// regeneration helper constrains. Only the dirty elements are recomputed at an update.
//
// Children lists answer ascending and without duplicates. A list changes by appending (an
// update walks the dirty elements in ascending order, so a new child mostly comes last) or
// by queued changes that are merged in once when the list is next read: removing many
// children of one hub costs one pass over the hub's list, not one per child.
//
// What the graph keeps of an element sits in one node; the nodes of the document's ids lie
// in an array indexed by id, so a rebuild, which walks the ids in ascending order, touches
// neighbouring memory and allocates no node. The first build of a graph (of a document
// just read) puts every parent list and every children list in two shared blocks instead
// of a list each; a node's lists move out into lists of their own when they are first
// read or changed.

#include "regen/ElemDep.h"

#include "model/MessageIds.h"
#include "regen/Propagation.h"

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/DependencySets.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "model/ParamListingScope.h"
#include "regen/RegenHelper.h"
#include "regen/RegenStep.h"
#include "tarnel/AString.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/FieldType.h"
#include "tarnel/ModelWalk.h"
#include "tarnel/QelMap.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

/// One element's (or atom's) children, with the changes not yet merged in.
struct ChildList {
  Arr<ElementId> ids;                              // ascending, without duplicates
  std::vector<std::pair<ElementId, bool>> pending; // (child, added), in the order made
};

/// Merges the pending changes into the sorted list; false when the list is left empty.
bool compact(ChildList& list) {
  if (list.pending.empty()) return !list.ids.isEmpty();
  // The last change of each child wins; then one merge with the sorted list.
  std::stable_sort(list.pending.begin(), list.pending.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<ElementId, bool>> last;
  for (size_t i = 0; i < list.pending.size(); ++i)
    if (i + 1 == list.pending.size() || list.pending[i + 1].first != list.pending[i].first)
      last.push_back(list.pending[i]);
  list.pending.clear();
  std::vector<ElementId> merged;
  merged.reserve(static_cast<size_t>(list.ids.size()) + last.size());
  const std::vector<ElementId>& ids = list.ids.vec();
  size_t a = 0, b = 0;
  while (a < ids.size() || b < last.size()) {
    if (b == last.size() || (a < ids.size() && ids[a] < last[b].first)) {
      merged.push_back(ids[a++]);
    } else {
      bool same = a < ids.size() && ids[a] == last[b].first;
      if (last[b].second) merged.push_back(last[b].first);
      if (same) ++a;
      ++b;
    }
  }
  list.ids.vec() = std::move(merged);
  return !list.ids.isEmpty();
}

/// Sorts an element's few parents; a longer list as any.
void sortSmall(std::vector<ElementId>* ids) {
  if (ids->size() > 16) {
    std::sort(ids->begin(), ids->end());
    return;
  }
  for (size_t i = 1; i < ids->size(); ++i) {
    const ElementId id = (*ids)[i];
    size_t j = i;
    for (; j > 0 && id < (*ids)[j - 1]; --j) (*ids)[j] = (*ids)[j - 1];
    (*ids)[j] = id;
  }
}

void addTo(ChildList& list, ElementId child) {
  std::vector<ElementId>& ids = list.ids.vec();
  if (list.pending.empty()) {
    if (ids.empty() || ids.back() < child) {
      // The smallest block the allocator gives holds a few ids: room for them at once, so
      // that most lists are allocated once.
      if (ids.capacity() == 0) ids.reserve(4);
      ids.push_back(child);
      return;
    }
    if (std::binary_search(ids.begin(), ids.end(), child)) return;
  }
  list.pending.emplace_back(child, true);
}

/// False when the list is left empty.
bool removeFrom(ChildList& list, ElementId child) {
  std::vector<ElementId>& ids = list.ids.vec();
  if (list.pending.empty()) {
    if (ids.empty()) return false;
    if (ids.back() == child) {
      ids.pop_back();
      return !ids.empty();
    }
  }
  list.pending.emplace_back(child, false);
  return true;
}

/// What the graph keeps of one element id: its parents, its children and the atoms of
/// other elements its steps name.
struct Node {
  Arr<ElementId> parents; // ascending, without duplicates
  ChildList children;
  std::vector<Atom> parentAtoms; // ascending, without duplicates
  bool isEmpty() const {
    return parents.isEmpty() && children.ids.isEmpty() && children.pending.empty() &&
           parentAtoms.empty();
  }
};

/// The graph's nodes by element id. A document's ids come from a counter, so the ids from
/// 0 up to a bound taken from the size of the document sit in pages of neighbouring ids
/// indexed by id (an update walks them in ascending order, and neighbours stay together),
/// each page made with the first node of its ids; the others (the invalid id that wildcard
/// dependents name, ids far beyond the document's) in a map. Making a node costs at most
/// one page, whatever the id, and moves no other node.
class NodeTable {
public:
  const Node* find(ElementId id) const {
    if (isDense(id)) {
      const auto at = static_cast<size_t>(id.asInt());
      const size_t page = at / kPageNodes;
      return page < m_pages.size() && m_pages[page] ? &m_pages[page][at % kPageNodes] : nullptr;
    }
    auto found = m_sparse.find(id);
    return found == m_sparse.end() ? nullptr : &found->second;
  }
  Node* find(ElementId id) { return const_cast<Node*>(std::as_const(*this).find(id)); }
  /// The node of `id`, made when there is none.
  Node& get(ElementId id) {
    if (!isDense(id)) return m_sparse[id];
    const auto at = static_cast<size_t>(id.asInt());
    const size_t page = at / kPageNodes;
    if (page >= m_pages.size()) m_pages.resize(page + 1);
    if (!m_pages[page]) {
      m_pages[page] = std::make_unique<Node[]>(kPageNodes);
      ++m_pagesMade;
    }
    return m_pages[page][at % kPageNodes];
  }
  /// Drops a node left empty; nodes of the pages stay.
  void dropIfEmpty(ElementId id) {
    if (isDense(id)) return;
    auto found = m_sparse.find(id);
    if (found != m_sparse.end() && found->second.isEmpty()) m_sparse.erase(found);
  }
  /// Ids from 0 below `limit` go into the pages (the map's nodes of such ids move there);
  /// the page index covers the ids below `expected`.
  void prepare(size_t limit, size_t expected) {
    if (limit > m_denseLimit) {
      m_denseLimit = limit;
      for (auto it = m_sparse.begin(); it != m_sparse.end();) {
        if (!isDense(it->first)) {
          ++it;
          continue;
        }
        get(it->first) = std::move(it->second);
        it = m_sparse.erase(it);
      }
    }
    reserveDense(std::min(expected, m_denseLimit));
  }
  void clear() {
    m_pages.clear();
    m_pagesMade = 0;
    m_sparse.clear();
  }
  bool isEmpty() const { return m_pagesMade == 0 && m_sparse.empty(); }
  /// The page index covers the ids below `size`: making a node of one of them then costs
  /// its page alone.
  void reserveDense(size_t size) {
    const size_t pages = (size + kPageNodes - 1) / kPageNodes;
    if (pages > m_pages.size()) m_pages.resize(pages);
  }
  /// Invariant: the map holds no id that belongs in the pages.
  bool isDense(ElementId id) const {
    const int32_t i = id.asInt();
    return i >= 0 && static_cast<size_t>(i) < m_denseLimit;
  }

private:
  static constexpr size_t kPageNodes = 16;

  std::vector<std::unique_ptr<Node[]>> m_pages; // null: no node of the page's ids made
  size_t m_pagesMade = 0;
  std::unordered_map<ElementId, Node> m_sparse;
  size_t m_denseLimit = 0;
};

class ElemDepImpl final : public ElemDep {
public:
  const Arr<ElementId>& getChildren(ElementId id) const override;
  const Arr<ElementId>& getParents(ElementId id) const override {
    unpack(id);
    const Node* node = m_nodes.find(id);
    return node ? node->parents : m_noIds;
  }
  void addWildcardChildren(const ControlledConstDocAccess& access, ElementId id,
                           Arr<ElementId>* out) const override;
  void update(ADocument* doc) override;
  void markDirty(ElementId id) override {
    if (m_suspendMarkDirty || !id.isValid()) return;
    m_dirty.push_back(id);
  }
  void clear() override {
    if (m_suspendMarkDirty) return;
    m_rebuildAll = true;
    m_nodes.clear();
    releasePacked();
    m_atomChildren.clear();
    // The rebuild finds every wildcard entry of an element that still exists again; an
    // entry of an element deleted meanwhile would otherwise stay for ever.
    m_wildcardParents.clear();
  }
  void setSuspendMarkDirty(bool suspend) override { m_suspendMarkDirty = suspend; }
  bool isSuspendMarkDirty() const override { return m_suspendMarkDirty; }

private:
  const Arr<ElementId>& getAtomChildren(const Atom& atom) const override;
  /// The parents of element `id` as it stands now, ascending; its wildcard atoms to
  /// `wildcards` and the atoms of other elements its steps name to `atoms`, sorted.
  void computeParents(ADocument* doc, ElementId id, Element* element,
                      std::vector<ElementId>* parents, Arr<Atom>* wildcards,
                      std::vector<Atom>* atoms);
  /// Recomputes one element's entries in a graph that holds others.
  void updateElement(ADocument* doc, ElementId id, std::vector<ElementId>* parents,
                     std::vector<Atom>* atoms);
  /// The first build of an empty graph: the parents and children lists of the array's
  /// nodes go into the shared blocks.
  void buildPacked(ADocument* doc, const std::vector<ElementId>& dirty,
                   const std::vector<Element*>& elements);
  /// Moves the lists of a first build's id out of the shared blocks into its node, before
  /// they are read or changed. Making its node moves no other node.
  ///
  /// Once more than a few of them were moved out one by one (a regeneration that reaches
  /// much of the document reads most lists), all the others are moved out at once in id
  /// order: lists made one by one in the order a walk meets them lie scattered among the
  /// walk's own allocations, and every later walk over the graph pays for that.
  void unpack(ElementId id) const {
    const int32_t at = id.asInt();
    if (at < 0 || static_cast<uint32_t>(at) >= m_packedEnd || m_unpacked[at]) return;
    moveOut(static_cast<uint32_t>(at));
    if (++m_movedOneByOne > m_packedEnd / 32 + 64) moveAllOut();
  }
  void moveAllOut() const {
    for (uint32_t i = 0; i < m_packedEnd; ++i)
      if (!m_unpacked[i]) moveOut(i);
    releasePacked();
  }
  void releasePacked() const {
    m_packedEnd = 0;
    m_parentStart = {};
    m_childEnds = {};
    m_packedParents = {};
    m_packedChildren = {};
    m_unpacked = {};
    m_movedOneByOne = 0;
  }
  void moveOut(uint32_t at) const {
    m_unpacked[at] = true;
    const uint32_t p0 = m_parentStart[at], p1 = m_parentStart[at + 1];
    const uint32_t last = m_childEnds[at];
    if (p0 == p1 && last == kNoChild) return;
    Node& node = m_nodes.get(ElementId(static_cast<int32_t>(at)));
    node.parents.vec().assign(m_packedParents.begin() + p0, m_packedParents.begin() + p1);
    if (last == kNoChild) return;
    // The list is linked from its last child back to its first.
    std::vector<ElementId>& ids = node.children.ids.vec();
    for (uint32_t c = last; c != kNoChild; c = m_packedChildren[c].before)
      ids.push_back(m_packedChildren[c].id);
    std::reverse(ids.begin(), ids.end());
  }

  // Kept between the elements of an update so that each element's answers go into lists
  // that already have room; emptied before each use.
  qel::Set<ElementId> m_total;
  qel::Set<ElementId> m_partial;
  DependencySets m_sets;
  bool m_checkDependencies = false; // debug mode 21, read once per update
  Arr<Atom> m_stepParents;
  Arr<ElementId> m_constrained;

  // Mutable: reading a children list merges its pending changes in.
  mutable NodeTable m_nodes;
  // The lists of a first build. For an id below m_packedEnd whose lists were not moved out
  // yet (m_unpacked), its parents are m_packedParents from m_parentStart[id] up to
  // m_parentStart[id + 1], and its children are linked in m_packedChildren from its last
  // (m_childEnds[id]) back; its node holds neither. They stay until the graph is cleared
  // or every list has been moved out (mutable: reading may move the last ones out).
  struct PackedChild {
    ElementId id;
    uint32_t before; // the child before it in its parent's list, or kNoChild
  };
  static constexpr uint32_t kNoChild = ~uint32_t{0};
  mutable uint32_t m_packedEnd = 0;
  mutable std::vector<uint32_t> m_parentStart;
  mutable std::vector<uint32_t> m_childEnds;
  mutable std::vector<ElementId> m_packedParents;
  mutable std::vector<PackedChild> m_packedChildren;
  mutable std::vector<bool> m_unpacked;
  mutable uint32_t m_movedOneByOne = 0;
  mutable std::unordered_map<Atom, ChildList, AtomHash> m_atomChildren;
  qel::Map<ElementId, Arr<Atom>> m_wildcardParents;
  std::vector<ElementId> m_dirty; // sorted and made unique at the update
  bool m_rebuildAll = true;
  bool m_suspendMarkDirty = false;
  const Arr<ElementId> m_noIds{};
};

const Arr<ElementId>& ElemDepImpl::getChildren(ElementId id) const {
  unpack(id);
  Node* node = m_nodes.find(id);
  if (!node) return m_noIds;
  if (!compact(node->children)) {
    m_nodes.dropIfEmpty(id);
    return m_noIds;
  }
  return node->children.ids;
}

const Arr<ElementId>& ElemDepImpl::getAtomChildren(const Atom& atom) const {
  auto found = m_atomChildren.find(atom);
  if (found == m_atomChildren.end()) return m_noIds;
  if (!compact(found->second)) {
    m_atomChildren.erase(found);
    return m_noIds;
  }
  return found->second.ids;
}

void ElemDepImpl::computeParents(ADocument* doc, ElementId id, Element* element,
                                 std::vector<ElementId>* parents, Arr<Atom>* wildcards,
                                 std::vector<Atom>* parentAtoms) {
  parents->clear();
  parentAtoms->clear();
  if (!element) return;
  m_total.clear();
  m_partial.clear();
  m_sets.m_groups.clear();
  element->addDeletionParents(&m_total, &m_sets, &m_partial);
  if (m_checkDependencies) checkDependencyConsistency(element, m_partial, m_sets, m_total);
  for (ElementId p : m_total) parents->push_back(p);
  for (ElementId p : m_partial) parents->push_back(p);
  m_stepParents.clear();
  element->getDetermRegenStepDependencies(ControlledConstDocAccess(doc), &m_stepParents);
  for (const Atom& atom : m_stepParents) {
    // Runs of one element's atoms (a finish step lists all of its own) go in once: the
    // list is sorted and made unique below all the same.
    if (parents->empty() || parents->back() != atom.getElementId())
      parents->push_back(atom.getElementId());
    if (atom.isWildcard())
      wildcards->append(atom);
    else if (atom.getElementId() != id)
      parentAtoms->push_back(atom);
  }
  if (RegenHelper* helper = element->getRegenHelper()) {
    m_constrained.clear();
    helper->getConstrainedElements(&m_constrained);
    for (ElementId c : m_constrained) parents->push_back(c);
  }
  sortSmall(parents);
  parents->erase(std::unique(parents->begin(), parents->end()), parents->end());
  std::sort(parentAtoms->begin(), parentAtoms->end());
  parentAtoms->erase(std::unique(parentAtoms->begin(), parentAtoms->end()), parentAtoms->end());
}

void ElemDepImpl::update(ADocument* doc) {
  // The element of each dirty id when a rebuild found them all, in the same order.
  std::vector<Element*> elements;
  if (m_rebuildAll) {
    // Every element is marked as markDirty marks it: nothing while marking is suspended,
    // never the invalid id.
    if (!m_suspendMarkDirty && m_dirty.empty()) {
      // Only the table's elements are dirty: the walk that lists them hands out the
      // elements too, which then need not be looked up again.
      const auto records = static_cast<size_t>(doc->getElemTable().getRecordCount());
      m_dirty.reserve(records);
      elements.reserve(records);
      doc->getElemTable().appendElements(&m_dirty, &elements);
      size_t kept = 0;
      for (size_t i = 0; i < m_dirty.size(); ++i) {
        if (!m_dirty[i].isValid()) continue;
        m_dirty[kept] = m_dirty[i];
        elements[kept++] = elements[i];
      }
      m_dirty.resize(kept);
      elements.resize(kept);
    } else if (!m_suspendMarkDirty) {
      const size_t from = m_dirty.size();
      m_dirty.reserve(from + static_cast<size_t>(doc->getElemTable().getRecordCount()));
      doc->getElemTable().appendElementIds(&m_dirty);
      m_dirty.erase(std::remove_if(m_dirty.begin() + static_cast<std::ptrdiff_t>(from),
                                   m_dirty.end(), [](ElementId id) { return !id.isValid(); }),
                    m_dirty.end());
    }
    m_rebuildAll = false;
  }
  // A rebuild's ids come in order already.
  if (!std::is_sorted(m_dirty.begin(), m_dirty.end())) {
    std::sort(m_dirty.begin(), m_dirty.end());
    elements.clear();
  }
  m_dirty.erase(std::unique(m_dirty.begin(), m_dirty.end()), m_dirty.end());
  if (elements.size() != m_dirty.size()) elements.clear();
  std::vector<ElementId> dirty;
  dirty.swap(m_dirty);
  if (dirty.empty()) return;
  // The document's ids go into the node array; a large update (a full rebuild) fills it
  // at once: room for it first.
  const auto records = static_cast<size_t>(doc->getElemTable().getRecordCount());
  const int32_t last = dirty.back().asInt();
  m_nodes.prepare(2 * records + 4096, last < 0 ? 0 : static_cast<size_t>(last) + 1);
  if (dirty.size() > m_atomChildren.size()) m_atomChildren.reserve(dirty.size());
  std::vector<ElementId> parents;
  std::vector<Atom> atoms;
  // Nothing here changes a category or the bound parameters: each category's offer is
  // gathered once for all the dirty elements (for a few, its table would cost more).
  std::optional<ParamListingScope> listing;
  if (dirty.size() > 16) listing.emplace(*doc);
  // The elements' answers fill and empty the same sets again and again.
  qel::Pool::Recycling recycling;
  m_checkDependencies = DebugModeTable::isSet(debugMode::kCheckDependencies);
  if (m_nodes.isEmpty() && m_atomChildren.empty() && m_packedEnd == 0) {
    buildPacked(doc, dirty, elements);
    return;
  }
  for (ElementId id : dirty) updateElement(doc, id, &parents, &atoms);
}

void ElemDepImpl::updateElement(ADocument* doc, ElementId id, std::vector<ElementId>* parentsOut,
                                std::vector<Atom>* atomsOut) {
  std::vector<ElementId>& parents = *parentsOut;
  std::vector<Atom>& atoms = *atomsOut;
  Arr<Atom> wildcards;
  m_wildcardParents.erase(id);
  computeParents(doc, id, doc->getElement(id), &parents, &wildcards, &atoms);
  if (!wildcards.isEmpty()) m_wildcardParents.set(id, wildcards);
  // Parents as they were leave every children list as it is: the element is in each
  // already. Most dirty elements are so (undo marks every element it records).
  unpack(id);
  const Node* before = m_nodes.find(id);
  if ((before ? before->parents.vec() : m_noIds.vec()) != parents) {
    if (before)
      for (ElementId p : before->parents)
        if (!std::binary_search(parents.begin(), parents.end(), p))
          if (unpack(p); Node* parent = m_nodes.find(p))
            if (!removeFrom(parent->children, id)) m_nodes.dropIfEmpty(p);
    for (ElementId q : parents) {
      unpack(q);
      addTo(m_nodes.get(q).children, id);
    }
    if (!parents.empty())
      m_nodes.get(id).parents.vec() = parents;
    else if (Node* self = m_nodes.find(id))
      self->parents.clear();
  }
  Node* self = m_nodes.find(id);
  const bool hadAtoms = self && !self->parentAtoms.empty();
  if (hadAtoms ? self->parentAtoms != atoms : !atoms.empty()) {
    if (hadAtoms)
      for (const Atom& a : self->parentAtoms)
        if (!std::binary_search(atoms.begin(), atoms.end(), a))
          if (auto found = m_atomChildren.find(a);
              found != m_atomChildren.end() && !removeFrom(found->second, id))
            m_atomChildren.erase(found);
    for (const Atom& a : atoms) addTo(m_atomChildren[a], id);
    m_nodes.get(id).parentAtoms = atoms;
  }
  m_nodes.dropIfEmpty(id);
}

void ElemDepImpl::buildPacked(ADocument* doc, const std::vector<ElementId>& dirty,
                              const std::vector<Element*>& elements) {
  std::vector<ElementId> parents;
  std::vector<Atom> atoms;
  // The ids of the node array go into the blocks. The others (far ids) are updated as in
  // any graph once the rest is built; they are the largest, so the children lists they
  // join only grow at their ends.
  auto packed = std::partition_point(dirty.begin(), dirty.end(),
                                     [this](ElementId id) { return m_nodes.isDense(id); });
  if (packed == dirty.begin()) {
    for (ElementId id : dirty) updateElement(doc, id, &parents, &atoms);
    return;
  }
  const auto end = static_cast<uint32_t>((packed - 1)->asInt()) + 1;
  m_nodes.reserveDense(end);
  m_packedEnd = end;
  m_parentStart.assign(size_t(end) + 1, 0);
  m_childEnds.assign(end, kNoChild);
  m_unpacked.assign(end, false);
  m_packedParents.reserve(2 * static_cast<size_t>(packed - dirty.begin()));
  m_packedChildren.reserve(2 * static_cast<size_t>(packed - dirty.begin()));
  // Every element's parents go into one block, and the element joins the end of each
  // parent's children list, ascending as the ids are walked. A parent outside the blocks
  // (the invalid id of wildcard dependants, an id beyond the last element) keeps a list of
  // its own.
  uint32_t next = 0;
  for (auto it = dirty.begin(); it != packed; ++it) {
    const ElementId id = *it;
    const auto at = static_cast<uint32_t>(id.asInt());
    for (; next <= at; ++next) m_parentStart[next] = static_cast<uint32_t>(m_packedParents.size());
    Arr<Atom> wildcards;
    m_wildcardParents.erase(id);
    Element* element =
        elements.empty() ? doc->getElement(id) : elements[size_t(it - dirty.begin())];
    computeParents(doc, id, element, &parents, &wildcards, &atoms);
    if (!wildcards.isEmpty()) m_wildcardParents.set(id, wildcards);
    if (!atoms.empty()) {
      for (const Atom& a : atoms) addTo(m_atomChildren[a], id);
      m_nodes.get(id).parentAtoms = atoms;
    }
    for (ElementId q : parents) {
      const int32_t p = q.asInt();
      if (p >= 0 && static_cast<uint32_t>(p) < end) {
        uint32_t& last = m_childEnds[static_cast<size_t>(p)];
        m_packedChildren.push_back({id, last});
        last = static_cast<uint32_t>(m_packedChildren.size() - 1);
      } else {
        addTo(m_nodes.get(q).children, id);
      }
    }
    m_packedParents.insert(m_packedParents.end(), parents.begin(), parents.end());
  }
  for (; next <= end; ++next) m_parentStart[next] = static_cast<uint32_t>(m_packedParents.size());
  for (auto it = packed; it != dirty.end(); ++it) updateElement(doc, *it, &parents, &atoms);
}

void ElemDepImpl::addWildcardChildren(const ControlledConstDocAccess& access, ElementId id,
                                      Arr<ElementId>* out) const {
  if (m_wildcardParents.isEmpty()) return;
  const Element* element = access.getElement(id);
  DBG_ASSERT_MSG(element, "wildcard children are added for an element");
  if (element->isTransient()) return;
  for (const auto& [dependent, atoms] : m_wildcardParents) {
    for (const Atom& atom : atoms) {
      if (atom.getRuntimeClass() && element->IsKindOf(atom.getRuntimeClass())) {
        out->append(dependent);
        break;
      }
    }
  }
}

} // namespace

ElemDep* createElemDep() { return new ElemDepImpl; }

void markElemDepDirty(ADocument* doc, ElementId id) {
  if (ElemDep* graph = doc->getElemDepForWrite()) graph->markDirty(id);
}

ElemDepSuspendMarkDirty::ElemDepSuspendMarkDirty(const ADocument& doc)
    : m_pGraph(getUpdatedElemDep(const_cast<ADocument*>(&doc))),
      m_saved(m_pGraph->isSuspendMarkDirty()) {
  m_pGraph->setSuspendMarkDirty(true);
}

ElemDepSuspendMarkDirty::~ElemDepSuspendMarkDirty() { m_pGraph->setSuspendMarkDirty(m_saved); }

void checkElementDependencies(Element* element) {
  if (!DebugModeTable::isSet(debugMode::kCheckDependencies)) return;
  qel::Set<ElementId> total;
  qel::Set<ElementId> partial;
  DependencySets sets;
  element->addDeletionParents(&total, &sets, &partial);
  checkDependencyConsistency(element, partial, sets, total);
}

namespace {

/// Walks an element's stored fields and warns of every element id in them that the
/// element does not report as a deletion parent. The fields of the views' records of an
/// element and of instance placements are not the element's own references and are left
/// alone.
class ElemDepCheckVisitor : public AccessPathMakingVisitor {
public:
  ElemDepCheckVisitor(const Element* element, const qel::Set<ElementId>& partial,
                      const qel::Set<ElementId>& total)
      : m_pElement(element), m_className(element->GetRuntimeClass()->name()), m_partial(partial),
        m_total(total) {
    // A program built without the views has neither class, and no element can hold one.
    static const ARuntimeClass* viewElemRec = ARuntimeClass::Find("ViewElemRec");
    static const ARuntimeClass* instanceInfo = ARuntimeClass::Find("InstanceInfo");
    m_pViewElemRec = viewElemRec;
    m_pInstanceInfo = instanceInfo;
    m_checking.push_back(true);
  }

  void enterBaseClass(const ARuntimeClass& cls) override {
    bool excluded =
        (m_pViewElemRec && &cls == m_pViewElemRec) || (m_pInstanceInfo && &cls == m_pInstanceInfo);
    m_checking.push_back(m_checking.back() && !excluded);
  }
  void leaveBaseClass(const ARuntimeClass&) override { m_checking.pop_back(); }

  void visitScalar(const ScalarFieldType& type, const void* value) override {
    if (!m_checking.back() || type.runtimeClass() != &ElementId::classInfo()) return;
    const auto raw = static_cast<int32_t>(type.integerAt(value));
    const ElementId id(raw);
    if (raw < 0 || id == m_pElement->id() || !id.isValid()) return;
    AString detail;
    if (m_pElement->getControlledDocAccess().getElement(id)) {
      if (m_partial.contains(id) || m_total.contains(id)) return;
      detail = AString::format(L"doesn't report a deletion parent (id %d)", raw);
    } else {
      detail = AString::format(L"refers to a nonexistent element (id %d)", raw);
    }
    AString path(getAccessPath().c_str());
    AString message = AString::format(
        L"%s with id %d %s, at (%s).  Assign this bug to someone responsible for %s",
        m_className.c_str(), m_pElement->id().asInt(), detail.c_str(), path.c_str(),
        m_className.c_str());
    dbgWarn(__LINE__, __FILE__, message.astr().c_str(), "", "");
    m_result = false;
  }

  bool result() const { return m_result; }

private:
  const Element* m_pElement;
  AString m_className;
  const qel::Set<ElementId>& m_partial;
  const qel::Set<ElementId>& m_total;
  const ARuntimeClass* m_pViewElemRec = nullptr;
  const ARuntimeClass* m_pInstanceInfo = nullptr;
  std::vector<bool> m_checking;
  bool m_result = true;
};

} // namespace

void checkDependencyConsistency(const Element* element, const qel::Set<ElementId>& referenced,
                                const DependencySets& dependencySets,
                                const qel::Set<ElementId>& total) {
  if (!DebugModeTable::isSet(debugMode::kCheckDependencies)) return;
  const Arr<DependencyGroup>& groups = dependencySets.m_groups;
  bool reported = false;
  for (int g = groups.size() - 1; g >= 0 && !reported; --g) {
    for (const auto& [member, weight] : groups[g].m_memberWeights) {
      if (referenced.contains(member)) continue;
      AString className(element->GetRuntimeClass()->name());
      AString message = AString::format(
          L"%s with id %d does not report all elements in dependency sets as partial parents.  "
          L"Assign this bug to someone responsible for %s",
          className.c_str(), element->id().asInt(), className.c_str());
      dbgWarn(__LINE__, __FILE__, message.astr().c_str(), "", "");
      reported = true; // one warning is enough to name the culprit
      break;
    }
  }
  // Every element id the element stores must be one of its deletion parents.
  ElemDepCheckVisitor visitor(element, referenced, total);
  visitModelInMemory(*element, visitor);
}
