// The helper objects elements share: the extrusion helper's write barrier and base answers,
// the height helper's table of two ends with their definitions, atoms, offsets and the
// order of their parameters.

#include "model/ExtrusionHelper.h"
#include "model/HeightHelper.h"

#include "model/TestElements.h"
#include "params/ChoiceList.h"
#include "params/ParamTable.h"
#include "params/Params.h"

#include <gtest/gtest.h>

namespace {

// The second end's offset (-1900404) is left out on purpose: that end has none.
const ElementId kBaseChoice(-1900401), kBaseOffset(-1900402), kTopChoice(-1900403), kNone(-1000000);

// Leaves its arguments untouched and reports success, so a record can carry a non-null choice
// function with no list or document behind it.
bool noChoices(ComboChoiceList*, ADocument*, const Arr<ElementId>*) { return true; }

// The first end (true) has both parameters; the second a choice without offset.
const HeightParamInfo kInfo[2] = {
    {kBaseChoice, 10001, &noChoices, kBaseOffset, 10002, 0.25},
    {kTopChoice, 10003, &noChoices, kNone, 0, 0.0},
};
// The first record answers for end == true, the second for end == false. A choice id of kNone
// marks the second end as having no record, unlike kInfo, whose second end has a choice and lacks
// only the offset.
const HeightParamInfo kOneEnd[2] = {
    {kBaseChoice, 10001, &noChoices, kBaseOffset, 10002, 0.5},
    {kNone, 0, nullptr, kNone, 0, 0.0},
};

// The least a concrete helper needs: getInfo answers from a constant table, and the base class
// does the rest. Two helpers with different tables can therefore sit on one element.
class TableHeight : public HeightHelper {
public:
  TableHeight(Element* element, const HeightParamInfo* info)
      : HeightHelper(element), m_info(info) {}
  // Forwards the outputs as they come, null pointers included, because getHeightParamInfo accepts
  // null for a value the caller does not want.
  Err getInfo(bool end, ElementId* choiceId, int* choiceCaption, HeightChoiceFnc* fnc,
              ElementId* offsetId, int* offsetCaption, double* defaultOffset) const override {
    return getHeightParamInfo(m_info, end, choiceId, choiceCaption, fnc, offsetId, offsetCaption,
                              defaultOffset);
  }
  // Not owned. Both tables live at namespace scope, so they outlast the helpers that point to
  // them.
  const HeightParamInfo* m_info;
};

TEST(HeightParamInfo, EachEndIsReadFromItsRecord) {
  ElementId choice, offset;
  int caption = 0;
  double value = 0;
  EXPECT_EQ(getHeightParamInfo(kInfo, true, &choice, &caption, nullptr, &offset, nullptr, &value),
            ErrSuccess);
  EXPECT_EQ(choice, kBaseChoice);
  EXPECT_EQ(caption, 10001);
  EXPECT_EQ(offset, kBaseOffset);
  EXPECT_EQ(value, 0.25);
  // The second record has no choice parameter, which is reported as ErrNotFound. The variable
  // still holds kBaseChoice from the call above, so finding kNone in it afterwards shows that the
  // output is overwritten even on failure. Callers must test the result and not count on the old
  // value.
  EXPECT_EQ(
      getHeightParamInfo(kOneEnd, false, &choice, nullptr, nullptr, nullptr, nullptr, nullptr),
      ErrNotFound);
  EXPECT_EQ(choice, kNone) << "written all the same";
}

TEST(HeightHelper, TheRegistrarAddsTheChoicesAndTheOffsetsThereAre) {
  ParamTable table;
  HeightHelper::addParamDefs(kInfo, &table);
  const ParamDef* base = table.findParamDef(kBaseChoice, nullptr);
  ASSERT_NE(base, nullptr);
  EXPECT_NE(dynamic_cast<const ParamDefComboFunction*>(base), nullptr);
  const ParamDef* offset = table.findParamDef(kBaseOffset, nullptr);
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(offset->getStorageType(), StorageTypeDouble);
  EXPECT_NE(table.findParamDef(kTopChoice, nullptr), nullptr);
  // The second end's offset id is kNone. The registrar has to skip it, or the table would gain a
  // definition under that id.
  EXPECT_EQ(table.findParamDef(kNone, nullptr), nullptr);
}

TEST(HeightHelper, OffsetAtomsForOneElementOrAWholeClass) {
  EXPECT_EQ(HeightHelper::getOffsetAtomStatic(kInfo, ElementId(8), nullptr, true)
                .compare(Atom(AtomType::ElementParam, ElementId(8), kBaseOffset.asInt())),
            0);
  // With a default element id and a class given, the atom names the offset parameter for the class
  // instead of for one element.
  Atom wide = HeightHelper::getOffsetAtomStatic(kInfo, ElementId(), &TestElem::classInfo(), true);
  EXPECT_EQ(wide.compare(Atom(AtomType::ElementParam, &TestElem::classInfo(), kBaseOffset.asInt())),
            0);
  ScopedWarnCapture warnings;
  // The false end of kInfo has no offset, so there is nothing to name: the answer is a default
  // atom, together with one warning.
  EXPECT_EQ(HeightHelper::getOffsetAtomStatic(kInfo, ElementId(8), nullptr, false).compare(Atom()),
            0);
  ASSERT_EQ(warnings.reports().size(), 1u);
  EXPECT_NE(warnings.reports()[0].find("requesting an unsupported atom"), std::string::npos);
  EXPECT_EQ(ExtrusionHelper::getCurvesAtom(ElementId(5))
                .compare(Atom(AtomType::ExtrusionCurves, ElementId(5), -1)),
            0);
}

TEST_F(DocumentTest, TheHelperKeepsItsOffsetsInTheElementAndOrdersItsParameters) {
  TestElem* elem = addElem();
  TableHeight height(elem, kInfo);
  beginTransaction();
  // Stores each end's default in the element, which is why the first read below gives 0.25 from
  // the table's record.
  height.addOffsetParams();
  endTransaction();
  EXPECT_EQ(height.getOffset(true), 0.25);
  EXPECT_EQ(height.getOffset(false), 0.0) << "an end without offset";
  beginTransaction();
  height.setOffset(true, 1.5);
  endTransaction();
  EXPECT_EQ(height.getOffset(true), 1.5);
  EXPECT_EQ(height.getOffsetAtom(true).compare(
                Atom(AtomType::ElementParam, elem->id(), kBaseOffset.asInt())),
            0);
  // The same element seen through the other table. Its false end has no record at all, and
  // getOffset still answers 0.0 instead of failing.
  TableHeight oneEnd(elem, kOneEnd);
  EXPECT_EQ(oneEnd.getOffset(false), 0.0) << "an end without record";

  struct Row {
    Arr<ElementId> before, after;
  };
  const ElementId other(-1900499);
  // An empty list receives the three ids. In the second row the base choice moves behind the
  // unrelated id, so the group stays together in table order. The third row is already in order
  // and must come out unchanged, without duplicates.
  for (const Row& r : {Row{{}, {kBaseChoice, kBaseOffset, kTopChoice}},
                       Row{{kBaseChoice, other}, {other, kBaseChoice, kBaseOffset, kTopChoice}},
                       Row{{other, kBaseChoice, kBaseOffset, kTopChoice},
                           {other, kBaseChoice, kBaseOffset, kTopChoice}}}) {
    Arr<ElementId> ids = r.before;
    height.listParams(&ids);
    EXPECT_EQ(ids, r.after);
  }
}

TEST_F(DocumentTest, AnExtrusionHelperStartsCompleteAndRecordsItsElement) {
  TestElem* elem = addElem();
  TestExtrusion helper(elem);
  EXPECT_TRUE(helper.isComplete());
  EXPECT_EQ(helper.getSketchId(), ElementId());
  EXPECT_FALSE(helper.isZeroDepth());
  EXPECT_EQ(helper.getSketch(), nullptr);
  EXPECT_TRUE(helper.extrusionMaybeVisible(nullptr));
  beginTransaction();
  // The helper's fields belong to the element, so a setter has to record the element before it
  // writes. The list must hold that one id.
  Arr<ElementId> ids = recorded([&] { helper.setSketchId(ElementId(12)); });
  EXPECT_EQ(ids, Arr<ElementId>{elem->id()});
  helper.setComplete(false);
  endTransaction();
  EXPECT_EQ(helper.getSketchId(), ElementId(12));
  EXPECT_FALSE(helper.isComplete());
}

} // namespace
