/// \file ParamTestDocument.h
/// What the parameter tests share: an element kind with a category, a stand-in element
/// tracking record, and the fixture of a real new project.
#pragma once

#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/Element.h"
#include "params/ElementTrackingQuery.h"
#include "params/ParamElem.h"
#include "tarnel/Debug.h"
#include "tarnel/QelMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class TestShell;

/// A plain element of a chosen category. Like every element it refuses a parameter it has no
/// value for, so tests give it values with the add operations first.
class ParamTestElem : public Element {
  DECLARE_SERIAL(ParamTestElem)
public:
  ParamTestElem() = default;
  explicit ParamTestElem(const ControlledDocAccess& access) : Element(access) {}

  void move(const double* const, Arr<Atom>*) override {}
  ElementId getCategoryId() const override { return m_categoryId; }

  ElementId m_categoryId;
};

/// The document's element tracking record as the unique-value rules see it: tracked ids per
/// (category, kind), filled by the test.
class TestElementTracking : public AppInfo, public ElementTrackingQuery {
  DECLARE_SERIAL(TestElementTracking)
public:
  explicit TestElementTracking(ADocument* doc = nullptr) : AppInfo(doc) {}

  AppInfoType getInfoType() const override { return AIT_ElementTracking; }
  void mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo*, const qel::Set<ElementId>&,
                     const qel::Map<Identifier, Identifier>&) override {}
  const qel::Set<ElementId>* getElemsOfType(ElementId category, ElemOrSymbol kind) const override;

  void track(ElementId category, ElemOrSymbol kind, ElementId id);
  void trackCategory(ElementId category, ElemOrSymbol kind);

private:
  qel::Map<std::pair<int32_t, int32_t>, qel::Set<ElementId>> m_sets;
};

/// A real new project (metric unless the test makes it imperial) on the stand-in modules.
class ParamDocTest : public ::testing::Test {
protected:
  ParamDocTest();
  ~ParamDocTest() override;

  /// Starts over with a new project of that unit system.
  void newDocument(UnitsType units);
  void begin();
  void end();
  void abort();
  /// Sets the display units inside a transaction of their own.
  void setDisplay(DisplayUnitsType type, int accuracy);
  void setAngleAccuracy(int accuracy);
  /// A new element of the category, added in a transaction of its own.
  ParamTestElem* addElem(ElementId category = ElementId(-2000011));
  /// A user parameter bound to the instances of `category`, with the definition `make`
  /// gives for the element's id, added in a transaction of its own.
  ParamElemCategory* addUserParam(const std::function<ParamDef*(ElementId id)>& make,
                                  ElementId category = ElementId(-2000011));
  /// The stand-in tracking record, added on first use.
  TestElementTracking* tracking();
  ControlledConstDocAccess access() const { return ControlledConstDocAccess(m_doc); }

  ScopedWarnCapture m_warnings;
  std::unique_ptr<TestShell> m_shell;
  ADocument* m_doc = nullptr;
};

/// Built-in ids the tests register in the master table (registerTestParams): a double, an
/// int, a string and a button, and three that require unique values.
inline const ElementId kTestDouble(-1900001);
inline const ElementId kTestInt(-1900002);
inline const ElementId kTestString(-1900003);
inline const ElementId kTestButton(-1900004);
inline const ElementId kTestMark(-1900005);         ///< string, unique
inline const ElementId kTestNumber(-1900006);       ///< int, unique
inline const ElementId kTestUniqueDouble(-1900007); ///< double, unique
/// An id in the built-in range that nothing registers.
inline const ElementId kUnregistered(-1900099);
/// Registers the test definitions once per process.
void registerTestParams();

/// Whether some captured warning contains `text`.
bool warned(const ScopedWarnCapture& warnings, const std::string& text);
