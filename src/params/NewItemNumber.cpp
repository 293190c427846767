// Item numbering: the last name handed out per category and kind, stored with the document,
// and the next name, which counts up the digits at the end of the last one.

#include "params/NewItemNumber.h"

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"

#include <cwctype>

IMPLEMENT_SERIAL(NewItemNumberItem, AObject)

ADDTable NewItemNumberItem::describe() {
  return ADDTable(2)
      .field<&NewItemNumberItem::m_categoryId>("m_categoryId")
      .field<&NewItemNumberItem::m_elemOrSymbol>("m_elemOrSymbol")
      .field<&NewItemNumberItem::m_lastItemName>("m_lastItemName")
      .oldField<&NewItemNumberItem::convertOldObjectStyleId>("m_objectStyleId");
}

// Runs for stored items that carry the old style field. The category id derived from it becomes
// half of the item's key.
void NewItemNumberItem::convertOldObjectStyleId(ObjectStyleId& old) {
  m_categoryId = categoryIdFromObjectStyleId(old);
}

IMPLEMENT_SERIAL(NewItemNumber, AppInfo)

ADDTable NewItemNumber::describe() { return ADDTable(1).field<&NewItemNumber::m_items>("m_items"); }

NewItemNumber::NewItemNumber(ADocument* doc) : AppInfo(doc) {}

NewItemNumber::~NewItemNumber() = default;

void NewItemNumber::mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo*,
                                  const qel::Set<ElementId>&,
                                  const qel::Map<Identifier, Identifier>&) {}

// The result points at the item inside the set, and callers write its mutable name through that
// pointer. The record is touched here only when an item is added, so a caller that goes on to
// change the name must call preTouchAppInfo itself.
const NewItemNumberItem* NewItemNumber::findOrAddItem(ElementId category, ElemOrSymbol kind,
                                                      const AString& initialName) {
  // The "1" plays no part in the search, because the order compares only kind and category. It is
  // what a new item keeps when initialName cannot be stepped.
  NewItemNumberItem key(category, kind, AString("1"));
  if (const NewItemNumberItem* found = m_items.find(key)) return found;
  preTouchAppInfo();
  // A new item starts from the initial name only when that name has a next step.
  AString probe = initialName;
  if (incrementItemName(probe)) key.m_lastItemName = initialName;
  return &*m_items.insertAt(std::move(key)).first;
}

AString NewItemNumber::getLastItemNumber(ElementId category, ElemOrSymbol kind,
                                         const AString& initialName) {
  return findOrAddItem(category, kind, initialName)->m_lastItemName;
}

namespace {

// The names a seeded document continues from.
constexpr int kLevelString = 10273;
constexpr int kSectionString = 10270;
constexpr int kElevationString = 10676;

// Adds one to a run of decimal digits, keeping its width (and growing it past all nines):
// no integer type limits the length of the number.
std::wstring incrementDigits(std::wstring digits) {
  // Carries from the right: 129 turns its 9 into 0, raises the 2 and returns 130. In 99 no digit
  // stops the carry, so 00 gets a leading 1 and becomes 100.
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != L'9') {
      ++digits[i];
      return digits;
    }
    digits[i] = L'0';
  }
  return L"1" + digits;
}

// Null when the document has no record, so callers must test the result; the overload below
// creates one instead.
const NewItemNumber* recordOf(const ControlledConstDocAccessInterface& access) {
  return downcastAppInfo<NewItemNumber>(access.getAppInfo(AIT_NewItemNumber));
}

NewItemNumber* recordOf(ADocument* doc) {
  return getOrCreateAppInfo<NewItemNumber>(doc, AIT_NewItemNumber);
}

} // namespace

bool incrementItemName(AString& name) {
  const std::wstring& text = name.wstr();
  size_t start = text.size();
  bool digitSeen = false;
  // Walks back from the end to find the suffix. Letters are taken only until a digit turns up:
  // A101 stops at the A and leaves 101, while 12AB is taken whole.
  while (start > 0) {
    wchar_t c = text[start - 1];
    if (std::iswdigit(c)) {
      digitSeen = true;
    } else if (!(std::iswalpha(c) && !digitSeen)) {
      break;
    }
    --start;
  }
  // Empty text, or a last character that is neither letter nor digit, leaves nothing to step.
  if (start == text.size()) return false;
  std::wstring prefix = text.substr(0, start), suffix = text.substr(start);
  if (digitSeen) {
    // Letters may still stand to the right of the digits. Such a suffix is replaced, not counted:
    // 12AB becomes 0000 and then 0001.
    bool whole = true;
    for (wchar_t c : suffix) whole = whole && std::iswdigit(c);
    if (!whole) {
      dbgWarn(__LINE__, __FILE__, "expected integer");
      // Numbering starts from 0 in the suffix's width.
      suffix = incrementDigits(std::wstring(suffix.size(), L'0'));
    } else {
      suffix = incrementDigits(suffix);
    }
    name = AString(prefix + suffix);
    return true;
  }
  wchar_t first = suffix[0];
  // Only a run of one repeated letter can step: BB goes on to CC, while Level fails here with name
  // still untouched.
  for (wchar_t c : suffix)
    if (c != first) return false;
  wchar_t next = first == L'Z' ? L'A' : first == L'z' ? L'a' : static_cast<wchar_t>(first + 1);
  std::wstring run(suffix.size(), next);
  // The character before A or a is not a letter, so either value here means the run wrapped and
  // must grow: ZZ becomes AA, then AAA.
  if (next == L'A' || next == L'a') run += next;
  name = AString(prefix + run);
  return true;
}

