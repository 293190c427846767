/*
 * Keeps a document's list of linked files together with its link directory, and takes over links
 * from another document's record on a merge. A link is found by its index or by its symbol, and a
 * search by symbol stops at the first match. Methods that change the record call preTouchAppInfo
 * before they write, so what is recorded is the state before the change. A merge adds its links
 * through addLinkData and so follows the same order.
 */
#include "exchange/LinkedFileInfo.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"

#include <set>

IMPLEMENT_VALUE_CLASS(LinkedFileData)

ADDTable LinkedFileData::describe() {
  return ADDTable(1)
      .field<&LinkedFileData::m_symbolId>("m_symbolId")
      .field<&LinkedFileData::m_fileNameOnly>("m_fileNameOnly")
      .field<&LinkedFileData::m_status>("m_status")
      .field<&LinkedFileData::m_size>("m_size")
      .field<&LinkedFileData::m_fullName>("m_fullName");
}

IMPLEMENT_SERIAL(LinkedFileInfo, AppInfo)

ADDTable LinkedFileInfo::describe() {
  return ADDTable(1)
      .field<&LinkedFileInfo::m_data>("m_data")
      .field<&LinkedFileInfo::m_usePathName>("m_usePathName")
      .field<&LinkedFileInfo::m_pathName>("m_pathName");
}

LinkedFileInfo::LinkedFileInfo(ADocument* doc) : AppInfo(doc) {}

LinkedFileInfo::~LinkedFileInfo() = default;

bool LinkedFileInfo::usePathName(AString* path) const {
  if (path) *path = m_pathName;
  return m_usePathName;
}

bool LinkedFileInfo::isLoaded(ElementId symbol) const {
  for (const LinkedFileData& link : m_data)
    if (link.m_symbolId == symbol) return link.m_status == LFS_Loaded;
  return false;
}

void LinkedFileInfo::addLinkData(ElementId symbol, const AString& fileNameOnly,
                                 LinkedFileStatus status, int size, const AString& fullName) {
  preTouchAppInfo();
  m_data.append(LinkedFileData(symbol, fileNameOnly, status, size, fullName));
}

void LinkedFileInfo::removeLinkData(int first, int last) {
  DBG_ASSERT_MSG(first >= 0, "links are removed from a valid index");
  preTouchAppInfo();
  // Runs downwards because each removal shifts the later links down by one. Indexes past the end
  // are skipped: with three links, removing 1 to 5 takes out 2, then 1.
  for (int i = last; i >= first; --i)
    if (i < m_data.size()) m_data.removeAt(i);
}

void LinkedFileInfo::setStatus(int index, LinkedFileStatus status) {
  // The index must be valid, as it is used before a check could stop it. An equal status leaves no
  // undo record.
  if (m_data[index].m_status == status) return;
  preTouchAppInfo();
  m_data[index].m_status = status;
}

void LinkedFileInfo::setStatus(ElementId symbol, LinkedFileStatus status) {
  for (int i = 0; i < m_data.size(); ++i)
    if (m_data[i].m_symbolId == symbol) {
      // The index overload does the comparison and the undo record; a symbol without a link
      // changes nothing.
      setStatus(i, status);
      return;
    }
}

void LinkedFileInfo::setSymbolId(int index, ElementId symbol) {
  if (m_data[index].m_symbolId == symbol) return;
  preTouchAppInfo();
  m_data[index].m_symbolId = symbol;
}

void LinkedFileInfo::setUsePathName(bool use, const AString& path) {
  if (use == m_usePathName && path.compare(m_pathName) == 0) return;
  preTouchAppInfo();
  m_usePathName = use;
  m_pathName = path;
}

void LinkedFileInfo::mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo* other,
                                   const qel::Set<ElementId>& notTaken,
                                   const qel::Map<Identifier, Identifier>& idMap) {
  const auto* theirs = downcastAppInfo<LinkedFileInfo>(other);
  if (!theirs || theirs->m_data.isEmpty()) return;
  std::set<AString> names;
  for (const LinkedFileData& link : m_data) names.insert(link.m_fullName);
  // A link names its symbol in the other document: it comes over only with that symbol, and
  // then names the symbol's copy here.
  for (const LinkedFileData& link : theirs->m_data) {
    if (names.count(link.m_fullName) || notTaken.contains(link.m_symbolId)) continue;
    // With 40 mapped to 95, a link to symbol 40 arrives as a link to 95.
    const Identifier* mapped = idMap.find(link.m_symbolId);
    if (!mapped) continue;
    addLinkData(*mapped, link.m_fileNameOnly, link.m_status, link.m_size, link.m_fullName);
  }
}
