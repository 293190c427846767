// Choice lists: adding and sorting items, the parameters each item disables, finding an item
// by text or value, the choice parameter definitions that store a chosen value, and the
// lists of view scales.

#include "params/ChoiceList.h"

#include "model/ADocument.h"
#include "model/JournalGates.h"
#include "model/MessageIds.h"
#include "params/ScaleText.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "vospin/ColorTable.h"
#include "vospin/LineStyleTable.h"
#include "vospin/StyleSettings.h"

#include <algorithm>

namespace {

constexpr int kSolidString = 10269;
constexpr int kUseLineColorString = 10272;
constexpr int kUseLineColorValue = -2;
constexpr int kSolidValue = -10;
constexpr int kCustomScaleValue = -1;
// Inclusive: with pen 0 the list has 17 items.
constexpr int kLastPen = 16;
// Journals before this version recorded the yes and no choices in capitals.
constexpr const wchar_t* kCapitalYesNoJournals = L"1.039";

} // namespace

// ---------------------------------------------------------------------------------------
// ComboItemInfo and ComboChoiceList

IMPLEMENT_SERIAL(ComboItemInfo, AObject)

ADDTable ComboItemInfo::describe() {
  // All three fields are listed, so the disabled ids are stored along with the value and the text.
  return ADDTable(1)
      .field<&ComboItemInfo::m_value>("m_value")
      .field<&ComboItemInfo::m_string>("m_string")
      .field<&ComboItemInfo::m_disabledIds>("m_disabledIds");
}

IMPLEMENT_SERIAL(ComboChoiceList, AObject)

ADDTable ComboChoiceList::describe() {
  return ADDTable(1).field<&ComboChoiceList::m_comboInfoArr>("m_comboInfoArr");
}

// Goes through the text overload, so strings from the string table also get the capitals of older
// journals. ParamDefYesNo depends on this.
void ComboChoiceList::add(int value, int stringId) { add(value, AString::loadString(stringId)); }

void ComboChoiceList::add(int value, const AString& text) {
  AString item = text;
  // The text is tested first, so the journal version is asked for these two texts only.
  if ((item == AString(L"Yes") || item == AString(L"No")) &&
      JournalGates::filePlayingIsOlderThan(AString(kCapitalYesNoJournals)))
    item = item == AString(L"Yes") ? AString(L"YES") : AString(L"NO");
  m_comboInfoArr.append(ComboItemInfo(value, item));
}

void ComboChoiceList::sort() {
  // Whole items move, so each text keeps its value and disabled ids. "beta", "Alpha", "alpha" puts
  // both alphas before "beta", and the comparison with case then orders those two. std::sort is
  // not stable: items with identical texts may change places, and with them the one that a look-up
  // by text finds first.
  std::sort(m_comboInfoArr.begin(), m_comboInfoArr.end(),
            [](const ComboItemInfo& a, const ComboItemInfo& b) {
              const int noCase = a.getString().compareNoCase(b.getString());
              if (noCase != 0) return noCase < 0;
              return a.getString().compare(b.getString()) < 0;
            });
}

void ComboChoiceList::clearAllDisabledLists() {
  for (ComboItemInfo& item : m_comboInfoArr) item.clearDisabled();
}

void ComboChoiceList::clearDisabledList(int value) {
  // Only the first item with the value is emptied; a later item with the same value keeps its ids.
  if (ComboItemInfo* item = findComboItemByValue(value))
    item->clearDisabled();
  else
    dbgWarn(__LINE__, __FILE__, "could not find combo item");
}

void ComboChoiceList::addDisabled(int value, ElementId id) {
  // The id is appended without a check for duplicates, so adding it twice lists it twice.
  if (ComboItemInfo* item = findComboItemByValue(value))
    item->addDisabled(id);
  else
    dbgWarn(__LINE__, __FILE__, "could not find combo item (2)");
}

bool ComboChoiceList::findString(int value, AString* text) const {
  const ComboItemInfo* item = findComboItemByValue(value);
  // On a miss `text` stays as it was. A null `text` is allowed and turns the call into a mere test
  // for the value.
  if (!item) return false;
  if (text) *text = item->getString();
  return true;
}

bool ComboChoiceList::findValue(const AString& text, int* value) const {
  const ComboItemInfo* item = findComboItemByString(text);
  if (!item) return false;
  if (value) *value = item->getValue();
  return true;
}

