// Choice lists and choice parameters: look-ups take the first match, sorting ignores case
// before it breaks ties by case, the kinds fill their working lists (from the document where
// they offer its colours and line styles), values are written and read through the working
// list, and the scale choices and the grid's joined texts.

#include "ParamTestDocument.h"
#include "support/PlayingJournal.h"

#include "model/JournalGates.h"
#include "params/ChoiceList.h"
#include "params/ScaleText.h"
#include "support/PlayingJournal.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "vospin/ColorTable.h"
#include "vospin/LineStyle.h"
#include "vospin/LineStyleTable.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small choice lists and choice definitions, asks them for texts, values or conversions,
// and compares the results as flat vectors. A definition answers getChoiceList by refilling its
// working list, and formatString and scanString then search that list, so a conversion made before
// the first request finds nothing. Order is part of what is checked, because look-ups stop at the
// first match and the joined and stored forms follow it. The colour and line style case needs a
// document and takes it from a fixture; the other choice requests pass null for it.
const ElementId kId(-1004004);
const AString kCaption(L"Choice");

// Flattens the list to narrow strings in list order, duplicates included, so one vector comparison
// checks texts, order and count together.
std::vector<std::string> texts(const ComboChoiceList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.size(); ++i) out.push_back(list.getItem(i).getString().astr());
  return out;
}
std::vector<int> values(const ComboChoiceList& list) {
  std::vector<int> out;
  for (int i = 0; i < list.size(); ++i) out.push_back(list.getItem(i).getValue());
  return out;
}

// Adds the pairs one by one in the order given and merges nothing, so duplicate values and texts
// reach the list. Any rule that applies while adding takes effect here, which is why the journal
// case calls this at chosen moments.
ComboChoiceList listOf(std::initializer_list<std::pair<int, const wchar_t*>> items) {
  ComboChoiceList list;
  for (auto [value, text] : items) list.add(value, AString(text));
  return list;
}

// ---------------------------------------------------------------------------------------
// The list

TEST(ComboChoiceList, LookUpsTakeTheFirstMatchAndTextsMatchWithoutCase) {
  // Value 1 occurs twice, and "No" and "no" differ by case alone, so a look-up that took a later
  // match would return "Again" or 2.
  ComboChoiceList list = listOf({{1, L"Yes"}, {0, L"No"}, {1, L"Again"}, {2, L"no"}});
  AString text(L"untouched");
  EXPECT_TRUE(list.findString(1, &text));
  EXPECT_EQ(text, AString(L"Yes"));
  // A failed look-up returns false and leaves the output alone: the text still holds "Yes" from
  // the look-up of value 1.
  EXPECT_FALSE(list.findString(5, &text));
  EXPECT_EQ(text, AString(L"Yes"));
  // -99 is no item's value, so it shows whether findValue wrote anything.
  int value = -99;
  EXPECT_TRUE(list.findValue(L"yes", &value));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(list.findValue(L"NO", &value));
  EXPECT_EQ(value, 0) << "the first of the texts equal without case";
  value = -99;
  EXPECT_FALSE(list.findValue(L"Maybe", &value));
  EXPECT_EQ(value, -99);
}

TEST(ComboChoiceList, SortingIgnoresCaseAndBreaksTiesByCase) {
  // "b" is put in before "B" but must come out after it, so keeping the input order for equal
  // texts would not pass. The result is A, a, B, b, c, with upper case first inside a pair.
  ComboChoiceList list = listOf({{1, L"b"}, {2, L"A"}, {3, L"a"}, {4, L"B"}, {5, L"c"}});
  list.sort();
  EXPECT_EQ(texts(list), (std::vector<std::string>{"A", "a", "B", "b", "c"}));
  // The values travel with their texts: "A" brought 2, "a" 3, "B" 4, "b" 1 and "c" 5.
  EXPECT_EQ(values(list), (std::vector<int>{2, 3, 4, 1, 5}));
}

