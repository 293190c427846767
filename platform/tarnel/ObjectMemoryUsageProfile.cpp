// The memory profile of an object, made from one walk over its stored fields.

#include "tarnel/ObjectMemoryUsageProfile.h"

#include "tarnel/AObject.h"
#include "tarnel/Hook.h"
#include "tarnel/ModelWalk.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>

// One node of the tree. `children` owns the nodes below in the order their classes were first met,
// and `byClass` points at the same nodes for look-up. Holding them by unique_ptr keeps their
// addresses fixed while the vector grows, which `byClass` and the profiler's stack depend on.
// Bytes are summed in `size` and `total`; `stats` gets its byte figures from finish.
struct ObjectMemoryUsageProfile::Entry {
  std::string name;
  Statistics stats;
  long long size = 0;
  long long total = 0;
  std::vector<std::unique_ptr<Entry>> children;
  std::map<const ARuntimeClass*, Entry*> byClass;
};

namespace {

using Entry = ObjectMemoryUsageProfile::Entry;

int clampToInt(long long v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

// Builds the tree during the walk. The top of m_stack is the node of the object being walked,
// under which the objects found next are filed.
class Profiler : public ModelVisitor {
public:
  explicit Profiler(Entry& root) : m_root(root) {}

  // Every enterObject is followed by its leaveObject, also when it keeps the walk out: an
  // empty owner slot pushes a mark of nothing.
  bool enterObject(const ARuntimeClass& cls, const void* object) override {
    if (!object) {
      m_stack.push_back(nullptr);
      return false;
    }
    // The walk begins by entering the profiled object itself.
    if (m_stack.empty()) {
      // The constructor has already set the root's count and size, so nothing is added here.
      m_stack.push_back(&m_root);
      return true;
    }
    // Never null: the walk stays out of an empty slot, so nothing is entered while its mark is on
    // top.
    Entry* parent = m_stack.back();
    // A reference into the map, so filling `child` also records the new node. Ten objects of one
    // class below the same node share one child with count 10, and what they hold is merged below
    // it.
    Entry*& child = parent->byClass[&cls];
    if (!child) {
      parent->children.push_back(std::make_unique<Entry>());
      child = parent->children.back().get();
      child->name = cls.name() ? cls.name() : "?";
    }
    ++child->stats.count;
    // Classes for which isObject() is false are counted but add no bytes of their own.
    if (cls.isObject()) child->size += static_cast<long long>(cls.size());
    m_stack.push_back(child);
    return true;
  }
  void leaveObject(const ARuntimeClass&, const void*) override {
    if (!m_stack.empty()) m_stack.pop_back();
  }

private:
  Entry& m_root;
  std::vector<Entry*> m_stack;
};

// Sums from the leaves up, so it must run after the walk: a size of 100 with children totalling 40
// and 60 gives 200. Clamping touches only the figures in `stats`; the returned sum stays 64-bit,
// so parents add unclamped values.
long long finish(Entry& e) {
  e.total = e.size;
  for (auto& c : e.children) e.total += finish(*c);
  e.stats.size = clampToInt(e.size);
  e.stats.total = clampToInt(e.total);
  return e.total;
}

const Entry* entry(ObjectMemoryUsageProfile::Node node) { return static_cast<const Entry*>(node); }

// Either output may be null; with a null node both are left untouched.
void tell(const Entry* e, ObjectMemoryUsageProfile::Statistics* stats, AString* name) {
  if (!e) return;
  if (stats) *stats = e->stats;
  if (name) *name = AString(e->name);
}

} // namespace

ObjectMemoryUsageProfile::ObjectMemoryUsageProfile(const void* object, const ARuntimeClass& cls)
    : m_root(std::make_unique<Entry>()) {
  m_root->name = cls.name() ? cls.name() : "?";
  m_root->stats.count = 1;
  m_root->size = static_cast<long long>(cls.size());
  // Without an object the profile is a lone root with count 1 and its class's size.
  if (object) {
    Profiler profiler(*m_root);
    visitModelInMemory(object, cls, profiler);
  }
  finish(*m_root);
}

ObjectMemoryUsageProfile::~ObjectMemoryUsageProfile() = default;

ObjectMemoryUsageProfile::Node ObjectMemoryUsageProfile::getRoot(Statistics* stats,
                                                                 AString* name) const {
  tell(m_root.get(), stats, name);
  return m_root.get();
}

int ObjectMemoryUsageProfile::numChildren(Node node) const {
  return node ? static_cast<int>(entry(node)->children.size()) : 0;
}

ObjectMemoryUsageProfile::Node
ObjectMemoryUsageProfile::getChild(Node node, int index, Statistics* stats, AString* name) const {
  if (!node || index < 0 || index >= numChildren(node)) return nullptr;
  const Entry* child = entry(node)->children[static_cast<size_t>(index)].get();
  tell(child, stats, name);
  return child;
}

// A null node sorts after any other, and equal nodes give false both ways, as std::sort requires.
// getChild does not apply this order.
bool ObjectMemoryUsageProfile::compare(Node a, Node b) {
  const Entry *x = entry(a), *y = entry(b);
  if (!x || !y) return x && !y;
  if (x->total != y->total) return x->total > y->total;
  return x->name < y->name;
}

AString debugMemUsage() {
  // The pages of the whole program and of what is resident.
  std::ifstream statm("/proc/self/statm");
  long long pages = 0, resident = 0;
  AString text;
  if (statm >> pages >> resident) {
    // The figures are in pages, taken as 4 KB each: 250 pages give 1000 KB.
    const long long kb = 4;
    text = AString("memory usage: " + std::to_string(resident * kb) + " KB resident, " +
                   std::to_string(pages * kb) + " KB virtual");
  } else {
    text = AString("memory usage: not known on this system");
  }
  Hook::logDiagnosticMessage(text);
  return text;
}
