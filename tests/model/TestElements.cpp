/*
 * Gives the model tests a live document and small element, record and step kinds to fill it with.
 * A maker builds a shell with its project; the fixture takes over the shell, keeps a plain pointer
 * to the document, and wraps element additions in undo transactions. The describe methods list the
 * fields that travel when a document is stored and read back.
 */
#include "model/TestElements.h"

#include "model/ElemTable.h"
#include "os/DynamicModule.h"
#include "regen/RegenStepRepository.h"
#include "support/TestShell.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/GRep.h"

#include <string>

IMPLEMENT_SERIAL(TestElem, Element)
ADDTable TestElem::describe() {
  // m_moves and m_moveAtoms are not listed, so a move count and the extra atoms stay behind when
  // an element is stored.
  return ADDTable(1)
      .field<&TestElem::m_width>("m_width")
      .field<&TestElem::m_label>("m_label")
      .field<&TestElem::m_x>("m_x")
      .field<&TestElem::m_categoryId>("m_categoryId")
      .field<&TestElem::m_symbolId>("m_symbolId");
}

// Counts the call even for a zero shift. Only x follows the vector, and the element is touched
// before m_x changes, or not at all when x stays put. With an atom list, the preset atoms go in
// first and the element's finish last.
void TestElem::move(const double* const vector, Arr<Atom>* atoms) {
  ++m_moves;
  if (vector[0] != 0.0) {
    preTouchElement();
    m_x += vector[0];
  }
  if (!atoms) return;
  for (const Atom& atom : m_moveAtoms) atoms->append(atom);
  atoms->append(Atom(AtomType::Finish, id(), -1));
}

IMPLEMENT_SERIAL(TestMembership, GroupMembership)
ADDTable TestMembership::describe() { return ADDTable(1); }

IMPLEMENT_SERIAL(OtherTestMembership, GroupMembership)
ADDTable OtherTestMembership::describe() { return ADDTable(1); }

IMPLEMENT_SERIAL(TestExtrusion, ExtrusionHelper)
ADDTable TestExtrusion::describe() { return ADDTable(1); }

IMPLEMENT_SERIAL(TestRecord, AppInfo)
int TestRecord::s_live = 0;
ADDTable TestRecord::describe() {
  return ADDTable(1).field<&TestRecord::m_type>("m_type").field<&TestRecord::m_value>("m_value");
}

IMPLEMENT_SERIAL(TestGStep, GeomStep)
ADDTable TestGStep::describe() { return ADDTable(1).field<&TestGStep::m_type>("m_type"); }

// ---------------------------------------------------------------------------------------

// The shell makes its model with createADocument, and enables undo and the user's changes
// as the program does for a new project.
TestProject headlessProject(UnitsType units) {
  auto shell = std::make_unique<TestShell>();
  ADocument* doc = shell->newProject(units);
  return {std::move(shell), doc, nullptr};
}

DocumentTest::DocumentTest() : DocumentTest(&headlessProject) {}

DocumentTest::DocumentTest(TestProjectMaker maker) {
  TestProject project = maker(UT_Metric);
  m_shell = std::move(project.shell);
  m_doc = project.doc;
  m_finish = project.finish;
}

DocumentTest::~DocumentTest() { m_shell.reset(); }

TestElem* DocumentTest::addElem(ElementId id) {
  // Elements are added inside a transaction, as the program adds them.
  bool own = !m_doc->getUndoMgr()->isInATransaction();
  // A transaction the caller already opened is used and left open.
  if (own) beginTransaction();
  auto* elem = new TestElem(ControlledDocAccess(m_doc));
  m_doc->addElement(elem, id);
  if (own) endTransaction();
  return elem;
}

bool DocumentTest::isAtomPending(const Atom& atom) {
  return m_doc->getRegenStepRepository()->hasStep(atom, ControlledConstDocAccess(m_doc));
}

void DocumentTest::beginTransaction() {
  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  while (!undo->isUndoEnabled()) undo->enableUndo(false);
  m_doc->beginUndoTransaction(1, ElementId(), false);
}

void DocumentTest::endTransaction() { m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 1); }

// Asks the library beside the test program for its counter. The result is -2 when the file does
// not load or offers no counter, which keeps that case apart from a count of zero.
int standInCalls(const char* file, const char* function) {
  std::string failure;
  ModuleHandle module = systemModuleLoader().load(executableDirectory() + "/" + file, failure);
  if (!module) return -2;
  auto count = reinterpret_cast<int (*)(const char*)>(
      systemModuleLoader().symbol(module, "zolmoStandInCallCount"));
  return count ? count(function) : -2;
}

Owner<ADocument> storeAndRead(const ADocument& doc) {
  return AArchive::loadAs<ADocument>(AArchive::store(doc));
}

std::vector<int> recordTypes(const ADocument& doc) {
  std::vector<int> types;
  for (AppInfo* record : doc.getAppInfoArr()) types.push_back(record->getInfoType());
  return types;
}