TEST(ComboChoiceList, DisabledIdsBelongToTheFirstItemOfAValue) {
  ScopedWarnCapture warnings;
  // Value 1 belongs to the first and the third item. The combined order checked further down, with
  // -1005150 ahead of the two ids of value 2, shows that the id went to "one" and not to "uno".
  ComboChoiceList list = listOf({{1, L"one"}, {2, L"two"}, {1, L"uno"}});
  list.addDisabled(1, ElementId(-1005150));
  list.addDisabled(2, ElementId(-1005151));
  list.addDisabled(2, ElementId(-1005152));
  // No item has value 7, so this is reported and the id is dropped; ElementId(1) is absent from
  // the combined result below.
  list.addDisabled(7, ElementId(1));
  EXPECT_TRUE(warned(warnings, "could not find combo item (2)"));

  // Starts with a foreign id, so that replacing the contents can be told from appending to them.
  Arr<ElementId> ids = {ElementId(99)};
  list.getDisabledParamIds(2, &ids);
  EXPECT_EQ(ids, (Arr<ElementId>{ElementId(-1005151), ElementId(-1005152)})) << "replaced";
  list.getDisabledParamIds(7, &ids);
  EXPECT_TRUE(warned(warnings, "could not find item"));
  EXPECT_EQ(ids.size(), 2) << "unchanged";
  list.getAllDisabledParamIds(&ids);
  EXPECT_EQ(ids, (Arr<ElementId>{ElementId(-1005150), ElementId(-1005151), ElementId(-1005152)}))
      << "emptied first, then every item in order";

  // Empties the ids of value 2 alone. The first item keeps its id, which leaves something for
  // clearAllDisabledLists to remove.
  list.clearDisabledList(2);
  list.getDisabledParamIds(2, &ids);
  EXPECT_TRUE(ids.isEmpty());
  list.clearDisabledList(7);
  EXPECT_TRUE(warned(warnings, "could not find combo item"));
  list.clearAllDisabledLists();
  list.getAllDisabledParamIds(&ids);
  EXPECT_TRUE(ids.isEmpty());
}

TEST(ComboChoiceList, TextsAreAppendedInListOrderWithoutEmptyingFirst) {
  ComboChoiceList list = listOf({{0, L"No"}, {1, L"Yes"}});
  // getChoiceListArr adds behind "kept", unlike getAllDisabledParamIds, which empties its array; a
  // caller that reuses an array must clear it first.
  Arr<AString> out = {AString(L"kept")};
  list.getChoiceListArr(&out);
  EXPECT_EQ(out, (Arr<AString>{AString(L"kept"), AString(L"No"), AString(L"Yes")}));
  ComboChoiceList copy;
  copy.assign(list);
  EXPECT_EQ(texts(copy), texts(list));
  copy.clear();
  EXPECT_EQ(copy.size(), 0);
  // This overload takes the id of a string instead of the text: 10185 is looked up and "No" is
  // stored with value 3.
  copy.add(3, 10185);
  EXPECT_EQ(texts(copy), (std::vector<std::string>{"No"}));
}