void ComboChoiceList::getChoiceListArr(Arr<AString>* texts) const {
  for (const ComboItemInfo& item : m_comboInfoArr) texts->append(item.getString());
}

void ComboChoiceList::getDisabledParamIds(int value, Arr<ElementId>* ids) const {
  const ComboItemInfo* item = findComboItemByValue(value);
  // An unknown value leaves `ids` untouched, so a caller that reuses its array still sees the
  // previous contents.
  if (!item) {
    dbgWarn(__LINE__, __FILE__, "could not find item");
    return;
  }
  *ids = item->getDisabled();
}

void ComboChoiceList::getAllDisabledParamIds(Arr<ElementId>* ids) const {
  ids->clear();
  // An id disabled by several items is repeated: items that disable 5 and then 5 and 7 give 5, 5,
  // 7.
  for (const ComboItemInfo& item : m_comboInfoArr)
    for (ElementId id : item.getDisabled()) ids->append(id);
}

// The pointer leads into the list's own array, so do not keep it across an add, sort, assign or
// clear.
const ComboItemInfo* ComboChoiceList::findComboItemByValue(int value) const {
  for (const ComboItemInfo& item : m_comboInfoArr)
    if (item.getValue() == value) return &item;
  return nullptr;
}

ComboItemInfo* ComboChoiceList::findComboItemByValue(int value) {
  // std::as_const selects the const overload; without it this function would call itself without
  // end. Casting the const away is valid because the list is not const here.
  return const_cast<ComboItemInfo*>(std::as_const(*this).findComboItemByValue(value));
}

const ComboItemInfo* ComboChoiceList::findComboItemByString(const AString& text) const {
  // Ignoring case lets "YES" find "Yes", whichever spelling the list holds.
  for (const ComboItemInfo& item : m_comboInfoArr)
    if (item.getString().compareNoCase(text) == 0) return &item;
  return nullptr;
}

ComboItemInfo* ComboChoiceList::findComboItemByString(const AString& text) {
  return const_cast<ComboItemInfo*>(std::as_const(*this).findComboItemByString(text));
}

// ---------------------------------------------------------------------------------------
// ParamDefCombo

IMPLEMENT_SERIAL(ParamDefCombo, ParamDef)

ADDTable ParamDefCombo::describe() { return ADDTable(0); }

void ParamDefCombo::formatString(const ControlledConstDocAccess&, const void* value,
                                 AString* text) const {
  // `value` must point to an int. The text comes from the working list, so a list filled for
  // another document or other elements can give the wrong text or none.
  if (!m_workingList.findString(*static_cast<const int*>(value), text))
    dbgWarn(__LINE__, __FILE__, "combo box value not found");
}

bool ParamDefCombo::scanString(const ControlledConstDocAccess&, const AString& text, void* value,
                               AString* message) const {
  // When the text is not found, `value` is left as it was and the message is written only if the
  // caller passed a place for it.
  if (m_workingList.findValue(text, static_cast<int*>(value))) return true;
  if (message) *message = AString::loadString(kMsgChoiceNotFound);
  return false;
}

bool ParamDefCombo::getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                                  Arr<AString>* choices) const {
  // The working list is mutable, so this const call changes what formatString, scanString and the
  // disabled id questions answer afterwards. Emptying it first keeps old choices out even if an
  // override only appends.
  m_workingList.clear();
  getChoiceList(doc, elements, &m_workingList);
  m_workingList.getChoiceListArr(choices);
  return true;
}

void ParamDefCombo::getDisabledParamIds(const void* value, Arr<ElementId>* ids) const {
  // Like formatString, this reads an int and sees only the choices last asked for.
  m_workingList.getDisabledParamIds(*static_cast<const int*>(value), ids);
}

void ParamDefCombo::getAllDisabledParamIds(Arr<ElementId>* ids) const {
  m_workingList.getAllDisabledParamIds(ids);
}

// ---------------------------------------------------------------------------------------
// The choice kinds

IMPLEMENT_SERIAL(ParamDefComboStatic, ParamDefCombo)

ADDTable ParamDefComboStatic::describe() {
  // Only the fixed choices are listed for storage, not the working list of the base class.
  return ADDTable(1).field<&ParamDefComboStatic::m_choiceList>("m_choiceList");
}

