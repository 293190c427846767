// The road of an edit through a real project: a change in a transaction, regeneration of
// what depends on it in dependency order with canvas redraws held back and released once,
// the changed elements handed to the views, then undo and redo.

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "regen/ElemDep.h"
#include "regen/RegenStep.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/GraphicsMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> s_ran;
ADocument* s_doc = nullptr;

/// A step that notes its element and asks for a redraw, as a step that changes graphics does.
class RedrawingStep : public RegenStep {
public:
  RedrawingStep(ElementId element, Atom parent)
      : RegenStep(AtomType::OffsetValue, element, 1), m_parent(parent) {}
  Err executeOrGetParents(const ControlledConstDocAccess&, Arr<Atom>* parents) override {
    if (parents) {
      parents->append(m_parent);
      return ErrSuccess;
    }
    s_ran.push_back(std::to_string(getResult().getElementId().asInt()));
    s_doc->getGraphicsMgr()->canUpdateNow();
    return ErrSuccess;
  }

private:
  Atom m_parent;
};

/// Its step follows its own width, or the step of the element it follows.
class RoadElem : public Element {
  DECLARE_SERIAL(RoadElem)
public:
  RoadElem() = default;
  explicit RoadElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  void getDetermRegenSteps(Arr<RegenStep*>* steps) const override {
    Atom parent = m_follows.isValid() ? Atom(AtomType::OffsetValue, m_follows, 1)
                                      : Atom(AtomType::ElementParam, id(), 1);
    steps->append(new RedrawingStep(id(), parent));
    Element::getDetermRegenSteps(steps);
  }
  void getAllAtoms(Arr<Atom>* atoms) const override {
    atoms->append(Atom(AtomType::OffsetValue, id(), 1));
    Element::getAllAtoms(atoms);
  }
  void setWidth(double width) {
    preTouchElement();
    m_width = width;
    markAtomTouched(AtomType::ElementParam, 1);
  }

  double m_width = 1.0;
  ElementId m_follows;
};
IMPLEMENT_SERIAL(RoadElem, Element)
ADDTable RoadElem::describe() {
  return ADDTable(1).field<&RoadElem::m_width>("m_width").field<&RoadElem::m_follows>("m_follows");
}

} // namespace

TEST(RegenerationRoad, AChangeRegeneratesItsDependantsInOrderAndUndoesWhole) {
  ScopedWarnCapture warnings;
  auto shell = std::make_unique<MFCDoc>();
  shell->OnNewDocument(UT_Metric);
  ADocument* doc = shell->getADocument();
  s_doc = doc;
  UndoMgrInterface* undo = doc->getUndoMgrForWrite();
  while (!undo->isUndoEnabled()) undo->enableUndo(false);

  doc->beginUndoTransaction(1, ElementId(), false);
  auto* c = new RoadElem(ControlledDocAccess(doc));
  auto* b = new RoadElem(ControlledDocAccess(doc));
  auto* a = new RoadElem(ControlledDocAccess(doc));
  doc->addElement(c);
  doc->addElement(b);
  doc->addElement(a);
  // Added in the order c, b, a, so that ids do not give the dependency order away.
  c->m_follows = b->id();
  b->m_follows = a->id();
  const ElementId aId = a->id(), bId = b->id(), cId = c->id();
  ASSERT_EQ(doc->regenerate(), ErrSuccess);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);

  s_ran.clear();
  doc->beginUndoTransaction(1, ElementId(), false);
  static_cast<RoadElem*>(doc->getElement(aId))->setWidth(2.0);
  int updates = shell->getUpdateAllViewsCount();
  ASSERT_EQ(doc->regenerate(), ErrSuccess);
  EXPECT_EQ(s_ran,
            (std::vector<std::string>{std::to_string(aId.asInt()), std::to_string(bId.asInt()),
                                      std::to_string(cId.asInt())}));
  EXPECT_EQ(shell->getUpdateAllViewsCount(), updates + 1) << "three refused redraws, one update";
  const qel::Set<ElementId>& changed = doc->getGraphicsMgr()->getChangedElements();
  EXPECT_TRUE(changed.contains(aId) && changed.contains(bId) && changed.contains(cId));
  EXPECT_TRUE(doc->isRegenStepRepositoryClean());
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);

  undo->undoTransactionsDriver(1);
  EXPECT_EQ(static_cast<RoadElem*>(doc->getElement(aId))->m_width, 1.0);
  undo->redoTransactionsDriver(1);
  EXPECT_EQ(static_cast<RoadElem*>(doc->getElement(aId))->m_width, 2.0);
  EXPECT_TRUE(getUpdatedElemDep(doc)->getChildren(aId).contains(bId));
  EXPECT_TRUE(getUpdatedElemDep(doc)->getChildren(bId).contains(cId));
}

// A document just read has its dependency graph built as it is bound; one whose graph is
// cleared again before its first idle turn has it rebuilt at that turn when no transaction
// is open, not before.
// Either way the first edit finds it ready, and regenerates as it would have with a graph
// built on demand.
TEST(RegenerationRoad, AReadDocumentHasItsGraphBuiltBeforeTheFirstEdit) {
  ScopedWarnCapture warnings;
  std::string bytes;
  ElementId aId, bId;
  {
    MFCDoc made;
    made.OnNewDocument(UT_Metric);
    ADocument* doc = made.getADocument();
    auto* b = new RoadElem(ControlledDocAccess(doc));
    auto* a = new RoadElem(ControlledDocAccess(doc));
    doc->addElement(b);
    doc->addElement(a);
    b->m_follows = a->id();
    aId = a->id();
    bId = b->id();
    CArchive ar(CArchive::store);
    made.Serialize(ar);
    bytes = ar.getBuffer();
  }
  auto read = [&bytes] {
    auto shell = std::make_unique<MFCDoc>();
    CArchive ar(CArchive::load, bytes);
    shell->Serialize(ar);
    return shell;
  };
  // The graph as it stands, not brought up to date.
  auto built = [&](MFCDoc& shell) {
    return shell.getADocument()->getElemDepForWrite()->getChildren(aId).contains(bId);
  };

  auto shell = read();
  ADocument* doc = shell->getADocument();
  s_doc = doc;
  EXPECT_TRUE(built(*shell)) << "reading builds it";
  doc->getElemDepForWrite()->clear();
  EXPECT_FALSE(built(*shell));
  doc->beginUndoTransaction(1, ElementId(), false);
  shell->onIdle();
  EXPECT_FALSE(built(*shell)) << "not while a transaction is open";
  doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
  shell->onIdle();
  EXPECT_TRUE(built(*shell));

  s_ran.clear();
  doc->beginUndoTransaction(1, ElementId(), false);
  static_cast<RoadElem*>(doc->getElement(aId))->setWidth(2.0);
  ASSERT_EQ(doc->regenerate(), ErrSuccess);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
  EXPECT_EQ(s_ran,
            (std::vector<std::string>{std::to_string(aId.asInt()), std::to_string(bId.asInt())}));
}
