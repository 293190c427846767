// Family tags: a choice parameter listing the types of one tag category, and the drawing
// and measuring of tag families by the building module (a failure reported, not a stop).

#include "FamilyTestDocument.h"

#include "family/FamilyTagsZolmo.h"
#include "model/Register.h"
#include "os/DynamicModule.h"
#include "tarnel/AArchive.h"
#include "vospin/GNode.h"

namespace {

const ElementId kDoorTags(-2005003);

using FamilyTagsDoc = FamilyDocTest;

// Turns the list into pairs of value and text, so that one comparison covers both and the order
// too.
Arr<std::pair<int, AString>> choices(const ComboChoiceList& list) {
  Arr<std::pair<int, AString>> out;
  for (int i = 0; i < list.size(); ++i)
    out.append({list.getItem(i).getValue(), list.getItem(i).getString()});
  return out;
}

TEST_F(FamilyTagsDoc, TheChoicesAreNoneThenTheCategorysTypesInIdOrder) {
  ParamDefFamilyTag withNone(ElementId(-1900301), AString(L"Tag"), kDoorTags, true);
  ParamDefFamilyTag without(ElementId(-1900302), AString(L"Tag"), kDoorTags, false);
  ComboChoiceList list;
  withNone.getChoiceList(m_doc, nullptr, &list);
  EXPECT_EQ(choices(list), (Arr<std::pair<int, AString>>{{-1, AString(L"None")}}));
  // The list still holds the None entry of the call before. A size of 0 shows that the call clears
  // the list first, even when it has nothing to put in.
  without.getChoiceList(m_doc, nullptr, &list);
  EXPECT_EQ(list.size(), 0);

  TestFamily* family = addFamily(kDoorTags, false);
  begin();
  family->setName(AString(L"Door Tag"));
  end();
  TestType* small = addType(L"Small", kDoorTags, family->id());
  // The type has the name of its family, and such a choice shows that name once, not as "Door Tag
  // : Door Tag".
  TestType* same = addType(L"Door Tag", kDoorTags, family->id());
  addType(L"Other", ElementId(-2005001));
  withNone.getChoiceList(m_doc, nullptr, &list);
  EXPECT_EQ(choices(list),
            (Arr<std::pair<int, AString>>{{-1, AString(L"None")},
                                          {small->id().asInt(), AString(L"Door Tag : Small")},
                                          {same->id().asInt(), AString(L"Door Tag")}}));
  Arr<AString> texts;
  withNone.getChoiceList(m_doc, nullptr, &texts);
  EXPECT_EQ(texts.size(), 3) << "the working list refills";
}

TEST(ParamDefFamilyTag, TheDefinitionStoresItsCategoryAndNoneChoice) {
  ParamDefFamilyTag def(ElementId(-1900303), 10420, kDoorTags, true);
  Owner<ParamDefFamilyTag> back = AArchive::loadAs<ParamDefFamilyTag>(AArchive::store(def));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getCategoryId(), kDoorTags);
  EXPECT_TRUE(back->getAllowNone());
  EXPECT_EQ(back->getParamId(), ElementId(-1900303));
}

// The module as a test wants it: drawing fails, the box is a unit cube.
int failingDraw(const ControlledDocAccess&, ElementId, const double*, double, bool, const DBView*,
                ElementId, const ParamPredicate&, GGroup*) {
  // The number itself does not reach the caller of addTagToGGroup, which gets ErrFailure and a
  // warning.
  return 3;
}
void unitBox(const ControlledDocAccess&, ElementId, double* minimum, double* maximum) {
  for (int i = 0; i < 3; ++i) {
    minimum[i] = 0.0;
    maximum[i] = 1.0;
  }
}

class TestModules : public ModuleLoader {
public:
  ModuleHandle load(const std::string&, std::string&) override { return &m_handle; }
  // The cast to a plain pointer drops the signature, so the compiler can't check it. failingDraw
  // and unitBox must keep exactly the parameters and result that the calling side expects.
  void* symbol(ModuleHandle, const char* name) override {
    std::string n(name);
    if (n == "addAnnotationFamilyToGGroupExported") return reinterpret_cast<void*>(&failingDraw);
    if (n == "getFamilyBBox" && m_offerBox) return reinterpret_cast<void*>(&unitBox);
    return nullptr;
  }
  // When false, the box function can't be found although the module still loads, which separates a
  // missing function from a missing module.
  bool m_offerBox = true;

private:
  int m_handle = 0;
};

TEST_F(FamilyTagsDoc, TheModuleDrawsAndMeasuresTagsAndAFailureIsReported) {
  GGroup group;
  const double point[3] = {0, 0, 0};
  // The predicate is handed through untouched; the stand-ins never look at it.
  alignas(16) static char predicateStorage[64] = {};
  auto* predicate = reinterpret_cast<ParamPredicate*>(predicateStorage);
  ControlledDocAccess access(m_doc);
  EXPECT_EQ(addTagToGGroup(access, ElementId(5), point, 1.0, false, nullptr, ElementId(6),
                           *predicate, &group),
            ErrSuccess)
      << "the stand-in module draws";
  // Starts from 9 so that the zeros checked below must have been written by the call.
  double lo[3] = {9, 9, 9}, hi[3] = {9, 9, 9};
  getFamilyBBox(access, ElementId(5), lo, hi);
  EXPECT_EQ(lo[0], 0.0);
  EXPECT_EQ(hi[2], 0.0);

  TestModules modules;
  {
    ScopedModuleLoader scoped(modules);
    registerTesting::resetDllFncResolution();
    EXPECT_EQ(addTagToGGroup(access, ElementId(5), point, 1.0, false, nullptr, ElementId(6),
                             *predicate, &group),
              ErrFailure);
    EXPECT_TRUE(warned(m_warnings, "could not draw a tag"));
    getFamilyBBox(access, ElementId(5), lo, hi);
    EXPECT_EQ(hi[1], 1.0);
    ScopedThrowingCrashHandler crashes;
    // A null group is treated as a programming error and stops, unlike the failed drawing above,
    // which is only reported.
    EXPECT_THROW(addTagToGGroup(access, ElementId(5), point, 1.0, false, nullptr, ElementId(6),
                                *predicate, nullptr),
                 DbgCrashException);
    modules.m_offerBox = false;
    // Needed again, as the box function found a moment ago would otherwise still be used and
    // nothing would be thrown.
    registerTesting::resetDllFncResolution();
    EXPECT_THROW(getFamilyBBox(access, ElementId(5), lo, hi), DbgCrashException);
  }
  // Runs after the scoped loader has ended, so that later tests don't go on calling the functions
  // found through this one.
  registerTesting::resetDllFncResolution();
}

} // namespace
