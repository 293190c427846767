#include "tarnel/FieldImage.h"

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ArchiveTestModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

/// A group of two circles and a nested group: a reference before the object it leads to
/// (the primary shape), one backwards across the tree, one to the root, wide text, a set.
Owner<TestDoc> makeDoc() {
  Owner<TestDoc> doc(new TestDoc);
  doc->m_counter = -(int64_t(1) << 40);
  doc->m_root.reset(new TestGroup);
  TestGroup& g = *doc->m_root;
  g.m_id = ElementId(1);
  g.m_name = L"Gr\u00fcppe \u6728 \U0001F3E0";
  g.m_doc = doc.get();
  for (int id : {10, 11}) {
    auto* c = new TestCircle;
    c->m_id = ElementId(id);
    c->m_name = L"circle";
    c->m_origin = {id * 1.5, -id * 0.25};
    c->m_tags.append(id);
    c->m_doc = doc.get();
    c->m_radius = id / 4.0;
    g.m_children.append(c);
  }
  g.m_primary = g.m_children[1];
  auto* inner = new TestGroup;
  inner->m_doc = doc.get();
  inner->m_primary = g.m_children[0];
  g.m_extra.reset(inner);
  g.m_members = {ElementId(12), ElementId(-5)};
  return doc;
}

FieldImage imageOf(const TestDoc& doc) {
  return FieldImage::capture(static_cast<const AObject*>(&doc), TestDoc::classInfo());
}

TEST(FieldImage, ReadsBackWhatTheStreamStoresWithTheReferencesLeadingIntoTheCopy) {
  Owner<TestDoc> doc = makeDoc();
  FieldImage image = imageOf(*doc);
  ASSERT_FALSE(image.isEmpty());
  EXPECT_LT(image.size(), AArchive::store(*doc).size()) << "no class descriptions";

  TestDoc back;
  image.restore(static_cast<AObject*>(&back));
  EXPECT_EQ(AArchive::store(back), AArchive::store(*doc));
  const TestGroup& g = *back.m_root;
  EXPECT_NE(&g, doc->m_root.get());
  EXPECT_EQ(g.m_primary, g.m_children[1]) << "a reference read before its object";
  EXPECT_EQ(static_cast<TestGroup&>(*g.m_extra).m_primary, g.m_children[0]);
  EXPECT_EQ(g.m_children[0]->m_doc, &back) << "a reference to the root leads to the copy";
  EXPECT_EQ(back.m_postReadCalls, 1);
  EXPECT_TRUE(back.m_rootWasReadBeforePostRead) << "post-read steps run once all is bound";
  EXPECT_TRUE(imageOf(back).sameAs(image));
}

TEST(FieldImage, ObjectsOutsideTheModelArePointedAtAndChangesShow) {
  Owner<TestDoc> doc = makeDoc();
  // A shape alone: its document lies outside it.
  const TestShape& shape = *doc->m_root->m_children[0];
  FieldImage image =
      FieldImage::capture(static_cast<const AObject*>(&shape), TestCircle::classInfo());
  ASSERT_FALSE(image.isEmpty());
  TestCircle back;
  image.restore(static_cast<AObject*>(&back));
  EXPECT_EQ(back.m_doc, doc.get());
  EXPECT_TRUE(image.matches(static_cast<const AObject*>(&shape)));
  EXPECT_TRUE(image.matches(static_cast<const AObject*>(&back)));
  back.m_radius += 1.0;
  EXPECT_FALSE(image.matches(static_cast<const AObject*>(&back)));
  back.m_radius -= 1.0;
  back.m_name = L"circle\u00e9";
  EXPECT_FALSE(image.matches(static_cast<const AObject*>(&back)));
}

/// A group with more numbers of its own, laid out beyond a plain group's.
class TestWideGroup : public TestGroup {
  DECLARE_SERIAL(TestWideGroup)
public:
  double m_a = 1, m_b = 2, m_c = 3;
};
IMPLEMENT_SERIAL(TestWideGroup, TestGroup)
ADDTable TestWideGroup::describe() {
  return ADDTable(1)
      .field<&TestWideGroup::m_a>("m_a")
      .field<&TestWideGroup::m_b>("m_b")
      .field<&TestWideGroup::m_c>("m_c");
}

