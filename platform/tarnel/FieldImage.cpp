// The image walk. Each class's fields (its stored chain, root first) and post-read steps are
// looked up once and kept in a plan; the walk then goes from field to field by type.
//
// Layout: the fields in dictionary order. Numbers below are unsigned LEB128 varints unless
// said otherwise. Scalars as they lie in memory; text as a header (length << 1 | wide) and
// its characters (one byte each when all are below 0x80, else as wide characters); an
// owned object as 0 (none) or its class's number + 1 and its fields; an embedded value as
// its fields; a collection as its count and its elements; a reference as 0 (none),
// (ordinal + 1) << 1 for an owned object of the model (numbered in the order they are
// met), or index << 1 | 1 for an object outside. A reference to an object met later is
// written as a five-byte varint and filled in at the end. The addresses of the objects
// outside and their count (one byte) close the image. Class numbers index a table of the
// classes met by any walk of the process.
//
// A packed image holds the image's size, the place of its probed run, and where the group
// and the word that hold the start of that run begin (varints), then the image eight bytes at a time (the
// last word filled up with zeros), in groups of eight words. A group opens with a byte whose
// bit k says that its word k holds bytes 0xFF. Each word then has a byte whose bit j says
// that byte j is neither 0 nor 0xFF and is kept, then, when the group's byte says so, a
// byte whose bit j says that byte j is 0xFF, then its kept bytes in order. Every word costs
// the same few steps, whatever its bytes.

#include "tarnel/FieldImage.h"

#include "tarnel/ADDTable.h"
#include "tarnel/FieldType.h"
#include "tarnel/FlatPointerMap.h"
#include "tarnel/PackedWords.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMaxOutside = 255;

/// One step of a class's walk: a field, or a run of scalar fields that lie side by side in
/// memory (written and read as one block).
struct ClassPlan;
ClassPlan& planOf(const ARuntimeClass& cls);

struct FieldStep {
  const FieldType* type;
  FieldKind kind;
  ptrdiff_t offset; ///< from the object pointer the class's table takes
  size_t size;      ///< scalars: the bytes of the run
  /// Embedded values: the plan of their class. Owned objects: the plan of the class met
  /// last at this field, which is nearly always the class met next.
  mutable const ARuntimeClass* lastClass = nullptr;
  mutable ClassPlan* lastPlan = nullptr;

  ClassPlan& planFor(const ARuntimeClass& cls) const {
    if (lastClass != &cls) {
      lastPlan = &planOf(cls);
      lastClass = &cls;
    }
    return *lastPlan;
  }
};

struct ClassPlan {
  const ARuntimeClass* cls = nullptr;
  uint32_t number = 0;
  std::vector<const ADDEntry*> fields;
  std::vector<std::pair<ADDTable::PostRead, uint32_t>> postReads;
  /// Made on the first object walked: a member lies at the same offset in every object of
  /// a class (no class of the model inherits virtually).
  std::vector<FieldStep> steps;
  bool stepsMade = false;

  const std::vector<FieldStep>& stepsFor(const void* object) {
    if (!stepsMade) makeSteps(object);
    return steps;
  }

private:
  void makeSteps(const void* object) {
    const char* base = static_cast<const char*>(object);
    for (const ADDEntry* entry : fields) {
      const FieldType& type = entry->type();
      ptrdiff_t offset = static_cast<const char*>(entry->address(object)) - base;
      FieldKind kind = type.kind();
      bool scalar = kind != FieldKind::String && kind != FieldKind::Object &&
                    kind != FieldKind::Owned && kind != FieldKind::Reference &&
                    kind != FieldKind::Sequence;
      size_t size = scalar ? static_cast<const ScalarFieldType&>(type).byteSize() : 0;
      if (scalar && !steps.empty() && steps.back().size > 0 &&
          steps.back().offset + static_cast<ptrdiff_t>(steps.back().size) == offset) {
        steps.back().size += size;
        continue;
      }
      steps.push_back({&type, kind, offset, size, nullptr, nullptr});
    }
    stepsMade = true;
  }
};

