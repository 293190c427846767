/// \file LinkedFileInfo.h
/// The document's record of linked drawing files (record type 18): each link ties a file to
/// the symbol that holds its contents, with its names, size and load status.
#pragma once

#include "model/AppInfo.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/StoredDomain.h"

#include <cstdint>

/// Any value other than 0 and 1 is shown as imported.
enum LinkedFileStatus : int32_t { LFS_Loaded = 0, LFS_Unloaded = 1, LFS_Imported = 2 };
template <> struct StoredDomain<LinkedFileStatus> : StoredRange<LFS_Loaded, LFS_Imported> {};

/// One linked file.
class LinkedFileData {
  DECLARE_VALUE_CLASS(LinkedFileData)
public:
  LinkedFileData() = default;
  LinkedFileData(ElementId symbolId, const AString& fileNameOnly, LinkedFileStatus status,
                 int32_t size, const AString& fullName)
      : m_fileNameOnly(fileNameOnly), m_status(status), m_size(size), m_fullName(fullName),
        m_symbolId(symbolId) {}

  AString m_fileNameOnly;
  LinkedFileStatus m_status = LFS_Loaded;
  int32_t m_size = 0;
  AString m_fullName;
  ElementId m_symbolId;
};

class LinkedFileInfo : public AppInfo {
  DECLARE_SERIAL(LinkedFileInfo)
public:
  /// No links, no link directory.
  explicit LinkedFileInfo(ADocument* doc = nullptr);
  ~LinkedFileInfo() override;

  AppInfoType getInfoType() const override { return AIT_LinkedFileInfo; }
  /// Appends the other record's links whose full names this record lacks and whose symbols
  /// were copied, each naming the copy of its symbol (through `idMap`).
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  int getNumLinks() const { return m_data.size(); }
  // The index must be below getNumLinks().
  ElementId getSymbolId(int index) const { return m_data[index].m_symbolId; }
  const AString& getFileNameOnly(int index) const { return m_data[index].m_fileNameOnly; }
  LinkedFileStatus getStatus(int index) const { return m_data[index].m_status; }
  int getSize(int index) const { return m_data[index].m_size; }
  const AString& getFullName(int index) const { return m_data[index].m_fullName; }
  /// `m_usePathName`; the link directory is copied to `path` when given.
  bool usePathName(AString* path) const;
  /// Whether the first link of the symbol is loaded.
  bool isLoaded(ElementId symbol) const;

  // Every change is recorded for undo first, and only when something changes.
  void addLinkData(ElementId symbol, const AString& fileNameOnly, LinkedFileStatus status, int size,
                   const AString& fullName);
  /// Removes the links first to last, both included.
  void removeLinkData(int first, int last);
  void setStatus(int index, LinkedFileStatus status);
  void setStatus(ElementId symbol, LinkedFileStatus status);
  void setSymbolId(int index, ElementId symbol);
  void setUsePathName(bool use, const AString& path);

private:
  Arr<LinkedFileData> m_data;
  bool m_usePathName = false;
  AString m_pathName;
};