TEST(ComboChoiceList, YesAndNoAreCapitalisedOnlyWhileAJournalOlderThan1039Plays) {
  // Built before the journal object exists, as the case with no journal at all. The texts are
  // compared at the end, after the version has changed several times, so capitalising must happen
  // when an item is added and not when it is read.
  ComboChoiceList none = listOf({{1, L"Yes"}});
  PlayingJournal journal;
  journal.m_version = AString(L"1.038");
  // "yes" and "Nope" stay as they are: the whole text must equal "Yes" or "No", case included.
  ComboChoiceList old = listOf({{1, L"Yes"}, {0, L"No"}, {2, L"yes"}, {3, L"Nope"}});
  // 1.039 is the boundary itself and already counts as current, so its texts stay as written.
  journal.m_version = AString(L"1.039");
  ComboChoiceList current = listOf({{1, L"Yes"}, {0, L"No"}});
  // The version is now well below the boundary, yet nothing is playing, so the version alone must
  // not trigger the capitals.
  journal.m_playing = false;
  journal.m_version = AString(L"1.000");
  ComboChoiceList notPlaying = listOf({{1, L"Yes"}});
  EXPECT_EQ(texts(old), (std::vector<std::string>{"YES", "NO", "yes", "Nope"}));
  EXPECT_EQ(texts(current), (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(texts(notPlaying), (std::vector<std::string>{"Yes"}));
  EXPECT_EQ(texts(none), (std::vector<std::string>{"Yes"}));
}

TEST(ComboChoiceList, RoundTripsThroughItsStoredForm) {
  // The leading space in the second text is deliberate data: it must survive storing, as must a
  // negative value.
  ComboChoiceList list = listOf({{-1, L"Custom"}, {100, L" 1 : 100"}});
  // The id hangs on the second item, so reading back must also restore which item owns it.
  list.addDisabled(100, ElementId(-1005150));
  ComboChoiceList back;
  AArchive::loadValue(AArchive::storeValue(&list, ComboChoiceList::classInfo()), &back,
                      ComboChoiceList::classInfo());
  EXPECT_EQ(texts(back), texts(list));
  EXPECT_EQ(values(back), values(list));
  EXPECT_EQ(back.getItem(1).getDisabled(), (Arr<ElementId>{ElementId(-1005150)}));
  // An item made without arguments carries -1, the same value that "Custom" has in the scale
  // lists, so -1 does not mark an item as unset.
  EXPECT_EQ(ComboItemInfo().getValue(), -1);
  EXPECT_EQ(ComboItemInfo::classInfo().table()->version(), 1u);
  EXPECT_EQ(ComboChoiceList::classInfo().table()->version(), 1u);
}

// ---------------------------------------------------------------------------------------
// The choice kinds

TEST(ParamDefCombo, ValuesAreWrittenAndReadThroughTheChoicesLastAskedFor) {
  ScopedWarnCapture warnings;
  // The static list needs no document, so an empty access is enough for both conversions.
  ControlledConstDocAccess none;
  ParamDefComboStatic def(kId, kCaption);
  def.getChoiceListForWrite().add(0, L"No");
  def.getChoiceListForWrite().add(1, L"Yes");
  EXPECT_EQ(def.getStorageType(), StorageTypeInt);
  EXPECT_EQ(def.getCtrlType(), 10024);

  // Never asked: nothing to write or read.
  int value = 1;
  AString text(L"untouched");
  // Value 1 is in the static list already, so the warning and the unchanged text show that
  // formatting looks at the working list, which is still empty.
  def.formatString(none, &value, &text);
  EXPECT_EQ(text, AString(L"untouched"));
  EXPECT_TRUE(warned(warnings, "combo box value not found"));
  AString message;
  EXPECT_FALSE(def.scanString(none, L"Yes", &value, &message));
  EXPECT_EQ(message, AString(L"Could not find your specified choice"));

  Arr<AString> choices = {AString(L"kept")};
  // This overload does two jobs: it refills the working list, which makes the conversions below
  // succeed, and it appends the texts to the caller's array.
  EXPECT_TRUE(def.getChoiceList(nullptr, nullptr, &choices));
  EXPECT_EQ(choices, (Arr<AString>{AString(L"kept"), AString(L"No"), AString(L"Yes")}));
  def.formatString(none, &value, &text);
  EXPECT_EQ(text, AString(L"Yes"));
  value = -5;
  // "no" matches "No" without case and turns -5 into 0. The message pointer may be null, here on
  // success and in the next read on failure.
  EXPECT_TRUE(def.scanString(none, L"no", &value, nullptr));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(def.scanString(none, L"Perhaps", &value, nullptr));
  EXPECT_EQ(value, 0);

  // Asking again replaces the working list rather than adding to it.
  choices.clear();
  def.getChoiceList(nullptr, nullptr, &choices);
  // Two items and not four: the static list was copied over the earlier contents.
  EXPECT_EQ(def.getWorkingList().size(), 2);
}

TEST(ParamDefCombo, TheFixedKindsGiveTheirListsInOrder) {
  ParamDefPenNumber pens(kId, kCaption);
  ParamDefYesNo yesNo(kId, kCaption);
  // The stale item shows that the overload taking a list empties it before filling. The same list
  // then goes to the yes/no kind, which must drop all 17 pen numbers.
  ComboChoiceList list = listOf({{9, L"stale"}});
  pens.getChoiceList(nullptr, nullptr, &list);
  // Pens run from 0 to 16 inclusive, which makes 17. The check is fatal because the next lines
  // index item 16.
  ASSERT_EQ(list.size(), 17);
  EXPECT_EQ(list.getItem(0).getValue(), 0);
  EXPECT_EQ(list.getItem(0).getString(), AString(L"0"));
  EXPECT_EQ(list.getItem(16).getValue(), 16);
  EXPECT_EQ(list.getItem(16).getString(), AString(L"16"));
  yesNo.getChoiceList(nullptr, nullptr, &list);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"No", "Yes"}));
  EXPECT_EQ(values(list), (std::vector<int>{0, 1}));
}

// Set by twoChoices and not reset, so it proves a call just for the first test that uses it in a
// run.
bool s_functionCalled = false;
bool twoChoices(ComboChoiceList* list, ADocument*, const Arr<ElementId>* elements) {
  s_functionCalled = true;
  // Puts the number of elements into a value, so the test can see that the array was passed on:
  // two elements give 2, a null array gives -1.
  list->add(elements ? elements->size() : -1, L"count");
  list->add(7, L"seven");
  // getChoiceList still returns true in the test below, although this returns false.
  return false; // not used
}

