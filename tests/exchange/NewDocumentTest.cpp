// A whole new project, metric and imperial: its records in their order with the types and
// families part of it, stored and read back equal.

#include "family/FamilyBase.h"
#include "model/ADocument.h"

#include "model/AppInfo.h"
#include "model/ElementTracking.h"
#include "model/TestElements.h"
#include "params/NewItemNumber.h"
#include "params/ParamRegistrars.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "params/SymbolIdMgr.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/AArchive.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each unit system gets a shell of its own, so nothing from the metric project can reach the
// imperial one.
TEST(NewProject, MetricAndImperialProjectsHaveEveryRecordAndReadBackEqual) {
  for (UnitsType units : {UT_Metric, UT_Imperial}) {
    MFCDoc shell;
    ASSERT_TRUE(shell.OnNewDocument(units));
    const ADocument& doc = *shell.getADocument();
    // The vectors are compared position by position, so a record that is present but out of order
    // fails as well.
    EXPECT_EQ(recordTypes(doc), (std::vector<int>{9, 3, 6, 12, 13, 18, 21, 26, 28, 17, 2}));
    const SymbolIdMgr* defaults = getSymbolIdMgr(&doc);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->getADoc(), &doc);
    EXPECT_EQ(defaults->getDefViewportAttrId(), ElementId());
    EXPECT_EQ(defaults->getDefCatSymIds(), nullptr) << "no map until a family type is set";
    EXPECT_EQ(getAppInfoAs<NewItemNumber>(&doc, AIT_NewItemNumber)->getItems().size(), 0);
    EXPECT_EQ(AppInfo::getAppInfo(&doc, AIT_ElementTracking), nullptr)
        << "an upgrade makes the element tracking record, a new project has none";
    EXPECT_EQ(getOwnerFamilyBase(ControlledConstDocAccess(doc)), nullptr);

    // The stream is kept to be compared with a second store of the document read back. That covers
    // every stored field, including those without an expectation of their own here.
    std::string stored = AArchive::store(doc);
    Owner<ADocument> back = AArchive::loadAs<ADocument>(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(recordTypes(*back), recordTypes(doc));
    EXPECT_EQ(back->getUnitsType(), units);
    EXPECT_EQ(AArchive::store(*back), stored) << "read back equal";
  }
}

TEST(NewProject, TheTypeRegistrarGaveItsDefinition) {
  // The table has to be filled before the lookup below, as this test makes no project that could
  // have done it.
  initMasterParamTable(); // as the program does at start-up
  // The access is built without a document, so the definition has to be found without any
  // project's own parameters.
  const ParamDef* def = getParamDef(ControlledConstDocAccess(), ElementId(-1002003));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->getStorageType(), StorageTypeString);
  EXPECT_TRUE(def->isReadOnly());
  EXPECT_EQ(def->getCaption(), AString(L"Family and type"));
}

} // namespace