/// The plans, by class and by number; made on a class's first walk and kept.
struct Plans {
  FlatPointerMap<ClassPlan*> byClass;
  std::vector<std::unique_ptr<ClassPlan>> byNumber;
};
Plans& plans() {
  static Plans p;
  return p;
}

ClassPlan& planOf(const ARuntimeClass& cls) {
  Plans& all = plans();
  if (ClassPlan* const* found = all.byClass.find(&cls)) return **found;
  auto plan = std::make_unique<ClassPlan>();
  plan->cls = &cls;
  plan->number = static_cast<uint32_t>(all.byNumber.size());
  for (const ARuntimeClass* level : cls.storedChain()) {
    const ADDTable* table = level->table();
    if (!table) continue;
    for (const ADDEntry& entry : table->entries()) plan->fields.push_back(&entry);
    if (ADDTable::PostRead step = table->postReadStep())
      plan->postReads.emplace_back(step, table->version());
  }
  ClassPlan* raw = plan.get();
  all.byNumber.push_back(std::move(plan));
  bool added;
  all.byClass.findOrInsert(&cls, raw, added);
  return *raw;
}

void runPostReads(const ClassPlan& plan, void* object) {
  for (auto& [step, version] : plan.postReads) step(object, version);
}

/// The probed run of a model: the last scalar run in the body of the object owned by the
/// root's first field that is not a scalar (when that field owns one). A change to an
/// element usually shows there, in the fields of its own class, which come last; comparing
/// that run first lets a changed model be told apart without walking everything before it.
struct Probe {
  const void* object = nullptr;
  const FieldStep* step = nullptr;
};
Probe probeOf(const void* root, const ARuntimeClass& cls) {
  Probe probe;
  ClassPlan& plan = planOf(cls);
  for (const FieldStep& step : plan.stepsFor(root)) {
    if (step.size > 0) continue;
    if (step.kind != FieldKind::Owned) return probe;
    const AObject* object = static_cast<const PointerFieldType&>(*step.type)
                                .get(static_cast<const char*>(root) + step.offset);
    if (!object) return probe;
    const ARuntimeClass* objectClass = object->GetRuntimeClass();
    if (!objectClass->isCreatable()) return probe;
    const std::vector<FieldStep>& steps = step.planFor(*objectClass).stepsFor(object);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
      if (it->size > 0) return {object, &*it};
    return probe;
  }
  return probe;
}

/// The objects a walk has met, with their ordinals: few per model, so a short list is
/// searched first and a map takes over for larger models.
class OrdinalMap {
public:
  const uint32_t* find(const void* object) const {
    if (m_useMap) return m_map.find(object);
    for (const auto& [o, ordinal] : m_small)
      if (o == object) return &ordinal;
    return nullptr;
  }
  /// False when the object is there already.
  bool insert(const void* object, uint32_t ordinal) {
    if (find(object)) return false;
    if (!m_useMap && m_small.size() < 16) {
      m_small.emplace_back(object, ordinal);
      return true;
    }
    if (!m_useMap) {
      for (const auto& [o, n] : m_small) {
        bool added;
        m_map.findOrInsert(o, n, added);
      }
      m_useMap = true;
    }
    bool added;
    m_map.findOrInsert(object, ordinal, added);
    return true;
  }
  void clear() {
    m_small.clear();
    if (m_useMap) m_map.clear();
    m_useMap = false;
  }

private:
  std::vector<std::pair<const void*, uint32_t>> m_small;
  FlatPointerMap<uint32_t> m_map;
  bool m_useMap = false;
};

/// The bytes a walk writes: a buffer that only grows, so that a warm walk appends without
/// a call, with short runs copied a word at a time.
class Bytes {
public:
  void clear() { m_len = 0; }
  size_t size() const { return m_len; }
  unsigned char* data() { return m_store.data(); }
  const unsigned char* data() const { return m_store.data(); }
  unsigned char* grow(size_t n) {
    if (m_store.size() - m_len < n) m_store.resize(std::max(m_store.size() * 2, m_len + n + 256));
    unsigned char* at = m_store.data() + m_len;
    m_len += n;
    return at;
  }
  void push_back(unsigned char v) { *grow(1) = v; }
  void append(const unsigned char* b, size_t n) {
    unsigned char* at = grow(n);
    if (n > 32) {
      std::memcpy(at, b, n);
      return;
    }
    for (; n >= 8; n -= 8, at += 8, b += 8) std::memcpy(at, b, 8);
    for (; n > 0; --n) *at++ = *b++;
  }

private:
  std::vector<unsigned char> m_store;
  size_t m_len = 0;
};

