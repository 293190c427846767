// Element-id utilities. The id walks go over an element's data dictionary, so that every
// stored id counts, whatever class declares it.

#include "model/ElementIdUtils.h"

#include "kelgar/Face.h"
#include "kelgar/GeomTable.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "regen/GeomStep.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Persistence.h"

namespace {

// One body serves both overloads, so the container alone sets the order. Elements handled before a
// failure stay as makeConsistent left them, since nothing is rolled back here. The container is
// walked by reference and must not change during the calls.
template <class Ids> Err makeEachConsistent(ADocument* doc, const Ids& ids) {
  for (ElementId id : ids) {
    Element* element = doc->getElement(id);
    if (!element) continue;
    Err result = element->makeConsistent(doc);
    if (result != ErrSuccess) return result;
  }
  return ErrSuccess;
}

// The base is given ElementId's class info, which is what entitles visitValue to cast the untyped
// pointer.
class IdCollector final : public SpecificFieldTypeVisitor {
public:
  explicit IdCollector(qel::Set<ElementId>* out)
      : SpecificFieldTypeVisitor(ElementId::classInfo()), m_out(out) {}

private:
  void visitValue(void* value, const FieldVisit&) override {
    m_out->insert(*static_cast<const ElementId*>(value));
  }
  qel::Set<ElementId>* m_out;
};

// Holds the map by reference, so the map must outlive the walk.
class IdRemapper final : public SpecificFieldTypeVisitor {
public:
  explicit IdRemapper(const qel::Map<ElementId, ElementId>& map)
      : SpecificFieldTypeVisitor(ElementId::classInfo()), m_map(map) {}
  int changed() const { return m_changed; }

private:
  void visitValue(void* value, const FieldVisit&) override {
    auto* id = static_cast<ElementId*>(value);
    // Each field is looked up once and chains are not followed: with 5 to 7 and 7 to 9, a field
    // holding 5 becomes 7, not 9. Swapping two ids therefore works in one pass.
    const ElementId* to = m_map.find(*id);
    if (!to || *to == *id) return;
    *id = *to;
    ++m_changed;
  }
  const qel::Map<ElementId, ElementId>& m_map;
  int m_changed = 0;
};

// dumpElement dereferences its element, so an id that finds none gets its line here instead.
void dumpIdLine(ADumpContext& ctx, const ControlledDocAccess& access, ElementId id) {
  if (const Element* element = access.getElement(id))
    dumpElement(ctx, element);
  else
    ctx << "id = " << id << " "
        << "NULL ELEMENT"
        << "\n";
}

} // namespace

Err makeElementsConsistent(ADocument* doc, const qel::Set<ElementId>& ids) {
  return makeEachConsistent(doc, ids);
}

Err makeElementsConsistent(ADocument* doc, const Arr<ElementId>& ids) {
  return makeEachConsistent(doc, ids);
}

// Ids are added to what `out` already holds, so one set can gather several elements.
void collectElementIds(const Element& element, qel::Set<ElementId>* out) {
  IdCollector collector(out);
  // The walk only reads: the collector changes nothing.
  visitModelInMemory(const_cast<Element&>(element), collector);
}

int remapElementIds(Element* element, const qel::Map<ElementId, ElementId>& map) {
  IdRemapper remapper(map);
  visitModelInMemory(*element, remapper);
  return remapper.changed();
}

void dumpElement(ADumpContext& ctx, const Element* element) {
  ctx << "id = " << element->id() << " " << element->GetRuntimeClass()->name() << "\n";
}

void dumpElementIdSet(ADumpContext& ctx, const ControlledDocAccess& access,
                      const qel::Set<ElementId>& ids) {
  ctx.indent(2);
  for (ElementId id : ids) dumpIdLine(ctx, access, id);
  ctx.outdent(2);
}

void dumpElementIdMap(ADumpContext& ctx, const ControlledDocAccess& access,
                      const qel::Map<ElementId, ElementId>& map) {
  ctx.indent(2);
  for (const auto& [key, value] : map) {
    dumpIdLine(ctx, access, key);
    // The key's line has already ended, so this label starts the value's line.
    ctx << "second: ";
    dumpIdLine(ctx, access, value);
  }
  ctx.outdent(2);
}

Err getFaceHistForId(const Element* element, int geometryId, FaceHist* out) {
  const GeomTable& table = element->getGeomTable();
  // Valid ids run from 0 to size - 1: a table of 3 takes 0, 1 and 2. The test comes before both
  // table lookups, which use the id unchecked.
  if (geometryId < 0 || geometryId >= table.getSize()) return ErrFailure;
  const GNode* node = table.getGeomPointerForId(geometryId);
  if (!node || !node->IsKindOf(&Face::classInfo())) return ErrFailure;
  const int stepId = table.getGeneratorIdForId(geometryId);
  if (stepId < 0) return ErrFailure;
  const GeomStep* step = element->getGeomSteps().findGStep(stepId);
  if (!step) return ErrFailure;
  // Only this call is handed `out`; the failures above return without writing to it.
  return step->getFaceHistForId(geometryId, out);
}
