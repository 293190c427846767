/// \file FamilyTestDocument.h
/// What the family tests share: a concrete family class, a type kind that belongs to a
/// family, a plain element, and the fixture of a real document in which they live.
#pragma once

#include "family/FamilyBase.h"
#include "model/ADocument.h"
#include "params/Symbol.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TestShell;

/// The concrete family of a family document.
class TestFamily : public FamilyBase {
  DECLARE_SERIAL(TestFamily)
public:
  TestFamily() = default;
  explicit TestFamily(ADocument* doc) : FamilyBase(doc) {}
  void updateFamilyAfterDeletion(void*, void*, void*, void*) override { ++m_afterDeletion; }
  using FamilyBase::getDefaultParamsForWrite;

  int m_afterDeletion = 0; ///< not stored
};

/// A type that may belong to a family and may be its own master.
class TestType : public Symbol {
  DECLARE_SERIAL(TestType)
public:
  TestType() = default;
  explicit TestType(const ControlledDocAccess& access) : Symbol(access) {}
  ElementId getCategoryId() const override { return m_categoryId; }
  ElementId getMasterSymbolId() const override { return m_ownMaster ? id() : ElementId(); }
  FamilyBase* getFamily() const override;
  FamilyBase* getFamilyBase() const override { return getFamily(); }
  bool isASlave() const override { return m_slave; }

  ElementId m_categoryId;
  ElementId m_family;
  bool m_ownMaster = true;
  bool m_slave = false;
};

/// A plain element of a category, possibly in a family.
class FamilyTestElem : public Element {
  DECLARE_SERIAL(FamilyTestElem)
public:
  FamilyTestElem() = default;
  explicit FamilyTestElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  ElementId getCategoryId() const override { return m_categoryId; }

  ElementId m_categoryId;
};

/// A real new project on the stand-in modules, with transactions that keep undo on.
class FamilyDocTest : public ::testing::Test {
protected:
  FamilyDocTest();
  ~FamilyDocTest() override;

  void begin();
  void end();
  void undo();
  void redo();
  /// Each in a transaction of its own.
  TestFamily* addFamily(ElementId category = ElementId(-2000023), bool isModel = true);
  TestType* addType(const wchar_t* name, ElementId category = ElementId(-2000023),
                    ElementId family = ElementId());
  FamilyTestElem* addElem(ElementId family = ElementId(), ElementId category = ElementId(-2000011));
  ControlledConstDocAccess access() const { return ControlledConstDocAccess(m_doc); }

  ScopedWarnCapture m_warnings;
  std::unique_ptr<TestShell> m_shell;
  ADocument* m_doc = nullptr;
};

/// Whether some captured warning contains `text`.
bool warned(const ScopedWarnCapture& warnings, const std::string& text);