// Comparing a live model with an image says what comparing two images says, whatever the
// change: references before and after their object, lengths, owned parts, sets, text, the
// last numbers of the root's first part (compared first) and that part's class.
TEST(FieldImage, MatchingAgreesWithComparingTwoImages) {
  Owner<TestDoc> doc = makeDoc();
  const FieldImage image = imageOf(*doc);
  std::span<const unsigned char> taken =
      FieldImage::capturePacked(static_cast<const AObject*>(doc.get()), TestDoc::classInfo());
  const std::vector<unsigned char> packed(taken.begin(), taken.end());
  TestDoc elsewhere;
  struct Case {
    const char* what;
    void (*change)(TestDoc&, TestDoc* other);
  };
  const Case cases[] = {
      {"nothing", [](TestDoc&, TestDoc*) {}},
      {"a forward reference leads backwards",
       [](TestDoc& d, TestDoc*) { d.m_root->m_primary = d.m_root->m_children[0]; }},
      {"a backward reference is cut",
       [](TestDoc& d, TestDoc*) {
         static_cast<TestGroup&>(*d.m_root->m_extra).m_primary = nullptr;
       }},
      {"a reference to the root leads outside",
       [](TestDoc& d, TestDoc* other) { d.m_root->m_children[1]->m_doc = other; }},
      {"a list grows", [](TestDoc& d, TestDoc*) { d.m_root->m_children[0]->m_tags.append(7); }},
      {"an owned part goes", [](TestDoc& d, TestDoc*) { d.m_root->m_extra.reset(); }},
      {"a set gains a member",
       [](TestDoc& d, TestDoc*) { d.m_root->m_members.insert(ElementId(99)); }},
      {"text becomes shorter", [](TestDoc& d, TestDoc*) { d.m_root->m_name = L"Gr"; }},
      {"text becomes narrow", [](TestDoc& d, TestDoc*) { d.m_root->m_name = L"Gruppe"; }},
      {"a number at the start", [](TestDoc& d, TestDoc*) { d.m_counter += 1; }},
      {"the root group's own number", [](TestDoc& d, TestDoc*) { d.m_root->m_id = ElementId(2); }},
      {"the root group gives way to a wider one",
       [](TestDoc& d, TestDoc*) { d.m_root.reset(new TestWideGroup); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDoc copy;
    image.restore(static_cast<AObject*>(&copy));
    c.change(copy, &elsewhere);
    const auto* live = static_cast<const AObject*>(&copy);
    EXPECT_EQ(image.matches(live), imageOf(copy).sameAs(image));
    EXPECT_EQ(image.matches(live), std::string(c.what) == "nothing");
    EXPECT_EQ(FieldImage::matchesPacked(packed, TestDoc::classInfo(), live), image.matches(live))
        << "a packed image matches as its image does";
  }
  // And the other way round: an image of the wider group against plain groups.
  TestDoc wide;
  wide.m_root.reset(new TestWideGroup);
  const FieldImage wideImage = imageOf(wide);
  TestDoc plain;
  plain.m_root.reset(new TestGroup);
  EXPECT_FALSE(wideImage.matches(static_cast<const AObject*>(&plain)));
  EXPECT_TRUE(wideImage.matches(static_cast<const AObject*>(&wide)));
  static_cast<TestWideGroup&>(*wide.m_root).m_c = 4;
  EXPECT_FALSE(wideImage.matches(static_cast<const AObject*>(&wide)));
}

// Packed images read back and match as images do, whatever their bytes: nothing but kept
// bytes, long runs of zero and all-ones bytes, and runs of every length from one to past a
// group of words, so that words and groups hold every mix.
TEST(FieldImage, PackedImagesReadBackAndMatchWhateverTheRunsOfTheirBytes) {
  struct Case {
    const char* what;
    std::function<void(TestCircle&)> fill;
  };
  const Case cases[] = {
      {"a default circle", [](TestCircle&) {}},
      {"long text with nothing to fold",
       [](TestCircle& c) {
         std::wstring w;
         for (int i = 0; i < 300; ++i) w += wchar_t(L'a' + i % 26);
         c.m_name = w;
       }},
      {"long runs of zeros and of all-ones",
       [](TestCircle& c) {
         for (int i = 0; i < 100; ++i) c.m_tags.append(0);
         for (int i = 0; i < 100; ++i) c.m_tags.append(-1);
         c.m_tags.append(5);
       }},
      {"kept bytes and zero runs of every length from 1 to 70",
       [](TestCircle& c) {
         std::wstring w;
         for (int n = 1; n <= 70; ++n)
           w += std::wstring(size_t(n), L'x') + std::wstring(size_t(n), L'\0');
         c.m_name = w;
       }},
      {"all-ones runs of every length from 1 to 70",
       [](TestCircle& c) {
         // -256 is one byte 0x00 followed by three bytes 0xFF.
         for (int n = 1; n <= 70; ++n) {
           for (int i = 0; i < n; ++i) c.m_tags.append(-1);
           c.m_tags.append(-256);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestCircle circle;
    circle.m_id = ElementId(7);
    circle.m_radius = 2.5;
    c.fill(circle);
    const auto* live = static_cast<const AObject*>(&circle);
    FieldImage image = FieldImage::capture(live, TestCircle::classInfo());
    std::span<const unsigned char> taken = FieldImage::capturePacked(live, TestCircle::classInfo());
    ASSERT_FALSE(taken.empty());
    const std::vector<unsigned char> packed(taken.begin(), taken.end());
    // At most a byte more for every eight.
    EXPECT_LE(packed.size(), image.size() + image.size() / 8 + image.size() / 64 + 4);

    TestCircle back;
    FieldImage::restorePacked(packed, TestCircle::classInfo(), static_cast<AObject*>(&back));
    EXPECT_TRUE(AArchive::store(back) == AArchive::store(circle)) << "the stored form read back";
    EXPECT_TRUE(FieldImage::capture(static_cast<const AObject*>(&back), TestCircle::classInfo())
                    .sameAs(image));
    EXPECT_TRUE(FieldImage::matchesPacked(packed, TestCircle::classInfo(), live));
    back.m_tags.append(0);
    EXPECT_FALSE(FieldImage::matchesPacked(packed, TestCircle::classInfo(),
                                           static_cast<const AObject*>(&back)));
    back.m_tags.setSize(back.m_tags.size() - 1);
    back.m_radius = 0;
    EXPECT_FALSE(FieldImage::matchesPacked(packed, TestCircle::classInfo(),
                                           static_cast<const AObject*>(&back)));
  }
}

// What packing is for: unset ids and zeros take a few bits each.
TEST(FieldImage, PackingFoldsRunsOfZerosAndAllOnes) {
  TestCircle circle;
  for (int i = 0; i < 64; ++i) circle.m_tags.append(i % 2 ? -1 : 0);
  const auto* live = static_cast<const AObject*>(&circle);
  size_t imageSize = FieldImage::capture(live, TestCircle::classInfo()).size();
  size_t packedSize = FieldImage::capturePacked(live, TestCircle::classInfo()).size();
  EXPECT_GT(imageSize, 256u);
  EXPECT_LT(packedSize * 3, imageSize);
}

} // namespace