void ParamDefComboStatic::getChoiceList(ADocument*, const Arr<ElementId>*,
                                        ComboChoiceList* list) const {
  // Copies the items, so later changes to `list` do not reach the stored choices.
  list->assign(m_choiceList);
}

IMPLEMENT_SERIAL(ParamDefComboFunction, ParamDefCombo)

ADDTable ParamDefComboFunction::describe() { return ADDTable(0); }

void ParamDefComboFunction::getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                                          ComboChoiceList* list) const {
  list->clear();
  // The function is not stored with the definition, so it must be set again after reading; until
  // then the list is empty and scanString rejects each text.
  if (m_choiceListFnc) m_choiceListFnc(list, doc, elements);
}

IMPLEMENT_SERIAL(ParamDefColor, ParamDefCombo)

ADDTable ParamDefColor::describe() { return ADDTable(0); }

void ParamDefColor::getChoiceList(ADocument* doc, const Arr<ElementId>*,
                                  ComboChoiceList* list) const {
  list->clear();
  // Added before the document test, so this choice is offered even without a document.
  if (m_lineColorItem) list->add(kUseLineColorValue, kUseLineColorString);
  if (!doc) return; // no document, no colours to offer
  const ColorTable& colors = doc->getStyleSettings().getColorTable();
  // The value is the colour's id and not its position, so a stored choice does not depend on the
  // order of the names.
  for (const AString& name : colors.getAllColors())
    list->add(colors.getColorIdx(name).asInt(), name);
}

IMPLEMENT_SERIAL(ParamDefPenNumber, ParamDefCombo)

ADDTable ParamDefPenNumber::describe() { return ADDTable(0); }

void ParamDefPenNumber::getChoiceList(ADocument*, const Arr<ElementId>*,
                                      ComboChoiceList* list) const {
  list->clear();
  // Value and text are the same number, from 0 with "0" to 16 with "16".
  for (int pen = 0; pen <= kLastPen; ++pen) list->add(pen, AString::format(L"%d", pen));
}

IMPLEMENT_SERIAL(ParamDefLineStyle, ParamDefCombo)

ADDTable ParamDefLineStyle::describe() { return ADDTable(0); }

void ParamDefLineStyle::getChoiceList(ADocument* doc, const Arr<ElementId>*,
                                      ComboChoiceList* list) const {
  list->clear();
  // Comes before the document test: without a document the list still has this one item.
  list->add(kSolidValue, kSolidString);
  if (!doc) return;
  const LineStyleTable& styles = doc->getStyleSettings().getLineStyleTable();
  for (const AString& name : styles.getAllLineStyles())
    list->add(styles.getIndex(name).asInt(), name);
}

IMPLEMENT_SERIAL(ParamDefYesNo, ParamDefCombo)

ADDTable ParamDefYesNo::describe() { return ADDTable(0); }

void ParamDefYesNo::getChoiceList(ADocument*, const Arr<ElementId>*, ComboChoiceList* list) const {
  list->clear();
  // The texts are given by string id and pass through both add overloads, which is where "No" can
  // become "NO".
  list->add(0, msg::kNo);
  list->add(1, msg::kYes);
}

// ---------------------------------------------------------------------------------------

void stringArrToChoiceList(const Arr<AString>& texts, AString* out) {
  for (int i = 0; i < texts.size(); ++i) {
    // `out` is not emptied, and no line feed is put between its old text and the first item: "X"
    // with the texts "A" and "B" becomes "XA", a line feed, then "B". An empty array changes
    // nothing.
    if (i > 0) out->append(AString(L"\n"));
    out->append(texts[i]);
  }
}

void initScaleComboChoiceList(UnitsType units, ElementId paramId, ComboChoiceList* list) {
  // This item disables nothing, so `paramId` stays available while "Custom" is chosen; each listed
  // scale below disables it.
  list->add(kCustomScaleValue, AString(L"Custom"));
  for (const DrawingScaleEntry& entry : getDrawingScaleList(units)) {
    // Disabled on the item just added: the list may hold earlier items of the same value.
    ComboItemInfo item(entry.m_invScale, AString(entry.m_label));
    item.addDisabled(paramId);
    // Appended directly to the array, since add() takes no disabled ids. If two entries share an
    // inverse scale, both are listed, but a look-up by value gives the label of the first.
    list->m_comboInfoArr.append(item);
  }
}
