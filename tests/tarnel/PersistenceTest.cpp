/*
 * Exercises the class descriptions of the persistence layer and what is built on them: lookup of
 * classes and fields by name, deep copying, walking a model in memory and rewriting ids. Most
 * tests build the same small Model, whose document owns a group of two circles, and whose
 * references and id sets lead both inside and outside that group. The expected results follow from
 * that layout, so a change to Model moves the numbers in several tests at once.
 */
#include "tarnel/Persistence.h"
#include "tarnel/ArchiveTestModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// The document owns group 1, which owns circles 10 and 11. The back pointers to the document and
// m_primary are plain references, and member id 30 belongs to no object here, so it shows up in
// walks and remaps only as a value.
struct Model {
  Owner<TestDoc> doc{new TestDoc};
  TestGroup* group = nullptr;

  Model() {
    doc->m_root.reset(new TestGroup);
    group = doc->m_root.get();
    group->m_id = ElementId(1);
    group->m_doc = doc.get();
    for (int id : {10, 11}) {
      auto* c = new TestCircle;
      c->m_id = ElementId(id);
      // The radius equals the id, so later checks know circle 10 has radius 10 and can tell a
      // copied radius from the default 0.
      c->m_radius = id;
      c->m_doc = doc.get();
      group->m_children.append(c);
    }
    group->m_primary = group->m_children[1];
    group->m_members = {ElementId(10), ElementId(11), ElementId(30)};
  }
};

// Gathers the ids a walk meets. The base is given ElementId's class, which is what makes the cast
// in visitValue valid, and a multiset keeps repeats so that an id met twice is counted twice.
class IdCollector final : public SpecificFieldTypeVisitor {
public:
  IdCollector() : SpecificFieldTypeVisitor(ElementId::classInfo()) {}
  std::multiset<int> ids;

private:
  void visitValue(void* value, const FieldVisit&) override {
    ids.insert(static_cast<ElementId*>(value)->asInt());
  }
};

} // namespace

TEST(RuntimeClass, FindsClassesAndFieldsByName) {
  EXPECT_EQ(ARuntimeClass::Find("TestCircle"), &TestCircle::classInfo());
  EXPECT_EQ(ARuntimeClass::Find("ElementId"), &ElementId::classInfo());
  EXPECT_EQ(ARuntimeClass::Find("NoSuchClass"), nullptr);

  const ADDEntry* radius = TestCircle::classInfo().GetFieldDescription("m_radius");
  ASSERT_NE(radius, nullptr);
  EXPECT_EQ(radius->type().kind(), FieldKind::Double);
  const ADDEntry* id = TestCircle::classInfo().GetFieldDescription("m_id");
  ASSERT_NE(id, nullptr) << "fields of the base class are found too";
  EXPECT_EQ(id->type().runtimeClass(), &ElementId::classInfo());
  EXPECT_EQ(TestGroup::classInfo().GetFieldDescription("m_children")->collectionKind(),
            CollectionKind::Owning);
  EXPECT_EQ(TestGroup::classInfo().GetFieldDescription("m_extra")->pointerKind(),
            PointerKind::Owned);
  EXPECT_EQ(TestGroup::classInfo().GetFieldDescription("m_primary")->pointerKind(),
            PointerKind::Reference);
  // Lookup goes up to base classes but not sideways: m_children belongs to TestGroup, so a
  // circle's class answers null.
  EXPECT_EQ(TestCircle::classInfo().GetFieldDescription("m_children"), nullptr);

  TestCircle c;
  EXPECT_TRUE(c.IsKindOf(&TestShape::classInfo()));
  EXPECT_TRUE(c.IsKindOf(&AObject::classInfo()));
  EXPECT_FALSE(c.IsKindOf(&TestGroup::classInfo()));
  EXPECT_EQ(TestShape::classInfo().CreateObject(), nullptr) << "abstract classes are not created";
  // CreateObject hands over a raw pointer, and the Owner deletes the object at the end of the
  // test.
  Owner<AObject> made(TestCircle::classInfo().CreateObject());
  EXPECT_EQ(made->GetRuntimeClass(), &TestCircle::classInfo());
}

TEST(CopyObject, CopiesDeeplyAndRebindsInnerReferences) {
  Model m;
  OutsidePointerMap outside;
  CopyOptions options;
  options.outside = &outside;
  Owner<TestGroup> copy = copyObjectAs(*m.group, options);

  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->m_children.size(), 2);
  EXPECT_NE(copy->m_children[0], m.group->m_children[0]) << "owned objects are copied";
  EXPECT_EQ(copy->m_primary, copy->m_children[1]) << "a reference inside leads to the copy";
  EXPECT_EQ(copy->m_members, m.group->m_members);
  // The document lies outside the group: the copy keeps pointing at it, and says so.
  EXPECT_EQ(copy->m_doc, m.doc.get());
  EXPECT_EQ(static_cast<TestCircle*>(copy->m_children[0])->m_doc, m.doc.get());
  // The group and both circles point at the document, yet there is one entry, because the map is
  // keyed by the outside pointer. Its value is the pointer the copy received, here the same
  // document.
  ASSERT_EQ(outside.size(), 1);
  EXPECT_EQ(*outside.find(m.doc.get()), m.doc.get());

  static_cast<TestCircle*>(copy->m_children[0])->m_radius = 99;
  EXPECT_EQ(static_cast<TestCircle*>(m.group->m_children[0])->m_radius, 10)
      << "the copy is independent";
}

