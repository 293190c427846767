// A new project and a document read back in the whole program: every layer's records in
// their order, and the building modules told while the document loads.

#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/SpyModules.h"
#include "model/TestElements.h"
#include "regen/RegenStepRepository.h"
#include "shell/document/MFCDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ADocumentTest = DocumentTest;

TEST_F(ADocumentTest, ANewProjectHasItsTenRecords) {
  // The ten in their order, then the default types registry, which the building modules
  // would give and which a new project has without them too.
  EXPECT_EQ(recordTypes(*m_doc), (std::vector<int>{9, 3, 6, 12, 13, 18, 21, 26, 28, 17, 2}));
  for (AppInfoType t : {AIT_AppearanceInfo, AIT_DBViewInfo, AIT_DBDrawingInfo, AIT_LightMgr,
                        AIT_TimeDatePlaceMgr, AIT_LinkedFileInfo, AIT_CategoryParamTracking,
                        AIT_ADocWarnings, AIT_CategoryTracking, AIT_NewItemNumber})
    EXPECT_EQ(AppInfo::getAppInfo(m_doc, t)->getADoc(), m_doc) << t;
  EXPECT_FALSE(m_doc->isLoading());
  EXPECT_EQ(m_doc->getRegenStepRepository()->getNumSteps(), 0);
}

TEST_F(SpyModules, ALoadedDocumentReloadsItsLinksWhileItIsLoading) {
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  std::string path = (std::filesystem::temp_directory_path() /
                      ("zolmo-core-reload-" + std::to_string(::getpid()) + ".zmo"))
                         .string();
  ASSERT_TRUE(shell.OnSaveDocument(AString(path))) << shell.getLastError();
  ModuleSpy::calls.clear();
  MFCDoc opened;
  ASSERT_TRUE(opened.OnOpenDocument(AString(path))) << opened.getLastError();
  std::filesystem::remove(path);
  ASSERT_EQ(ModuleSpy::calls.size(), 1u);
  EXPECT_EQ(ModuleSpy::calls[0], (std::pair<std::string, bool>{"reload", true}));
  EXPECT_FALSE(opened.getADocument()->isLoading());
}

} // namespace
