// The image walk. Each class's fields (its stored chain, root first) and post-read steps are
// looked up once and kept in a plan; the walk then goes from field to field by type.
//
// Layout: the fields in dictionary order. Scalars as they lie in memory; text as a header
// (length << 1 | wide) and its characters (one byte each when all are below 0x80); an
// owned object as 0 (none) or 1, its class's address and its fields; an embedded value as
// its fields; a collection as its count and its elements; a reference as 0 (none), the
// ordinal + 1 of an owned object of the model (numbered as they are met), or 0x80000000 |
// index of an object outside. The addresses of the outside objects and their count close
// the image.

#include "tarnel/FieldImage.h"

#include "tarnel/ADDTable.h"
#include "tarnel/FieldType.h"
#include "tarnel/FlatPointerMap.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kOutsideBit = 0x80000000u;

struct ClassPlan {
  std::vector<const ADDEntry*> fields;
  std::vector<std::pair<ADDTable::PostRead, uint32_t>> postReads;
};

const ClassPlan& planOf(const ARuntimeClass& cls) {
  static std::unordered_map<const ARuntimeClass*, std::unique_ptr<ClassPlan>> plans;
  auto found = plans.find(&cls);
  if (found != plans.end()) return *found->second;
  auto plan = std::make_unique<ClassPlan>();
  for (const ARuntimeClass* level : cls.storedChain()) {
    const ADDTable* table = level->table();
    if (!table) continue;
    for (const ADDEntry& entry : table->entries()) plan->fields.push_back(&entry);
    if (ADDTable::PostRead step = table->postReadStep())
      plan->postReads.emplace_back(step, table->version());
  }
  return *plans.emplace(&cls, std::move(plan)).first->second;
}

void runPostReads(const ClassPlan& plan, void* object) {
  for (auto& [step, version] : plan.postReads) step(object, version);
}

} // namespace

class FieldImageWriter {
public:
  FieldImageWriter() { m_out.reserve(256); }

  bool write(const void* root, const ARuntimeClass& cls) {
    body(root, planOf(cls));
    if (!m_ok) return false;
    finish();
    return true;
  }
  FieldImage take(const ARuntimeClass& cls) {
    FieldImage image;
    image.m_cls = &cls;
    image.m_size = static_cast<uint32_t>(m_out.size());
    image.m_bytes.reset(new unsigned char[m_out.size()]);
    std::memcpy(image.m_bytes.get(), m_out.data(), m_out.size());
    return image;
  }
  const std::string& why() const { return m_why; }

private:
  void raw(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    m_out.insert(m_out.end(), b, b + n);
  }
  void u8(uint8_t v) { m_out.push_back(v); }
  void u32(uint32_t v) { raw(&v, 4); }
  void fail(const std::string& why) {
    if (m_ok) m_why = why;
    m_ok = false;
  }

  void body(const void* object, const ClassPlan& plan) {
    for (const ADDEntry* entry : plan.fields) value(entry->type(), entry->address(object));
  }

  void text(const AString& s) {
    const std::wstring& w = s.wstr();
    bool wide = false;
    for (wchar_t c : w)
      if (static_cast<uint32_t>(c) >= 0x80) {
        wide = true;
        break;
      }
    if (w.size() > (UINT32_MAX >> 1)) return fail("text too long");
    u32(static_cast<uint32_t>(w.size() << 1) | (wide ? 1u : 0u));
    if (wide) {
      raw(w.data(), w.size() * sizeof(wchar_t));
    } else {
      for (wchar_t c : w) u8(static_cast<uint8_t>(c));
    }
  }

