/*
 * Builds what the parameter tests stand on: a project inside a TestShell, elements and user
 * parameters added to it, and a record of tracked ids that the tests fill by hand. The display
 * setters and the add helpers each open and end a transaction, so they are called outside begin
 * and end. The test definitions go into the master table, which outlives a single fixture, and are
 * therefore registered once per process.
 */
#include "ParamTestDocument.h"

#include "params/ParamTable.h"
#include "params/Params.h"
#include "support/TestShell.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"

IMPLEMENT_SERIAL(ParamTestElem, Element)
ADDTable ParamTestElem::describe() {
  return ADDTable(1).field<&ParamTestElem::m_categoryId>("m_categoryId");
}

IMPLEMENT_SERIAL(TestElementTracking, AppInfo)
ADDTable TestElementTracking::describe() { return ADDTable(1); }

const qel::Set<ElementId>* TestElementTracking::getElemsOfType(ElementId category,
                                                               ElemOrSymbol kind) const {
  // Null means that the pair of category and kind was never tracked, which is different from a
  // tracked pair with an empty set.
  return m_sets.find({category.asInt(), int32_t(kind)});
}

void TestElementTracking::trackCategory(ElementId category, ElemOrSymbol kind) {
  // Only a new pair gets an empty set, so calling this again leaves the ids already collected in
  // place.
  if (!m_sets.find({category.asInt(), int32_t(kind)}))
    m_sets.insert({category.asInt(), int32_t(kind)}, qel::Set<ElementId>());
}

void TestElementTracking::track(ElementId category, ElemOrSymbol kind, ElementId id) {
  trackCategory(category, kind);
  // trackCategory has just made sure of the entry, so the result of find can be used without a
  // null check.
  m_sets.find({category.asInt(), int32_t(kind)})->insert(id);
}

ParamDocTest::ParamDocTest() {
  registerTestParams();
  newDocument(UT_Metric);
}

// Defined here because TestShell is only declared in the header, and the unique_ptr needs the
// complete type to delete it.
ParamDocTest::~ParamDocTest() { m_shell.reset(); }

void ParamDocTest::newDocument(UnitsType units) {
  m_shell = std::make_unique<TestShell>();
  m_doc = m_shell->newProject(units);
}

void ParamDocTest::begin() {
  // One call may not be enough to switch undo on, so enabling is repeated until the manager
  // reports it enabled.
  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  while (!undo->isUndoEnabled()) undo->enableUndo(false);
  m_doc->beginUndoTransaction(1, ElementId(), false);
}

void ParamDocTest::end() { m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 1); }
void ParamDocTest::abort() { m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 1); }

void ParamDocTest::setDisplay(DisplayUnitsType type, int accuracy) {
  begin();
  m_doc->setDisplayUnitsType(type);
  m_doc->setDisplayAccuracy(accuracy);
  end();
}

void ParamDocTest::setAngleAccuracy(int accuracy) {
  begin();
  m_doc->setAngleDisplayAccuracy(accuracy);
  end();
}

ParamTestElem* ParamDocTest::addElem(ElementId category) {
  begin();
  auto* elem = new ParamTestElem(ControlledDocAccess(m_doc));
  elem->m_categoryId = category;
  m_doc->addElement(elem);
  end();
  return elem;
}

ParamElemCategory* ParamDocTest::addUserParam(const std::function<ParamDef*(ElementId)>& make,
                                              ElementId category) {
  begin();
  auto* elem = new ParamElemCategory(ControlledDocAccess(m_doc), category, EOS_Elem, ParamTypeText);
  m_doc->addElement(elem);
  // The definition is made only now because it has to carry the id of the element that will own
  // it.
  elem->acquireParamDef(make(elem->id()));
  end();
  return elem;
}

TestElementTracking* ParamDocTest::tracking() {
  return getOrCreateAppInfo<TestElementTracking>(m_doc, AIT_ElementTracking);
}

void registerTestParams() {
  // Each fixture constructor calls this function, and a second pass would offer the master table
  // ids it already holds.
  static bool done = false;
  if (done) return;
  done = true;
  ParamTable* master = getMasterParamTable();
  master->addParam(new ParamDefDouble(kTestDouble, L"Test double"));
  master->addParam(new ParamDefInt(kTestInt, L"Test int", INT32_MIN, INT32_MAX));
  master->addParam(new ParamDefString(kTestString, L"Test string"));
  master->addParam(new ParamDefButton(kTestButton, L"Test button"));
  // Sets the flag before the table takes the definition and returns the pointer, so the call can
  // stand inside addParam.
  auto unique = [](ParamDef* def) {
    def->setRequireUnique(true);
    return def;
  };
  master->addParam(unique(new ParamDefString(kTestMark, L"Mark")));
  master->addParam(unique(new ParamDefInt(kTestNumber, L"Number", INT32_MIN, INT32_MAX)));
  master->addParam(unique(new ParamDefDouble(kTestUniqueDouble, L"Unique double")));
}

bool warned(const ScopedWarnCapture& warnings, const std::string& text) {
  for (const std::string& r : warnings.reports())
    if (r.find(text) != std::string::npos) return true;
  return false;
}
