#include "model/AppInfo.h"

#include "model/ADocument.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"

IMPLEMENT_SERIAL(AppInfo, AObject)

ADDTable AppInfo::describe() {
  // The document is the root of its archive, so the reference is resolved to the document
  // being read.
  return ADDTable(5).field<&AppInfo::m_pADoc>("m_pADoc");
}

AppInfo::AppInfo(ADocument* doc) : m_pADoc(doc) {}

AppInfo::~AppInfo() = default;

Err AppInfo::onElementDeletion(const Arr<ElementId>&, ADocument*) { return ErrSuccess; }
Err AppInfo::onElementAddition(ElementId, ADocument*) { return ErrSuccess; }
Err AppInfo::onElementSetTransient(ElementId, ADocument*) { return ErrSuccess; }
void AppInfo::onElementChanging(ElementId) {}

void AppInfo::wantElementChangeNotices() {
  if (m_pADoc) m_pADoc->m_elementChangeNotices = true;
}

void AppInfo::preTouchAppInfo() {
  if (!m_pADoc) return;
  m_pADoc->getUndoMgrForWrite()->preTouchAppInfo(this);
}

void AppInfo::preTouchIdChange(const AppInfoIdChange& change) {
  if (!m_pADoc) return;
  m_pADoc->getUndoMgrForWrite()->preTouchAppInfoIdChange(this, change);
}

void AppInfo::applyIdChange(const AppInfoIdChange&, bool) {
  DBG_ASSERT_MSG(false, "a record that records id changes applies them");
}

const AppInfo* AppInfo::getAppInfo(const ADocument* doc, AppInfoType type) {
  for (AppInfo* record : doc->m_appInfoArr)
    if (record && record->getInfoType() == type) return record;
  return nullptr;
}

void AppInfo::addAppInfo(ADocument* doc, AppInfo* record) {
  // Take the record first: whatever the checks find, it is freed and never leaks.
  Owner<AppInfo> owned(record);
  DBG_ASSERT_MSG(record && record->IsKindOf(&AppInfo::classInfo()),
                 "an application record is added");
  DBG_ASSERT_MSG(!getAppInfo(doc, record->getInfoType()), "one application record of each type");
  doc->m_appInfoArr.append(std::move(owned));
}

void AppInfo::replaceAppInfoDuringUndo(ADocument* doc, AppInfo* record) {
  DBG_ASSERT_MSG(record, "a replacing application record is given");
  record->dropRunTimeIndexes();
  AppInfoType type = record->getInfoType();
  OwnerArr<AppInfo>& records = doc->m_appInfoArr;
  int emptySlot = -1;
  for (int i = 0; i < records.size(); ++i) {
    AppInfo* held = records[i];
    if (held == record) return;
    if (!held) {
      if (emptySlot < 0) emptySlot = i;
      continue;
    }
    if (held->getInfoType() == type) {
      records.setAt(i, record); // deletes the record it replaces
      return;
    }
  }
  // A slot emptied while undo held its record takes it back.
  DBG_ASSERT_MSG(emptySlot >= 0, "a free slot for the application record");
  records.setAt(emptySlot, record);
}
