// The step repository: a chained hash table from result atom to step, whose walking order
// (bucket 0 first, each chain from its head, new entries at the head) decides the order of
// unrelated steps in the sort; the steps in the order of adding, which propagation walks
// while it appends; and the ordered set of result atoms, in which a wildcard parent finds
// the atoms it stands for by a range search. The ordering walk keeps its own stack of
// frames, so deep chains of dependencies do not exhaust the call stack.

#include "regen/RegenStepRepository.h"

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "regen/RegenStep.h"
#include "tarnel/Debug.h"
#include "tarnel/QelSet.h"

#include <cstdint>
#include <vector>

Err RegenStepRepository::addSteps(OwnerArr<RegenStep>* steps,
                                  const ControlledConstDocAccess& access) {
  // One by one; at the first refusal the steps of the batch added so far go again.
  Arr<RegenStep*> added;
  Err result = ErrSuccess;
  OwnerArr<RegenStep> batch(std::move(*steps));
  steps->clear();
  for (Owner<RegenStep>& slot : batch.slots()) {
    RegenStep* step = slot.release();
    if (result != ErrSuccess) {
      delete step;
      continue;
    }
    result = addStep(step, access);
    if (result == ErrSuccess) added.append(step);
  }
  if (result != ErrSuccess)
    for (RegenStep* step : added) removeStep(step);
  return result;
}

namespace {

constexpr int kInitialBuckets = 31;

enum WalkState : int8_t { NotVisited = 0, OnPath = 1, Done = 2 };

uint32_t hashAtom(const Atom& atom) {
  uint32_t other = static_cast<uint32_t>(atom.getOtherData());
  uint32_t type = static_cast<uint32_t>(atom.getType());
  uint32_t element = static_cast<uint32_t>(atom.getElementId().asInt());
  return (((other << 8) ^ type) << 12) ^ element;
}

class RegenStepRepositoryImpl final : public RegenStepRepository {
public:
  RegenStepRepositoryImpl() { m_buckets.assign(kInitialBuckets, -1); }
  ~RegenStepRepositoryImpl() override = default;

  Err addStep(RegenStep* step, const ControlledConstDocAccess& access) override;
  Err addSteps(OwnerArr<RegenStep>* steps, const ControlledConstDocAccess& access) override;
  Err addStepUnchecked(RegenStep* step, const ControlledConstDocAccess& access) override;
  int hasCycleFrom(const Arr<Atom>& atoms, const ControlledConstDocAccess& access) override;
  int sortSteps(Arr<RegenStep*>* out, const ControlledConstDocAccess& access,
                Arr<Atom>* cycle) override;
  Err getSteps(Arr<RegenStep*>* out, const ControlledConstDocAccess& access) override;
  RegenStep* findStep(const Atom& atom, const ControlledConstDocAccess&) const override {
    int node = findNode(atom);
    return node < 0 ? nullptr : m_nodes[node].step;
  }
  bool hasStep(const Atom& atom, const ControlledConstDocAccess&) const override {
    return findNode(atom) >= 0;
  }
  void removeStep(RegenStep* step) override;
  void clear() override;
  const OwnerArr<RegenStep>& getStepArr() const override { return m_steps; }
  int getNumSteps() const override { return m_steps.size(); }
  int getNumBuckets() const override { return static_cast<int>(m_buckets.size()); }

private:
  struct Node {
    Atom atom;
    RegenStep* step = nullptr;
    int next = -1;
    int8_t state = NotVisited;
  };
  struct Frame {
    int node = -1;
    int nextParent = 0;
    Arr<Atom> parents;
  };

  bool getNoSteps() const override { return m_noSteps; }
  void setNoSteps(bool noSteps) override { m_noSteps = noSteps; }

  int bucketOf(const Atom& atom) const {
    return static_cast<int>(hashAtom(atom) % static_cast<uint32_t>(m_buckets.size()));
  }
  int findNode(const Atom& atom) const;
  int insertNode(RegenStep* step);
  void eraseNode(const Atom& atom);
  void growIfNeeded();
  void checkCounts() const {
    DBG_ASSERT_MSG(m_numEntries == m_steps.size() &&
                       (!m_atomsKept || m_atoms.size() == m_steps.size()),
                   "the step count agrees with the steps and their atoms");
  }
  /// Every entry in walking order.
  template <class F> void forEachNode(F&& f) const {
    for (int head : m_buckets)
      for (int n = head; n >= 0; n = m_nodes[n].next) f(n);
  }

