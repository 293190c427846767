#include "support/ArchiveStreams.h"
#include "tarnel/AArchive.h"
#include "tarnel/ArchiveTestModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

namespace {

TestCircle* addCircle(TestGroup& g, TestDoc& doc, int id, double r) {
  auto* c = new TestCircle;
  c->m_id = ElementId(id);
  c->m_name = AString(L"circle ") + AString(std::to_wstring(id));
  c->m_origin = {id * 1.5, -id * 0.25};
  c->m_tags.append(id);
  c->m_tags.append(-id);
  c->m_doc = &doc;
  c->m_radius = r;
  c->m_filled = id % 2 == 0;
  g.m_children.append(c);
  return c;
}

/// A document with a group of three circles and a nested group; the group's primary shape
/// is its second child (a reference stored before the object it leads to).
Owner<TestDoc> makeDoc() {
  Owner<TestDoc> doc(new TestDoc);
  doc->m_counter = -(int64_t(1) << 40);
  doc->m_root.reset(new TestGroup);
  TestGroup& g = *doc->m_root;
  g.m_id = ElementId(1);
  g.m_name = L"Gr\u00fcppe \u6728 \U0001F3E0"; // non-ASCII, including a character beyond 16 bits
  g.m_doc = doc.get();
  addCircle(g, *doc, 10, 1.0);
  g.m_primary = addCircle(g, *doc, 11, 2.5);
  addCircle(g, *doc, 12, 0.5);
  auto* inner = new TestGroup;
  inner->m_id = ElementId(20);
  inner->m_doc = doc.get();
  inner->m_primary = g.m_children[0]; // a reference backwards, across the tree
  g.m_extra.reset(inner);
  g.m_members = {ElementId(12), ElementId(-5), ElementId(10)};
  return doc;
}

/// Numbers whose order in the stream matches their places in the object in some runs and
/// not in others: runs of 2, 12, 16 and 24 bytes, fields described against their order,
/// and fields with padding between them.
class TestNumbers : public AObject {
  DECLARE_SERIAL(TestNumbers)
public:
  int32_t m_c = 0;
  int32_t m_d = 0;
  double m_e = 0;
  int8_t m_a = 0;
  uint8_t m_b = 0;
  int16_t m_f = 0;
  int16_t m_g = 0;
  int64_t m_h = 0;
  AString m_text;
  int32_t m_i = 0;
  int32_t m_j = 0;
  int64_t m_k = 0;
  uint64_t m_l = 0;
  bool m_flag = false;
  int32_t m_n = 0;
  int32_t m_o = 0;
  int32_t m_p = 0;
  friend bool operator==(const TestNumbers& a, const TestNumbers& b) {
    auto fields = [](const TestNumbers& t) {
      return std::tie(t.m_a, t.m_b, t.m_c, t.m_d, t.m_e, t.m_f, t.m_g, t.m_h, t.m_text, t.m_i,
                      t.m_j, t.m_k, t.m_l, t.m_flag, t.m_n, t.m_o, t.m_p);
    };
    return fields(a) == fields(b);
  }
};
IMPLEMENT_SERIAL(TestNumbers, AObject)
ADDTable TestNumbers::describe() {
  return ADDTable(1)
      .field<&TestNumbers::m_c>("m_c")
      .field<&TestNumbers::m_d>("m_d")
      .field<&TestNumbers::m_e>("m_e")
      .field<&TestNumbers::m_a>("m_a")
      .field<&TestNumbers::m_b>("m_b")
      .field<&TestNumbers::m_g>("m_g")
      .field<&TestNumbers::m_f>("m_f")
      .field<&TestNumbers::m_h>("m_h")
      .field<&TestNumbers::m_text>("m_text")
      .field<&TestNumbers::m_i>("m_i")
      .field<&TestNumbers::m_j>("m_j")
      .field<&TestNumbers::m_k>("m_k")
      .field<&TestNumbers::m_l>("m_l")
      .field<&TestNumbers::m_flag>("m_flag")
      .field<&TestNumbers::m_n>("m_n")
      .field<&TestNumbers::m_o>("m_o")
      .field<&TestNumbers::m_p>("m_p");
}

class TestNumbersList : public AObject {
  DECLARE_SERIAL(TestNumbersList)
public:
  OwnerArr<TestNumbers> m_items;
};
IMPLEMENT_SERIAL(TestNumbersList, AObject)
ADDTable TestNumbersList::describe() {
  return ADDTable(1).field<&TestNumbersList::m_items>("m_items");
}

} // namespace