/// Whether packing and unpacking take the shuffled word steps: decided once, for the
/// processor the program runs on.
bool useShuffles() {
  static const bool yes = packed_words::shufflesAvailable();
  return yes;
}

/// False when the bytes end before the number does.
bool getVarint(const unsigned char*& p, const unsigned char* end, uint64_t* v) {
  *v = 0;
  for (int shift = 0; p < end && shift < 64; shift += 7) {
    unsigned char b = *p++;
    *v |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

/// Packs an image into `out`; the packed bytes are the span returned, inside `out`.
std::span<const unsigned char> pack(const unsigned char* raw, size_t size, size_t probeAt,
                                    Bytes& out) {
  // The words go after room for the four numbers in front, which are known only once the
  // words are packed, and end in a word of room: the bytes of a word are all written and
  // only the kept ones counted. At most ten bytes a word and one a group.
  constexpr size_t kHeadRoom = 4 * 10;
  const size_t words = (size + 7) / 8;
  out.clear();
  unsigned char* const head =
      out.grow(kHeadRoom + words * 10 + words / packed_words::kGroupWords + 16);
  packed_words::PackedPlaces places;
  const size_t n =
      useShuffles() ? packed_words::packWordsShuffled(raw, size, probeAt, head + kHeadRoom, &places)
                    : packed_words::packWords<packed_words::PlainLanes>(raw, size, probeAt,
                                                                        head + kHeadRoom, &places);
  unsigned char numbers[kHeadRoom];
  size_t length = 0;
  for (uint64_t v :
       {uint64_t(size), uint64_t(probeAt), uint64_t(places.group), uint64_t(places.word)}) {
    for (; v >= 0x80; v >>= 7) numbers[length++] = static_cast<unsigned char>(v | 0x80);
    numbers[length++] = static_cast<unsigned char>(v);
  }
  unsigned char* const first = head + kHeadRoom - length;
  std::memcpy(first, numbers, length);
  return {first, length + n};
}

/// Reads a packed image back into an image, whole or only the words of its probed run: the
/// matcher looks at that run before it unpacks the rest.
class Unpacker {
public:
  /// Reads the sizes and makes room in `raw`; false when the bytes are not a packed image.
  bool open(std::span<const unsigned char> packed, Bytes& raw) {
    const unsigned char* p = packed.data();
    m_end = p + packed.size();
    uint64_t size, probe, probeGroup, probeWord;
    if (!getVarint(p, m_end, &size) || !getVarint(p, m_end, &probe) ||
        !getVarint(p, m_end, &probeGroup) || !getVarint(p, m_end, &probeWord) || size == 0 ||
        size > size_t(m_end - p) * 8 || probe >= size || probeGroup >= size_t(m_end - p) ||
        probeWord >= size_t(m_end - p))
      return false;
    m_groups = p;
    m_size = static_cast<size_t>(size);
    m_probeAt = static_cast<size_t>(probe);
    m_probeGroup = static_cast<size_t>(probeGroup);
    m_probeWord = static_cast<size_t>(probeWord);
    raw.clear();
    m_out = raw.grow((m_size + 7) / 8 * 8);
    return true;
  }
  size_t size() const { return m_size; }
  size_t probeAt() const { return m_probeAt; }

  /// Unpacks all of the image; false when the bytes are damaged.
  bool unpackAll() {
    const unsigned char* p = m_groups;
    return unpackWords(p, 0, (m_size + 7) / 8, 0) && p == m_end;
  }
  /// Unpacks the words that hold the `n` bytes from the probed run on, into their place.
  bool unpackProbed(size_t n) {
    const unsigned char* p = m_groups + m_probeWord;
    return unpackWords(p, m_probeAt / 8, std::min((m_size + 7) / 8, (m_probeAt + n + 7) / 8),
                       m_groups[m_probeGroup]);
  }

private:
  /// From `p` at word `word` up to word `stop`; `withOnes` is the byte of the group of
  /// `word` when it does not begin the group.
  bool unpackWords(const unsigned char*& p, size_t word, size_t stop, unsigned withOnes) {
    if (useShuffles())
      return packed_words::unpackWordsShuffled(p, m_end, m_out, word, stop, withOnes);
    return packed_words::unpackWords<packed_words::PlainLanes>(p, m_end, m_out, word, stop,
                                                               withOnes);
  }

  const unsigned char* m_groups = nullptr;
  const unsigned char* m_end = nullptr;
  unsigned char* m_out = nullptr;
  size_t m_size = 0;
  size_t m_probeAt = 0;
  size_t m_probeGroup = 0;
  size_t m_probeWord = 0;
};

/// The walk of a live model in the order an image holds it, shared by the writer (which
/// writes what it meets) and the matcher (which compares it with an image). `Sink` gives the
/// primitive steps: `bytes` (a run of raw bytes), `u8`, `varint`, `narrow` (the characters of
/// a narrow text, one byte each), `scalarRun` (a scalar run of a class's body), `reserveRef`
/// (room for a reference resolved at the end) and `fail`.
template <class Sink> class ImageWalk {
protected:
  struct Pending {
    size_t at;
    const AObject* object;
  };

  Sink& sink() { return static_cast<Sink&>(*this); }

  void reset() {
    m_defined.clear();
    m_pending.clear();
    m_outside.clear();
    m_nextOrdinal = 0;
    m_references = 0;
    m_ok = true;
  }

  /// Walks `root`; an object at the root is the first of the model, so references to it
  /// lead to the copy.
  void walkRoot(const void* root, const ARuntimeClass& cls) {
    if (cls.isObject()) m_defined.insert(root, m_nextOrdinal++);
    body(root, planOf(cls));
  }

  void body(const void* object, ClassPlan& plan) {
    const char* base = static_cast<const char*>(object);
    for (const FieldStep& step : plan.stepsFor(object)) {
      if (!m_ok) return;
      const void* p = base + step.offset;
      if (step.size > 0) {
        sink().scalarRun(step, object, p);
      } else if (step.kind == FieldKind::Object) {
        const auto& ot = static_cast<const ObjectFieldType&>(*step.type);
        body(ot.objectAt(p), step.planFor(*step.type->runtimeClass()));
      } else if (step.kind == FieldKind::Owned) {
        owned(static_cast<const PointerFieldType&>(*step.type).get(p), &step);
      } else {
        value(*step.type, p);
      }
    }
  }

  void text(const AString& s) {
    const std::wstring& w = s.wstr();
    bool wide = false;
    for (wchar_t c : w)
      if (static_cast<uint32_t>(c) >= 0x80) {
        wide = true;
        break;
      }
    sink().varint((uint64_t(w.size()) << 1) | (wide ? 1u : 0u));
    if (!m_ok) return;
    if (wide)
      sink().bytes(w.data(), w.size() * sizeof(wchar_t));
    else
      sink().narrow(w);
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
      sink().varint(n);
      if (!m_ok || n == 0) break;
      struct Ctx {
        ImageWalk* w;
        const FieldType* e;
        bool set;
      } ctx{this, &seq.elementType(), seq.isSet()};
      seq.forEach(p, {[](void* c, const void* elem) {
                        auto* x = static_cast<Ctx*>(c);
                        if (!x->w->m_ok) return;
                        size_t before = x->w->m_references;
                        x->w->value(*x->e, elem);
                        // A set element is read apart and then moved into the set: a
                        // reference read into it could not be put right afterwards.
                        if (x->set && x->w->m_references != before)
                          x->w->sink().fail("a set of values that hold references");
                      },
                      &ctx});
      break;
    }
    default: sink().bytes(p, static_cast<const ScalarFieldType&>(t).byteSize()); break;
    }
  }

  void owned(const AObject* object, const FieldStep* step = nullptr) {
    if (!object) {
      sink().u8(0);
      return;
    }
    if (!m_defined.insert(object, m_nextOrdinal)) return sink().fail("an object is owned twice");
    ++m_nextOrdinal;
    const ARuntimeClass* cls = object->GetRuntimeClass();
    if (!cls->isCreatable())
      return sink().fail(std::string("class ") + cls->name() + " cannot be created");
    ClassPlan& plan = step ? step->planFor(*cls) : planOf(*cls);
    sink().varint(uint64_t(plan.number) + 1);
    body(object, plan);
  }

  void reference(const AObject* object) {
    ++m_references;
    if (!object) {
      sink().u8(0);
      return;
    }
    if (const uint32_t* ordinal = m_defined.find(object)) {
      sink().varint(uint64_t(*ordinal + 1) << 1);
      return;
    }
    // Met before its object: five bytes stand for it until every object is known.
    size_t at = 0;
    if (sink().reserveRef(&at)) m_pending.push_back({at, object});
  }

  /// What a reference met before its object stands for: the object's ordinal in the model,
  /// or its index among the objects outside it. False when there are too many of those.
  bool pendingRef(const Pending& pending, uint64_t* ref) {
    if (const uint32_t* ordinal = m_defined.find(pending.object)) {
      *ref = uint64_t(*ordinal + 1) << 1;
      return true;
    }
    size_t index = 0;
    while (index < m_outside.size() && m_outside[index] != pending.object) ++index;
    if (index == m_outside.size()) {
      if (m_outside.size() == kMaxOutside) return false;
      m_outside.push_back(pending.object);
    }
    *ref = (uint64_t(index) << 1) | 1;
    return true;
  }

  /// The five bytes of a reference: a varint padded with continuation bytes.
  static unsigned char refByte(uint64_t ref, int i) {
    return static_cast<unsigned char>(((ref >> (7 * i)) & 0x7F) | (i < 4 ? 0x80 : 0));
  }

  OrdinalMap m_defined;
  std::vector<Pending> m_pending;
  std::vector<const AObject*> m_outside;
  uint32_t m_nextOrdinal = 0;
  size_t m_references = 0;
  bool m_ok = true;
};

