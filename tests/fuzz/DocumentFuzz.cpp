// Feeds arbitrary bytes to the shell's document reader: the header, the model through the
// archive, and the document's load steps (binding, the building module, the windows).
// Whatever it reads must store again, into the same bytes at every store, and read back
// into a document that stores into those bytes once more. Each input is tried as it is and with
// its checksum made to match, so that the fuzzer reaches the model behind the checksum.
#include "app/Layers.h"
#include "model/ADocument.h"
#include "params/ProcessTables.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "storage/CompoundFile.h"
#include "support/DocumentFiles.h"
#include "tarnel/AArchive.h"
#include "tarnel/Debug.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string storedBytes(MFCDoc& shell) {
  CArchive ar(CArchive::store);
  shell.Serialize(ar);
  return ar.getBuffer();
}

bool readDocument(const std::string& bytes) {
  CArchive ar(CArchive::load, bytes);
  MFCDoc shell;
  try {
    shell.Serialize(ar);
  } catch (const Archive::Exception&) {
    return false;
  }
  // Stored twice, the same document gives the same bytes; they read back, and the
  // document they give stores into those bytes again.
  const std::string first = storedBytes(shell);
  if (storedBytes(shell) != first) __builtin_trap();
  CArchive back(CArchive::load, first);
  MFCDoc second;
  try {
    second.Serialize(back);
  } catch (const Archive::Exception&) {
    __builtin_trap(); // a document the program read and stored must read back
  }
  if (storedBytes(second) != first) __builtin_trap();
  return true;
}

// Whether the header's texts are inside `bytes`, so that the checksum's place is known.
bool hasHeaderRoom(const std::string& bytes) {
  size_t at = 12;
  for (int text = 0; text < 2; ++text) {
    if (bytes.size() < at + 4) return false;
    uint32_t n = 0;
    std::memcpy(&n, &bytes[at], 4);
    if (n > bytes.size()) return false;
    at += 4 + n;
  }
  return bytes.size() >= at + 12 && bytes.compare(0, 8, "ZOLMODOC") == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program's start-up: its process tables, then the layers above the model.
  initProcessTables();
  registerLayers();
  // Developer warnings of odd documents are expected here; they are not what is tested.
  setDbgWarnSink([](const std::string&) {});
  return 0;
}

// A compound file is read as the program reads one: its stream "Contents", then that.
void readContainer(const std::string& bytes) {
  std::string contents;
  try {
    std::unique_ptr<StorageRoot> root = openStorageFromBytes(bytes, "Contents");
    contents = MFCDoc::readDocumentContents(*root, "input").getBuffer();
  } catch (const StorageError&) {
    return;
  } catch (const Archive::Exception&) {
    return;
  }
  readDocument(contents);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (isCompoundFileHead(bytes)) {
    readContainer(bytes);
    return 0;
  }
  readDocument(bytes);
  if (hasHeaderRoom(bytes)) {
    std::string sealed = bytes;
    resealDocument(sealed);
    if (sealed != bytes) readDocument(sealed);
  }
  return 0;
}