TEST(AArchive, RoundTripKeepsValuesOwnershipAndReferences) {
  Owner<TestDoc> doc = makeDoc();
  std::string bytes = AArchive::store(*doc);
  Owner<TestDoc> back = AArchive::loadAs<TestDoc>(bytes);

  ASSERT_TRUE(back && back->m_root);
  EXPECT_EQ(back->m_counter, doc->m_counter);
  const TestGroup& g = *back->m_root;
  EXPECT_EQ(g.m_name, doc->m_root->m_name);
  EXPECT_EQ(g.m_doc, back.get()) << "a reference to the root resolves to the new root";
  ASSERT_EQ(g.m_children.size(), 3);
  for (int i = 0; i < 3; ++i) {
    auto* c = dynamic_cast<TestCircle*>(g.m_children[i]);
    auto* orig = static_cast<TestCircle*>(doc->m_root->m_children[i]);
    ASSERT_NE(c, nullptr) << "owned objects come back as their own class";
    EXPECT_EQ(c->m_id, orig->m_id);
    EXPECT_EQ(c->m_name, orig->m_name);
    EXPECT_EQ(c->m_origin, orig->m_origin);
    EXPECT_EQ(c->m_tags, orig->m_tags);
    EXPECT_EQ(c->m_radius, orig->m_radius);
    EXPECT_EQ(c->m_filled, orig->m_filled);
    EXPECT_EQ(c->m_doc, back.get());
  }
  EXPECT_EQ(g.m_primary, g.m_children[1]) << "a forward reference is bound to the read object";
  auto* inner = dynamic_cast<TestGroup*>(g.m_extra.get());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->m_primary, g.m_children[0]);
  EXPECT_EQ(inner->m_extra.get(), nullptr);
  EXPECT_EQ(g.m_members, doc->m_root->m_members);

  EXPECT_EQ(back->m_postReadCalls, 1);
  EXPECT_EQ(back->m_postReadVersion, 7u);
  EXPECT_TRUE(back->m_rootWasReadBeforePostRead) << "post-read runs once references are bound";

  EXPECT_EQ(AArchive::store(*back), bytes) << "storing what was read gives the same stream";
}

TEST(AArchive, OldLayoutIsConvertedAndPostReadGetsTheStoredVersion) {
  TestVersionedOld old;
  old.m_oldName = L"wall";
  old.m_count = 7;
  old.m_dropped = 3.5;
  std::string bytes = renameInStream(AArchive::store(old), "TestVersionedOld", "TestVersioned");

  Owner<TestVersioned> v = AArchive::loadAs<TestVersioned>(bytes);
  EXPECT_EQ(v->m_name, AString(L"upgraded wall")) << "old field handed to its converter";
  EXPECT_EQ(v->m_count, 7) << "fields that kept their name and type are read as they are";
  EXPECT_EQ(v->m_added, 42) << "fields the old data lacks keep their defaults";
  EXPECT_EQ(v->m_storedVersion, 1u) << "post-read is told the version the data was stored with";

  TestVersioned current;
  current.m_name = L"now";
  Owner<TestVersioned> again = AArchive::loadAs<TestVersioned>(AArchive::store(current));
  EXPECT_EQ(again->m_name, AString(L"now"));
  EXPECT_EQ(again->m_storedVersion, 2u);
}

TEST(AArchive, RefusesStreamsThatDoNotFitTheProgram) {
  TestVersionedOld old;
  std::string bytes = AArchive::store(old);

  // A class this program does not know.
  EXPECT_THROW(AArchive::load(renameInStream(bytes, "TestVersionedOld", "NoSuchClassHere")),
               Archive::Exception);
  // A root of another class than the caller expects.
  EXPECT_THROW(AArchive::loadAs<TestDoc>(bytes), Archive::Exception);
  // A field whose stored type differs from the field's type here: TestVersioned's
  // "m_count" is int32; store an object where it holds text.
  TestVersionedOld wrong;
  std::string swapped = renameInStream(AArchive::store(wrong), "m_oldName", "m_count");
  swapped = renameInStream(swapped, "TestVersionedOld", "TestVersioned");
  try {
    AArchive::load(swapped);
    FAIL() << "a field stored with another type was accepted";
  } catch (const Archive::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("m_count"), std::string::npos) << e.what();
  }
  // A class that cannot be created.
  TestNotCreatable nc(3);
  EXPECT_THROW(AArchive::load(AArchive::store(nc)), Archive::Exception);
  // Not an archive at all, and an empty stream.
  EXPECT_THROW(AArchive::load("hello, world"), Archive::Exception);
  EXPECT_THROW(AArchive::load(""), Archive::Exception);
}