class Writer : public ImageWalk<Writer> {
public:
  /// One writer is kept and reused, so that a walk allocates nothing once warm.
  static Writer& instance() {
    static thread_local Writer writer;
    return writer;
  }

  bool write(const void* root, const ARuntimeClass& cls) {
    if (m_busy) return false; // a post-read step of a nested walk: not expected
    m_busy = true;
    m_out.clear();
    reset();
    m_why.clear();
    m_probe = probeOf(root, cls);
    m_probeAt = 0;
    walkRoot(root, cls);
    if (m_ok) finish();
    m_busy = false;
    return m_ok;
  }
  const Bytes& out() const { return m_out; }
  const std::string& why() const { return m_why; }
  /// Where the probed run was written, or 0 when the model has none.
  size_t probeAt() const { return m_probeAt; }

private:
  friend class ImageWalk<Writer>;

  void bytes(const void* p, size_t n) { m_out.append(static_cast<const unsigned char*>(p), n); }
  void u8(uint8_t v) { m_out.push_back(v); }
  void varint(uint64_t v) {
    while (v >= 0x80) {
      m_out.push_back(static_cast<unsigned char>(v | 0x80));
      v >>= 7;
    }
    m_out.push_back(static_cast<unsigned char>(v));
  }
  void narrow(const std::wstring& w) {
    for (wchar_t c : w) u8(static_cast<uint8_t>(c));
  }
  void scalarRun(const FieldStep& step, const void* object, const void* p) {
    if (&step == m_probe.step && object == m_probe.object) m_probeAt = m_out.size();
    bytes(p, step.size);
  }
  bool reserveRef(size_t* at) {
    *at = m_out.size();
    for (int i = 0; i < 5; ++i) u8(0);
    return true;
  }
  void fail(const std::string& why) {
    if (m_ok) m_why = why;
    m_ok = false;
  }

