/*
 * Sets up a project document for each family test and defines the small family, type and element
 * classes that fill it. The add helpers each run a whole transaction through begin() and end(), so
 * what they add is an undo step of its own. The objects they return are handed to the document,
 * and a test that undoes or deletes should look them up again by id.
 */
#include "FamilyTestDocument.h"

#include "support/TestShell.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"

IMPLEMENT_SERIAL(TestFamily, FamilyBase)
ADDTable TestFamily::describe() { return ADDTable(1); }

IMPLEMENT_SERIAL(TestType, Symbol)
ADDTable TestType::describe() {
  return ADDTable(1)
      .field<&TestType::m_categoryId>("m_categoryId")
      .field<&TestType::m_family>("m_family")
      .field<&TestType::m_ownMaster>("m_ownMaster")
      .field<&TestType::m_slave>("m_slave");
}

FamilyBase* TestType::getFamily() const {
  if (!m_family.isValid()) return nullptr;
  return dynamic_cast<FamilyBase*>(getControlledDocAccess().getElement(m_family));
}

IMPLEMENT_SERIAL(FamilyTestElem, Element)
ADDTable FamilyTestElem::describe() {
  return ADDTable(1).field<&FamilyTestElem::m_categoryId>("m_categoryId");
}

FamilyDocTest::FamilyDocTest() {
  m_shell = std::make_unique<TestShell>();
  m_doc = m_shell->newProject(UT_Metric);
}

FamilyDocTest::~FamilyDocTest() { m_shell.reset(); }

void FamilyDocTest::begin() {
  // One call may not be enough to switch undo on, so it is repeated until undo reports that it is
  // enabled.
  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  while (!undo->isUndoEnabled()) undo->enableUndo(false);
  m_doc->beginUndoTransaction(1, ElementId(), false);
}

void FamilyDocTest::end() { m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 1); }

void FamilyDocTest::undo() { m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1); }
void FamilyDocTest::redo() { m_doc->getUndoMgrForWrite()->redoTransactionsDriver(1); }

TestFamily* FamilyDocTest::addFamily(ElementId category, bool isModel) {
  begin();
  auto* family = new TestFamily(m_doc);
  m_doc->addElement(family);
  family->setFamilyCategoryId(category);
  family->setIsModel(isModel);
  end();
  return family;
}

TestType* FamilyDocTest::addType(const wchar_t* name, ElementId category, ElementId family) {
  begin();
  auto* type = new TestType(ControlledDocAccess(m_doc));
  type->m_categoryId = category;
  type->m_family = family;
  m_doc->addSymbol(type);
  type->setName(AString(name));
  end();
  return type;
}

FamilyTestElem* FamilyDocTest::addElem(ElementId family, ElementId category) {
  begin();
  auto* elem = new FamilyTestElem(ControlledDocAccess(m_doc));
  elem->m_categoryId = category;
  m_doc->addElement(elem);
  if (family.isValid()) {
    // The element is already in the document and names its family before that family takes it in,
    // so both sides agree when the transaction ends.
    elem->setFamilyId(family);
    addNewElementToFamily(m_doc, dynamic_cast<FamilyBase*>(m_doc->getElement(family)), elem->id());
  }
  end();
  return elem;
}

bool warned(const ScopedWarnCapture& warnings, const std::string& text) {
  for (const std::string& r : warnings.reports())
    if (r.find(text) != std::string::npos) return true;
  return false;
}
