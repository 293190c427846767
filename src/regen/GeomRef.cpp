// References to generated geometry: the stored reference and its comparison, the reference
// objects on it with the atoms they depend on and keep fixed, and the conversion of tag
// paths.

#include "regen/GeomRef.h"

#include "kelgar/Plane.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "model/JournalGates.h"
#include "model/MessageIds.h"
#include "model/MoveHelper.h"
#include "regen/GeomResolution.h"
#include "regen/GeomStep.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "vospin/GEdge.h"

#include "vospin/GCurve.h"
#include "vospin/GNode.h"
#include "vospin/Pick.h"
#include <cmath>

namespace {
// Compares with < alone instead of subtracting, so distant ints cannot overflow (2147483647
// against -1 gives 1) and bool works as well.
template <class T> int compareValues(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }
} // namespace

IMPLEMENT_VALUE_CLASS(GeomRef)

ADDTable GeomRef::describe() {
  return ADDTable(1)
      .field<&GeomRef::m_elemId>("m_elemId")
      .field<&GeomRef::m_geomTag>("m_geomTag")
      .field<&GeomRef::m_inSymbol>("m_inSymbol")
      .field<&GeomRef::m_pt>("m_pt")
      .field<&GeomRef::m_intermediateTags>("m_intermediateTags");
}

// The last entry becomes the tag and the ones before it the intermediate tags: {7, 4, 12} is
// stored as tag 12 with intermediates {7, 4}. An empty path breaks the precondition, since there
// is no last entry to take.
GeomRef::GeomRef(ElementId element, const Arr<int>& path, bool inSymbol, Point point)
    : m_elemId(element), m_inSymbol(inSymbol), m_pt(point) {
  DBG_ASSERT_MSG(!path.isEmpty(), "a reference has a tag path");
  m_geomTag = path.last();
  m_intermediateTags = path;
  m_intermediateTags.removeAt(m_intermediateTags.size() - 1);
}

// A total order over the stored fields, with the first difference deciding. A field left out here
// would let two different references compare as equal.
int GeomRef::compare(const GeomRef& other) const {
  if (int c = compareValues(m_elemId.asInt(), other.m_elemId.asInt())) return c;
  if (int c = compareValues(m_geomTag, other.m_geomTag)) return c;
  if (int c = compareValues(static_cast<int32_t>(m_pt), static_cast<int32_t>(other.m_pt))) return c;
  if (int c = compareValues(m_inSymbol, other.m_inSymbol)) return c;
  // Lengths are compared before entries, so {9} sorts before {1, 2}, and the loop below can index
  // both arrays with one bound.
  if (int c = compareValues(m_intermediateTags.size(), other.m_intermediateTags.size())) return c;
  for (int i = 0; i < m_intermediateTags.size(); ++i)
    if (int c = compareValues(m_intermediateTags[i], other.m_intermediateTags[i])) return c;
  return 0;
}

// ---------------------------------------------------------------------------------------
// Tag paths

void tagPathFromGeomRef(const GeomRef& ref, Arr<int>* path) {
  // The element id leads every path, and entries are appended to what the caller's array already
  // holds. Element 50 with intermediates {7}, tag 12 and EndPoint appends 50, 7, 12, 1.
  path->append(ref.getElementId().asInt());
  // Tag -1 stands for the element as a whole: the path ends after the id, and a point, if set, is
  // not written.
  if (ref.getGeomTag() == -1) return;
  for (int tag : ref.getIntermediateTags()) path->append(tag);
  path->append(ref.getGeomTag());
  if (ref.getPoint() == GeomRef::StartPoint)
    path->append(0);
  else if (ref.getPoint() == GeomRef::EndPoint)
    path->append(1);
}

