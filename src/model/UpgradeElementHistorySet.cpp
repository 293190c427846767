#include "model/UpgradeElementHistorySet.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_VALUE_CLASS(CrossDocumentElementId)
IMPLEMENT_VALUE_CLASS(UpgradeElementHistoryKey)
IMPLEMENT_VALUE_CLASS(UpgradeElementHistory)
IMPLEMENT_VALUE_CLASS(UpgradeElementHistoryRec)
IMPLEMENT_SERIAL(UpgradeElementHistorySet, AObject)

ADDTable CrossDocumentElementId::describe() {
  return ADDTable(1)
      .field<&CrossDocumentElementId::m_elemId>("m_elemId")
      .field<&CrossDocumentElementId::m_epId>("m_epId");
}

ADDTable UpgradeElementHistoryKey::describe() {
  return ADDTable(1)
      .field<&UpgradeElementHistoryKey::m_intKey>("m_intKey")
      .field<&UpgradeElementHistoryKey::m_elemIdKey>("m_elemIdKey");
}

ADDTable UpgradeElementHistory::describe() {
  return ADDTable(1)
      .field<&UpgradeElementHistory::m_docVersion>("m_docVersion")
      .field<&UpgradeElementHistory::m_keys>("m_keys");
}

ADDTable UpgradeElementHistoryRec::describe() {
  return ADDTable(1)
      .field<&UpgradeElementHistoryRec::m_id>("m_id")
      .field<&UpgradeElementHistoryRec::m_history>("m_history");
}

ADDTable UpgradeElementHistorySet::describe() {
  return ADDTable(1).field<&UpgradeElementHistorySet::m_set>("m_set");
}

bool operator<(const UpgradeElementHistory& a, const UpgradeElementHistory& b) {
  if (a.m_docVersion != b.m_docVersion) return a.m_docVersion < b.m_docVersion;
  if (a.m_keys.size() != b.m_keys.size()) return a.m_keys.size() < b.m_keys.size();
  for (int i = 0; i < a.m_keys.size(); ++i) {
    const UpgradeElementHistoryKey& x = a.m_keys[i];
    const UpgradeElementHistoryKey& y = b.m_keys[i];
    if (x.m_intKey != y.m_intKey) return x.m_intKey < y.m_intKey;
    if (x.m_elemIdKey.m_elemId != y.m_elemIdKey.m_elemId)
      return x.m_elemIdKey.m_elemId < y.m_elemIdKey.m_elemId;
    if (x.m_elemIdKey.m_epId != y.m_elemIdKey.m_epId)
      return x.m_elemIdKey.m_epId < y.m_elemIdKey.m_epId;
  }
  return false;
}