TEST(ParamDefCombo, AFunctionListIsEmptiedAndThenFilledByItsFunction) {
  ParamDefComboFunction def(kId, kCaption);
  ComboChoiceList list = listOf({{9, L"stale"}});
  // With no function set the list is still emptied, so old choices cannot remain.
  def.getChoiceList(nullptr, nullptr, &list);
  EXPECT_EQ(list.size(), 0) << "without a function: empty";
  def.setChoiceListFnc(&twoChoices);
  Arr<ElementId> elements = {ElementId(1), ElementId(2)};
  Arr<AString> choices;
  EXPECT_TRUE(def.getChoiceList(nullptr, &elements, &choices));
  EXPECT_TRUE(s_functionCalled);
  EXPECT_EQ(choices, (Arr<AString>{AString(L"count"), AString(L"seven")}));
  int value = 0;
  // "COUNT" matches "count" without case and yields 2, the size of the element array given to the
  // request above.
  EXPECT_TRUE(def.scanString(ControlledConstDocAccess(), L"COUNT", &value, nullptr));
  EXPECT_EQ(value, 2);
}

using ParamDefStyleChoices = ParamDocTest;

TEST_F(ParamDefStyleChoices, ColoursAndLineStylesComeFromTheDocument) {
  // All edits to the style tables stand between begin and end; the choices are read after that.
  begin();
  StyleSettings* styles = m_doc->getStyleSettingsForWrite();
  // Cleared so that the exact comparisons below see just the colours added here.
  styles->getColorTableForWrite().clear();
  // The id given with a colour becomes its choice value: -40 for Red and -41 for Blue. Adding is
  // asserted because the later checks mean nothing without these entries.
  ASSERT_EQ(styles->getColorTableForWrite().addColorData(ColorData(L"Red", 0xFF), ColorId(-40)),
            ErrSuccess);
  ASSERT_EQ(
      styles->getColorTableForWrite().addColorData(ColorData(L"Blue", 0xFF0000), ColorId(-41)),
      ErrSuccess);
  styles->getLineStyleTableForWrite().clear();
  ASSERT_EQ(
      styles->getLineStyleTableForWrite().addLineStyle(LineStyle(L"Dash", {}), LineStyleId(-12)),
      ErrSuccess);
  end();

  ParamDefColor color(kId, kCaption);
  ComboChoiceList list;
  color.getChoiceList(m_doc, nullptr, &list);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"Red", "Blue"}));
  EXPECT_EQ(values(list), (std::vector<int>{-40, -41}));
  // Puts one extra item with value -2 ahead of the document's colours, whose own order is
  // unchanged.
  color.enableLineColorItem(true);
  color.getChoiceList(m_doc, nullptr, &list);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"Use Line Color", "Red", "Blue"}));
  EXPECT_EQ(values(list), (std::vector<int>{-2, -40, -41}));

  ParamDefLineStyle lines(kId, kCaption);
  lines.getChoiceList(m_doc, nullptr, &list);
  // "Solid" is offered first with value -10, although Dash is the one style added after the clear.
  EXPECT_EQ(texts(list), (std::vector<std::string>{"Solid", "Dash"}));
  EXPECT_EQ(values(list), (std::vector<int>{-10, -12}));

  // A document's own colours, then another's: the working list follows whoever asked last.
  Arr<AString> choices;
  color.getChoiceList(m_doc, nullptr, &choices);
  int value = -41;
  AString text;
  // -41 is Blue's id, so the working list filled by the previous request supplies its name.
  color.formatString(access(), &value, &text);
  EXPECT_EQ(text, AString(L"Blue"));
}

