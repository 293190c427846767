/*
 * Shows an element of one merge document inside the other by copying its graphics and geometry
 * table and translating them. Ids go through the merge's correspondence map, and pointers to the
 * foreign document are turned to the holder. refresh stores such copies in the ghost, while
 * generateGRep translates graphics the foreign element makes for a view. Both look up the other
 * document and the map anew on every call, and do nothing when either is missing.
 */
#include "exchange/GhostElement.h"

#include "exchange/ADocumentMerge.h"
#include "exchange/ElementCorrespondence.h"
#include "kelgar/GeomTable.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/EpisodeCorrespondence.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Persistence.h"
#include "vospin/GRep.h"

IMPLEMENT_SERIAL(GhostElement, Element)
ADDTable GhostElement::describe() {
  return ADDTable(1)
      .field<&GhostElement::m_pADoc>("m_pADoc")
      .field<&GhostElement::m_foreignId>("m_foreignId")
      .field<&GhostElement::m_pairedId>("m_pairedId");
}

namespace {

// Sets every stored pointer field that leads to one document to another.
class DocumentPointerRedirect : public StructureVisitor {
public:
  DocumentPointerRedirect(ADocument* from, ADocument* to) : m_from(from), m_to(to) {}
  bool visitField(const FieldVisit& field) override {
    // A reference is redirected on the spot and answers false; other fields answer true so that
    // the walk goes on to pointers nested inside them.
    if (field.type.pointerKind() == PointerKind::Reference) {
      void** slot = static_cast<void**>(field.value);
      // The slot is untyped, so the document is compared and stored as its AObject address, which
      // need not equal the address of the ADocument itself.
      if (*slot == static_cast<AObject*>(m_from)) *slot = static_cast<AObject*>(m_to);
      return false;
    }
    return true;
  }

private:
  ADocument* m_from;
  ADocument* m_to;
};

} // namespace

void redirectDocumentPointers(AObject& object, ADocument* from, ADocument* to) {
  if (from == to) return;
  DocumentPointerRedirect redirect(from, to);
  visitModelInMemory(object, redirect);
}

void remapGhostGRep(GRep* grep, const qel::Map<ElementId, ElementId>& map, ADocument* from,
                    ADocument* to) {
  if (!grep) return;
  remapIdentifiers(static_cast<AObject*>(grep), AObject::classInfo(), map);
  // The id itself is the fallback of the lookup, so an unmapped one is kept: with a map of 12 to
  // 40, 12 becomes 40 and 15 stays 15.
  if (grep->getElementId().isValid())
    grep->setElementId(map.lookup(grep->getElementId(), grep->getElementId()));
  redirectDocumentPointers(*grep, from, to);
}

GhostElement::GhostElement(ADocument* holder, ElementId foreignId, ElementId pairedId)
    : Element(ControlledDocAccess(holder)), m_pADoc(holder), m_foreignId(foreignId),
      m_pairedId(pairedId) {}

ADocumentMerge* GhostElement::merge() const { return m_pADoc ? m_pADoc->merge() : nullptr; }

ADocument* GhostElement::otherDocument() const {
  ADocumentMerge* running = merge();
  if (!running) return nullptr;
  ADocument* active = running->activeModel();
  // The holder may be either side of the merge, so the answer is whichever model is not the
  // holder.
  return active == m_pADoc ? running->otherModel() : active;
}

Element* GhostElement::getForeignElement() const {
  ADocument* other = otherDocument();
  return other ? other->getElement(m_foreignId) : nullptr;
}

const qel::Map<ElementId, ElementId>* GhostElement::getMapIntoThisDoc() const {
  ADocumentMerge* running = merge();
  // A merge can be running without an element correspondence; callers then get null, as they do
  // outside a merge.
  if (!running || !running->hasElementCorrespondence()) return nullptr;
  const ElementCorrespondence& c = running->getElementCorrespondence();
  // The direction depends on the holder: a ghost in the active model needs ids of the other
  // translated into active ones, and the reverse for a ghost on the other side.
  return running->activeModel() == m_pADoc ? &c.m_otherToActive : &c.m_activeToOther;
}

const qel::Map<EpisodeId, EpisodeId>* GhostElement::getEpisodeMapIntoThisDoc() const {
  ADocumentMerge* running = merge();
  if (!running) return nullptr;
  const EpisodeCorrespondence& c = running->getEpisodeCorrespondence();
  return running->activeModel() == m_pADoc ? &c.m_otherToActive : &c.m_activeToOther;
}

void GhostElement::refresh() {
  ADocument* other = otherDocument();
  const qel::Map<ElementId, ElementId>* map = getMapIntoThisDoc();
  if (!other || !map) return;
  Element* foreign = other->getElement(m_foreignId);
  // The geometry table points at the foreign element's own geometry: when that element is
  // gone, or has no table, the ghost's table is released rather than left pointing at
  // geometry that no longer exists. Its graphics are a copy of its own and stay.
  const GeomTable* table = foreign ? foreign->getGeomTableForCheck() : nullptr;
  Owner<GeomTable> geometry = table ? table->copy() : Owner<GeomTable>();
  // A missing foreign element, table or copy ends in an empty table, so the hand-over below has a
  // table in every case.
  if (!geometry) geometry.reset(new GeomTable);
  if (foreign) {
    Owner<GRep> copy;
    if (const GRep* grep = other->getGRep(m_foreignId)) copy = copyObjectAs<GRep>(*grep);
    remapGhostGRep(copy.get(), *map, other, m_pADoc);
    addGRep(copy.release());
    // The copied table still names elements by foreign ids, so it is translated before the ghost
    // gets it.
    remapIdentifiers(static_cast<AObject*>(geometry.get()), AObject::classInfo(), *map);
  }
  hackSetGeomTable(&geometry);
}

GRep* GhostElement::generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>* /*ids*/) {
  ADocument* other = otherDocument();
  const qel::Map<ElementId, ElementId>* map = getMapIntoThisDoc();
  Element* foreign = other ? other->getElement(m_foreignId) : nullptr;
  // On this return `visible` is left as the caller set it.
  if (!foreign || !map) return nullptr;
  // The ids the foreign element reports are the other document's: they stay there.
  qel::Set<ElementId> scratch;
  GRep* grep = foreign->generateGRep(view, visible, &scratch);
  remapGhostGRep(grep, *map, other, m_pADoc);
  return grep;
}

void GhostElement::tweakGReps(const DBView*, const qel::Set<ElementId>&) {}

bool GhostElement::maybeVisible(const DBView* view) const {
  const Element* foreign = getForeignElement();
  if (!foreign || foreign->isInNonOwnerFamily()) return false;
  return foreign->maybeVisible(view);
}

// Moving does nothing, as the ghost's graphics and geometry come from the foreign element.
void GhostElement::move(const double* const, Arr<Atom>*) {}

Err GhostElement::regenAtomic() {
  // A refresh that found no merge still counts as success, so a leftover ghost does not fail
  // regeneration.
  refresh();
  return ErrSuccess;
}

void GhostElement::getParentsAtomic(Arr<Atom>*) {}
