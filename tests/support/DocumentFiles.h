/// \file DocumentFiles.h
/// For tests that change a stored document on purpose: the document file's checksum made
/// to match its changed model again, as if the program had stored it so, and a document in
/// the earlier format that holds its archive stream as it is, to change it byte by byte.
#pragma once

#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Crc32c.h"

#include <cstdint>
#include <cstring>
#include <string>

inline void resealDocument(std::string& bytes) {
  // "ZOLMODOC", format, two texts with their u32 lengths, the u64 model size, the checksum.
  size_t at = 12;
  for (int text = 0; text < 2; ++text) {
    uint32_t n = 0;
    std::memcpy(&n, &bytes[at], 4);
    at += 4 + n;
  }
  at += 8;
  // The checksum covers the header before it and the model after it.
  uint32_t crc =
      crc32c(std::string_view(bytes).substr(at + 4), crc32c(std::string_view(bytes).substr(0, at)));
  std::memcpy(&bytes[at], &crc, 4);
}

/// The same document in the format that stores the archive stream unpacked (format 2),
/// which the program still reads.
inline std::string asUnpackedDocument(const std::string& bytes) {
  CArchive ar(CArchive::load, bytes);
  const DocumentFileHeader header = DocumentFileHeader::load(ar);
  const std::string archive = header.archiveOf(ar.read(ar.remaining(), "the model"));
  CArchive out(CArchive::store);
  out.write("ZOLMODOC");
  out.writeUInt32(2);
  for (const AString* guid : {&header.firstEpisodeGuid, &header.currentEpisodeGuid}) {
    const std::string utf8 = guid->astr();
    out.writeUInt32(static_cast<uint32_t>(utf8.size()));
    out.write(utf8);
  }
  out.writeUInt64(archive.size());
  out.writeUInt32(0);
  out.write(archive);
  std::string unpacked = out.getBuffer();
  resealDocument(unpacked);
  return unpacked;
}