  void gatherParents(RegenStep* step, const ControlledConstDocAccess& access, Arr<Atom>* parents);
  /// The ordering walk from the entry `start`; true when it found a circle.
  bool walk(int start, const ControlledConstDocAccess& access, Arr<RegenStep*>* out,
            Arr<Atom>* cycle, std::vector<int>* visited);
  void resetStates(const std::vector<int>& visited) {
    for (int n : visited) m_nodes[n].state = NotVisited;
  }

  bool m_noSteps = false;
  std::vector<int> m_buckets;
  std::vector<Node> m_nodes;
  std::vector<int> m_freeNodes;
  int m_numEntries = 0;
  OwnerArr<RegenStep> m_steps;
  // The ordered result atoms, kept from the first wildcard parent on: only a wildcard needs
  // them, and keeping them costs every add a look-up in a tree.
  qel::Set<Atom> m_atoms;
  bool m_atomsKept = false;
  void keepAtom(const Atom& atom) {
    if (m_atomsKept) m_atoms.insert(atom);
  }
  void dropAtom(const Atom& atom) {
    if (m_atomsKept) m_atoms.erase(atom);
  }
  void startKeepingAtoms() {
    if (m_atomsKept) return;
    forEachNode([this](int n) { m_atoms.insert(m_nodes[n].atom); });
    m_atomsKept = true;
  }
  // The walk's stack and output position, kept between walks so their memory is reused.
  std::vector<Frame> m_frames;
  int m_outPos = 0;
};

int RegenStepRepositoryImpl::findNode(const Atom& atom) const {
  for (int n = m_buckets[bucketOf(atom)]; n >= 0; n = m_nodes[n].next)
    if (m_nodes[n].atom.compare(atom) == 0) return n;
  return -1;
}

int RegenStepRepositoryImpl::insertNode(RegenStep* step) {
  int n;
  if (!m_freeNodes.empty()) {
    n = m_freeNodes.back();
    m_freeNodes.pop_back();
  } else {
    n = static_cast<int>(m_nodes.size());
    m_nodes.emplace_back();
  }
  Node& node = m_nodes[n];
  node.atom = step->getResult();
  node.step = step;
  node.state = NotVisited;
  int& head = m_buckets[bucketOf(node.atom)];
  node.next = head;
  head = n;
  ++m_numEntries;
  return n;
}

void RegenStepRepositoryImpl::eraseNode(const Atom& atom) {
  int* link = &m_buckets[bucketOf(atom)];
  while (*link >= 0) {
    Node& node = m_nodes[*link];
    if (node.atom.compare(atom) == 0) {
      int n = *link;
      *link = node.next;
      node = Node();
      m_freeNodes.push_back(n);
      --m_numEntries;
      return;
    }
    link = &node.next;
  }
}

void RegenStepRepositoryImpl::growIfNeeded() {
  // Fewer buckets than 1.2 times the entries: twice as many plus one, filled again in the
  // order of adding.
  if (5 * static_cast<int64_t>(m_buckets.size()) >= 6 * static_cast<int64_t>(m_numEntries)) return;
  size_t buckets = m_buckets.size();
  while (5 * static_cast<int64_t>(buckets) < 6 * static_cast<int64_t>(m_numEntries))
    buckets = 2 * buckets + 1;
  m_buckets.assign(buckets, -1);
  m_nodes.clear();
  m_freeNodes.clear();
  m_nodes.reserve(static_cast<size_t>(m_steps.size()));
  m_numEntries = 0;
  for (RegenStep* step : m_steps) insertNode(step);
}

Err RegenStepRepositoryImpl::addStep(RegenStep* step, const ControlledConstDocAccess& access) {
  DBG_ASSERT_MSG(step, "a step is added");
  Owner<RegenStep> owned(step);
  if (m_noSteps) return ErrNotSupported;
  const Atom atom = step->getResult();
  if (findNode(atom) >= 0) return ErrFailure;
  int node = insertNode(step);
  // The atom is in place before the walk, so that a wildcard parent of the new step that
  // stands for the step's own result is seen closing the circle.
  keepAtom(atom);
  std::vector<int> visited;
  bool circle = walk(node, access, nullptr, nullptr, &visited);
  resetStates(visited);
  if (circle) {
    eraseNode(atom);
    dropAtom(atom);
    return ErrFailure;
  }
  m_steps.append(std::move(owned));
  growIfNeeded();
  checkCounts();
  return ErrSuccess;
}

Err RegenStepRepositoryImpl::addSteps(OwnerArr<RegenStep>* batch,
                                      const ControlledConstDocAccess& access) {
  if (batch->isEmpty()) return ErrSuccess;
  OwnerArr<RegenStep> steps(std::move(*batch));
  batch->clear();
  if (m_noSteps) return ErrNotSupported;
  for (RegenStep* step : steps)
    if (findNode(step->getResult()) >= 0) return ErrFailure;
  // Entered in batch order; a second step for one atom is dropped, the first stays.
  Arr<int> nodes;
  for (int i = 0; i < steps.size();) {
    const Atom& atom = steps[i]->getResult();
    if (findNode(atom) >= 0) {
      dbgWarn(__LINE__, __FILE__, "Trying to add steps for the same atom multiple times");
      steps.removeAt(i);
      continue;
    }
    nodes.append(insertNode(steps[i]));
    keepAtom(atom);
    ++i;
  }
  std::vector<int> visited;
  bool circle = false;
  for (int i = 0; i < nodes.size() && !circle; ++i)
    circle = walk(nodes[i], access, nullptr, nullptr, &visited);
  resetStates(visited);
  if (circle) {
    for (RegenStep* step : steps) {
      eraseNode(step->getResult());
      dropAtom(step->getResult());
    }
    return ErrFailure;
  }
  for (Owner<RegenStep>& slot : steps.slots()) m_steps.append(std::move(slot));
  growIfNeeded();
  checkCounts();
  return ErrSuccess;
}

Err RegenStepRepositoryImpl::addStepUnchecked(RegenStep* step, const ControlledConstDocAccess&) {
  DBG_ASSERT_MSG(step, "a step is added");
  Owner<RegenStep> owned(step);
  if (m_noSteps) return ErrNotSupported;
  if (findNode(step->getResult()) >= 0) return ErrFailure;
  insertNode(step);
  keepAtom(step->getResult());
  m_steps.append(std::move(owned));
  growIfNeeded();
  checkCounts();
  return ErrSuccess;
}

void RegenStepRepositoryImpl::gatherParents(RegenStep* step, const ControlledConstDocAccess& access,
                                            Arr<Atom>* parents) {
  parents->clear();
  step->getParents(access, parents);
  // Each wildcard brings in the pending atoms it stands for: the candidates of its kind and
  // index lie in one range of the ordered atoms.
  int given = parents->size();
  for (int i = 0; i < given; ++i) {
    const Atom w = (*parents)[i];
    if (!w.isWildcard()) continue;
    const int type = static_cast<int>(w.getType());
    const Atom low(w.getType(), ElementId(), w.getOtherData());
    const Atom high(static_cast<AtomType>(type + 1), ElementId(), w.getOtherData());
    startKeepingAtoms();
    const auto& atoms = m_atoms.impl();
    for (auto it = atoms.lower_bound(low), end = atoms.upper_bound(high); it != end; ++it)
      if (w.isMatchedBy(access, *it)) parents->append(*it);
  }
}

bool RegenStepRepositoryImpl::walk(int start, const ControlledConstDocAccess& access,
                                   Arr<RegenStep*>* out, Arr<Atom>* cycle,
                                   std::vector<int>* visited) {
  DBG_ASSERT_MSG(start >= 0, "the walk starts at a step");
  if (m_nodes[start].state != NotVisited) return false;
  bool circle = false;
  size_t depth = 0;
  auto push = [&](int node) {
    if (m_frames.size() <= depth) m_frames.emplace_back();
    Frame& frame = m_frames[depth++];
    frame.node = node;
    frame.nextParent = 0;
    gatherParents(m_nodes[node].step, access, &frame.parents);
    m_nodes[node].state = OnPath;
  };
  push(start);
  while (depth > 0) {
    Frame& top = m_frames[depth - 1];
    if (top.nextParent < top.parents.size()) {
      const Atom p = top.parents[top.nextParent++];
      if (p.isWildcard()) continue; // the atoms it stands for are in the list already
      int n = findNode(p);
      if (n < 0) continue; // nothing pending: it will not change
      if (m_nodes[n].state == OnPath) {
        if (!circle && cycle) {
          cycle->append(p);
          for (size_t f = depth; f-- > 0;) {
            const Atom& result = m_nodes[m_frames[f].node].atom;
            if (result.compare(p) == 0) break;
            cycle->append(result);
          }
        }
        circle = true;
      } else if (m_nodes[n].state == NotVisited) {
        push(n); // may move the frames: `top` is not used again in this round
      }
      continue;
    }
    int node = top.node;
    if (out) (*out)[m_outPos++] = m_nodes[node].step;
    m_nodes[node].state = Done;
    if (visited) visited->push_back(node);
    --depth;
  }
  return circle;
}

int RegenStepRepositoryImpl::hasCycleFrom(const Arr<Atom>& atoms,
                                          const ControlledConstDocAccess& access) {
  std::vector<int> visited;
  bool circle = false;
  for (int i = 0; i < atoms.size() && !circle; ++i) {
    int node = findNode(atoms[i]);
    DBG_ASSERT_MSG(node >= 0, "the node is a step of the repository");
    circle = walk(node, access, nullptr, nullptr, &visited);
  }
  resetStates(visited);
  return circle ? 1 : 0;
}

int RegenStepRepositoryImpl::sortSteps(Arr<RegenStep*>* out, const ControlledConstDocAccess& access,
                                       Arr<Atom>* cycle) {
  out->setSize(m_steps.size());
  m_outPos = 0;
  bool circle = false;
  // Walks start from every entry in walking order; a walk may not reallocate the nodes, so
  // the chains can be followed while it runs.
  for (size_t b = 0; b < m_buckets.size() && !circle; ++b)
    for (int n = m_buckets[b]; n >= 0 && !circle; n = m_nodes[n].next)
      if (m_nodes[n].state == NotVisited) circle = walk(n, access, out, cycle, nullptr);
  // After a circle the steps left over follow in walking order.
  forEachNode([&](int n) {
    if (m_nodes[n].state != Done) {
      DBG_ASSERT_MSG(circle, "steps are left over only after a circle");
      (*out)[m_outPos++] = m_nodes[n].step;
    }
  });
  forEachNode([&](int n) { m_nodes[n].state = NotVisited; });
  DBG_ASSERT_MSG(m_outPos == m_steps.size(), "every step is sorted once");
  return circle ? 1 : 0;
}

Err RegenStepRepositoryImpl::getSteps(Arr<RegenStep*>* out, const ControlledConstDocAccess&) {
  forEachNode([&](int n) { out->append(m_nodes[n].step); });
  return ErrSuccess;
}

void RegenStepRepositoryImpl::removeStep(RegenStep* step) {
  if (!step) return;
  int node = findNode(step->getResult());
  if (node < 0 || m_nodes[node].step != step) return;
  const Atom atom = step->getResult();
  eraseNode(atom);
  dropAtom(atom);
  // Removals are mostly of the steps added last (a guess taken back): look from the end.
  for (int i = m_steps.size() - 1; i >= 0; --i) {
    if (m_steps[i] == step) {
      m_steps.removeAt(i);
      break;
    }
  }
  checkCounts();
}

void RegenStepRepositoryImpl::clear() {
  // An emptied repository is a new one: the table starts again from its first size, so the
  // walking order does not depend on earlier regenerations and an empty table costs little.
  m_buckets.assign(kInitialBuckets, -1);
  m_nodes.clear();
  m_freeNodes.clear();
  m_numEntries = 0;
  m_atoms.clear();
  m_atomsKept = false;
  m_steps.clear();
}

} // namespace

RegenStepRepository::NoSteps::NoSteps(RegenStepRepository* repository) : m_repository(repository) {
  if (!m_repository) return;
  m_saved = m_repository->getNoSteps();
  m_repository->setNoSteps(true);
}

RegenStepRepository::NoSteps::~NoSteps() {
  if (m_repository) m_repository->setNoSteps(m_saved);
}

RegenStepRepository* createRegenStepRepository() { return new RegenStepRepositoryImpl; }

RegenStepRepositorySwapper::RegenStepRepositorySwapper(ADocument* doc,
                                                       RegenStepRepository* repository)
    : m_pDoc(doc) {
  m_pSaved =
      m_pDoc->swapRegenStepRepositories(repository ? repository : createRegenStepRepository());
}

RegenStepRepositorySwapper::~RegenStepRepositorySwapper() {
  delete m_pDoc->swapRegenStepRepositories(m_pSaved);
}
