// The archive stream.
//
// A stream is the magic "ZOLMOARC", a format number, a root kind, and then the root.
// Classes are described inline the first time they are used: a class reference is an
// index, and the index one past the last known class introduces a new description
// (name, shape, then for each level of the class chain its name, version and fields with
// their names and data types). Objects that are owned get ids in the order the writer
// first meets them, as owner or as reference target, so the reader can check that each
// new id is exactly the next one and that no object is defined twice. References to
// objects not yet read are patched when the whole stream is read; post-read steps of
// owned objects run after that, in the order the objects were completed, so the root's
// step runs last and sees a complete model. Embedded values run theirs at once, since
// they may still move into their container.
//
// Every count and length is checked against what is left of the stream, nesting is
// bounded, and nothing is allocated for data the stream does not hold. The writer holds
// to the same bounds, so that whatever it stores reads back.

#include "tarnel/AArchive.h"

#include "os/SafeFile.h"

#include "tarnel/ADDTable.h"
#include "tarnel/AString.h"
#include "tarnel/FieldType.h"
#include "tarnel/FlatPointerMap.h"
#include "tarnel/ObjectBlocks.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the stream is little-endian");

namespace {

// The level whose stored version tests have replaced, and the version (empty: none).
std::string s_overriddenLevel;
uint32_t s_overriddenVersion = 0;

uint32_t storedVersionOf(const ARuntimeClass& level) {
  if (!s_overriddenLevel.empty() && s_overriddenLevel == level.name()) return s_overriddenVersion;
  return level.table()->version();
}

constexpr char kMagic[8] = {'Z', 'O', 'L', 'M', 'O', 'A', 'R', 'C'};
constexpr uint32_t kFormat = 1;
constexpr uint8_t kRootObject = 1;
constexpr uint8_t kRootValue = 2;
constexpr int kMaxDepth = 200;
constexpr int kMaxTypeDepth = 32;
constexpr uint32_t kMaxLevels = 64;
constexpr uint32_t kMaxEmptyElements = 1u << 16;
// A collection at least this long reserves room for its elements after the first.
constexpr size_t kExpectAfter = 64;
// A stream at least this long places the objects it creates in blocks (ObjectBlocks.h);
// smaller reads, as copies of one element are, allocate each object on its own.
constexpr size_t kBlocksFromBytes = 64 * 1024;

[[noreturn]] void fail(const std::string& what) { throw Archive::Exception(what); }
// Kept out of line and out of the hot paths, so that each check costs a compare and a jump.
[[noreturn, gnu::cold, gnu::noinline]] void fail(const char* what) {
  throw Archive::Exception(what);
}

const std::vector<const ARuntimeClass*>& chainOf(const ARuntimeClass& cls) {
  return cls.storedChain();
}

// ---------------------------------------------------------------------------------------
// Text: wide characters as UTF-8 (lone surrogates pass as three-byte forms, so that every
// wide text the program holds comes back unchanged).

std::wstring decodeUtf8(const unsigned char* p, size_t n) {
  std::wstring out;
  out.reserve(n);
  size_t i = 0;
  // The k-th continuation byte of the character starting at i.
  auto cont = [&](size_t k) {
    if (i + k >= n) fail("truncated character in text");
    unsigned char b = p[i + k];
    if ((b & 0xC0) != 0x80) fail("bad character in text");
    return static_cast<uint32_t>(b & 0x3F);
  };
  while (i < n) {
    unsigned char b = p[i];
    uint32_t c;
    size_t len;
    if (b < 0x80) {
      c = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = ((b & 0x1Fu) << 6) | cont(1);
      len = 2;
      if (c < 0x80) fail("bad character in text");
    } else if ((b & 0xF0) == 0xE0) {
      c = ((b & 0x0Fu) << 12) | (cont(1) << 6) | cont(2);
      len = 3;
      if (c < 0x800) fail("bad character in text");
    } else if ((b & 0xF8) == 0xF0) {
      c = ((b & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
      len = 4;
      if (c < 0x10000 || c >= 0x110000) fail("bad character in text");
    } else {
      fail("bad character in text");
    }
    out.push_back(static_cast<wchar_t>(c));
    i += len;
  }
  return out;
}

// ---------------------------------------------------------------------------------------

} // namespace

// Ids of stored objects. During a store the writer keeps each object's id in the object
// itself (a word in AObject's padding), so that meeting an object again costs a load and
// a compare instead of a look-up in a table of a million addresses. The slot is only
// believed when the writer's own list of objects holds that object under that id, so what
// an earlier store left there does no harm. One writer at a time may use the slots; a
// second one (in another thread) keeps its ids in a hash map instead.
struct tarnel_detail::ArchiveSlot {
  static uint32_t& of(const AObject* object) { return object->m_archiveSlot; }
};

namespace {

static_assert(sizeof(AObject) == 2 * sizeof(void*), "the archive slot costs objects no room");

std::atomic<bool> s_slotsTaken{false};

// The output is written straight into the string that store() hands back. The string is
// lengthened a block at a time (its capacity grows geometrically), and a collection of
// many values reserves room for all of them once the first is written, so that a large
// model is neither copied as it grows nor touched twice. Bounds are checked inline before
// each write.
class OutBuffer {
public:
  OutBuffer() = default;
  OutBuffer(const OutBuffer&) = delete;
  OutBuffer& operator=(const OutBuffer&) = delete;

  /// Makes room for `n` more bytes; cur() stays valid up to cur() + n.
  void room(size_t n) {
    if (static_cast<size_t>(m_end - m_cur) < n) grow(n);
  }
  /// A hint that about `n` more bytes will follow: reserves them without touching them.
  void expect(size_t n) {
    n = std::min(n, kMaxExpected);
    size_t used = size();
    if (m_s.capacity() - used >= n) return;
    m_s.reserve(used + n);
    rebase(used);
    adviseLargePages();
  }
  char*& cur() { return m_cur; }
  size_t size() const { return static_cast<size_t>(m_cur - m_s.data()); }
  std::string_view view() const { return {m_s.data(), size()}; }
  std::string take() {
    m_s.resize(size());
    std::string out = std::move(m_s);
    m_s = std::string();
    rebase(0);
    return out;
  }

  void u8(uint8_t v) {
    room(1);
    *m_cur++ = static_cast<char>(v);
  }
  void u32(uint32_t v) {
    room(4);
    std::memcpy(m_cur, &v, 4);
    m_cur += 4;
  }
  void raw(const void* p, size_t n) {
    room(n);
    std::memcpy(m_cur, p, n);
    m_cur += n;
  }

private:
  static constexpr size_t kFirstBlock = 256;
  static constexpr size_t kBlock = 16 * 1024;
  static constexpr size_t kMaxExpected = size_t(1) << 28;

  void grow(size_t n) {
    // Small outputs (copies of one element) stay small; larger ones grow a block at a
    // time, the string's capacity doubling underneath.
    size_t used = size();
    m_s.resize(used + std::max(n, std::clamp(used, kFirstBlock, kBlock)));
    rebase(used);
  }
  /// A large output is backed by large pages where the system offers them on request:
  /// far fewer page faults while it fills.
  void adviseLargePages() {
#ifdef MADV_HUGEPAGE
    constexpr size_t kLarge = size_t(4) << 20;
    if (m_s.capacity() < kLarge) return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    auto begin = reinterpret_cast<uintptr_t>(m_s.data());
    uintptr_t end = begin + m_s.capacity();
    begin = (begin + page - 1) & ~(page - 1);
    end &= ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
  }
  void rebase(size_t used) {
    m_cur = m_s.data() + used;
    m_end = m_s.data() + m_s.size();
  }

  std::string m_s;
  char* m_cur = m_s.data();
  char* m_end = m_s.data();
};

// What the writer needs of a field type, taken out once: the kind and, for numbers, the
// size in the stream.
struct TypeStep {
  const FieldType* type;
  FieldKind kind;
  uint8_t bytes;
};
TypeStep typeStepOf(const FieldType& t) {
  uint8_t bytes = 0;
  if (t.kind() < FieldKind::String)
    bytes = static_cast<uint8_t>(static_cast<const ScalarFieldType&>(t).byteSize());
  return {&t, t.kind(), bytes};
}

class Writer {
public:
  Writer(const FieldFilter* skip, bool allowOutside)
      : m_skip(skip), m_allowOutside(allowOutside),
        m_useSlots(!s_slotsTaken.exchange(true, std::memory_order_acquire)) {
    m_out.raw(kMagic, sizeof kMagic);
    m_out.u32(kFormat);
  }
  ~Writer() { releaseSlots(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void root(const AObject& object) {
    m_out.u8(kRootObject);
    owned(&object, 0);
    finish();
  }
  void rootValue(const void* object, const ARuntimeClass& cls) {
    m_out.u8(kRootValue);
    uint32_t id = classRef(cls);
    body(object, *m_plans[id], 0);
    finish();
  }

  std::string take() { return m_out.take(); }
  std::string_view bytes() const { return m_out.view(); }
  /// Ids of objects referenced but never stored, with the objects.
  const std::vector<std::pair<uint32_t, const AObject*>>& outside() const { return m_outside; }

private:
  /// The fields of a class chain that this writer stores, in stored order. A field lies
  /// at the same distance from its object in every object of the class (the accessors
  /// only cast and take a member), so the distances are taken from the first object met.
  struct FieldStep {
    const ADDEntry* entry;
    TypeStep type;
    ptrdiff_t offset = 0;
  };
  struct ClassPlan {
    std::vector<FieldStep> fields;
    bool offsetsKnown = false;
  };

  void u8(uint8_t v) { m_out.u8(v); }
  void u32(uint32_t v) { m_out.u32(v); }
  void name(const char* s) {
    size_t n = std::strlen(s);
    u32(static_cast<uint32_t>(n));
    m_out.raw(s, n);
  }
  void count(size_t n) {
    if (n > UINT32_MAX) fail("a collection is too large to store");
    u32(static_cast<uint32_t>(n));
  }

  bool skipped(const ADDEntry& e) const { return m_skip && *m_skip && (*m_skip)(e); }

  uint32_t classRef(const ARuntimeClass& cls) {
    if (&cls == m_lastClass) {
      u32(m_lastId + 1);
      return m_lastId;
    }
    bool added;
    uint32_t id = m_classes.findOrInsert(&cls, static_cast<uint32_t>(m_classes.size()), added);
    u32(id + 1);
    if (added) describe(cls, id);
    m_lastClass = &cls;
    m_lastId = id;
    return id;
  }

  void describe(const ARuntimeClass& cls, uint32_t id) {
    if (m_plans.size() <= id) m_plans.resize(id + 1);
    m_plans[id] = std::make_unique<ClassPlan>();
    ClassPlan& plan = *m_plans[id];
    name(cls.name());
    u8(static_cast<uint8_t>(cls.shape()));
    const std::vector<const ARuntimeClass*>& chain = chainOf(cls);
    if (chain.size() > kMaxLevels)
      fail(std::string("class ") + cls.name() + " has too many levels to store");
    u32(static_cast<uint32_t>(chain.size()));
    size_t entries = 0;
    for (const ARuntimeClass* level : chain) entries += level->table()->entries().size();
    plan.fields.reserve(entries);
    for (const ARuntimeClass* level : chain) {
      const ADDTable& t = *level->table();
      name(level->name());
      u32(storedVersionOf(*level));
      uint32_t n = 0;
      for (const ADDEntry& e : t.entries()) n += skipped(e) ? 0 : 1;
      u32(n);
      for (const ADDEntry& e : t.entries()) {
        if (skipped(e)) continue;
        name(e.name());
        type(e.type(), 0);
        plan.fields.push_back({&e, typeStepOf(e.type())});
      }
    }
  }

  /// The plan of a class already described (embedded values).
  const ClassPlan& planOf(const ARuntimeClass& cls) {
    if (&cls != m_lastClass) {
      const uint32_t* id = m_classes.find(&cls);
      if (!id || !m_plans[*id])
        fail(std::string("class ") + cls.name() + " is stored before it is described");
      m_lastClass = &cls;
      m_lastId = *id;
    }
    return *m_plans[m_lastId];
  }

  void type(const FieldType& t, int depth) {
    if (depth > kMaxTypeDepth) fail("field types nest too deeply to store");
    u8(static_cast<uint8_t>(t.kind()));
    if (t.kind() == FieldKind::Object) {
      classRef(*t.runtimeClass());
    } else if (t.kind() == FieldKind::Sequence) {
      const auto& seq = static_cast<const SequenceFieldType&>(t);
      u8(seq.isSet() ? 1 : 0);
      type(seq.elementType(), depth + 1);
    }
  }

  /// The fewest bytes a value of `t` takes in the stream, as the reader reckons it.
  size_t minSize(const FieldType& t) {
    switch (t.kind()) {
    case FieldKind::Bool:
    case FieldKind::Int8:
    case FieldKind::UInt8: return 1;
    case FieldKind::Int16:
    case FieldKind::UInt16: return 2;
    case FieldKind::Int64:
    case FieldKind::UInt64:
    case FieldKind::Double: return 8;
    case FieldKind::Object: {
      const ARuntimeClass* cls = t.runtimeClass();
      auto it = m_minSizes.find(cls);
      if (it != m_minSizes.end()) return it->second;
      size_t n = 0;
      for (const ARuntimeClass* level : chainOf(*cls))
        for (const ADDEntry& e : level->table()->entries())
          if (!skipped(e)) n += minSize(e.type());
      m_minSizes.emplace(cls, n);
      return n;
    }
    default: return 4;
    }
  }

  // Nesting is counted as the reader counts it: one step into an embedded or owned
  // object and into each element of a collection.
  void body(const void* object, const ClassPlan& plan, int depth) {
    if (depth > kMaxDepth) fail("the model nests too deeply to store");
    if (!plan.offsetsKnown) learnOffsets(object, const_cast<ClassPlan&>(plan));
    const char* base = static_cast<const char*>(object);
    for (const FieldStep& f : plan.fields) value(f.type, base + f.offset, depth);
  }
  static void learnOffsets(const void* object, ClassPlan& plan) {
    for (FieldStep& f : plan.fields)
      f.offset =
          static_cast<const char*>(f.entry->address(object)) - static_cast<const char*>(object);
    plan.offsetsKnown = true;
  }

  static size_t utf8Length(const std::wstring& w) {
    size_t n = 0;
    for (wchar_t wc : w) {
      auto c = static_cast<uint32_t>(wc);
      n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    return n;
  }

  void text(const std::wstring& w) {
    // Room for four bytes a character, or for a long text its exact length; the count
    // goes in front once it is known.
    constexpr size_t kLongText = size_t(1) << 16;
    size_t bound = 4 * w.size();
    if (w.size() > kLongText) {
      bound = utf8Length(w);
      if (bound > UINT32_MAX) fail("a collection is too large to store");
    }
    m_out.room(4 + bound);
    char*& out = m_out.cur();
    char* start = out;
    out += 4;
    for (wchar_t wc : w) {
      auto c = static_cast<uint32_t>(wc);
      if (c < 0x80) {
        *out++ = static_cast<char>(c);
      } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        // Lone surrogates pass as three-byte forms, so that every text comes back as it was.
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x110000) {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        fail("text holds a character outside the code space");
      }
    }
    auto n = static_cast<uint32_t>(out - start - 4);
    std::memcpy(start, &n, 4);
  }

  void scalar(const void* p, uint8_t bytes) {
    m_out.room(8);
    char*& out = m_out.cur();
    switch (bytes) {
    case 1: std::memcpy(out, p, 1); break;
    case 2: std::memcpy(out, p, 2); break;
    case 4: std::memcpy(out, p, 4); break;
    default: std::memcpy(out, p, 8); break;
    }
    out += bytes;
  }

  void value(const TypeStep& t, const void* p, int depth) {
    switch (t.kind) {
    case FieldKind::String: text(static_cast<const AString*>(p)->wstr()); break;
    case FieldKind::Object: {
      const auto& ot = static_cast<const ObjectFieldType&>(*t.type);
      body(ot.objectAt(p), planOf(*t.type->runtimeClass()), depth + 1);
      break;
    }
    case FieldKind::Owned:
      owned(static_cast<const PointerFieldType&>(*t.type).get(p), depth + 1);
      break;
    case FieldKind::Reference:
      reference(static_cast<const PointerFieldType&>(*t.type).get(p));
      break;
    case FieldKind::Sequence: {
      const auto& seq = static_cast<const SequenceFieldType&>(*t.type);
      const size_t n = seq.count(p);
      if (n > kMaxEmptyElements && minSize(seq.elementType()) == 0)
        fail("a collection of empty values is too long to store");
      count(n);
      // Once the first element is written, room for the others is reserved after its size.
      struct Ctx {
        Writer* w;
        TypeStep e;
        int depth;
        size_t left;
        size_t start;
      } ctx{this, typeStepOf(seq.elementType()), depth + 1, n, m_out.size()};
      seq.forEach(p,
                  {[](void* c, const void* elem) {
                     auto* x = static_cast<Ctx*>(c);
                     x->w->value(x->e, elem, x->depth);
                     --x->left;
                     if (x->start == SIZE_MAX) return;
                     if (x->left >= kExpectAfter) {
                       size_t first = x->w->m_out.size() - x->start;
                       x->w->m_out.expect(first > SIZE_MAX / x->left ? SIZE_MAX : first * x->left);
                     }
                     x->start = SIZE_MAX;
                   },
                   &ctx});
      break;
    }
    default: scalar(p, t.bytes); break;
    }
  }

  /// The id of `object`, given it the first time the writer meets it.
  uint32_t idOf(const AObject* object) {
    const auto next = static_cast<uint32_t>(m_objects.size());
    if (m_useSlots) {
      uint32_t& slot = tarnel_detail::ArchiveSlot::of(object);
      if (slot < next && m_objects[slot] == object) return slot;
      slot = next;
    } else {
      bool added;
      uint32_t id = m_ids.findOrInsert(object, next, added);
      if (!added) return id;
    }
    m_defined.push_back(false);
    m_objects.push_back(object);
    return next;
  }

  void owned(const AObject* object, int depth) {
    if (!object) {
      u32(0);
      return;
    }
    const ARuntimeClass& cls = *object->GetRuntimeClass();
    const ClassPlan& plan = *m_plans[classRef(cls)];
    uint32_t id = idOf(object);
    if (m_defined[id]) fail(std::string("an object of class ") + cls.name() + " is owned twice");
    m_defined[id] = true;
    u32(id);
    body(object, plan, depth);
  }

  void reference(const AObject* object) { u32(object ? idOf(object) + 1 : 0); }

  void releaseSlots() {
    if (m_useSlots) s_slotsTaken.store(false, std::memory_order_release);
    m_useSlots = false;
  }

  void finish() {
    // Every object has its id now; post-read steps of a copy may store again.
    releaseSlots();
    for (uint32_t id = 0; id < m_defined.size(); ++id) {
      if (m_defined[id]) continue;
      if (!m_allowOutside)
        fail(std::string("a reference leads to an object of class ") +
             m_objects[id]->GetRuntimeClass()->name() + " outside the stored model");
      m_outside.emplace_back(id, m_objects[id]);
    }
  }

  OutBuffer m_out;
  const FieldFilter* m_skip;
  bool m_allowOutside;
  bool m_useSlots;
  FlatPointerMap<uint32_t> m_classes;
  std::vector<std::unique_ptr<ClassPlan>> m_plans; ///< by class id
  const ARuntimeClass* m_lastClass = nullptr;
  uint32_t m_lastId = 0;
  std::unordered_map<const ARuntimeClass*, size_t> m_minSizes;
  FlatPointerMap<uint32_t> m_ids;
  std::vector<uint8_t> m_defined;
  std::vector<const AObject*> m_objects;
  std::vector<std::pair<uint32_t, const AObject*>> m_outside;
};

// ---------------------------------------------------------------------------------------

struct StoredType {
  FieldKind kind{};
  uint32_t cls = 0; ///< Object: index of the stored class
  bool isSet = false;
  std::unique_ptr<StoredType> element;
  size_t minSize = 0; ///< fewest bytes a value of this type takes in the stream
};

struct StoredField {
  std::string name;
  StoredType type;
  const ADDEntry* entry = nullptr; ///< read into this field
  const ADDEntry* old = nullptr;   ///< or read and converted through this old field
};

struct StoredLevel {
  std::string name;
  uint32_t version = 0;
  const ARuntimeClass* cls = nullptr; ///< the matching level of the class known here
  std::vector<StoredField> fields;
};

/// How one stored field is read. Numbers without a domain or limits, truth values and
/// texts are read in place; everything else goes through the general reader.
enum class ReadOp : uint8_t {
  Copy1,
  Copy2,
  Copy4,
  Copy8,
  CopyRun, ///< numbers stored one after another that also lie one after another in the object
  Bool,
  String,
  Reference,
  Field,
  OldField
};

struct ReadStep {
  ReadOp op;
  uint32_t bytes = 0; ///< CopyRun: the bytes of the run
  const StoredField* field;
  const StoredLevel* level;
  /// Where the field lies from the object (as for the writer, the same in every object of
  /// the class; learnt from the first object read).
  ptrdiff_t offset = 0;
  /// The fewest bytes the fields after this one take.
  size_t after = 0;
};

struct StoredClass {
  std::string name;
  ARuntimeClass::Shape shape{};
  const ARuntimeClass* cls = nullptr; ///< null when this program does not know the class
  std::vector<StoredLevel> levels;
  size_t minSize = 0;
  bool complete = false;
  bool hasPostRead = false; ///< some level has a post-read step
  std::vector<ReadStep> steps;
  bool offsetsKnown = false;
  /// The last class an owned object of this class was checked to derive from.
  const ARuntimeClass* derivesFrom = nullptr;
  /// The runtime class its objects report, learnt from the first one created.
  const ARuntimeClass* runtimeClass = nullptr;
};

ReadOp readOpOf(const StoredField& f) {
  if (!f.entry) return ReadOp::OldField;
  if (f.entry->isLimited()) return ReadOp::Field;
  switch (f.type.kind) {
  case FieldKind::Bool: return ReadOp::Bool;
  case FieldKind::String: return ReadOp::String;
  case FieldKind::Reference: return ReadOp::Reference;
  case FieldKind::Object:
  case FieldKind::Owned:
  case FieldKind::Sequence: return ReadOp::Field;
  default: break;
  }
  const auto& st = static_cast<const ScalarFieldType&>(f.entry->type());
  if (st.domain()) return ReadOp::Field;
  switch (st.byteSize()) {
  case 1: return ReadOp::Copy1;
  case 2: return ReadOp::Copy2;
  case 4: return ReadOp::Copy4;
  case 8: return ReadOp::Copy8;
  default: return ReadOp::Field;
  }
}

} // namespace

struct tarnel_detail::StringText {
  static std::wstring& of(AString& s) { return s.m_text; }
};

namespace {

/// Text of `n` bytes of UTF-8 at `p`, most often plain ASCII.
std::wstring textOf(const unsigned char* p, size_t n) {
  // Most texts are ASCII: widened in the same pass that tells.
  std::wstring text(n, L'\0');
  wchar_t* out = text.data();
  unsigned char any = 0;
  for (size_t i = 0; i < n; ++i) {
    any |= p[i];
    out[i] = static_cast<wchar_t>(p[i]);
  }
  if (any < 0x80) return text;
  return decodeUtf8(p, n);
}

/// Sets `target` to the text of `n` bytes of UTF-8 at `p`: moved straight into the string it
/// holds.
void readText(AString& target, const unsigned char* p, size_t n) {
  tarnel_detail::StringText::of(target) = textOf(p, n);
}

class Reader {
public:
  Reader(std::string_view bytes, const std::vector<std::pair<uint32_t, const AObject*>>* outside,
         const OutsidePointerMap* replacements, OutsidePointerMap* report)
      : m_p(reinterpret_cast<const unsigned char*>(bytes.data())), m_end(m_p + bytes.size()),
        m_outside(outside), m_replacements(replacements), m_report(report),
        m_useBlocks(bytes.size() >= kBlocksFromBytes) {
    if (bytes.size() < sizeof kMagic + 4 || std::memcmp(m_p, kMagic, sizeof kMagic) != 0)
      fail("not an archive stream");
    m_p += sizeof kMagic;
    uint32_t format = u32();
    if (format != kFormat) fail("archive format " + std::to_string(format) + " is not known");
  }

  Owner<AObject> root(const ARuntimeClass* expected) {
    if (u8() != kRootObject) fail("the archive holds no object");
    Owner<AObject> result;
    ownedInto(nullptr, &result, expected ? expected : &AObject::classInfo());
    if (!result) fail("the archive holds no object");
    finish();
    return result;
  }

  void rootValue(void* object, const ARuntimeClass& cls) {
    if (u8() != kRootValue) fail("the archive holds no value");
    uint32_t ci = classRef();
    const StoredClass& sc = *m_classes[ci];
    if (sc.cls != &cls) fail("the archive holds a " + sc.name + ", not a " + cls.name());
    body(sc, object, 0);
    postReadNow(sc, object);
    finish();
  }

private:
  // --- raw input ---------------------------------------------------------------------
  size_t left() const { return static_cast<size_t>(m_end - m_p); }
  void need(size_t n) const {
    if (left() < n) fail("the archive stream ends too early");
  }
  uint8_t u8() {
    need(1);
    return *m_p++;
  }
  uint32_t u32() {
    need(4);
    uint32_t v;
    std::memcpy(&v, m_p, 4);
    m_p += 4;
    return v;
  }
  std::string name() {
    uint32_t n = u32();
    need(n);
    std::string s(reinterpret_cast<const char*>(m_p), n);
    m_p += n;
    return s;
  }

  // --- class descriptions --------------------------------------------------------------
  uint32_t classRef() { return classRef(u32()); }
  /// The class that the reference `ref` (just read) names, read first when it is new.
  uint32_t classRef(uint32_t ref) {
    if (ref == 0) fail("a class reference is missing");
    uint32_t id = ref - 1;
    if (id < m_classes.size()) [[likely]] {
      if (!m_classes[id]->complete) fail("a class contains itself");
      return id;
    }
    return newClass(id);
  }
  // Kept out of line, so that a known class costs its reference a compare and a load.
  [[gnu::noinline]] uint32_t newClass(uint32_t id) {
    if (id != m_classes.size()) fail("a class reference is out of range");
    m_classes.push_back(std::make_unique<StoredClass>());
    StoredClass& sc = *m_classes.back();
    sc.name = name();
    uint8_t shape = u8();
    if (shape > static_cast<uint8_t>(ARuntimeClass::Shape::Leaf)) fail("bad class shape");
    sc.shape = static_cast<ARuntimeClass::Shape>(shape);
    // Data this program does not know is refused, never skipped: a class, a level of a
    // class or a field it cannot place would otherwise be dropped without a word, and a
    // damaged name reads as just such an unknown one.
    sc.cls = ARuntimeClass::Find(sc.name);
    if (!sc.cls) fail("class " + sc.name + " is not known");
    if (sc.cls->shape() != sc.shape) fail("class " + sc.name + " is stored in another shape");
    const std::vector<const ARuntimeClass*>& chain = chainOf(*sc.cls);

    uint32_t levels = u32();
    if (levels > kMaxLevels) fail("too many class levels");
    sc.levels.resize(levels);
    size_t nextLevel = 0;
    for (StoredLevel& level : sc.levels) {
      level.name = name();
      level.version = u32();
      // Levels come in the order of the class chain, each at most once.
      while (nextLevel < chain.size() && level.name != chain[nextLevel]->name()) ++nextLevel;
      if (nextLevel == chain.size())
        fail("class " + sc.name + " has no level " + level.name + " in this program");
      level.cls = chain[nextLevel++];
      uint32_t known = level.cls->table()->version();
      if (level.version > known)
        fail("class " + level.name + " is stored with data version " +
             std::to_string(level.version) + ", newer than this program's " +
             std::to_string(known));
      uint32_t fields = u32();
      if (fields > left() / 5) fail("too many fields in a class");
      level.fields.resize(fields);
      for (StoredField& f : level.fields) {
        f.name = name();
        storedType(f.type, 0);
        sc.minSize += f.type.minSize;
        match(*level.cls, sc, f);
      }
      if (level.cls->table()->postReadStep()) sc.hasPostRead = true;
    }
    planReading(sc);
    sc.complete = true;
    return id;
  }

  static void planReading(StoredClass& sc) {
    size_t fields = 0;
    for (const StoredLevel& level : sc.levels) fields += level.fields.size();
    sc.steps.reserve(fields);
    for (const StoredLevel& level : sc.levels)
      for (const StoredField& f : level.fields) sc.steps.push_back({readOpOf(f), 0, &f, &level});
    size_t after = 0;
    for (auto it = sc.steps.rbegin(); it != sc.steps.rend(); ++it) {
      it->after = after;
      after += it->field->type.minSize;
    }
  }

  static void learnOffsets(StoredClass& sc, void* object) {
    for (ReadStep& step : sc.steps)
      if (step.field->entry)
        step.offset =
            static_cast<char*>(step.field->entry->address(object)) - static_cast<char*>(object);
    joinCopies(sc.steps);
    sc.offsetsKnown = true;
  }

  static size_t copyBytes(ReadOp op) {
    switch (op) {
    case ReadOp::Copy1: return 1;
    case ReadOp::Copy2: return 2;
    case ReadOp::Copy4: return 4;
    case ReadOp::Copy8: return 8;
    default: return 0;
    }
  }

  /// Numbers copied one after another into fields that lie one after another (as the
  /// fields of a class most often are described in the order they are declared) are read
  /// with one copy.
  static void joinCopies(std::vector<ReadStep>& steps) {
    std::vector<ReadStep> joined;
    joined.reserve(steps.size());
    for (const ReadStep& step : steps) {
      size_t bytes = copyBytes(step.op);
      if (bytes && !joined.empty()) {
        ReadStep& run = joined.back();
        size_t runBytes = run.op == ReadOp::CopyRun ? run.bytes : copyBytes(run.op);
        if (runBytes && run.offset + static_cast<ptrdiff_t>(runBytes) == step.offset) {
          run.op = ReadOp::CopyRun;
          run.bytes = static_cast<uint32_t>(runBytes + bytes);
          run.after = step.after;
          continue;
        }
      }
      joined.push_back(step);
    }
    steps = std::move(joined);
  }

  void storedType(StoredType& t, int depth) {
    if (depth > kMaxTypeDepth) fail("field types nest too deeply");
    uint8_t kind = u8();
    if (kind < static_cast<uint8_t>(FieldKind::Bool) ||
        kind > static_cast<uint8_t>(FieldKind::Sequence))
      fail("bad field type");
    t.kind = static_cast<FieldKind>(kind);
    switch (t.kind) {
    case FieldKind::Bool:
    case FieldKind::Int8:
    case FieldKind::UInt8: t.minSize = 1; break;
    case FieldKind::Int16:
    case FieldKind::UInt16: t.minSize = 2; break;
    case FieldKind::Int32:
    case FieldKind::UInt32:
    case FieldKind::Float:
    case FieldKind::String:
    case FieldKind::Owned:
    case FieldKind::Reference: t.minSize = 4; break;
    case FieldKind::Int64:
    case FieldKind::UInt64:
    case FieldKind::Double: t.minSize = 8; break;
    case FieldKind::Object:
      t.cls = classRef();
      if (m_classes[t.cls]->shape == ARuntimeClass::Shape::Leaf) fail("bad embedded class");
      t.minSize = m_classes[t.cls]->minSize;
      break;
    case FieldKind::Sequence:
      t.isSet = u8() != 0;
      t.element = std::make_unique<StoredType>();
      storedType(*t.element, depth + 1);
      t.minSize = 4;
      break;
    }
  }

  bool compatible(const FieldType& t, const StoredType& s) const {
    if (t.kind() != s.kind) return false;
    if (s.kind == FieldKind::Object) return m_classes[s.cls]->cls == t.runtimeClass();
    if (s.kind == FieldKind::Sequence)
      return compatible(static_cast<const SequenceFieldType&>(t).elementType(), *s.element);
    return true;
  }

  void match(const ARuntimeClass& level, const StoredClass& sc, StoredField& f) {
    const ADDTable& table = *level.table();
    const ADDEntry* entry = table.find(f.name);
    if (entry && compatible(entry->type(), f.type)) {
      f.entry = entry;
      return;
    }
    const ADDEntry* old = table.findOld(f.name);
    if (old && compatible(old->type(), f.type)) {
      f.old = old;
      return;
    }
    if (entry)
      fail("field " + f.name + " of class " + sc.name + " is stored as " +
           fieldKindName(f.type.kind) + ", but it is " + fieldKindName(entry->type().kind()) +
           " here");
    fail("field " + f.name + " of class " + level.name() + " is not known");
  }

  // --- values --------------------------------------------------------------------------
  // The stream must hold the fewest bytes of the whole object before any field is read;
  // fields of a fixed size are then read without a check of their own, and after each
  // field of a variable size the bytes of the fields that follow are checked again.
  void body(const StoredClass& sc, void* object, int depth) {
    if (depth > kMaxDepth) fail("the model nests too deeply");
    need(sc.minSize);
    if (!sc.offsetsKnown) learnOffsets(const_cast<StoredClass&>(sc), object);
    char* base = static_cast<char*>(object);
    for (const ReadStep& step : sc.steps) {
      char* field = base + step.offset;
      switch (step.op) {
      case ReadOp::Copy1: copyIn<1>(field); break;
      case ReadOp::Copy2: copyIn<2>(field); break;
      case ReadOp::Copy4: copyIn<4>(field); break;
      case ReadOp::Copy8: copyIn<8>(field); break;
      case ReadOp::CopyRun: copyRun(field, step.bytes); break;
      case ReadOp::Bool: {
        uint8_t b = *m_p++;
        if (b > 1) fail("bad truth value");
        *reinterpret_cast<bool*>(field) = b != 0;
        break;
      }
      case ReadOp::String: {
        uint32_t n;
        std::memcpy(&n, m_p, 4);
        m_p += 4;
        need(size_t(n) + step.after);
        readText(*reinterpret_cast<AString*>(field), m_p, n);
        m_p += n;
        break;
      }
      case ReadOp::Reference:
        reference(static_cast<const PointerFieldType&>(step.field->entry->type()), field);
        need(step.after);
        break;
      case ReadOp::Field: {
        const ADDEntry& entry = *step.field->entry;
        value(entry.type(), step.field->type, field, depth);
        if (entry.isLimited()) checkLimits(entry, *step.level, field);
        need(step.after);
        break;
      }
      case ReadOp::OldField: oldField(step, object, depth); break;
      }
    }
  }

  // Kept out of line, so that the reading of current fields needs no room for it.
  [[gnu::noinline]] void oldField(const ReadStep& step, void* object, int depth) {
    const ADDEntry& old = *step.field->old;
    const FieldType& t = old.type();
    std::unique_ptr<void, std::function<void(void*)>> tmp(t.create(),
                                                          [&t](void* v) { t.destroy(v); });
    size_t patches = m_patches.size();
    ++m_inTemporary;
    value(t, step.field->type, tmp.get(), depth);
    --m_inTemporary;
    old.convert(object, tmp.get());
    dropPatchesInside(patches, tmp.get(), t.valueSize());
    need(step.after);
  }

  template <size_t N> void copyIn(void* field) {
    std::memcpy(field, m_p, N);
    m_p += N;
  }
  // A run of 8 to 16 bytes, the most common, is two copies of 8 that may overlap.
  void copyRun(char* field, size_t n) {
    if (n >= 8 && n <= 16) {
      std::memcpy(field, m_p, 8);
      std::memcpy(field + n - 8, m_p + n - 8, 8);
    } else {
      std::memcpy(field, m_p, n);
    }
    m_p += n;
  }

  static void checkLimits(const ADDEntry& entry, const StoredLevel& level, const void* field) {
    int64_t v = static_cast<const ScalarFieldType&>(entry.type()).integerAt(field);
    if (!entry.allows(v))
      fail("field " + std::string(entry.name()) + " of class " + level.name + " holds " +
           std::to_string(v) + ", outside " + std::to_string(entry.minimum()) + " to " +
           std::to_string(entry.maximum()));
  }

  void postReadNow(const StoredClass& sc, void* object) {
    for (const StoredLevel& level : sc.levels)
      if (level.cls)
        if (auto step = level.cls->table()->postReadStep()) step(object, level.version);
  }

  void value(const FieldType& t, const StoredType& s, void* p, int depth) {
    switch (s.kind) {
    case FieldKind::Bool: {
      uint8_t b = u8();
      if (b > 1) fail("bad truth value");
      *static_cast<bool*>(p) = b != 0;
      break;
    }
    case FieldKind::String: {
      uint32_t n = u32();
      need(n);
      readText(*static_cast<AString*>(p), m_p, n);
      m_p += n;
      break;
    }
    case FieldKind::Object: {
      const StoredClass& sc = *m_classes[s.cls];
      void* object = static_cast<const ObjectFieldType&>(t).objectAt(p);
      body(sc, object, depth + 1);
      postReadNow(sc, object);
      break;
    }
    case FieldKind::Owned: {
      const auto& pt = static_cast<const PointerFieldType&>(t);
      ownedInto(&pt, p, pt.runtimeClass(), depth + 1);
      break;
    }
    case FieldKind::Reference: reference(static_cast<const PointerFieldType&>(t), p); break;
    case FieldKind::Sequence:
      sequence(static_cast<const SequenceFieldType&>(t), s, p, depth);
      break;
    default: {
      const auto& st = static_cast<const ScalarFieldType&>(t);
      size_t n = st.byteSize();
      need(n);
      std::memcpy(p, m_p, n);
      m_p += n;
      if (st.domain() && !st.domain()(st.integerAt(p)))
        fail("a stored value " + std::to_string(st.integerAt(p)) +
             " is not one of the values its field may take");
      break;
    }
    }
  }

  uint32_t elementCount(const StoredType& s) {
    uint32_t n = u32();
    size_t min = s.element->minSize;
    size_t bytes = 0;
    if (min ? __builtin_mul_overflow(size_t(n), min, &bytes) || bytes > left()
            : n > kMaxEmptyElements)
      fail("a collection is longer than the stream");
    return n;
  }

  void sequence(const SequenceFieldType& t, const StoredType& s, void* p, int depth) {
    uint32_t n = elementCount(s);
    const FieldType& et = t.elementType();
    t.clear(p);
    if (!t.isSet()) {
      t.reserve(p, n);
      if (s.element->kind == FieldKind::Owned) {
        // The most common collection, an array of owned objects, without a dispatch a value.
        const auto& pt = static_cast<const PointerFieldType&>(et);
        const ARuntimeClass* expected = pt.runtimeClass();
        for (uint32_t i = 0; i < n; ++i) ownedInto(&pt, t.appendDefault(p), expected, depth + 2);
        return;
      }
      for (uint32_t i = 0; i < n; ++i) value(et, *s.element, t.appendDefault(p), depth + 1);
      return;
    }
    for (uint32_t i = 0; i < n; ++i) {
      std::unique_ptr<void, std::function<void(void*)>> tmp(et.create(),
                                                            [&et](void* v) { et.destroy(v); });
      size_t patches = m_patches.size();
      ++m_inTemporary;
      value(et, *s.element, tmp.get(), depth + 1);
      --m_inTemporary;
      const void* kept = t.insert(p, tmp.get());
      if (kept)
        movePatches(patches, tmp.get(), et.valueSize(), const_cast<void*>(kept));
      else
        dropPatchesInside(patches, tmp.get(), et.valueSize());
    }
  }

  /// Reads an owned value into `slot` (a field of type `pt`, or an Owner<AObject> when `pt`
  /// is null). The new object is in its slot before its fields are read, so an exception on
  /// the way frees it with whatever owns the slot.
  void ownedInto(const PointerFieldType* pt, void* slot, const ARuntimeClass* expected,
                 int depth = 0) {
    uint32_t ref = u32();
    if (ref == 0) {
      if (pt) pt->set(slot, nullptr);
      return;
    }
    uint32_t ci = classRef(ref);
    StoredClass& sc = *m_classes[ci];
    if (sc.derivesFrom != expected || !expected) checkOwned(sc, expected);
    AObject* object = m_useBlocks ? m_blocks.create(*sc.cls) : nullptr;
    if (!object) object = sc.cls->CreateObject();
    if (!object) failNotCreated(sc);
    if (pt)
      pt->set(slot, object);
    else
      static_cast<Owner<AObject>*>(slot)->reset(object);
    if (!sc.runtimeClass) sc.runtimeClass = object->GetRuntimeClass();
    define(u32(), object, sc.runtimeClass);
    if (depth > kMaxDepth) fail("the model nests too deeply");
    body(sc, object, depth);
    if (sc.hasPostRead) m_completed.emplace_back(object, &sc);
  }

  // Kept out of line, so that an object of the class last checked for its place costs a
  // compare.
  [[gnu::noinline]] static void checkOwned(StoredClass& sc, const ARuntimeClass* expected) {
    if (sc.shape != ARuntimeClass::Shape::Object)
      fail("an owned value of class " + sc.name + " is not an object");
    if (!sc.cls) fail("class " + sc.name + " is not known");
    if (!expected) return;
    if (!sc.cls->IsDerivedFrom(expected))
      fail("an object of class " + sc.name + " stands where a " + expected->name() + " belongs");
    sc.derivesFrom = expected;
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void failNotCreated(const StoredClass& sc) {
    fail("class " + sc.name + " cannot be created");
  }

  // Each object id has one word: the object once it is read, or, until then, 1 + twice
  // (1 + the index of the last patch waiting for it), 0 meaning none. Objects are aligned,
  // so the lowest bit tells the two apart.
  static bool isRead(uintptr_t entry) { return !(entry & 1); }
  static AObject* objectOf(uintptr_t entry) { return reinterpret_cast<AObject*>(entry); }
  static uint32_t waitingOf(uintptr_t entry) { return static_cast<uint32_t>(entry >> 1); }
  static uintptr_t waitingEntry(uint32_t waiting) { return (uintptr_t(waiting) << 1) | 1; }

  /// A reference to set once its object is read; a null slot is done with (set, or
  /// dropped with the temporary it lay in).
  struct Patch {
    const PointerFieldType* type;
    void* slot;
    uint32_t id;
    uint32_t next; ///< 1 + index of the patch waiting for the same object before; 0: none
  };

  void define(uint32_t id, AObject* object, const ARuntimeClass* cls) {
    if (id == m_objects.size()) {
      m_objects.push_back(reinterpret_cast<uintptr_t>(object));
    } else if (id < m_objects.size() && !isRead(m_objects[id])) {
      uint32_t waiting = waitingOf(m_objects[id]);
      m_objects[id] = reinterpret_cast<uintptr_t>(object);
      if (waiting) resolveWaiting(waiting, object, cls);
    } else {
      fail("bad object id in the archive");
    }
  }

  /// Reads a reference's id; an object not seen before must take the next id. Answers
  /// the id, or -1 for a null reference.
  int64_t referenceId() {
    uint32_t ref = u32();
    if (ref == 0) return -1;
    uint32_t id = ref - 1;
    if (id == m_objects.size()) {
      m_objects.push_back(waitingEntry(0));
    } else if (id > m_objects.size()) {
      fail("bad object reference in the archive");
    }
    return id;
  }

  void reference(const PointerFieldType& t, void* slot) {
    int64_t read = referenceId();
    if (read < 0) {
      t.set(slot, nullptr);
      return;
    }
    auto id = static_cast<uint32_t>(read);
    uintptr_t& entry = m_objects[id];
    if (isRead(entry)) {
      AObject* target = objectOf(entry);
      resolve(t, slot, target, target->GetRuntimeClass());
    } else {
      t.set(slot, nullptr);
      m_patches.push_back({&t, slot, id, waitingOf(entry)});
      entry = waitingEntry(static_cast<uint32_t>(m_patches.size()));
    }
  }

  /// Sets the references that waited for the object just defined, while the slots they go
  /// to were most likely read a moment ago. Patches at the end that are done are dropped,
  /// unless a value read into a temporary still counts on their places.
  void resolveWaiting(uint32_t waiting, AObject* object, const ARuntimeClass* cls) {
    for (uint32_t i = waiting; i;) {
      Patch& patch = m_patches[i - 1];
      i = patch.next;
      if (!patch.slot) continue;
      resolve(*patch.type, patch.slot, object, cls);
      patch.slot = nullptr;
    }
    if (m_inTemporary) return;
    while (!m_patches.empty() && !m_patches.back().slot && isRead(m_objects[m_patches.back().id]))
      m_patches.pop_back();
  }

  void resolve(const PointerFieldType& t, void* slot, AObject* target, const ARuntimeClass* cls) {
    if (target && (cls != m_lastTargetClass || &t != m_lastFieldType)) checkTarget(t, cls);
    t.set(slot, target);
  }
  // Kept out of line, so that a reference of the pair last checked costs two compares.
  [[gnu::noinline]] void checkTarget(const PointerFieldType& t, const ARuntimeClass* cls) {
    const ARuntimeClass* wanted = t.runtimeClass();
    if (!cls->IsDerivedFrom(wanted))
      fail(std::string("a reference to a ") + cls->name() + " stands where a " + wanted->name() +
           " belongs");
    m_lastTargetClass = cls;
    m_lastFieldType = &t;
  }

  static bool inside(const void* slot, const void* base, size_t size) {
    auto s = reinterpret_cast<uintptr_t>(slot), b = reinterpret_cast<uintptr_t>(base);
    return s >= b && s < b + size;
  }
  void dropPatchesInside(size_t from, const void* base, size_t size) {
    for (size_t i = from; i < m_patches.size(); ++i)
      if (m_patches[i].slot && inside(m_patches[i].slot, base, size)) m_patches[i].slot = nullptr;
  }
  void movePatches(size_t from, const void* base, size_t size, void* to) {
    for (size_t i = from; i < m_patches.size(); ++i)
      if (m_patches[i].slot && inside(m_patches[i].slot, base, size))
        m_patches[i].slot = static_cast<char*>(to) + (static_cast<const char*>(m_patches[i].slot) -
                                                      static_cast<const char*>(base));
  }

  // --- the end -------------------------------------------------------------------------
  void finish() {
    if (m_p != m_end) fail("the archive stream has bytes after its end");
    std::unordered_map<uint32_t, const AObject*> outside;
    if (m_outside)
      for (auto& [id, object] : *m_outside) outside.emplace(id, object);
    // What is left leads to objects the stream does not hold: those it holds set theirs as
    // they were defined.
    for (const Patch& patch : m_patches) {
      if (!patch.slot) continue;
      const uintptr_t entry = m_objects[patch.id];
      AObject* target = isRead(entry) ? objectOf(entry) : nullptr;
      if (!isRead(entry)) {
        auto it = outside.find(patch.id);
        if (it == outside.end()) fail("a reference leads to an object the archive does not hold");
        target = const_cast<AObject*>(it->second);
        if (m_replacements)
          if (AObject* const* r = m_replacements->find(it->second)) target = *r;
        if (m_report) m_report->set(it->second, target);
      }
      resolve(*patch.type, patch.slot, target, target ? target->GetRuntimeClass() : nullptr);
    }
    for (auto& [object, sc] : m_completed) postReadNow(*sc, object);
  }

  const unsigned char* m_p;
  const unsigned char* m_end;
  const std::vector<std::pair<uint32_t, const AObject*>>* m_outside;
  const OutsidePointerMap* m_replacements;
  OutsidePointerMap* m_report;
  std::vector<std::unique_ptr<StoredClass>> m_classes;
  std::vector<uintptr_t> m_objects;
  std::vector<Patch> m_patches;
  /// Values are being read into a temporary, whose patches are moved or dropped after it.
  int m_inTemporary = 0;
  std::vector<std::pair<AObject*, const StoredClass*>> m_completed;
  // The last class of a target and type of field (which names the class it wants) a
  // reference was checked for.
  const ARuntimeClass* m_lastTargetClass = nullptr;
  const PointerFieldType* m_lastFieldType = nullptr;
  // A large stream places its objects in blocks instead of allocating each on its own.
  bool m_useBlocks;
  tarnel_detail::ObjectBlocks m_blocks;
};

} // namespace

std::string AArchive::store(const AObject& root) {
  Writer w(nullptr, false);
  w.root(root);
  return w.take();
}

Owner<AObject> AArchive::load(std::string_view bytes, const ARuntimeClass* expected) {
  Reader r(bytes, nullptr, nullptr, nullptr);
  return r.root(expected);
}

std::string AArchive::storeValue(const void* object, const ARuntimeClass& cls) {
  if (!cls.table()) fail(std::string("class ") + cls.name() + " has no data dictionary");
  Writer w(nullptr, false);
  w.rootValue(object, cls);
  return w.take();
}

void AArchive::loadValue(std::string_view bytes, void* object, const ARuntimeClass& cls) {
  Reader r(bytes, nullptr, nullptr, nullptr);
  r.rootValue(object, cls);
}

void AArchive::storeToFile(const std::string& path, const AObject& root) {
  std::string bytes = store(root);
  SafeWriteRules rules;
  rules.headBytes = sizeof kMagic;
  rules.mayReplace = [](std::string_view head) {
    return head == std::string_view(kMagic, sizeof kMagic);
  };
  try {
    writeFileSafely(path, bytes, rules);
  } catch (const FileWriteError& e) {
    fail(e.what());
  }
}

Owner<AObject> AArchive::loadFromFile(const std::string& path, const ARuntimeClass* expected,
                                      size_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open " + path);
  in.seekg(0, std::ios::end);
  auto size = static_cast<std::streamoff>(in.tellg());
  if (size < 0 || static_cast<size_t>(size) > maxBytes) fail(path + " is too large");
  in.seekg(0);
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), size);
  if (!in) fail("cannot read " + path);
  return load(bytes, expected);
}

Owner<AObject> AArchive::copy(const AObject& source, const CopySettings& settings) {
  Writer w(settings.skip, true);
  w.root(source);
  Reader r(w.bytes(), &w.outside(), settings.replacements, settings.outside);
  return r.root(source.GetRuntimeClass());
}

void AArchive::copyValue(const void* source, void* target, const ARuntimeClass& cls,
                         const CopySettings& settings) {
  if (!cls.table()) fail(std::string("class ") + cls.name() + " has no data dictionary");
  Writer w(settings.skip, true);
  w.rootValue(source, cls);
  Reader r(w.bytes(), &w.outside(), settings.replacements, settings.outside);
  r.rootValue(target, cls);
}

namespace archiveTesting {
StoredVersionOverride::StoredVersionOverride(const char* className, uint32_t version) {
  s_overriddenLevel = className;
  s_overriddenVersion = version;
}
StoredVersionOverride::~StoredVersionOverride() { s_overriddenLevel.clear(); }
} // namespace archiveTesting