  void value(const FieldType& t, const void* p) {
    if (!m_ok) return;
    switch (t.kind()) {
    case FieldKind::String: text(*static_cast<const AString*>(p)); break;
    case FieldKind::Object: {
      const auto& ot = static_cast<const ObjectFieldType&>(t);
      body(ot.objectAt(p), planOf(*t.runtimeClass()));
      break;
    }
    case FieldKind::Owned: owned(static_cast<const PointerFieldType&>(t).get(p)); break;
    case FieldKind::Reference: reference(static_cast<const PointerFieldType&>(t).get(p)); break;
    case FieldKind::Sequence: {
      const auto& seq = static_cast<const SequenceFieldType&>(t);
      size_t n = seq.count(p);
      if (n > UINT32_MAX) return fail("collection too large");
      u32(static_cast<uint32_t>(n));
      struct Ctx {
        FieldImageWriter* w;
        const FieldType* e;
        bool set;
      } ctx{this, &seq.elementType(), seq.isSet()};
      seq.forEach(p, {[](void* c, const void* elem) {
                        auto* x = static_cast<Ctx*>(c);
                        size_t before = x->w->m_references;
                        x->w->value(*x->e, elem);
                        // A set element is read apart and then moved into the set: a
                        // reference read into it could not be put right afterwards.
                        if (x->set && x->w->m_references != before)
                          x->w->fail("a set of values that hold references");
                      },
                      &ctx});
      break;
    }
    default: raw(p, static_cast<const ScalarFieldType&>(t).byteSize()); break;
    }
  }

  void owned(const AObject* object) {
    if (!object) {
      u8(0);
      return;
    }
    bool added;
    m_defined.findOrInsert(object, m_nextOrdinal, added);
    if (!added) return fail("an object is owned twice");
    ++m_nextOrdinal;
    u8(1);
    const ARuntimeClass* cls = object->GetRuntimeClass();
    if (!cls->isCreatable()) return fail(std::string("class ") + cls->name() + " cannot be created");
    raw(&cls, sizeof cls);
    body(object, planOf(*cls));
  }

  void reference(const AObject* object) {
    ++m_references;
    if (!object) {
      u32(0);
      return;
    }
    if (const uint32_t* ordinal = m_defined.find(object)) {
      u32(*ordinal + 1);
      return;
    }
    m_pending.push_back({m_out.size(), object});
    u32(0);
  }

  void finish() {
    FlatPointerMap<uint32_t> outsideIndex;
    std::vector<const AObject*> outside;
    for (const Pending& pending : m_pending) {
      uint32_t ref;
      if (const uint32_t* ordinal = m_defined.find(pending.object)) {
        ref = *ordinal + 1;
      } else {
        bool added;
        uint32_t index =
            outsideIndex.findOrInsert(pending.object, static_cast<uint32_t>(outside.size()), added);
        if (added) outside.push_back(pending.object);
        ref = kOutsideBit | index;
      }
      std::memcpy(m_out.data() + pending.at, &ref, 4);
    }
    for (const AObject* object : outside) raw(&object, sizeof object);
    u32(static_cast<uint32_t>(outside.size()));
  }

  struct Pending {
    size_t at;
    const AObject* object;
  };
  std::vector<unsigned char> m_out;
  FlatPointerMap<uint32_t> m_defined;
  uint32_t m_nextOrdinal = 0;
  size_t m_references = 0;
  std::vector<Pending> m_pending;
  bool m_ok = true;
  std::string m_why;
};

namespace {

class FieldImageReader {
public:
  FieldImageReader(const unsigned char* bytes, size_t size) : m_p(bytes) {
    uint32_t outside;
    std::memcpy(&outside, bytes + size - 4, 4);
    m_outsideCount = outside;
    m_outside = bytes + size - 4 - outside * sizeof(const AObject*);
  }

  void read(void* root, const ARuntimeClass& cls) {
    const ClassPlan& plan = planOf(cls);
    body(root, plan);
    runPostReads(plan, root);
    for (const Patch& patch : m_patches) patch.type->set(patch.slot, m_objects[patch.ordinal]);
    for (auto& [object, objectPlan] : m_completed) runPostReads(*objectPlan, object);
  }

private:
  template <class T> T take() {
    T v;
    std::memcpy(&v, m_p, sizeof v);
    m_p += sizeof v;
    return v;
  }

  void body(void* object, const ClassPlan& plan) {
    for (const ADDEntry* entry : plan.fields) value(entry->type(), entry->address(object));
  }

