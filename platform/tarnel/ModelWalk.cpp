/*
 * Turns the data dictionary's tables into a depth-first walk that reports each step to a
 * ModelVisitor. walkObject asks the visitor whether to go in, walkClassChain goes through the
 * object's classes, and walkValue picks a path by field kind, coming back to walkObject for
 * embedded and owned objects. References are reported without being followed, so a pointer back to
 * an owner cannot make the walk loop. Visitors may keep stacks, as DumpVisitor does, because each
 * enter call is matched by its leave.
 */
#include "tarnel/ModelWalk.h"

#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/AString.h"

#include <cstring>

namespace {

void walkObject(const void* object, const ARuntimeClass& cls, ModelVisitor& visitor);

void walkValue(const FieldType& type, const void* value, ModelVisitor& visitor) {
  switch (type.kind()) {
  case FieldKind::Object: {
    auto& objectType = static_cast<const ObjectFieldType&>(type);
    const void* object = objectType.objectAt(value);
    if (type.runtimeClass()) walkObject(object, *type.runtimeClass(), visitor);
    return;
  }
  case FieldKind::Owned: {
    const AObject* owned = static_cast<const PointerFieldType&>(type).get(value);
    // An owned object is walked as its run-time class, so fields added by a derived class are
    // included; an empty slot has only the declared class to report.
    const ARuntimeClass* cls = owned ? owned->GetRuntimeClass() : type.runtimeClass();
    if (!cls) return;
    if (!owned) {
      // The answer is ignored, as there is nothing to walk, but leaveObject must still follow to
      // keep visitors' stacks balanced.
      visitor.enterObject(*cls, nullptr);
      visitor.leaveObject(*cls, nullptr);
      return;
    }
    walkObject(owned, *cls, visitor);
    return;
  }
  case FieldKind::Reference:
    visitor.visitReference(static_cast<const PointerFieldType&>(type).get(value));
    return;
  case FieldKind::Sequence: {
    auto& sequence = static_cast<const SequenceFieldType&>(type);
    // The callback takes only a void* for its state, so the lambda captures nothing and finds what
    // it needs here.
    struct Ctx {
      const FieldType* element;
      ModelVisitor* visitor;
      size_t index;
    } ctx{&sequence.elementType(), &visitor, 0};
    sequence.forEach(value, ConstElementFn{[](void* c, const void* element) {
                                             auto* k = static_cast<Ctx*>(c);
                                             // The first element gets index 0. Elements and fields
                                             // are both closed by leaveField, so one stack of
                                             // names serves both.
                                             k->visitor->enterElement(k->index++);
                                             walkValue(*k->element, element, *k->visitor);
                                             k->visitor->leaveField();
                                           },
                                           &ctx});
    return;
  }
  // Every kind not named above is cast to ScalarFieldType, so a new kind that is no scalar needs
  // its own case.
  default: visitor.visitScalar(static_cast<const ScalarFieldType&>(type), value); return;
  }
}

// Recursing before the table is read puts base fields first. For C derived from B, the calls are
// enter C, enter B, B's fields, leave B, C's fields, leave C.
void walkClassChain(const void* object, const ARuntimeClass& cls, ModelVisitor& visitor) {
  visitor.enterBaseClass(cls);
  if (const ARuntimeClass* base = cls.base()) walkClassChain(object, *base, visitor);
  if (const ADDTable* table = cls.table()) {
    for (const ADDEntry& entry : table->entries()) {
      visitor.enterField(entry.name());
      walkValue(entry.type(), entry.address(object), visitor);
      visitor.leaveField();
    }
  }
  visitor.leaveBaseClass(cls);
}

void walkObject(const void* object, const ARuntimeClass& cls, ModelVisitor& visitor) {
  // A refusal skips the fields but not leaveObject, so a visitor can push in enterObject whatever
  // it answers.
  if (!visitor.enterObject(cls, object)) {
    visitor.leaveObject(cls, object);
    return;
  }
  walkClassChain(object, cls, visitor);
  visitor.leaveObject(cls, object);
}

} // namespace