TEST(AArchive, EveryTruncationIsRefused) {
  std::string bytes = AArchive::store(*makeDoc());
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_THROW(AArchive::load(std::string_view(bytes).substr(0, n)), Archive::Exception) << n;
  EXPECT_THROW(AArchive::load(bytes + '\0'), Archive::Exception) << "trailing bytes";
}

TEST(AArchive, CorruptedBytesAreReadOrRefusedNeverCrash) {
  std::string bytes = AArchive::store(*makeDoc());
  std::mt19937 rng(12345);
  int refused = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::string bad = bytes;
      bad[i] = static_cast<char>(bad[i] ^ flip);
      try {
        Owner<AObject> o = AArchive::load(bad);
        EXPECT_TRUE(o);
      } catch (const Archive::Exception&) {
        ++refused;
      }
    }
  }
  for (int round = 0; round < 300; ++round) {
    std::string bad = bytes;
    for (int k = 0; k < 4; ++k) bad[rng() % bad.size()] = static_cast<char>(rng());
    try {
      AArchive::load(bad);
    } catch (const Archive::Exception&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
}

TEST(AArchive, HugeCountsAreRefusedWithoutAllocating) {
  TestCircle c;
  c.m_tags.append(1);
  std::string bytes = AArchive::store(c);
  // The tag array's count is the four bytes before its only element.
  int32_t one = 1;
  size_t pos = bytes.rfind(std::string(reinterpret_cast<const char*>(&one), 4));
  ASSERT_NE(pos, std::string::npos);
  uint32_t huge = 0xFFFFFFF0u;
  std::memcpy(&bytes[pos - 4], &huge, 4);
  EXPECT_THROW(AArchive::load(bytes), Archive::Exception);
}

TEST(AArchive, StoringAReferenceThatLeadsOutsideTheModelFails) {
  TestDoc outsider;
  TestCircle c;
  c.m_doc = &outsider;
  EXPECT_THROW(AArchive::store(c), Archive::Exception);
}

TEST(AArchive, ValueClassesStoreWithoutAnObject) {
  TestPoint p{2.5, -1};
  TestPoint q;
  AArchive::loadValue(AArchive::storeValue(&p, TestPoint::classInfo()), &q, TestPoint::classInfo());
  EXPECT_EQ(q, p);
}

TEST(AArchive, FilesAreReplacedWholeOrNotAtAll) {
  auto dir =
      std::filesystem::temp_directory_path() / ("zolmo-archive-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "model.bin").string();

  AArchive::storeToFile(path, *makeDoc());
  Owner<AObject> back = AArchive::loadFromFile(path, &TestDoc::classInfo());
  EXPECT_TRUE(back);

  // A store that fails leaves the earlier file as it was, and no temporary behind.
  auto before = std::filesystem::file_size(path);
  TestDoc outsider;
  TestCircle c;
  c.m_doc = &outsider;
  EXPECT_THROW(AArchive::storeToFile(path, c), Archive::Exception);
  EXPECT_EQ(std::filesystem::file_size(path), before);
  EXPECT_FALSE(std::filesystem::exists(path + ".saving"));

  EXPECT_THROW(AArchive::loadFromFile((dir / "missing.bin").string()), Archive::Exception);
  EXPECT_THROW(AArchive::loadFromFile(path, nullptr, 16), Archive::Exception)
      << "over the size limit";
  std::filesystem::remove_all(dir);
}

namespace {

/// A group of `n` circles whose names are `firstName` for the first and short for the
/// others, each circle's group pointing at the last one.
Owner<TestDoc> makeWideDoc(int n, const std::wstring& firstName) {
  Owner<TestDoc> doc(new TestDoc);
  doc->m_root.reset(new TestGroup);
  TestGroup& g = *doc->m_root;
  g.m_doc = doc.get();
  for (int i = 0; i < n; ++i) addCircle(g, *doc, i, 0.5 * i);
  static_cast<TestCircle*>(g.m_children[0])->m_name = firstName;
  g.m_primary = g.m_children[n - 1];
  return doc;
}

} // namespace

TEST(AArchive, StoringTheSameModelAgainAfterItChangedGivesTheBytesOfAFreshModel) {
  // A store remembers, for speed, what it met; a second store of the same objects met in
  // another order, with some of them gone and new ones added, must not believe that.
  Owner<TestDoc> doc = makeDoc();
  (void)AArchive::store(*doc);
  TestGroup& g = *doc->m_root;
  g.m_children.append(g.m_children.takeAt(0)); // 10 goes last: 11, 12, 10
  g.m_children.append(new TestCircle);         // a new object, perhaps where an old one lay
  g.m_extra.reset();
  std::string again = AArchive::store(*doc);

  Owner<TestDoc> fresh = makeDoc();
  TestGroup& f = *fresh->m_root;
  f.m_children.append(f.m_children.takeAt(0));
  f.m_children.append(new TestCircle);
  f.m_extra.reset();
  EXPECT_EQ(again, AArchive::store(*fresh));

  Owner<TestDoc> back = AArchive::loadAs<TestDoc>(again);
  ASSERT_EQ(back->m_root->m_children.size(), 4);
  EXPECT_EQ(back->m_root->m_primary, back->m_root->m_children[0]);
  EXPECT_EQ(back->m_root->m_children[2]->m_id, ElementId(10));
}

TEST(AArchive, StoresRunningAtOnceInSeveralThreadsGiveTheSameBytes) {
  // Half the threads store the document, half its group alone: the same objects, met in
  // the same order but given other ids.
  Owner<TestDoc> doc = makeWideDoc(2000, L"first");
  doc->m_root->m_doc = nullptr;
  for (TestShape* s : doc->m_root->m_children) s->m_doc = nullptr;
  const AObject* models[2] = {doc.get(), doc->m_root.get()};
  const std::string expected[2] = {AArchive::store(*models[0]), AArchive::store(*models[1])};
  std::vector<int> wrong(6, 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < wrong.size(); ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 30; ++round) {
        try {
          if (AArchive::store(*models[i % 2]) != expected[i % 2]) ++wrong[i];
        } catch (const Archive::Exception&) {
          ++wrong[i];
        }
      }
    });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < wrong.size(); ++i) EXPECT_EQ(wrong[i], 0) << "thread " << i;
}

