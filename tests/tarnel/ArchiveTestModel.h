/// \file ArchiveTestModel.h
/// A small stored model for the persistence tests: values, polymorphic owned objects,
/// references forward, backward and to the root, sets and old fields.
#pragma once

#include "tarnel/ADDTable.h"
#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelSet.h"

#include <cstdint>

struct TestPoint {
  DECLARE_VALUE_CLASS(TestPoint)
public:
  double x = 0, y = 0;
  friend bool operator==(const TestPoint&, const TestPoint&) = default;
};

class TestDoc;

/// Abstract base of the shapes.
class TestShape : public AObject {
  DECLARE_SERIAL(TestShape)
public:
  virtual double area() const = 0;

  ElementId m_id;
  AString m_name;
  TestPoint m_origin;
  Arr<int32_t> m_tags;
  TestDoc* m_doc = nullptr;
};

class TestCircle : public TestShape {
  DECLARE_SERIAL(TestCircle)
public:
  double area() const override { return 3.0 * m_radius * m_radius; }
  double m_radius = 0;
  bool m_filled = false;
};

class TestGroup : public TestShape {
  DECLARE_SERIAL(TestGroup)
public:
  double area() const override { return 0; }
  TestShape* m_primary = nullptr; ///< stored before the children: a forward reference
  OwnerArr<TestShape> m_children;
  Owner<TestShape> m_extra;
  qel::Set<ElementId> m_members;
};

class TestDoc : public AObject {
  DECLARE_SERIAL(TestDoc)
public:
  Owner<TestGroup> m_root;
  int64_t m_counter = 0;
  uint32_t m_postReadVersion = 0;
  int m_postReadCalls = 0;
  bool m_rootWasReadBeforePostRead = false;

private:
  void postRead(uint32_t version);
};

/// A class at an older version, stored under its own name; tests rename it in the stream
/// to read it as TestVersioned.
class TestVersionedOld : public AObject {
  DECLARE_SERIAL(TestVersionedOld)
public:
  AString m_oldName;
  int32_t m_count = 0;
  double m_dropped = 0;
};

class TestVersioned : public AObject {
  DECLARE_SERIAL(TestVersioned)
public:
  AString m_name;
  int32_t m_count = 0;
  int32_t m_added = 42; ///< not in old data: keeps its default
  uint32_t m_storedVersion = 0;

private:
  void convertOldName(AString& old);
  /// A field older data holds that is no longer used: declared, so that it reads.
  void dropOldValue(double& old);
  void postRead(uint32_t version);
};

/// A class that cannot be created (no default constructor): copies and reads fail.
class TestNotCreatable : public AObject {
  DECLARE_SERIAL(TestNotCreatable)
public:
  explicit TestNotCreatable(int v) : m_value(v) {}
  int32_t m_value;
};