  void value(const FieldType& t, void* p) {
    switch (t.kind()) {
    case FieldKind::String: {
      uint32_t header = take<uint32_t>();
      size_t n = header >> 1;
      std::wstring w(n, L'\0');
      if (header & 1) {
        std::memcpy(w.data(), m_p, n * sizeof(wchar_t));
        m_p += n * sizeof(wchar_t);
      } else {
        for (size_t i = 0; i < n; ++i) w[i] = static_cast<wchar_t>(m_p[i]);
        m_p += n;
      }
      *static_cast<AString*>(p) = AString(std::move(w));
      break;
    }
    case FieldKind::Object: {
      const ClassPlan& plan = planOf(*t.runtimeClass());
      void* object = static_cast<const ObjectFieldType&>(t).objectAt(p);
      body(object, plan);
      runPostReads(plan, object);
      break;
    }
    case FieldKind::Owned: {
      const auto& pt = static_cast<const PointerFieldType&>(t);
      if (take<uint8_t>() == 0) {
        pt.set(p, nullptr);
        break;
      }
      const auto* cls = take<const ARuntimeClass*>();
      AObject* object = cls->CreateObject();
      // In its slot before its fields are read, so that it goes with its owner.
      pt.set(p, object);
      m_objects.push_back(object);
      const ClassPlan& plan = planOf(*cls);
      body(object, plan);
      m_completed.emplace_back(object, &plan);
      break;
    }
    case FieldKind::Reference: {
      const auto& pt = static_cast<const PointerFieldType&>(t);
      uint32_t ref = take<uint32_t>();
      if (ref == 0) {
        pt.set(p, nullptr);
      } else if (ref & kOutsideBit) {
        const AObject* object;
        std::memcpy(&object, m_outside + (ref & ~kOutsideBit) * sizeof object, sizeof object);
        pt.set(p, const_cast<AObject*>(object));
      } else if (ref - 1 < m_objects.size()) {
        pt.set(p, m_objects[ref - 1]);
      } else {
        pt.set(p, nullptr);
        m_patches.push_back({&pt, p, ref - 1});
      }
      break;
    }
    case FieldKind::Sequence: {
      const auto& seq = static_cast<const SequenceFieldType&>(t);
      uint32_t n = take<uint32_t>();
      const FieldType& et = seq.elementType();
      seq.clear(p);
      if (!seq.isSet()) {
        seq.reserve(p, n);
        for (uint32_t i = 0; i < n; ++i) value(et, seq.appendDefault(p));
        break;
      }
      for (uint32_t i = 0; i < n; ++i) {
        void* tmp = et.create();
        value(et, tmp);
        seq.insert(p, tmp);
        et.destroy(tmp);
      }
      break;
    }
    default: {
      size_t n = static_cast<const ScalarFieldType&>(t).byteSize();
      std::memcpy(p, m_p, n);
      m_p += n;
      break;
    }
    }
  }

  struct Patch {
    const PointerFieldType* type;
    void* slot;
    uint32_t ordinal;
  };
  const unsigned char* m_p;
  const unsigned char* m_outside;
  uint32_t m_outsideCount = 0;
  std::vector<AObject*> m_objects;
  std::vector<Patch> m_patches;
  std::vector<std::pair<AObject*, const ClassPlan*>> m_completed;
};

} // namespace

FieldImage FieldImage::capture(const void* root, const ARuntimeClass& cls, std::string* why) {
  if (!cls.table()) {
    if (why) *why = std::string("class ") + cls.name() + " has no data dictionary";
    return FieldImage();
  }
  FieldImageWriter writer;
  if (!writer.write(root, cls)) {
    if (why) *why = writer.why();
    return FieldImage();
  }
  return writer.take(cls);
}

void FieldImage::restore(void* target) const {
  if (!m_cls || m_size == 0) return;
  FieldImageReader(m_bytes.get(), m_size).read(target, *m_cls);
}

size_t FieldImage::heapBytes() const { return m_size; }

bool FieldImage::sameAs(const FieldImage& other) const {
  return m_cls == other.m_cls && m_size == other.m_size &&
         (m_size == 0 || std::memcmp(m_bytes.get(), other.m_bytes.get(), m_size) == 0);
}