  void finish() {
    for (const Pending& pending : m_pending) {
      uint64_t ref;
      if (!pendingRef(pending, &ref)) return fail("too many objects outside the model");
      unsigned char* at = m_out.data() + pending.at;
      for (int i = 0; i < 5; ++i) at[i] = refByte(ref, i);
    }
    for (const AObject* object : m_outside) bytes(&object, sizeof object);
    u8(static_cast<uint8_t>(m_outside.size()));
  }

  Bytes m_out;
  bool m_busy = false;
  std::string m_why;
  Probe m_probe;
  size_t m_probeAt = 0;
};

/// Walks a live model as the writer would and compares what it would write with an image,
/// stopping at the first difference. It writes nothing, so a model that differs early costs
/// little, and one that is equal costs one walk without the copying.
class Matcher : public ImageWalk<Matcher> {
public:
  /// One matcher is kept and reused, so that a comparison allocates nothing once warm.
  static Matcher& instance() {
    static thread_local Matcher matcher;
    return matcher;
  }

  /// Unpacks into a buffer of its own first.
  bool runPacked(std::span<const unsigned char> packed, const void* root,
                 const ARuntimeClass& cls) {
    Unpacker unpacker;
    if (m_busy || !unpacker.open(packed, m_raw)) return false;
    // The probed run first, unpacked alone: where it differs, the walk would answer no (see
    // run).
    if (size_t probeAt = unpacker.probeAt()) {
      Probe probe = probeOf(root, cls);
      if (probe.step) {
        if (probeAt + probe.step->size > unpacker.size() ||
            !unpacker.unpackProbed(probe.step->size) ||
            !equalBytes(m_raw.data() + probeAt,
                        static_cast<const unsigned char*>(probe.object) + probe.step->offset,
                        probe.step->size))
          return false;
      }
    }
    if (!unpacker.unpackAll()) return false;
    return run(m_raw.data(), unpacker.size(), unpacker.probeAt(), root, cls);
  }

