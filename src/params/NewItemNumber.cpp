#include "params/NewItemNumber.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(NewItemNumberItem, AObject)

ADDTable NewItemNumberItem::describe() {
  return ADDTable(2)
      .field<&NewItemNumberItem::m_categoryId>("m_categoryId")
      .field<&NewItemNumberItem::m_elemOrSymbol>("m_elemOrSymbol")
      .field<&NewItemNumberItem::m_lastItemName>("m_lastItemName")
      .oldField<&NewItemNumberItem::convertOldObjectStyleId>("m_objectStyleId");
}

void NewItemNumberItem::convertOldObjectStyleId(ObjectStyleId& old) {
  m_categoryId = categoryIdFromObjectStyleId(old);
}

IMPLEMENT_SERIAL(NewItemNumber, AppInfo)

ADDTable NewItemNumber::describe() {
  return ADDTable(1).field<&NewItemNumber::m_items>("m_items");
}

NewItemNumber::NewItemNumber(ADocument* doc) : AppInfo(doc) {}

NewItemNumber::~NewItemNumber() = default;

void NewItemNumber::mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo*,
                                  const qel::Set<ElementId>&,
                                  const qel::Map<Identifier, Identifier>&) {}

const NewItemNumberItem* NewItemNumber::findOrAddItem(ElementId category, ElemOrSymbol kind,
                                                      const AString& initialName) {
  NewItemNumberItem key(category, kind, initialName);
  if (const NewItemNumberItem* found = m_items.find(key)) return found;
  preTouchAppInfo();
  return &*m_items.insertAt(std::move(key)).first;
}

AString NewItemNumber::getLastItemNumber(ElementId category, ElemOrSymbol kind,
                                         const AString& initialName) {
  return findOrAddItem(category, kind, initialName)->m_lastItemName;
}