// The reverse of tagPathFromGeomRef, which needs the element because a trailing 0 or 1 is
// ambiguous: {50, 12, 1} may mean the end of curve 12 or tag 1 below 12. Shorter paths are settled
// by their length alone.
void geomRefFromTagPath(GeomRef* out, const Arr<int>& path, const Element* element) {
  DBG_ASSERT_MSG(element && !path.isEmpty() && path[0] == element->id().asInt(),
                 "the tag path starts at the element");
  ElementId id = element->id();
  int n = path.size();
  if (n < 2) {
    *out = GeomRef(id, -1, GeomRef::NoPoint);
    return;
  }
  // With two entries the second is a tag even when it is 0 or 1, because no entry before it could
  // name a curve.
  if (n == 2) {
    *out = GeomRef(id, path[1], GeomRef::NoPoint);
    return;
  }
  // path[1 .. last] (the entries after the element id) as a tag path.
  auto tagsUpTo = [&](int end) {
    // The bound is exclusive and the element id is left out: for {50, 7, 12, 1}, tagsUpTo(3) gives
    // {7, 12} and tagsUpTo(4) gives {7, 12, 1}.
    Arr<int> tags;
    for (int i = 1; i < end; ++i) tags.append(path[i]);
    return tags;
  };
  int last = path[n - 1];
  if (last == 0 || last == 1) {
    // The trailing entry may be an end point; the node the entry before it names in the
    // element's own geometry table decides.
    GNode* node = element->getGeometryFromId(path[n - 2]);
    // The cast to GeomRef::Point agrees with the 0 and 1 written by tagPathFromGeomRef only while
    // StartPoint and EndPoint have those values.
    if (dynamic_cast<GCurve*>(node)) {
      *out = GeomRef(id, tagsUpTo(n - 1), GeomRef::Point(last));
      return;
    }
    // A group, or an entry that names no geometry, falls through to the last line, where the
    // trailing 0 or 1 is kept as an ordinary tag.
    if (node && !dynamic_cast<GGroup*>(node)) {
      // A face or the like has no end points: the trailing entry is dropped.
      *out = GeomRef(id, path[n - 2], false, GeomRef::NoPoint);
      return;
    }
  }
  *out = GeomRef(id, tagsUpTo(n), GeomRef::NoPoint);
}

GeomRef geomRefFromTagPath(const Arr<int>& path, const Element* element) {
  GeomRef ref;
  geomRefFromTagPath(&ref, path, element);
  return ref;
}

// ---------------------------------------------------------------------------------------
// Reference objects

IMPLEMENT_SERIAL(Ref, AObject)

ADDTable Ref::describe() { return ADDTable(1).field<&Ref::m_geomRef>("m_geomRef"); }

// Geometry of the element itself depends on the one step that generated the tag. Geometry in a
// symbol is looked up in the symbol's steps instead, and needs the instance's placement too.
void Ref::addRefAtoms(Arr<Atom>* atoms, const ControlledConstDocAccess& access) const {
  Element* element = access.getElement(getElementId());
  DBG_ASSERT_MSG(element, "the referenced element is given");
  int tag = m_geomRef.getGeomTag();
  if (!m_geomRef.getInSymbol()) {
    atoms->append(Atom(AtomType::GeomStep, element->id(), element->getGeomGeneratorIdFromId(tag)));
    return;
  }
  ElementId symbolId = element->getSymbolId();
  Element* symbol = access.getElement(symbolId);
  // A symbol that cannot be fetched still yields an atom, with generator -1, so the dependence on
  // the symbol's id is not lost.
  atoms->append(
      Atom(AtomType::GeomStep, symbolId, symbol ? symbol->getGeomGeneratorIdFromId(tag) : -1));
  // The symbol's step fixes the shape and the instance's placement fixes where it lies, so a
  // change to either one affects the referenced geometry.
  atoms->append(Atom(AtomType::InstPlacement, element->id(), -1));
}

void Ref::addDeletionParents(qel::Set<ElementId>* parents) const {
  if (getElementId().isValid()) parents->insert(getElementId());
}

IMPLEMENT_SERIAL(PlaneRef, Ref)

ADDTable PlaneRef::describe() { return ADDTable(0); }

// Only picks of a whole element, those with an empty tag path, can suppress the move. Null picks,
// picks of a part and picks with an invalid id are passed over.
bool PlaneRef::shouldSuppressMove(const ControlledConstDocAccess&, const Arr<Pick*>& picks) const {
  for (const Pick* pick : picks) {
    if (!pick || !pick->getTagPath().isEmpty()) continue;
    ElementId id = pick->getElementId();
    if (id.isValid() && refersToElement(id)) return true;
  }
  return false;
}

