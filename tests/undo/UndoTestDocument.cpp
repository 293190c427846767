/*
 * Sets up a new project on a test shell and drives it through undo transactions as an editor
 * would. The constructor starts catching warnings, makes the shell with its document and takes the
 * undo manager from that document; the helpers then work through those pointers. Changes to an
 * element register it with the document first and touch it afterwards. add() opens a transaction
 * of its own when none is open, while the other helpers leave that to the caller.
 */
#include "undo/UndoTestDocument.h"

#include "kelgar/GeomTable.h"
#include "kelgar/Geometry.h"
#include "support/TestShell.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoItem.h"
#include "vospin/GRep.h"

IMPLEMENT_SERIAL(UndoElem, Element)
ADDTable UndoElem::describe() {
  return ADDTable(1).field<&UndoElem::m_value>("m_value").field<&UndoElem::m_label>("m_label");
}

void UndoElem::getOtherElementsToMarkUserTouched(Arr<ElementId>* ids) const {
  for (ElementId id : m_touchesToo) ids->append(id);
}

namespace {
std::unique_ptr<ShellDocument> makeTestShell(ADocument** doc) {
  auto shell = std::make_unique<TestShell>();
  *doc = shell->newProject(UT_Metric);
  return shell;
}
} // namespace

UndoDocTest::UndoDocTest() : UndoDocTest(makeTestShell) {}

UndoDocTest::UndoDocTest(ShellMaker make) {
  // Catching starts before the shell exists, so warnings raised while the project is being made
  // are reported too.
  m_warnings.emplace();
  m_shell = make(&m_doc);
  m_undo = dynamic_cast<UndoMgr*>(m_doc->getUndoMgrForWrite());
}

UndoDocTest::~UndoDocTest() {
  // The shell goes first and the reports are read afterwards, so a warning raised during closing
  // also fails the test.
  m_shell.reset();
  for (const std::string& w : m_warnings->reports()) ADD_FAILURE() << "unexpected warning: " << w;
}

bool UndoDocTest::modified() const { return shell<TestShell>().m_modified; }

void UndoDocTest::begin(int nameId, ElementId user, bool append) {
  m_doc->beginUndoTransaction(nameId, user, append);
}

void UndoDocTest::end(int nameId, bool append) {
  m_doc->endOrAbortUndoTransaction(append ? EoaType::kNone : EoaType::kEnd, nameId);
}

void UndoDocTest::abort() { m_doc->endOrAbortUndoTransaction(EoaType::kAbort, kName); }

ElementId UndoDocTest::add(double value) {
  // Inside a caller's transaction the new element joins it, and ending it stays with the caller.
  bool own = !m_undo->isInATransaction();
  if (own) begin(kAddName);
  auto* e = new UndoElem(ControlledDocAccess(m_doc));
  // Set directly, without the write barrier of setValue(): the element is not in the document yet.
  e->m_value = value;
  m_doc->addElement(e);
  ElementId id = e->id();
  if (own) end(kAddName);
  return id;
}

UndoElem* UndoDocTest::elem(ElementId id) const {
  return dynamic_cast<UndoElem*>(m_doc->getElement(id));
}

void UndoDocTest::change(ElementId id, double value) {
  m_doc->registerElementForUserChange(id);
  // Looked up only after registering, so the setter runs on the object the document holds at that
  // point.
  elem(id)->setValue(value);
}

void UndoDocTest::remove(ElementId id) { m_doc->deleteElementAndChildren(id); }

void UndoDocTest::giveGraphics(ElementId id, int32_t tag) {
  m_doc->registerElementForUserChange(id);
  UndoElem* e = elem(id);
  GeomTable* table = e->getGeomTableForWrite();
  // The graphics that go take their nodes with them: no entry may point at them.
  for (int entry = 0; entry < table->getSize(); ++entry) table->clearGeomPointerForId(entry);
  auto* grep = new GRep();
  auto geometry = makeOwner<Geometry>();
  auto node = makeOwner<GNode>();
  node->setTag(tag);
  // The table takes the raw pointer while `node` still owns the node; after the move below,
  // node.get() would be null.
  table->addGeom(node.get(), 0);
  geometry->addNode(std::move(node));
  grep->setGeometry(std::move(geometry));
  m_doc->addGRep(id, grep);
}

int32_t UndoDocTest::graphicsTag(ElementId id) const {
  GRep* grep = m_doc->getGRep(id);
  auto* geometry = grep ? dynamic_cast<GGroup*>(grep->getGeometry()) : nullptr;
  // -2 covers three cases: no graphics, geometry that is not a group, and an empty group.
  if (!geometry || geometry->getNodeCount() == 0) return -2;
  return geometry->getNode(0)->getTag();
}

std::string UndoDocTest::stored() const { return AArchive::store(*m_doc); }

std::string UndoDocTest::openTags() const {
  std::string tags;
  for (const UndoItem* item : m_undo->getOpenRecords()) tags += item->undoPrintThis();
  return tags;
}

std::vector<std::string> UndoDocTest::takeWarnings() {
  // Copied out first, because the reset destroys the capture that holds them.
  std::vector<std::string> taken = m_warnings->reports();
  // A capture cannot forget what it caught: a fresh one takes over from here.
  m_warnings.reset();
  m_warnings.emplace();
  return taken;
}

std::string tagOf(const char* kind, ElementId id) {
  return std::string("(") + kind + std::to_string(id.asInt()) + ")";
}