TEST(CopyObject, ReplacesOutsidePointersAndSkipsFields) {
  Model m;
  TestDoc other;
  OutsidePointerMap replacements;
  // The key is the pointer found in the source and the value is what the copy gets in its place.
  replacements.set(m.doc.get(), &other);
  // The filter answers true for a field to leave out, hence the comparison of strcmp with 0.
  FieldFilter skipName = [](const ADDEntry& e) { return std::strcmp(e.name(), "m_radius") == 0; };
  OutsidePointerMap outside;
  CopyOptions options;
  options.ownerMap = &replacements;
  options.outside = &outside;
  options.skip = &skipName;
  Owner<TestGroup> copy = copyObjectAs(*m.group, options);

  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->m_doc, &other);
  EXPECT_EQ(*outside.find(m.doc.get()), &other);
  // The source circle has radius 11, so 0 can only come from the new circle's own default.
  EXPECT_EQ(static_cast<TestCircle*>(copy->m_children[1])->m_radius, 0)
      << "a skipped field keeps its default";
}

TEST(CopyObject, IsNullWhenImpossible) {
  TestNotCreatable nc(5);
  std::string why;
  CopyOptions options;
  // The result is merely null on failure; the reason arrives in this string, which has to name the
  // class that could not be created.
  options.failure = &why;
  EXPECT_FALSE(copyObject(nc, options));
  EXPECT_NE(why.find("TestNotCreatable"), std::string::npos) << why;
}

TEST(CopyObject, CopiesValueClassesInPlace) {
  TestPoint p{1, 2}, q{7, 7};
  EXPECT_TRUE(copyObject(&p, &q, TestPoint::classInfo()));
  EXPECT_EQ(q, p);
}

TEST(VisitModelInMemory, ReachesEveryIdInFieldsSetsAndOwnedObjects) {
  Model m;
  IdCollector ids;
  visitModelInMemory(*m.doc, ids);
  // The 1 is the group's own id, the first 10 and 11 are the circles' ids, and 10, 11 and 30 come
  // from m_members. Without that field three ids remain. The circle behind m_primary is not
  // counted again, since a reference is not walked into.
  EXPECT_EQ(ids.ids, (std::multiset<int>{1, 10, 11, 10, 11, 30}));

  // Left-out fields are not walked.
  FieldFilter noMembers = [](const ADDEntry& e) { return std::strcmp(e.name(), "m_members") == 0; };
  IdCollector some;
  visitModelInMemory(*m.doc, some, &noMembers);
  EXPECT_EQ(some.ids, (std::multiset<int>{1, 10, 11}));
}

TEST(VisitModelInMemory, KnowsThePathToEachField) {
  Model m;
  struct PathVisitor : StructureVisitor {
    std::vector<std::string> paths;
    bool visitField(const FieldVisit& f) override {
      if (f.type.kind() == FieldKind::Double) {
        std::string path;
        // Climbs from the field to the root, putting each step in front of what is already there:
        // x, then m_origin/x, then [0]/m_origin/x, then m_children/[0]/m_origin/x. A step without
        // an entry is an element of a collection and is written as its index.
        for (const FieldVisit* p = &f; p; p = p->parent)
          path = (p->entry ? std::string(p->entry->name()) : "[" + std::to_string(p->index) + "]") +
                 (path.empty() ? "" : "/" + path);
        paths.push_back(path);
      }
      return true;
    }
  } visitor;
  visitModelInMemory(m.group, TestGroup::classInfo(), visitor);
  // The walk starts at the group, so no path begins with m_root. Order matters in this comparison:
  // the inherited m_origin comes before m_children, and a circle's m_origin before its m_radius.
  EXPECT_EQ(visitor.paths,
            (std::vector<std::string>{"m_origin/x", "m_origin/y", "m_children/[0]/m_origin/x",
                                      "m_children/[0]/m_origin/y", "m_children/[0]/m_radius",
                                      "m_children/[1]/m_origin/x", "m_children/[1]/m_origin/y",
                                      "m_children/[1]/m_radius"}));
}

TEST(RemapIdentifiers, RewritesMappedIdsAndKeepsTheRest) {
  Model m;
  qel::Map<Identifier, Identifier> map;
  map.insert(ElementId(10), ElementId(110));
  map.insert(ElementId(30), ElementId(-3));
  remapIdentifiers(m.doc.get(), TestDoc::classInfo(), map);

  EXPECT_EQ(m.group->m_id, ElementId(1)) << "ids the map does not hold stay";
  EXPECT_EQ(static_cast<TestShape*>(m.group->m_children[0])->m_id, ElementId(110));
  // The set {10, 11, 30} maps to 110, 11 and -3, which reverses its order, so the values cannot
  // simply be overwritten where they stand.
  EXPECT_EQ(m.group->m_members, (qel::Set<ElementId>{ElementId(-3), ElementId(11), ElementId(110)}))
      << "a set is rewritten and kept in order";

  // The starting value may itself be an identifier, with no object or field around it.
  ElementId single(30);
  remapIdentifiers(&single, ElementId::classInfo(), map);
  EXPECT_EQ(single, ElementId(-3));
}