  bool run(const unsigned char* bytes, size_t size, size_t probeAt, const void* root,
           const ARuntimeClass& cls) {
    size_t table = 1 + size_t(bytes[size - 1]) * sizeof(const AObject*);
    if (m_busy || table > size) return false;
    // Should everything before the probed run match, the walk compares that run at the place
    // the image holds it; so where it differs there, the walk would answer no as well (an
    // earlier difference, a class of another layout included, also answers no).
    if (probeAt > 0) {
      Probe probe = probeOf(root, cls);
      if (probe.step &&
          (probeAt + probe.step->size > size - table ||
           !equalBytes(bytes + probeAt,
                       static_cast<const unsigned char*>(probe.object) + probe.step->offset,
                       probe.step->size)))
        return false;
    }
    m_busy = true;
    m_p = m_begin = bytes;
    m_end = bytes + size - table;
    m_size = size;
    reset();
    walkRoot(root, cls);
    bool same = m_ok && m_p == m_end && finish();
    m_busy = false;
    return same;
  }

private:
  friend class ImageWalk<Matcher>;

  /// Most runs are a few words long: compared a word at a time, without a call.
  static bool equalBytes(const unsigned char* a, const unsigned char* b, size_t n) {
    if (n > 32) return std::memcmp(a, b, n) == 0;
    for (; n >= 8; n -= 8, a += 8, b += 8) {
      uint64_t x, y;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
      if (x != y) return false;
    }
    for (; n > 0; --n)
      if (*a++ != *b++) return false;
    return true;
  }

