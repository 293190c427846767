// The bounds the archive reader sets (how deeply a model nests, how many empty values a
// collection may hold): a model at the bound stores, reads back and stores into the same
// bytes; one past it is never stored, and a stream that holds it is refused on reading.

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace {

// A value with no field: it takes no byte in the stream.
struct LimitMark {
  DECLARE_VALUE_CLASS(LimitMark)
};

class LimitNode : public AObject {
  DECLARE_SERIAL(LimitNode)
public:
  Owner<LimitNode> m_next;
  Arr<LimitMark> m_marks;
};

} // namespace

IMPLEMENT_VALUE_CLASS(LimitMark)
ADDTable LimitMark::describe() { return ADDTable(1); }

IMPLEMENT_SERIAL(LimitNode, AObject)
ADDTable LimitNode::describe() {
  return ADDTable(1).field<&LimitNode::m_next>("m_next").field<&LimitNode::m_marks>("m_marks");
}

namespace {

// The deepest chain the reader takes: the root at depth 0, each next node one deeper, and
// no body deeper than 200.
constexpr int kDeepestChain = 201;
constexpr uint32_t kMostMarks = 1u << 16;

Owner<LimitNode> chain(int length) {
  Owner<LimitNode> root(new LimitNode);
  LimitNode* last = root.get();
  for (int i = 1; i < length; ++i) {
    last->m_next.reset(new LimitNode);
    last = last->m_next.get();
  }
  return root;
}

Owner<LimitNode> marked(uint32_t count) {
  Owner<LimitNode> root(new LimitNode);
  for (uint32_t i = 0; i < count; ++i) root->m_marks.append(LimitMark());
  return root;
}

void putU32(std::string& bytes, uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }

// One node more at the end of a chain's stream of `length` nodes: every node after the
// first is its class index (1) and its id; then come the last node's empty next and the
// nodes' empty marks, one count each, innermost first.
std::string oneNodeMore(const std::string& stream, uint32_t length) {
  const size_t at = stream.size() - 4 * (size_t(length) + 1);
  std::string bytes = stream.substr(0, at);
  putU32(bytes, 1);
  putU32(bytes, length);
  bytes += stream.substr(at);
  putU32(bytes, 0);
  return bytes;
}

// The same stream with its one collection count raised by one (the marks take no bytes).
std::string oneMarkMore(const std::string& stream, uint32_t count) {
  std::string was, now;
  putU32(was, count);
  putU32(now, count + 1);
  std::string bytes = stream;
  const size_t at = bytes.rfind(was);
  EXPECT_NE(at, std::string::npos);
  bytes.replace(at, 4, now);
  return bytes;
}

} // namespace

TEST(ArchiveLimits, AModelAtEveryBoundRoundTripsAndOnePastItIsRefused) {
  struct Case {
    const char* name;
    std::function<Owner<LimitNode>(int extra)> make;
    std::function<std::string(const std::string& atBound)> pastBound;
    const char* storeRefusal;
    const char* readRefusal;
  } cases[] = {
      {"nesting", [](int extra) { return chain(kDeepestChain + extra); },
       [](const std::string& s) { return oneNodeMore(s, kDeepestChain); },
       "the model nests too deeply to store", "the model nests too deeply"},
      {"empty values", [](int extra) { return marked(kMostMarks + static_cast<uint32_t>(extra)); },
       [](const std::string& s) { return oneMarkMore(s, kMostMarks); },
       "a collection of empty values is too long to store",
       "a collection is longer than the stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owner<LimitNode> atBound = c.make(0);
    const std::string stored = AArchive::store(*atBound);
    Owner<LimitNode> back = AArchive::loadAs<LimitNode>(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(AArchive::store(*back), stored) << "read back, it stores into the same bytes";

    Owner<LimitNode> past = c.make(1);
    try {
      AArchive::store(*past);
      ADD_FAILURE() << "a model past the bound was stored";
    } catch (const Archive::Exception& e) {
      EXPECT_STREQ(e.what(), c.storeRefusal);
    }
    try {
      AArchive::load(c.pastBound(stored));
      ADD_FAILURE() << "a stream past the bound was read";
    } catch (const Archive::Exception& e) {
      EXPECT_STREQ(e.what(), c.readRefusal);
    }
  }
}