IMPLEMENT_SERIAL(CurveSegInPlaneRef, Ref)

ADDTable CurveSegInPlaneRef::describe() { return ADDTable(0); }

IMPLEMENT_SERIAL(SegInPlaneRef, CurveSegInPlaneRef)

ADDTable SegInPlaneRef::describe() {
  return ADDTable(2).field<&SegInPlaneRef::m_sideOfArc>("m_sideOfArc");
}

Err SegInPlaneRef::getCurveSeg(const Plane& plane, const ControlledConstDocAccess& access,
                               Owner<GCurve>* out) const {
  // The line is built in a local owner and handed over only on success, so a failure leaves the
  // caller's `out` untouched.
  Owner<GLine> line(new GLine);
  Err err = getSeg(plane, access, line.get(), ElementId::invalid());
  if (err != ErrSuccess) return err;
  out->reset(line.release());
  return ErrSuccess;
}

IMPLEMENT_SERIAL(GeomSegInPlaneRef, SegInPlaneRef)

ADDTable GeomSegInPlaneRef::describe() { return ADDTable(0); }

// The cast turns away other kinds of reference. The side flip counts as well: the same arc
// measured on opposite sides gives two unequal references.
bool GeomSegInPlaneRef::isEqual(const Ref& other) const {
  auto* seg = dynamic_cast<const GeomSegInPlaneRef*>(&other);
  return seg && seg->getGeomRef().equalTo(getGeomRef()) &&
         seg->getArcSideFlip() == getArcSideFlip();
}

Err GeomSegInPlaneRef::getSeg(const Plane& plane, const ControlledConstDocAccess& access,
                              GLine* line, ElementId viewId) const {
  // The null last argument means no arc is asked for; getSegGivenDimDir makes a separate call for
  // that.
  return resolveGeomRefInPlane(getGeomRef(), plane, access, viewId, line, nullptr);
}

// Tries a straight segment first. Failing that, it resolves an arc and stands in for it with the
// tangent where dimDir meets it: centre (0,0,0), radius 5, normal (0,0,1) and dimDir (1,0,0) give
// the point (5,0,0) with direction (0,1,0).
Err GeomSegInPlaneRef::getSegGivenDimDir(const Plane& plane, const double* dimDir,
                                         const ControlledConstDocAccess& access, GLine* line,
                                         ElementId viewId) const {
  Err err = getSeg(plane, access, line, viewId);
  if (err == ErrSuccess) return ErrSuccess;
  // In these two cases the arc is not tried and the error of the straight attempt is returned, so
  // playing an older journal gets the result without arcs.
  if (DebugModeTable::isSet(debugMode::kLinesOnlySegments) ||
      JournalGates::filePlayingIsOlderThan(AString("1.038")))
    return err;
  GArc arc;
  Err arcErr = resolveGeomRefInPlane(getGeomRef(), plane, access, ElementId(), nullptr, &arc);
  if (arcErr != ErrSuccess) return arcErr;
  Vec3 dir{dimDir[0], dimDir[1], dimDir[2]};
  // A negative radius steps from the centre against dimDir, which selects the opposite side:
  // (-5,0,0) instead of (5,0,0).
  double radius = getArcSideFlip() ? -arc.getRadius() : arc.getRadius();
  Vec3 p = arc.projectPoint(vecAdd(arc.getCenter(), vecScale(dir, radius)));
  Vec3 across;
  // When dimDir runs along the plane's normal the cross product has no length to normalise; the
  // direction is then set to zero and the call still succeeds.
  if (!vecUnit(vecCross(plane.getNormal(), dir), across)) across = Vec3{0, 0, 0};
  // Both ends are the same point and so define no direction, which is why it is set separately
  // afterwards.
  line->setEnds(p, p);
  line->setDirection(across);
  return ErrSuccess;
}