  void bytes(const void* p, size_t n) {
    if (!m_ok) return;
    if (size_t(m_end - m_p) < n || !equalBytes(m_p, static_cast<const unsigned char*>(p), n)) {
      m_ok = false;
      return;
    }
    m_p += n;
  }
  void u8(uint8_t v) {
    if (!m_ok) return;
    if (m_p == m_end || *m_p != v) {
      m_ok = false;
      return;
    }
    ++m_p;
  }
  void varint(uint64_t v) {
    while (v >= 0x80 && m_ok) {
      u8(static_cast<unsigned char>(v | 0x80));
      v >>= 7;
    }
    u8(static_cast<unsigned char>(v));
  }
  void narrow(const std::wstring& w) {
    if (size_t(m_end - m_p) < w.size()) {
      m_ok = false;
      return;
    }
    for (wchar_t c : w)
      if (*m_p++ != static_cast<unsigned char>(c)) {
        m_ok = false;
        return;
      }
  }
  void scalarRun(const FieldStep& step, const void*, const void* p) { bytes(p, step.size); }
  bool reserveRef(size_t* at) {
    if (!m_ok || size_t(m_end - m_p) < 5) {
      m_ok = false;
      return false;
    }
    *at = static_cast<size_t>(m_p - m_begin);
    m_p += 5;
    return true;
  }
  void fail(const std::string&) { m_ok = false; }

  bool finish() {
    for (const Pending& pending : m_pending) {
      uint64_t ref;
      if (!pendingRef(pending, &ref)) return false;
      const unsigned char* at = m_begin + pending.at;
      for (int i = 0; i < 5; ++i)
        if (at[i] != refByte(ref, i)) return false;
    }
    if (m_begin[m_size - 1] != m_outside.size()) return false;
    return m_outside.empty() ||
           std::memcmp(m_end, m_outside.data(), m_outside.size() * sizeof(const AObject*)) == 0;
  }

  const unsigned char* m_p = nullptr;
  const unsigned char* m_begin = nullptr;
  const unsigned char* m_end = nullptr;
  size_t m_size = 0;
  bool m_busy = false;
  Bytes m_raw;
};

class Reader {
public:
  Reader(const unsigned char* bytes, size_t size) : m_p(bytes) {
    size_t outside = bytes[size - 1];
    m_outside = bytes + size - 1 - outside * sizeof(const AObject*);
  }

  void read(void* root, const ARuntimeClass& cls) {
    ClassPlan& plan = planOf(cls);
    // As a stream is read: an object at the root completes last, after every reference is
    // bound; a value at the root runs its steps as soon as it is read.
    if (cls.isObject()) m_objects.push_back(static_cast<AObject*>(root));
    body(root, plan);
    if (cls.isObject())
      m_completed.emplace_back(static_cast<AObject*>(root), &plan);
    else
      runPostReads(plan, root);
    for (const Patch& patch : m_patches) patch.type->set(patch.slot, m_objects[patch.ordinal]);
    for (auto& [object, objectPlan] : m_completed) runPostReads(*objectPlan, object);
  }

private:
  uint64_t varint() {
    uint64_t v = 0;
    int shift = 0;
    for (;;) {
      unsigned char b = *m_p++;
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
      shift += 7;
    }
  }

  void body(void* object, ClassPlan& plan) {
    char* base = static_cast<char*>(object);
    for (const FieldStep& step : plan.stepsFor(object)) {
      if (step.size > 0) {
        std::memcpy(base + step.offset, m_p, step.size);
        m_p += step.size;
      } else if (step.kind == FieldKind::Object) {
        ClassPlan& sub = step.planFor(*step.type->runtimeClass());
        void* embedded =
            static_cast<const ObjectFieldType&>(*step.type).objectAt(base + step.offset);
        body(embedded, sub);
        runPostReads(sub, embedded);
      } else {
        value(*step.type, base + step.offset);
      }
    }
  }

