#include "tarnel/AObject.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/ObjectBlocks.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace {
// Never destroyed, so that classes stay findable while static objects go away.
std::unordered_map<std::string_view, const ARuntimeClass*>& registry() {
  static auto* classes = new std::unordered_map<std::string_view, const ARuntimeClass*>;
  return *classes;
}
} // namespace

void tarnel_detail::registerClass(const ARuntimeClass& cls) {
  // Two classes under one stored name would make reading pick one at random.
  auto [it, added] = registry().emplace(cls.name(), &cls);
  if (!added && it->second != &cls)
    dbgCrash(__LINE__, __FILE__, "two runtime classes share a name");
}

ARuntimeClass::ARuntimeClass(const char* name, size_t size, Shape shape, Creator create,
                             BaseGetter base, Describer describe, const std::type_info* type,
                             uint32_t traits, Placer place)
    : m_lpszClassName(name), m_nObjectSize(size), m_shape(shape), m_create(create), m_place(place),
      m_base(base), m_describe(describe), m_type(type), m_traits(traits) {
  tarnel_detail::registerClass(*this);
}

ARuntimeClass::~ARuntimeClass() = default;

const ADDTable* ARuntimeClass::table() const {
  if (!m_table && m_describe) m_table = std::make_unique<ADDTable>(m_describe());
  return m_table.get();
}

const std::vector<const ARuntimeClass*>& ARuntimeClass::storedChain() const {
  if (!m_chainBuilt) {
    for (const ARuntimeClass* c = this; c; c = c->base())
      if (c->table()) m_chain.insert(m_chain.begin(), c);
    m_chainBuilt = true;
  }
  return m_chain;
}

bool ARuntimeClass::IsDerivedFrom(const ARuntimeClass* other) const {
  for (const ARuntimeClass* c = this; c; c = c->base())
    if (c == other) return true;
  return false;
}

const ADDEntry* ARuntimeClass::GetFieldDescription(std::string_view field) const {
  for (const ARuntimeClass* c = this; c; c = c->base())
    if (const ADDTable* t = c->table())
      if (const ADDEntry* e = t->find(field)) return e;
  return nullptr;
}

const ARuntimeClass* ARuntimeClass::Find(std::string_view name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

namespace {
// The object of a block whose destructor has just run in this thread. Deleting an object runs
// its destructors and then its class's deallocation with the whole object's address and
// size; by then the object must not be read, so its own destructor leaves word here.
thread_local const AObject* t_leavingBlock = nullptr;
} // namespace

AObject::~AObject() {
  if (m_inBlock) t_leavingBlock = this;
}

void* AObject::operator new(std::size_t size) { return ::operator new(size); }

void AObject::operator delete(void* p, std::size_t size) noexcept {
  auto leaving = reinterpret_cast<uintptr_t>(t_leavingBlock);
  auto start = reinterpret_cast<uintptr_t>(p);
  if (leaving && leaving - start < size) {
    t_leavingBlock = nullptr;
    tarnel_detail::ObjectBlocks::release(p, size);
    return;
  }
  // Unsized: not every compiler declares the sized global deallocation by default.
  ::operator delete(p);
}

const ARuntimeClass* AObject::GetRuntimeClass() const { return &classInfo(); }

bool AObject::IsKindOf(const ARuntimeClass* cls) const {
  return GetRuntimeClass()->IsDerivedFrom(cls);
}

const ARuntimeClass& AObject::classInfo() {
  static const ARuntimeClass c("AObject", sizeof(AObject), ARuntimeClass::Shape::Object, nullptr,
                               nullptr, &AObject::describe);
  return c;
}

ADDTable AObject::describe() { return ADDTable(0); }

ZOLMO_REGISTER_CLASS(AObject)