// Decides how far the reference follows the picked elements. An exact pick settles it; otherwise
// an edge is judged by the parents of its step, other geometry by whether the whole element is
// picked. The move helper may then raise "not" to "partly", and the move direction may lower a
// full answer to "partly".
MovesWithType GeomSegInPlaneRef::movesWithElmts(const ControlledConstDocAccess& access,
                                                const Arr<Pick*>& picks, const double* moveDir) {
  const GeomRef& ref = getGeomRef();
  Element* element = access.getElement(ref.getElementId());
  DBG_ASSERT_MSG(element, "the referenced element is given");
  MoveHelper* helper = element->getMoveHelper();
  MovesWithType answer = MovesWithNot;
  bool wholeMoves = false;
  bool exact = false;
  for (const Pick* pick : picks) {
    if (!pick || pick->getElementId() != element->id()) continue;
    if (pick->getTagPath().isEmpty()) {
      wholeMoves = true;
    } else {
      Owner<SegInPlaneRef> picked;
      element->convertPickToRef(pick, &picked);
      // A pick of a part counts as exact only if it converts to a reference equal to this one,
      // side flip included; a failed conversion counts as no match.
      exact = picked && picked->isEqual(*this);
    }
    break; // only the first pick of the element counts
  }
  if (exact) {
    answer = MovesWithElmts;
  } else {
    // Generator -1 means no step made the tag. The node then stays null, and only a pick of the
    // whole element can give a full answer.
    const int generator = element->getGeomGeneratorIdFromId(ref.getGeomTag());
    GNode* node = generator != -1 ? element->getGeometryFromId(ref.getGeomTag()) : nullptr;
    if (dynamic_cast<GEdge*>(node)) {
      const GeomStep* step = element->getGeomSteps().findGStep(generator);
      DBG_ASSERT_MSG(step, "the referenced element has a geometry step");
      Arr<Atom> parents;
      step->getParents(&parents, element->id());
      // Starting allPicked at true means a step without counted parents leaves the decision to
      // wholeMoves. With two parents and one of them picked, anyPicked is true and allPicked
      // false, which gives "partly".
      bool anyPicked = false, allPicked = true;
      for (int i = parents.size() - 1; i >= 0; --i) {
        ElementId parentId = parents[i].getElementId();
        const Element* parent = access.getElement(parentId);
        // Symbol elements are left out of both flags, so an unpicked symbol does not prevent a
        // full answer. A parent that cannot be fetched still counts, by its id.
        if (parent && isSymbolElement(parent)) continue;
        bool picked = false;
        for (const Pick* pick : picks)
          if (pick && pick->getElementId() == parentId) picked = true;
        anyPicked = anyPicked || picked;
        allPicked = allPicked && picked;
      }
      // Picking all the parents is not enough by itself: unless the element is picked whole too,
      // the answer is at most "partly".
      if (allPicked && wholeMoves)
        answer = MovesWithElmts;
      else if (anyPicked || wholeMoves)
        answer = MovesWithPartly;
    } else if (wholeMoves) {
      answer = MovesWithElmts;
    }
    // The helper is consulted only when nothing has matched so far. It sees the picks plus this
    // reference's own pick, added to a local list so that the caller's stays unchanged; `own` must
    // outlive that list.
    if (answer == MovesWithNot && helper) {
      Owner<Pick> own;
      element->convertGeomRefToPick(ref, &own);
      Arr<Pick*> withOwn = picks;
      if (own) withOwn.append(own.get());
      if (helper->shouldSuppressMove(access, withOwn)) answer = MovesWithPartly;
    }
  }
  if (answer == MovesWithElmts && moveDir) {
    // Moving out of the geometry's preferred plane changes it rather than carrying it.
    Owner<Pick> own;
    element->convertGeomRefToPick(ref, &own);
    double normal[3] = {0, 0, 0};
    bool hasNormal = false;
    // A nonzero dot product means the move leaves the plane: with normal (0,0,1), moving along
    // (1,0,0) keeps the full answer and (0,0,1) lowers it. The tolerance is absolute, so the
    // length of moveDir matters.
    if (own && element->getPreferredMoveNormVector(own.get(), normal, &hasNormal) == ErrSuccess &&
        hasNormal &&
        std::fabs(normal[0] * moveDir[0] + normal[1] * moveDir[1] + normal[2] * moveDir[2]) > 1e-9)
      answer = MovesWithPartly;
  }
  return answer;
}

