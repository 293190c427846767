#include "model/Episode.h"

#include "tarnel/AArchive.h"
#include "tarnel/AutoName.h"

#include <string>

IMPLEMENT_VALUE_CLASS(Episode)

ADDTable Episode::describe() {
  return ADDTable(1).field<&Episode::m_guid>("m_guid").postRead<&Episode::postRead>();
}

void Episode::postRead(uint32_t) {
  // The file header names the first and the current episode by GUID and takes none longer,
  // so a history read must hold none either: it would store into a file that never reads.
  if (m_guid.astr().size() > kMaxEpisodeGuidBytes)
    throw Archive::Exception("an episode GUID of the document's history is longer than " +
                             std::to_string(kMaxEpisodeGuidBytes) + " bytes");
}

Episode::Episode() : m_guid(AutoName::genGuidString()) {}
