/// \file ModelWalk.h
/// A walk over a model in memory through the data dictionaries: every stored field of an
/// object, of its base classes and of every object it embeds or owns, in data-dictionary
/// order, told to a visitor. References to other objects are reported, not followed. A
/// visitor that keeps the access path of the current field, and a developer dump of an
/// object made from the walk.
#pragma once

#include "tarnel/AObject.h"

#include <cstddef>
#include <string>
#include <vector>

class ADumpContext;
class ScalarFieldType;

class ModelVisitor {
public:
  virtual ~ModelVisitor() = default;

  /// Around the fields one class of an object's class chain contributes. The chain nests:
  /// a class is entered within the classes it derives from, the object's own class last.
  virtual void enterBaseClass(const ARuntimeClass& cls) {}
  virtual void leaveBaseClass(const ARuntimeClass& cls) {}
  /// Around a field, by its stored name, and around an element of a sequence, by index.
  virtual void enterField(const char* name) {}
  virtual void enterElement(size_t index) {}
  virtual void leaveField() {}
  /// A number, flag, text or element id at `value`.
  virtual void visitScalar(const ScalarFieldType& type, const void* value) {}
  /// A plain pointer to an object held elsewhere (null included); not followed.
  virtual void visitReference(const AObject* object) {}
  /// An embedded or owned object of class `cls` (null for an empty owner slot); false keeps
  /// the walk out of it.
  virtual bool enterObject(const ARuntimeClass& cls, const void* object) { return true; }
  virtual void leaveObject(const ARuntimeClass& cls, const void* object) {}
};

/// Walks `object` (an object pointer as the data dictionary takes it: an AObject* for
/// object classes) of class `cls`; an AObject is walked as its own run-time class when that
/// derives from `cls`.
void visitModelInMemory(const void* object, const ARuntimeClass& cls, ModelVisitor& visitor);
void visitModelInMemory(const AObject& object, ModelVisitor& visitor);

/// A visitor that knows the access path of the current field: the field names from the
/// walked object down, joined by ".", and "[i]" for elements ("m_list[2].m_id").
class AccessPathMakingVisitor : public ModelVisitor {
public:
  void enterField(const char* name) override { m_path.emplace_back(name); }
  void enterElement(size_t index) override { m_path.push_back("[" + std::to_string(index) + "]"); }
  void leaveField() override {
    if (!m_path.empty()) m_path.pop_back();
  }
  std::string getAccessPath() const;

private:
  std::vector<std::string> m_path;
};

/// The object's dump made from its stored fields: its class name, then one line per field
/// ("name = value"), the objects it embeds or owns indented below theirs while they lie
/// no deeper than the context's depth (the verbosity level; the object's own fields always
/// show), references as the class they point at.
void dumpObjectFields(ADumpContext& ctx, const AObject& object);