void GeomSegInPlaneRef::addAtomsToKeepFixed(const ControlledDocAccess& access,
                                            Arr<Atom>* atoms) const {
  Element* element = access.getElement(getElementId());
  DBG_ASSERT_MSG(element, "the referenced element is given");
  Owner<Pick> pick;
  element->convertGeomRefToPick(getGeomRef(), &pick);
  // An element that cannot name the geometry as a pick has nothing to hold still.
  if (!pick) return;
  // An element without a move helper skips this step and still goes through movePick below.
  if (MoveHelper* helper = element->getMoveHelper()) helper->addMoveParents(*pick, atoms);
  // The zero vector asks for no displacement; the call is made for the atoms it is given to fill.
  const double none[3] = {0, 0, 0};
  element->movePick(none, *pick, atoms);
}

// Unlike addRefAtoms, this accepts a missing element and adds nothing. Geometry in a symbol gets
// the symbol's atom and the placement; otherwise the element reports its own atoms, with the tag's
// atom as the fallback.
void GeomSegInPlaneRef::addRefLineAtoms(Arr<Atom>* atoms, const ControlledConstDocAccess& access,
                                        bool) const {
  const GeomRef& ref = getGeomRef();
  Element* element = access.getElement(ref.getElementId());
  if (!element) return;
  // The tag's geometry step, or the finish of an element whose tag no step made.
  auto tagAtom = [&](const Element* owner) {
    // A missing owner takes the same path as generator -1 and yields a Finish atom with the
    // invalid id.
    int generator = owner ? owner->getGeomGeneratorIdFromId(ref.getGeomTag()) : -1;
    ElementId ownerId = owner ? owner->id() : ElementId::invalid();
    return generator != -1 ? Atom(AtomType::GeomStep, ownerId, generator)
                           : Atom(AtomType::Finish, ownerId, -1);
  };
  if (ref.getInSymbol()) {
    atoms->append(tagAtom(access.getElement(element->getSymbolId())));
    atoms->append(Atom(AtomType::InstPlacement, element->id(), -1));
    return;
  }
  // The null arguments leave the geometry results unrequested; only the atoms are wanted here.
  if (element->getEffectiveSegInPlane(ref, nullptr, ElementId::invalid(), nullptr, nullptr,
                                      atoms) != ErrSuccess)
    atoms->append(tagAtom(element));
}

IMPLEMENT_SERIAL(ArcRef, CurveSegInPlaneRef)

ADDTable ArcRef::describe() { return ADDTable(2); }

// The test for the invalid id is made in Ref::addDeletionParents, so this override must keep going
// through it.
void ArcRef::addDeletionParents(qel::Set<ElementId>* parents) const {
  // An empty reference depends on no element: the invalid id would make every element
  // that holds one a child of it.
  Ref::addDeletionParents(parents);
}

// Only the stored geometry is compared; an arc reference has no side flip to take into account.
bool ArcRef::isEqual(const Ref& other) const {
  auto* arc = dynamic_cast<const ArcRef*>(&other);
  return arc && arc->getGeomRef().equalTo(getGeomRef());
}

Err ArcRef::getCurveSeg(const Plane& plane, const ControlledConstDocAccess& access,
                        Owner<GCurve>* out) const {
  // As with the straight segment, ownership passes to `out` only after the arc has been resolved.
  Owner<GArc> arc(new GArc);
  Err err = getArc(plane, access, arc.get());
  if (err != ErrSuccess) return err;
  out->reset(arc.release());
  return ErrSuccess;
}

Err ArcRef::getArc(const Plane& plane, const ControlledConstDocAccess& access, GArc* arc) const {
  return resolveGeomRefInPlane(getGeomRef(), plane, access, ElementId(), nullptr, arc);
}

// The caller owns the result, which is not null even when the conversion fails. The side starts
// unflipped.
SegInPlaneRef* createSegInPlaneRef(const Element* element, const Pick& pick) {
  GeomRef ref;
  element->convertPickToGeomRef(pick, &ref); // a failed conversion leaves the empty reference
  return new GeomSegInPlaneRef(ref, false);
}