  void value(const FieldType& t, void* p) {
    switch (t.kind()) {
    case FieldKind::String: {
      uint64_t header = varint();
      size_t n = static_cast<size_t>(header >> 1);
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
      ClassPlan& plan = planOf(*t.runtimeClass());
      void* object = static_cast<const ObjectFieldType&>(t).objectAt(p);
      body(object, plan);
      runPostReads(plan, object);
      break;
    }
    case FieldKind::Owned: {
      const auto& pt = static_cast<const PointerFieldType&>(t);
      uint64_t number = varint();
      if (number == 0) {
        pt.set(p, nullptr);
        break;
      }
      ClassPlan& plan = *plans().byNumber[number - 1];
      AObject* object = plan.cls->CreateObject();
      // In its slot before its fields are read, so that it goes with its owner.
      pt.set(p, object);
      m_objects.push_back(object);
      body(object, plan);
      m_completed.emplace_back(object, &plan);
      break;
    }
    case FieldKind::Reference: {
      const auto& pt = static_cast<const PointerFieldType&>(t);
      uint64_t ref = varint();
      if (ref == 0) {
        pt.set(p, nullptr);
      } else if (ref & 1) {
        const AObject* object;
        std::memcpy(&object, m_outside + (ref >> 1) * sizeof object, sizeof object);
        pt.set(p, const_cast<AObject*>(object));
      } else if ((ref >> 1) - 1 < m_objects.size()) {
        pt.set(p, m_objects[(ref >> 1) - 1]);
      } else {
        pt.set(p, nullptr);
        m_patches.push_back({&pt, p, static_cast<uint32_t>((ref >> 1) - 1)});
      }
      break;
    }
    case FieldKind::Sequence: {
      const auto& seq = static_cast<const SequenceFieldType&>(t);
      auto n = static_cast<size_t>(varint());
      const FieldType& et = seq.elementType();
      seq.clear(p);
      if (!seq.isSet()) {
        seq.reserve(p, n);
        for (size_t i = 0; i < n; ++i) value(et, seq.appendDefault(p));
        break;
      }
      for (size_t i = 0; i < n; ++i) {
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
  Writer& writer = Writer::instance();
  if (!writer.write(root, cls)) {
    if (why) *why = writer.why().empty() ? "a walk inside a walk" : writer.why();
    return FieldImage();
  }
  const Bytes& out = writer.out();
  FieldImage image;
  image.m_block.reset(new unsigned char[sizeof(Header) + out.size()]);
  Header header{&cls, static_cast<uint32_t>(out.size()), static_cast<uint32_t>(writer.probeAt())};
  std::memcpy(image.m_block.get(), &header, sizeof header);
  std::memcpy(image.m_block.get() + sizeof(Header), out.data(), out.size());
  return image;
}

bool FieldImage::matches(const void* root) const {
  if (!m_block) return false;
  return Matcher::instance().run(bytes(), header()->size, header()->probe, root, *header()->cls);
}

void FieldImage::restore(void* target) const {
  if (!m_block) return;
  Reader(bytes(), header()->size).read(target, *header()->cls);
}

const ARuntimeClass* FieldImage::rootClass() const { return m_block ? header()->cls : nullptr; }

size_t FieldImage::size() const { return m_block ? header()->size : 0; }

size_t FieldImage::heapBytes() const { return m_block ? sizeof(Header) + header()->size : 0; }

bool FieldImage::sameAs(const FieldImage& other) const {
  if (!m_block || !other.m_block) return !m_block && !other.m_block;
  return header()->cls == other.header()->cls && header()->size == other.header()->size &&
         std::memcmp(bytes(), other.bytes(), header()->size) == 0;
}

std::span<const unsigned char> FieldImage::capturePacked(const void* root,
                                                         const ARuntimeClass& cls) {
  if (!cls.table()) return {};
  Writer& writer = Writer::instance();
  if (!writer.write(root, cls)) return {};
  static thread_local Bytes packed;
  return pack(writer.out().data(), writer.out().size(), writer.probeAt(), packed);
}

void FieldImage::restorePacked(std::span<const unsigned char> packed, const ARuntimeClass& cls,
                               void* target) {
  // A buffer of this call's: a post-read step may read another image meanwhile.
  Bytes raw;
  Unpacker unpacker;
  if (!unpacker.open(packed, raw) || !unpacker.unpackAll()) return;
  Reader(raw.data(), unpacker.size()).read(target, cls);
}

bool FieldImage::matchesPacked(std::span<const unsigned char> packed, const ARuntimeClass& cls,
                               const void* root) {
  return Matcher::instance().runPacked(packed, root, cls);
}
