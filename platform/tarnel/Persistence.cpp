/*
 * Copies, walks and rewrites objects by following the field tables of their runtime classes. The
 * copies hand the work to AArchive and turn its exceptions into an empty result or false. A walk
 * alternates between two methods of Walker: object() goes through the fields of one object, and
 * field() shows each to the visitor, then descends into embedded objects, owned objects and
 * sequence elements. Id rewriting is such a walk, with a visitor that stops at ElementId values.
 */
#include "tarnel/Persistence.h"

Owner<AObject> copyObject(const AObject& source, const CopyOptions& options) {
  try {
    return AArchive::copy(source, {options.skip, options.ownerMap, options.outside});
  } catch (const Archive::Exception& e) {
    // Written only on failure: a string reused across calls keeps its earlier text after a
    // success.
    if (options.failure) *options.failure = e.what();
    return {};
  }
}

bool copyObject(const void* source, void* target, const ARuntimeClass& cls,
                const CopyOptions& options) {
  try {
    AArchive::copyValue(source, target, cls, {options.skip, options.ownerMap, options.outside});
    return true;
  } catch (const Archive::Exception& e) {
    if (options.failure) *options.failure = e.what();
    return false;
  }
}

namespace {

class Walker {
public:
  Walker(StructureVisitor& visitor, const FieldFilter* skip) : m_visitor(visitor), m_skip(skip) {}

  void object(void* object, const ARuntimeClass& staticClass, const FieldVisit* parent) {
    const ARuntimeClass* cls = &staticClass;
    if (staticClass.isObject()) cls = static_cast<AObject*>(object)->GetRuntimeClass();
    std::vector<const ARuntimeClass*> chain;
    for (const ARuntimeClass* c = cls; c; c = c->base()) chain.push_back(c);
    // The chain was gathered from derived to base, so reading it backwards visits base class
    // fields first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const ADDTable* table = (*it)->table();
      if (!table) continue;
      for (const ADDEntry& e : table->entries()) {
        // Sequence elements have no entry and do not pass through this filter; only the visitor
        // can refuse them.
        if (m_skip && *m_skip && (*m_skip)(e)) continue;
        // The visit and its parent links live on the stack of the walk, so a visitor must not keep
        // pointers to them.
        field({&e, e.type(), e.address(object), parent, -1});
      }
    }
  }

private:
  void field(const FieldVisit& f) {
    if (!m_visitor.visitField(f)) return;
    switch (f.type.kind()) {
    case FieldKind::Object:
      object(static_cast<const ObjectFieldType&>(f.type).objectAt(f.value), *f.type.runtimeClass(),
             &f);
      break;
    case FieldKind::Owned:
      // A null pointer ends the branch. AObject's class is enough here, since object() asks the
      // instance for its real one.
      if (AObject* o = static_cast<const PointerFieldType&>(f.type).get(f.value))
        object(o, AObject::classInfo(), &f);
      break;
    case FieldKind::Sequence: {
      const auto& seq = static_cast<const SequenceFieldType&>(f.type);
      struct Ctx {
        Walker* w;
        const FieldVisit* parent;
        int index;
      } ctx{this, &f, 0};
      seq.forEachMutable(
          f.value, {[](void* c, void* elem) {
                      auto* x = static_cast<Ctx*>(c);
                      const auto& seqType = static_cast<const SequenceFieldType&>(x->parent->type);
                      x->w->field({nullptr, seqType.elementType(), elem, x->parent, x->index++});
                    },
                    &ctx});
      break;
    }
    // Other kinds, Reference among them, are shown but not followed, so references that form a
    // cycle cannot make the walk endless.
    default: break;
    }
  }

  StructureVisitor& m_visitor;
  const FieldFilter* m_skip;
};

class IdRemapper final : public SpecificFieldTypeVisitor {
public:
  explicit IdRemapper(const qel::Map<Identifier, Identifier>& map)
      : SpecificFieldTypeVisitor(ElementId::classInfo()), m_map(map) {}

private:
  void visitValue(void* value, const FieldVisit&) override {
    auto* id = static_cast<ElementId*>(value);
    // One lookup per id, so chains are not followed: with 1 to 2 and 2 to 3 in the map, 1 becomes
    // 2.
    if (const Identifier* to = m_map.find(*id)) *id = *to;
  }
  const qel::Map<Identifier, Identifier>& m_map;
};

} // namespace

bool SpecificFieldTypeVisitor::visitField(const FieldVisit& field) {
  const ARuntimeClass* cls = field.type.runtimeClass();
  // Owned and Reference fields store a pointer, not the data itself, so visitValue must not get
  // their storage.
  if (cls && field.type.kind() != FieldKind::Owned && field.type.kind() != FieldKind::Reference &&
      cls->IsDerivedFrom(&m_type)) {
    visitValue(field.value, field);
    return false;
  }
  return true;
}

void visitModelInMemory(void* object, const ARuntimeClass& cls, StructureVisitor& visitor,
                        const FieldFilter* skip) {
  Walker(visitor, skip).object(object, cls, nullptr);
}

void remapIdentifiers(void* object, const ARuntimeClass& cls,
                      const qel::Map<Identifier, Identifier>& map) {
  // A walk shows the visitor only what lies inside the top object, so a bare ElementId has to be
  // handled here.
  if (&cls == &ElementId::classInfo()) {
    auto* id = static_cast<ElementId*>(object);
    if (const Identifier* to = map.find(*id)) *id = *to;
    return;
  }
  IdRemapper remapper(map);
  visitModelInMemory(object, cls, remapper);
}
