#include "RegenTestSupport.h"

#include "regen/DebugDumps.h"

#include <string>

namespace {

std::string s_printed;
void capture(const std::string& text) { s_printed += text; }

struct CapturedPrint {
  CapturedPrint() : previous(setDebugPrintSink(capture)) { s_printed.clear(); }
  ~CapturedPrint() { setDebugPrintSink(previous); }
  DebugPrintSink previous;
};

} // namespace

TEST(DebugDumps, ContainersPrintTheirSizeAndEntries) {
  CapturedPrint print;
  struct Case {
    void (*dump)();
    const char* expected;
  };
  const Case cases[] = {
      {[] { dumpIntArr(Arr<int>{}); }, "Size=0\n"},
      {[] { dumpIntArr(Arr<int>{4, -2}); }, "Size=2 [0]4 [1]-2\n"},
      {[] { dumpIntArr(Arr<ElementId>{ElementId(9)}); }, "Size=1 [0]9\n"},
      {[] { dumpDoubleArr(Arr<double>{0.5, 2}); }, "Size=2 [0]0.5 [1]2\n"},
      {[] { dumpFloatArr(Arr<float>{0.25f}); }, "Size=1 [0]0.25\n"},
      {[] { dumpIdSet(qel::Set<ElementId>{ElementId(7), ElementId(3)}); }, "Size=2 [0]3 [1]7\n"},
      {[] {
         qel::Map<ElementId, ElementId> map;
         map.set(ElementId(5), ElementId(6));
         dumpIdMap(map);
       },
       "Size = 1\n [0] 5 <-> 6\n"},
  };
  for (const Case& c : cases) {
    s_printed.clear();
    c.dump();
    EXPECT_EQ(s_printed, c.expected);
  }
}

class DebugDumpsDoc : public RegenDocTest {};

TEST_F(DebugDumpsDoc, ElementsPrintTheirClassOrNull) {
  RegenElem* a = add();
  CapturedPrint print;
  dumpElementById(m_doc, ElementId(987654), false);
  EXPECT_EQ(s_printed, "Element not found!\n");
  s_printed.clear();
  qel::Map<ElementId, ElementId> map;
  map.set(a->id(), ElementId(1));
  dumpIdMapWithClasses(m_doc, map);
  EXPECT_NE(s_printed.find(" (RegenElem) [0] " + std::to_string(a->id().asInt()) + " <-> 1\n"), std::string::npos)
      << s_printed;
}
