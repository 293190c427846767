// Writes the seed documents of the document fuzz target: real project documents as the
// program makes them (every layer registered), metric and imperial, new and with elements
// and records, and the sample stored as older programs stored it, so that reading it runs
// the upgrade.
//   DocumentCorpus FOLDER
#include "app/Layers.h"
#include "params/ProcessTables.h"
#include "shell/document/MFCDoc.h"
#include "support/SampleDocuments.h"
#include "tarnel/AArchive.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: DocumentCorpus FOLDER\n");
    return 2;
  }
  initProcessTables();
  registerLayers();
  const std::string folder = argv[1];
  auto put = [&](const char* name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  };
  for (UnitsType units : {UT_Metric, UT_Imperial}) {
    const char* kind = units == UT_Imperial ? "imperial" : "metric";
    put((std::string(kind) + "-sample-project.zmo").c_str(), sampleDocumentBytes(units));
    MFCDoc shell;
    shell.OnNewDocument(units);
    CArchive ar(CArchive::store);
    shell.Serialize(ar);
    put((std::string(kind) + "-project.zmo").c_str(), ar.getBuffer());
  }
  for (uint32_t version : {44u, 99u, 117u, 120u}) {
    archiveTesting::StoredVersionOverride old("ADocument", version);
    put(("metric-sample-v" + std::to_string(version) + ".zmo").c_str(),
        sampleDocumentBytes(UT_Metric));
  }
  return 0;
}