ArcRef* createArcRef(const Element* element, const Pick& pick) {
  GeomRef ref;
  element->convertPickToGeomRef(pick, &ref); // a failed conversion leaves the empty reference
  return new ArcRef(ref);
}

// ---------------------------------------------------------------------------------------
// Offset position records

IMPLEMENT_SERIAL(OffsetPosInfo, AObject)

ADDTable OffsetPosInfo::describe() {
  // m_offset is read through convertOldOffset, which splits that single vector into the direction
  // and distance kept now.
  return ADDTable(2)
      .field<&OffsetPosInfo::m_pChildRef>("m_pChildRef")
      .field<&OffsetPosInfo::m_pParentRef>("m_pParentRef")
      .field<&OffsetPosInfo::m_offsetDir>("m_offsetDir")
      .field<&OffsetPosInfo::m_offsetDist>("m_offsetDist")
      .oldField<&OffsetPosInfo::convertOldOffset>("m_offset")
      .postRead<&OffsetPosInfo::postRead>();
}

// Takes ownership of both references. The direction goes through setOffsetDir, so a null one is
// stored as three zeros.
OffsetPosInfo::OffsetPosInfo(SegInPlaneRef* child, SegInPlaneRef* parent, const double* direction,
                             double distance)
    : m_pChildRef(child), m_pParentRef(parent), m_offsetDist(distance) {
  setOffsetDir(direction);
}

OffsetPosInfo::~OffsetPosInfo() {
  m_pParentRef.reset();
  m_pChildRef.reset();
}

void OffsetPosInfo::setChildRef(SegInPlaneRef* ref) {
  // Handing in the reference already held does nothing; resetting to the same pointer could
  // otherwise delete the object still in use. A different one replaces and frees the old.
  if (ref != m_pChildRef.get()) m_pChildRef.reset(ref);
}

void OffsetPosInfo::setParentRef(SegInPlaneRef* ref) {
  if (ref != m_pParentRef.get()) m_pParentRef.reset(ref);
}

// The zeros are written first, so the array has three entries whatever is passed. The vector is
// stored as given, without normalising.
void OffsetPosInfo::setOffsetDir(const double* direction) {
  m_offsetDir = Arr<double>{0.0, 0.0, 0.0};
  if (direction)
    for (int i = 0; i < 3; ++i) m_offsetDir[i] = direction[i];
}

// Only the parent reference contributes; the child's element is not reported, and a record without
// a parent adds nothing.
void OffsetPosInfo::addDeletionParents(qel::Set<ElementId>* parents) const {
  if (m_pParentRef) m_pParentRef->addDeletionParents(parents);
}

void OffsetPosInfo::addDeletionParents(const ControlledDocAccess&,
                                       qel::Set<ElementId>* parents) const {
  addDeletionParents(parents);
}

// Splits the vector into length and unit direction: (3, 4, 0) becomes distance 5 and direction
// (0.6, 0.8, 0). Missing entries count as zero and those past the third are ignored.
void OffsetPosInfo::convertOldOffset(Arr<double>& offset) {
  double v[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < 3 && i < offset.size(); ++i) v[i] = offset[i];
  double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  m_offsetDist = length;
  // A zero offset keeps the zero direction.
  for (int i = 0; i < 3; ++i) v[i] = length > 0.0 ? v[i] / length : 0.0;
  setOffsetDir(v);
}

void OffsetPosInfo::postRead(uint32_t) {
  // A damaged stream may hold a direction of another size; three entries are expected.
  m_offsetDir.setSize(3);
}

// ---------------------------------------------------------------------------------------

TempDimData::TempDimData(SegInPlaneRef* ref, const double* direction, bool flag, double value,
                         DimensionType type)
    : m_type(type), m_pRef(ref), m_flag(flag), m_value(value) {
  // A null direction leaves m_direction as its declaration initialises it.
  if (direction)
    for (int i = 0; i < 3; ++i) m_direction[i] = direction[i];
}