void visitModelInMemory(const void* object, const ARuntimeClass& cls, ModelVisitor& visitor) {
  // With a null object the visitor gets no call at all.
  if (!object) return;
  walkObject(object, cls, visitor);
}

void visitModelInMemory(const AObject& object, ModelVisitor& visitor) {
  walkObject(&object, *object.GetRuntimeClass(), visitor);
}

std::string AccessPathMakingVisitor::getAccessPath() const {
  std::string path;
  for (const std::string& part : m_path) {
    // An index follows its sequence's name directly, and the first part has nothing to be set
    // apart from.
    if (!path.empty() && part[0] != '[') path += '.';
    path += part;
  }
  return path;
}

namespace {

/// Writes one line per field; nested objects indent below the field that holds them.
class DumpVisitor : public ModelVisitor {
public:
  explicit DumpVisitor(ADumpContext& ctx) : m_ctx(ctx), m_depth(ctx.getDepth()) {}

  void enterField(const char* name) override { m_names.emplace_back(name); }
  void enterElement(size_t index) override { m_names.push_back("[" + std::to_string(index) + "]"); }
  void leaveField() override {
    if (!m_names.empty()) m_names.pop_back();
  }

  void visitScalar(const ScalarFieldType& type, const void* value) override {
    line();
    switch (type.kind()) {
    case FieldKind::Bool: m_ctx << (type.integerAt(value) ? "true" : "false"); break;
    case FieldKind::Float: {
      float f = 0;
      // Copying the bytes makes no demand on the alignment of `value`.
      std::memcpy(&f, value, sizeof f);
      m_ctx << double(f);
      break;
    }
    case FieldKind::Double: {
      double d = 0;
      std::memcpy(&d, value, sizeof d);
      m_ctx << d;
      break;
    }
    case FieldKind::String: m_ctx << "\"" << *static_cast<const AString*>(value) << "\""; break;
    // Kept unsigned, so that values from 2^63 up do not print as negative, as they would in the
    // default branch.
    case FieldKind::UInt64: m_ctx << static_cast<unsigned long long>(type.integerAt(value)); break;
    default: m_ctx << static_cast<long long>(type.integerAt(value)); break;
    }
    m_ctx << "\n";
  }

  void visitReference(const AObject* object) override {
    line();
    m_ctx << (object ? object->GetRuntimeClass()->name() : "null")
          << (object ? " (reference)\n" : "\n");
  }

  bool enterObject(const ARuntimeClass& cls, const void* object) override {
    if (m_level == 0) {
      m_ctx << cls.name() << "\n";
    } else {
      line();
      m_ctx << (object ? cls.name() : "null") << "\n";
    }
    ++m_level;
    // The level is already raised here, so the dumped object is at level 1 and opens even at depth
    // 0. With depth 2, objects at level 2 open too, while those at level 3 show only their own
    // line.
    bool deeper = object && (m_level == 1 || m_level <= m_depth);
    if (deeper) m_ctx.indent();
    // Recorded also when false: leaveObject pops one entry per call and outdents only if this call
    // indented.
    m_entered.push_back(deeper);
    return deeper;
  }

  void leaveObject(const ARuntimeClass&, const void*) override {
    if (m_entered.back()) m_ctx.outdent();
    m_entered.pop_back();
    --m_level;
  }

private:
  // Only the innermost name is written, so a sequence's element shows as "[0] = " without the name
  // of the sequence.
  void line() { m_ctx << (m_names.empty() ? std::string("?") : m_names.back()) << " = "; }

  ADumpContext& m_ctx;
  int m_depth;
  int m_level = 0;
  std::vector<std::string> m_names;
  std::vector<bool> m_entered;
};

} // namespace

void dumpObjectFields(ADumpContext& ctx, const AObject& object) {
  DumpVisitor visitor(ctx);
  visitModelInMemory(object, visitor);
}