AString NewItemNumber::getNewItemNumber(ElementId category, ElemOrSymbol kind,
                                        const AString& initialName, bool* advanced) {
  // Needed before the name changes in place, since findOrAddItem does not touch the record when
  // the item exists.
  preTouchAppInfo();
  const NewItemNumberItem* item = findOrAddItem(category, kind, initialName);
  // The initial name of a new item counts as already used: starting from "Level 2", the first
  // answer is "Level 3". An initial name without a next step starts the item at "1", so the first
  // answer is "2".
  bool ok = incrementItemName(item->m_lastItemName);
  if (!ok) dbgWarn(__LINE__, __FILE__, "could not incrment string");
  if (advanced) *advanced = ok;
  return item->m_lastItemName;
}

void NewItemNumber::setLastItemNumber(ElementId category, ElemOrSymbol kind, const AString& name) {
  preTouchAppInfo();
  // A missing item is added even when name has no next step, and then holds "1". An item already
  // present keeps its last name in that case.
  const NewItemNumberItem* item = findOrAddItem(category, kind, name);
  AString probe = name;
  if (incrementItemName(probe)) item->m_lastItemName = name;
}

AString getNewItemNumber(ADocument* doc, ElementId category, ElemOrSymbol kind, int initialNameId,
                         bool* advanced) {
  return recordOf(doc)->getNewItemNumber(category, kind, AString::loadString(initialNameId),
                                         advanced);
}

AString getLastItemNumber(ADocument* doc, ElementId category, ElemOrSymbol kind,
                          int initialNameId) {
  return recordOf(doc)->getLastItemNumber(category, kind, AString::loadString(initialNameId));
}

void setLastItemNumber(ADocument* doc, ElementId category, ElemOrSymbol kind, const AString& name) {
  recordOf(doc)->setLastItemNumber(category, kind, name);
}

AString getLastItemNumber(const ControlledDocAccess& access, ElementId category, ElemOrSymbol kind,
                          const AString& initialName) {
  // This can still add an item to an existing record, because the member function makes a missing
  // one.
  if (const NewItemNumber* record = recordOf(access))
    return const_cast<NewItemNumber*>(record)->getLastItemNumber(category, kind, initialName);
  // What a new item would start from.
  AString probe = initialName;
  // Must match the choice in findOrAddItem, so that the answer is the same with or without a
  // record.
  return incrementItemName(probe) ? initialName : AString("1");
}

void setLastItemNumber(const ControlledDocAccess& access, ElementId category, ElemOrSymbol kind,
                       const AString& name) {
  if (const NewItemNumber* record = recordOf(access))
    const_cast<NewItemNumber*>(record)->setLastItemNumber(category, kind, name);
  else
    dbgWarn(__LINE__, __FILE__, "document has no item numbers", "the name is not recorded");
}

int countElementsOfCategory(ADocument* doc, ElementId category, ElemOrSymbol kind) {
  int n = 0;
  const ElemRecIterTestTrue every;
  ElemRecIterAll it(every);
  // Walks the whole element table on each call, whatever the size of the category.
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
    Element* e = it.getElement();
    if (e->getCategoryId() != category) continue;
    bool type = isSymbolElement(e);
    if ((kind == EOS_Symbol && type) || (kind == EOS_Elem && !type)) ++n;
  }
  return n;
}

void seedLastItemNumbers(ADocument* doc, NewItemNumber* record) {
  struct Row {
    int category;
    AString (*name)(int n);
  };
  // Each name ends in the count. Three elements give "3" in the first row and "A103" in the last,
  // so "4" and "A104" follow; with none, "0" and "A100" make numbering begin at 1. The two digits
  // are a minimum width: 100 gives "A1100".
  static const Row rows[] = {
      {-2000220, [](int n) { return AString::format(L"%d", n); }},
      {-2000240,
       [](int n) {
         return AString::format(L"%s %d", AString::loadString(kLevelString).c_str(), n);
       }},
      {-2000200,
       [](int n) {
         return AString::format(L"%s %d", AString::loadString(kSectionString).c_str(), n);
       }},
      {-2000535,
       [](int n) {
         return AString::format(L"%s %d", AString::loadString(kElevationString).c_str(), n);
       }},
      {-2000280, [](int n) { return AString::format(L"A1%02d", n); }},
  };
  for (const Row& r : rows) {
    ElementId category(r.category);
    AString name = r.name(countElementsOfCategory(doc, category, EOS_Elem));
    const NewItemNumberItem* item = record->findOrAddItem(category, EOS_Elem, name);
    record->preTouchAppInfo();
    // Replaces the name of an item that already existed as well. No probe is needed, because a
    // name ending in a digit has a next step.
    item->m_lastItemName = name;
  }
}