TEST(AArchive, LongCollectionsRoundTripWhateverTheSizeOfTheirFirstElement) {
  // A long collection reserves room after the size of its first element: too much when
  // the first is the largest, too little when it is the smallest.
  for (const std::wstring& first :
       {std::wstring(70000, L'\u6728'), std::wstring(), std::wstring(L"c")}) {
    Owner<TestDoc> doc = makeWideDoc(3000, first);
    std::string bytes = AArchive::store(*doc);
    Owner<TestDoc> back = AArchive::loadAs<TestDoc>(bytes);
    ASSERT_EQ(back->m_root->m_children.size(), 3000);
    EXPECT_EQ(back->m_root->m_children[0]->m_name.wstr(), first);
    EXPECT_EQ(back->m_root->m_primary, back->m_root->m_children[2999]);
    EXPECT_EQ(AArchive::store(*back), bytes);
  }
}

TEST(AArchive, TruthValuesOtherThanZeroAndOneAreRefused) {
  TestCircle c;
  c.m_filled = true;
  std::string bytes = AArchive::store(c);
  ASSERT_EQ(bytes.back(), 1) << "the flag is the circle's last field";
  bytes.back() = 2;
  try {
    AArchive::load(bytes);
    ADD_FAILURE() << "a truth value of 2 was read";
  } catch (const Archive::Exception& e) {
    EXPECT_STREQ(e.what(), "bad truth value");
  }
}

TEST(AArchive, NumbersComeBackIntoTheirOwnFieldsWhateverTheirOrder) {
  TestNumbersList list;
  for (int n = 1; n <= 3; ++n) {
    auto* item = new TestNumbers;
    item->m_a = static_cast<int8_t>(-n);
    item->m_b = static_cast<uint8_t>(200 + n);
    item->m_c = -100000 * n;
    item->m_d = 7 * n;
    item->m_e = 0.25 + n;
    item->m_f = static_cast<int16_t>(-300 * n);
    item->m_g = static_cast<int16_t>(11 * n);
    item->m_h = -(int64_t(1) << 40) * n;
    item->m_text = AString(std::to_wstring(n) + L" wall");
    item->m_i = 13 * n;
    item->m_j = -17 * n;
    item->m_k = (int64_t(1) << 50) + n;
    item->m_l = ~uint64_t(0) - uint64_t(n);
    item->m_flag = n % 2 == 1;
    item->m_n = 1000 + n;
    item->m_o = -2000 - n;
    item->m_p = 3000 * n;
    list.m_items.append(item);
  }
  std::string bytes = AArchive::store(list);
  Owner<TestNumbersList> back = AArchive::loadAs<TestNumbersList>(bytes);
  ASSERT_EQ(back->m_items.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(*back->m_items[i] == *list.m_items[i]) << "item " << i;
  EXPECT_EQ(AArchive::store(*back), bytes);
}
