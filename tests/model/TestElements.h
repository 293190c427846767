/// \file TestElements.h
/// What the model tests share: a small concrete element kind with its own stored fields, a
/// record kind, group memberships and a geometry step, and the fixture of a real document.
#pragma once

#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/Element.h"
#include "model/ExtrusionHelper.h"
#include "model/GroupMembership.h"
#include "regen/GeomStep.h"
#include "tarnel/AString.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class ShellDocument;

/// A new project in the shell document that shows it. The model's own tests use a headless
/// shell; tests of the layers above use the program's shell document.
struct TestProject {
  std::unique_ptr<ShellDocument> shell;
  ADocument* doc = nullptr;
  /// What the fixture's end runs while the document lives (null: nothing).
  void (*finish)() = nullptr;
};
using TestProjectMaker = TestProject (*)(UnitsType units);
/// A new project in the headless test shell (tests/support/TestShell.h).
TestProject headlessProject(UnitsType units);

/// A plain element: a width and a label of its own; a move shifts its origin.
class TestElem : public Element {
  DECLARE_SERIAL(TestElem)
public:
  TestElem() = default;
  explicit TestElem(const ControlledDocAccess& access) : Element(access) {}

  void move(const double* const vector, Arr<Atom>* atoms) override;
  ElementId getCategoryId() const override { return m_categoryId; }
  ElementId getSymbolId() const override { return m_symbolId; }
  void changeSymbolId(ElementId id) override { m_symbolId = id; }

  double m_width = 1.0;
  AString m_label;
  double m_x = 0.0;
  ElementId m_categoryId;
  ElementId m_symbolId;
  /// Atoms a move reports besides the element's finish (not stored).
  Arr<Atom> m_moveAtoms;
  int m_moves = 0;
};

/// Two membership kinds, so that the one-per-class rule can be seen.
class TestMembership : public GroupMembership {
  DECLARE_SERIAL(TestMembership)
public:
  TestMembership() = default;
  explicit TestMembership(ElementId group) : GroupMembership(group) {}
  bool isDeletionParentOfMember() const override { return true; }
};

class OtherTestMembership : public GroupMembership {
  DECLARE_SERIAL(OtherTestMembership)
public:
  OtherTestMembership() = default;
  explicit OtherTestMembership(ElementId group) : GroupMembership(group) {}
  bool isDeletionParentOfMember() const override { return false; }
};

/// An extrusion helper pointing back at its element (a reference inside the stored model).
class TestExtrusion : public ExtrusionHelper {
  DECLARE_SERIAL(TestExtrusion)
public:
  TestExtrusion() = default;
  explicit TestExtrusion(Element* element) : ExtrusionHelper(element, false) {}
};

/// A record of a type of its own (the building modules may add such types); it notes what
/// the document tells it.
class TestRecord : public AppInfo {
  DECLARE_SERIAL(TestRecord)
public:
  static constexpr AppInfoType kType = static_cast<AppInfoType>(40);

  TestRecord() : TestRecord(nullptr) {}
  explicit TestRecord(ADocument* doc) : AppInfo(doc) { ++s_live; }
  ~TestRecord() override { --s_live; }
  AppInfoType getInfoType() const override { return m_type; }
  void mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo*, const qel::Set<ElementId>&,
                     const qel::Map<Identifier, Identifier>&) override {}
  using AppInfo::preTouchAppInfo;

  AppInfoType m_type = kType;
  int32_t m_value = 0;
  // Not stored: what the document told the record.
  Arr<ElementId> m_added;
  Arr<ElementId> m_deleted;
  Arr<ElementId> m_madeTransient;
  static int s_live;

protected:
  Err onElementAddition(ElementId id, ADocument*) override {
    m_added.append(id);
    return ErrSuccess;
  }
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument*) override {
    for (ElementId id : deleted) m_deleted.append(id);
    return ErrSuccess;
  }
  Err onElementSetTransient(ElementId id, ADocument*) override {
    m_madeTransient.append(id);
    return ErrSuccess;
  }
};

/// A geometry step of a chosen kind.
class TestGStep : public GeomStep {
  DECLARE_SERIAL(TestGStep)
public:
  TestGStep() = default;
  explicit TestGStep(GStepType type) : m_type(type) {}
  GStepType getGStepType() const override { return m_type; }

  GStepType m_type = GStepNonBRep;
};

/// A real new project: a headless shell document, the document made for it by
/// createADocument, and the stand-in building modules.
class DocumentTest : public ::testing::Test {
protected:
  DocumentTest();
  /// The project comes from `maker` (the shell of the layers above, say).
  explicit DocumentTest(TestProjectMaker maker);
  ~DocumentTest() override;

  /// A new element of the document, added under `id` (-1: a new id).
  TestElem* addElem(ElementId id = ElementId());
  /// The pending regeneration step of the atom, or null.
  bool isAtomPending(const Atom& atom);
  /// Opens a transaction (undo on), so that the undo manager records what changes.
  void beginTransaction();
  void endTransaction();
  /// The ids the undo manager records while `fn` runs.
  template <class F> Arr<ElementId> recorded(F&& fn);

  ScopedWarnCapture m_warnings;
  std::unique_ptr<ShellDocument> m_shell;
  ADocument* m_doc = nullptr;
  void (*m_finish)() = nullptr;
};

/// The calls of `function` the stand-in module in `file` has seen so far.
int standInCalls(const char* file, const char* function);

/// Stores the document and reads it back as a new one.
Owner<ADocument> storeAndRead(const ADocument& doc);

/// The types of the document's records, in the order of its record array.
std::vector<int> recordTypes(const ADocument& doc);

#include "support/RecordedElements.h"

template <class F> Arr<ElementId> DocumentTest::recorded(F&& fn) {
  return recordedWhile(m_doc, std::forward<F>(fn));
}
