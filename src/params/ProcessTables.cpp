/*
 * Runs the three table builders through a function-local static, so the first call does the work
 * and concurrent callers wait for it.
 */
#include "params/ProcessTables.h"

#include "params/BuiltInCategoryTable.h"
#include "params/CategoryUtil.h"
#include "params/ParamRegistrars.h"
#include "params/ProjectStyles.h"

void initProcessTables() {
  static const bool built = [] {
    initMasterParamTable();
    initCategoryInfoTable();
    initBuiltInCategoryTable(getBuiltInCategoryTable());
    return true;
  }();
  (void)built;
}
