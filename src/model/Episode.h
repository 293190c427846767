/// \file Episode.h
/// One editing episode of a document (a stretch of editing between two saves), known
/// across copies of the project by the GUID it was given when it opened.
#pragma once

#include "tarnel/ADDTable.h"
#include "tarnel/AObject.h"
#include "tarnel/AString.h"

#include <cstdint>

/// The longest episode GUID a document may hold, in UTF-8 bytes. GUIDs the program makes
/// are 38 characters; the file header takes no longer ones, so neither does the model.
constexpr uint32_t kMaxEpisodeGuidBytes = 256;

class Episode {
  DECLARE_VALUE_CLASS(Episode)
public:
  /// A new episode with a new GUID.
  Episode();

  /// An episode whose GUID was cleared (by undoing the merge that brought it) is invalid:
  /// it keeps its place in the history but names nothing.
  bool isValid() const { return !m_guid.isEmpty(); }
  void clear() { m_guid.clear(); }
  const AString& getGuid() const { return m_guid; }

  /// By GUID text, so that the episodes of two copies can be matched in one ordered pass.
  bool operator<(const Episode& other) const { return m_guid.compare(other.m_guid) < 0; }

private:
  void postRead(uint32_t storedVersion);

  AString m_guid;
};