TEST(ParamDefComboStoredForm, AStaticListIsStoredWithItsDefinitionAndTheOthersAreNot) {
  ParamDefComboStatic def(kId, kCaption);
  def.getChoiceListForWrite().add(0, L"No");
  def.getChoiceListForWrite().add(1, L"Yes");
  def.getChoiceListForWrite().addDisabled(1, ElementId(-1009000));
  Arr<AString> ignored;
  def.getChoiceList(nullptr, nullptr, &ignored); // fills the working list, which is not stored
  // Loading goes through the base class, so the cast that follows also checks that the concrete
  // class was restored.
  Owner<ParamDef> back = AArchive::loadAs<ParamDef>(AArchive::store(def));
  auto* combo = dynamic_cast<ParamDefComboStatic*>(back.get());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(texts(combo->getStaticChoiceList()), (std::vector<std::string>{"No", "Yes"}));
  EXPECT_EQ(combo->getStaticChoiceList().getItem(1).getDisabled(),
            (Arr<ElementId>{ElementId(-1009000)}));
  // A loaded definition has its static list but an empty working list, so getChoiceList must be
  // called again before values can be converted.
  EXPECT_EQ(combo->getWorkingList().size(), 0);

  ParamDefColor color(kId, kCaption);
  // The flag and the function are set away from their defaults, so their loss on loading is
  // visible. Whoever loads such a definition has to set them again.
  color.enableLineColorItem(true);
  ParamDefComboFunction function(kId, kCaption);
  function.setChoiceListFnc(&twoChoices);
  Owner<ParamDef> colorBack = AArchive::loadAs<ParamDef>(AArchive::store(color));
  Owner<ParamDef> functionBack = AArchive::loadAs<ParamDef>(AArchive::store(function));
  EXPECT_FALSE(static_cast<ParamDefColor*>(colorBack.get())->isLineColorItemEnabled());
  EXPECT_EQ(static_cast<ParamDefComboFunction*>(functionBack.get())->getChoiceListFnc(), nullptr);

  for (const ARuntimeClass* cls : {&ParamDefCombo::classInfo(), &ParamDefComboFunction::classInfo(),
                                   &ParamDefColor::classInfo(), &ParamDefPenNumber::classInfo(),
                                   &ParamDefLineStyle::classInfo(), &ParamDefYesNo::classInfo()}) {
    // Version 0 and an empty table mean that these classes add no stored fields of their own. A
    // stored field added to one of them fails here.
    EXPECT_EQ(cls->table()->version(), 0u) << cls->name();
    EXPECT_TRUE(cls->table()->entries().empty()) << cls->name();
  }
  EXPECT_EQ(ParamDefComboStatic::classInfo().table()->version(), 1u);
  // The common base cannot be created by itself; a stored definition must name one of the concrete
  // kinds.
  EXPECT_FALSE(ParamDefCombo::classInfo().isCreatable());
  for (const ARuntimeClass* cls : {&ParamDefPenNumber::classInfo(), &ParamDefYesNo::classInfo()})
    EXPECT_TRUE(cls->IsDerivedFrom(&ParamDefCombo::classInfo())) << cls->name();
}

// ---------------------------------------------------------------------------------------
// Scales and the grid's texts

TEST(InitScaleComboChoiceList, CustomComesFirstAndEveryListedScaleDisablesTheScaleValue) {
  const ElementId scaleValue(-1005150);
  for (UnitsType units : {UT_Metric, UT_Imperial}) {
    // One item is present beforehand, which fixes the positions used below: 0 is "before", 1 is
    // "Custom", and scale i stands at 2 + i.
    ComboChoiceList list = listOf({{5, L"before"}});
    initScaleComboChoiceList(units, scaleValue, &list);
    auto scales = getDrawingScaleList(units);
    ASSERT_EQ(list.size(), 2 + int(scales.size()));
    EXPECT_EQ(list.getItem(0).getString(), AString(L"before")) << "appended";
    EXPECT_EQ(list.getItem(1).getValue(), -1);
    EXPECT_EQ(list.getItem(1).getString(), AString(L"Custom"));
    EXPECT_TRUE(list.getItem(1).getDisabled().isEmpty()) << "a custom scale keeps its value";
    for (size_t i = 0; i < scales.size(); ++i) {
      const ComboItemInfo& item = list.getItem(2 + int(i));
      EXPECT_EQ(item.getValue(), scales[i].m_invScale);
      EXPECT_EQ(item.getString(), AString(scales[i].m_label));
      // Picking a listed scale fixes the value, so the parameter for typing it is disabled; with
      // "Custom" it stays open.
      EXPECT_EQ(item.getDisabled(), (Arr<ElementId>{scaleValue}));
    }
  }
  ComboChoiceList metric, imperial;
  initScaleComboChoiceList(UT_Metric, scaleValue, &metric);
  initScaleComboChoiceList(UT_Imperial, scaleValue, &imperial);
  // Custom plus seven metric scales here, and Custom plus eighteen imperial ones below.
  EXPECT_EQ(metric.size(), 8);
  EXPECT_EQ(imperial.size(), 19);
}

TEST(StringArrToChoiceList, JoinsTextsWithLineFeedsBehindWhatTheStringHeld) {
  AString out(L"x");
  stringArrToChoiceList(Arr<AString>(), &out);
  EXPECT_EQ(out, AString(L"x"));
  // The line feed goes between the joined texts and not after the text already held, so "x" runs
  // straight into "a".
  stringArrToChoiceList(Arr<AString>{AString(L"a"), AString(L"b")}, &out);
  EXPECT_EQ(out, AString(L"xa\nb"));
  AString single;
  // One empty text adds nothing and no line feed, so the result equals that of an empty array.
  stringArrToChoiceList(Arr<AString>{AString(L"")}, &single);
  EXPECT_EQ(single, AString(L""));
}

} // namespace
