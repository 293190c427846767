/// \file GeomRef.h
/// References to generated geometry: the stored name of a face, edge or curve that an
/// element generated (GeomRef), the reference objects built on it, and tag-path conversion.
#pragma once

#include "regen/Atom.h"
#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/Owner.h"
#include "tarnel/QelSet.h"
#include "tarnel/StoredDomain.h"

#include <cstdint>

class ControlledConstDocAccess;
class ControlledDocAccess;
class Element;
class GArc;
class GCurve;
class GLine;
class Pick;
class Plane;

/// Names geometry by element and tag (the index in the element's geometry table, which
/// stays the same from one regeneration to the next), so it survives regeneration.
class GeomRef {
  DECLARE_VALUE_CLASS(GeomRef)
public:
  enum Point : int32_t {
    StartPoint = 0, ///< the curve's start point
    EndPoint = 1,   ///< its end point
    NoPoint = 2,    ///< the whole curve, or no curve at all
  };

  /// The empty reference: no element, the whole of it, no point.
  GeomRef() = default;
  GeomRef(ElementId element, int tag, Point point) : GeomRef(element, tag, false, point) {}
  GeomRef(ElementId element, int tag, bool inSymbol, Point point)
      : m_elemId(element), m_geomTag(tag), m_inSymbol(inSymbol), m_pt(point) {}
  /// The tag is the path's last entry, the entries before it are the intermediate tags;
  /// an empty path is a broken invariant.
  GeomRef(ElementId element, const Arr<int>& path, Point point)
      : GeomRef(element, path, false, point) {}
  GeomRef(ElementId element, const Arr<int>& path, bool inSymbol, Point point);

  ElementId getElementId() const { return m_elemId; }
  /// -1 for the whole element.
  int getGeomTag() const { return m_geomTag; }
  /// The tag lies in the symbol of the instance getElementId().
  bool getInSymbol() const { return m_inSymbol; }
  Point getPoint() const { return m_pt; }
  /// The tags of the nested groups or instances, outermost first, that lead from the
  /// element's graphics to the group holding the tagged node.
  const Arr<int>& getIntermediateTags() const { return m_intermediateTags; }

  /// Negative, zero or positive: by element, tag, point, in-symbol flag (false first), the
  /// number of intermediate tags and then the tags one by one.
  int compare(const GeomRef& other) const;
  /// All five parts equal.
  bool equalTo(const GeomRef& other) const { return compare(other) == 0; }
  friend bool operator<(const GeomRef& a, const GeomRef& b) { return a.compare(b) < 0; }
  friend bool operator==(const GeomRef& a, const GeomRef& b) { return a.equalTo(b); }

private:
  ElementId m_elemId;
  int32_t m_geomTag = -1;
  bool m_inSymbol = false;
  Point m_pt = NoPoint;
  Arr<int32_t> m_intermediateTags;
};

template <>
struct StoredDomain<GeomRef::Point> : StoredRange<GeomRef::StartPoint, GeomRef::NoPoint> {};

/// The tag path of a pick that names `ref`, appended to `path`: the element id and, unless
/// the reference is to the whole element, the intermediate tags, the tag and then 0 or 1
/// for an end point. The in-symbol flag is not written (such references make no picks).
void tagPathFromGeomRef(const GeomRef& ref, Arr<int>* path);
/// The reference a pick's tag path names. The path must start with the element's id. A
/// trailing 0 or 1 is an end point only when the tag before it is a curve of the element's
/// own geometry table; before a face it is dropped, before a group or no node it is a tag.
void geomRefFromTagPath(GeomRef* out, const Arr<int>& path, const Element* element);
GeomRef geomRefFromTagPath(const Arr<int>& path, const Element* element);

// ---------------------------------------------------------------------------------------

/// A stored reference object over a GeomRef: what a reference answers for regeneration and
/// deletion.
class Ref : public AObject {
  DECLARE_SERIAL(Ref)
public:
  Ref() = default;
  explicit Ref(const GeomRef& ref) : m_geomRef(ref) {}

  virtual bool refersToElement(ElementId id) const { return getElementId() == id; }
  /// Appends the elements that must all be visible for the reference to be shown: the
  /// referenced element.
  virtual void getElementsAllOfWhichMustBeVisibleForThisRefToBeVisible(Arr<ElementId>* ids) const {
    ids->append(getElementId());
  }
  /// Appends the atoms the referenced geometry depends on: the geometry step that made the
  /// tag (in the instance's symbol, followed by the instance's placement, for geometry
  /// inside a symbol). The element must exist.
  virtual void addRefAtoms(Arr<Atom>* atoms, const ControlledConstDocAccess& access) const;
  /// Inserts the referenced element, unless there is none.
  virtual void addDeletionParents(qel::Set<ElementId>* parents) const;
  virtual bool isEqual(const Ref& other) const = 0;
  virtual ElementId getElementId() const { return m_geomRef.getElementId(); }

  const GeomRef& getGeomRef() const { return m_geomRef; }
  void setGeomRef(const GeomRef& ref) { m_geomRef = ref; }

private:
  GeomRef m_geomRef;
};

/// A reference measured as a curve lying in a plane.
class CurveSegInPlaneRef : public Ref {
  DECLARE_SERIAL(CurveSegInPlaneRef)
public:
  CurveSegInPlaneRef() = default;
  explicit CurveSegInPlaneRef(const GeomRef& ref) : Ref(ref) {}

  /// The referenced curve as seen in the plane; on success the owner takes it.
  virtual Err getCurveSeg(const Plane& plane, const ControlledConstDocAccess& access,
                          Owner<GCurve>* out) const = 0;
};

/// Whether referenced geometry moves with a set of moved elements.
enum MovesWithType : int32_t {
  MovesWithNot = 0,    ///< it stays
  MovesWithElmts = 1,  ///< it moves with them
  MovesWithPartly = 2, ///< it moves only in part, or not along the move (it changes shape)
};

/// A reference measured as a straight segment in a plane (what a dimension attaches to).
class SegInPlaneRef : public CurveSegInPlaneRef {
  DECLARE_SERIAL(SegInPlaneRef)
public:
  SegInPlaneRef() = default;
  SegInPlaneRef(const GeomRef& ref, bool sideOfArc)
      : CurveSegInPlaneRef(ref), m_sideOfArc(sideOfArc) {}

  /// The atoms of a segment reference are those of its line.
  void addRefAtoms(Arr<Atom>* atoms, const ControlledConstDocAccess& access) const override {
    addRefLineAtoms(atoms, access, false);
  }
  Err getCurveSeg(const Plane& plane, const ControlledConstDocAccess& access,
                  Owner<GCurve>* out) const override;

  /// The referenced segment in the plane, as the view `viewId` shows it (the invalid id:
  /// the model); ErrSuccess or the reason it cannot be had.
  virtual Err getSeg(const Plane& plane, const ControlledConstDocAccess& access, GLine* line,
                     ElementId viewId) const = 0;
  /// The same, measured along a dimension's direction; by default the direction plays no part.
  virtual Err getSegGivenDimDir(const Plane& plane, const double* dimDir,
                                const ControlledConstDocAccess& access, GLine* line,
                                ElementId viewId) const {
    return getSeg(plane, access, line, viewId);
  }
  /// Whether the referenced geometry moves when the picks move along `moveDir`.
  virtual MovesWithType movesWithElmts(const ControlledConstDocAccess& access,
                                       const Arr<Pick*>& picks, const double* moveDir) = 0;
  /// A new reference equal to this one; the caller owns it.
  virtual SegInPlaneRef* copy() const = 0;
  /// Appends the atoms the referenced line depends on; none by default.
  virtual void addRefLineAtoms(Arr<Atom>* atoms, const ControlledConstDocAccess& access,
                               bool flag) const {}
  /// Appends the atoms that must stay as they are for the referenced geometry to stay put;
  /// none by default.
  virtual void addAtomsToKeepFixed(const ControlledDocAccess& access, Arr<Atom>* atoms) const {}

  bool getArcSideFlip() const { return m_sideOfArc; }
  void setArcSideFlip(bool flip) { m_sideOfArc = flip; }

private:
  bool m_sideOfArc = false;
};

/// The segment reference the program makes from a pick.
class GeomSegInPlaneRef : public SegInPlaneRef {
  DECLARE_SERIAL(GeomSegInPlaneRef)
public:
  GeomSegInPlaneRef() = default;
  GeomSegInPlaneRef(const GeomRef& ref, bool sideOfArc) : SegInPlaneRef(ref, sideOfArc) {}

  bool isEqual(const Ref& other) const override;
  /// The referenced geometry resolved as a segment in the plane.
  Err getSeg(const Plane& plane, const ControlledConstDocAccess& access, GLine* line,
             ElementId viewId) const override;
  /// As getSeg; geometry that is an arc gives the zero-length segment at the arc's point
  /// along the dimension's direction from its centre (against it with the side flag),
  /// running across the direction in the plane.
  Err getSegGivenDimDir(const Plane& plane, const double* dimDir,
                        const ControlledConstDocAccess& access, GLine* line,
                        ElementId viewId) const override;
  /// 1 when the referenced edge itself is picked, or the element moves whole with every
  /// element its generating step builds on; 2 when only some of that moves (or the move
  /// leaves the geometry's preferred plane, or the element's move helper suppresses the
  /// move); 0 otherwise. The element must exist.
  MovesWithType movesWithElmts(const ControlledConstDocAccess& access, const Arr<Pick*>& picks,
                               const double* moveDir) override;
  /// The element's move parents for a pick of the reference, and the atoms a zero move of
  /// that pick names. The element must exist.
  void addAtomsToKeepFixed(const ControlledDocAccess& access, Arr<Atom>* atoms) const override;
  SegInPlaneRef* copy() const override {
    return new GeomSegInPlaneRef(getGeomRef(), getArcSideFlip());
  }
  /// The element is asked first (Element::getEffectiveSegInPlane); when it gives no answer
  /// the atom of the tag follows: its geometry step, or the element's finish for a tag
  /// without one. In a symbol: the symbol's atom of the tag, then the instance's placement.
  void addRefLineAtoms(Arr<Atom>* atoms, const ControlledConstDocAccess& access,
                       bool flag) const override;
};

/// A reference measured as an arc in a plane.
class ArcRef : public CurveSegInPlaneRef {
  DECLARE_SERIAL(ArcRef)
public:
  ArcRef() = default;
  explicit ArcRef(const GeomRef& ref) : CurveSegInPlaneRef(ref) {}

  /// Inserts the referenced element, unless there is none.
  void addDeletionParents(qel::Set<ElementId>* parents) const override;
  bool isEqual(const Ref& other) const override;
  Err getCurveSeg(const Plane& plane, const ControlledConstDocAccess& access,
                  Owner<GCurve>* out) const override;

  /// The referenced geometry resolved as an arc in the plane.
  Err getArc(const Plane& plane, const ControlledConstDocAccess& access, GArc* arc) const;
  ArcRef* copy() const { return new ArcRef(getGeomRef()); }
};

/// A reference to a plane of generated geometry (a face, a work plane). The concrete plane
/// references of the building modules say what the plane is and how it moves.
class PlaneRef : public Ref {
  DECLARE_SERIAL(PlaneRef)
public:
  PlaneRef() = default;
  explicit PlaneRef(const GeomRef& ref) : Ref(ref) {}

  /// The referenced plane; ErrSuccess or the reason it cannot be had.
  virtual Err getPlane(const ControlledConstDocAccess& access, Plane* out) const = 0;
  /// Whether the referenced plane moves when the picks move along `moveDir`.
  virtual MovesWithType movesWithElmts(const ControlledConstDocAccess& access,
                                       const Arr<Pick*>& picks, const double* moveDir) const = 0;
  /// A new reference equal to this one; the caller owns it.
  virtual PlaneRef* copy() const = 0;
  /// True when one of the picks names a whole element (an empty tag path) with a valid id
  /// that the reference refers to: what is placed on the plane then moves with that element.
  virtual bool shouldSuppressMove(const ControlledConstDocAccess& access,
                                  const Arr<Pick*>& picks) const;
  /// Whether the plane may be moved along its normal; true by default.
  virtual bool canMoveAlongNorm() const { return true; }
  /// Moves the referenced plane along its normal by `distance`, appending the atoms it
  /// touches.
  virtual Err moveAlongNorm(const ControlledDocAccess& access, double distance,
                            Arr<Atom>* atoms) = 0;
};

/// A reference placed at an offset from another: both references are owned.
class OffsetPosInfo : public AObject {
  DECLARE_SERIAL(OffsetPosInfo)
public:
  /// No references, a zero direction and distance 0.
  OffsetPosInfo() = default;
  /// Takes ownership of both references.
  OffsetPosInfo(SegInPlaneRef* child, SegInPlaneRef* parent, const double* direction,
                double distance);
  ~OffsetPosInfo() override;

  SegInPlaneRef* getChildRef() const { return m_pChildRef.get(); }
  SegInPlaneRef* getParentRef() const { return m_pParentRef.get(); }
  const double* getOffsetDir() const { return m_offsetDir.vec().data(); }
  double getOffsetDist() const { return m_offsetDist; }
  /// Each takes the reference, deleting the one held before unless it is the same.
  void setChildRef(SegInPlaneRef* ref);
  void setParentRef(SegInPlaneRef* ref);
  void setOffsetDir(const double* direction);
  void setOffsetDist(double distance) { m_offsetDist = distance; }

  /// The parent reference's deletion parents, when there is one.
  void addDeletionParents(qel::Set<ElementId>* parents) const;
  void addDeletionParents(const ControlledDocAccess& access, qel::Set<ElementId>* parents) const;
  /// Adds nothing.
  void addParentAtoms(const ControlledDocAccess& access, Arr<Atom>* atoms) const {}

private:
  /// Older records kept the offset as one vector: its length and direction.
  void convertOldOffset(Arr<double>& offset);
  void postRead(uint32_t version);

  Owner<SegInPlaneRef> m_pChildRef;
  Owner<SegInPlaneRef> m_pParentRef;
  Arr<double> m_offsetDir{0.0, 0.0, 0.0};
  double m_offsetDist = 0.0;
};

/// The segment reference that `pick` names on `element`: the element converts the pick
/// (a pick it cannot convert leaves the empty reference). Never null; the caller owns it.
SegInPlaneRef* createSegInPlaneRef(const Element* element, const Pick& pick);
/// The arc reference that `pick` names on `element`, made the same way.
ArcRef* createArcRef(const Element* element, const Pick& pick);

// ---------------------------------------------------------------------------------------

/// The kind of a dimension; the kinds belong to the dimension elements of the building
/// modules, which the core only carries.
enum class DimensionType : int32_t {};

/// What a temporary dimension is built from. It owns its reference; it moves, it does not
/// copy, so that the reference has one owner.
class TempDimData {
public:
  TempDimData() = default;
  /// Takes ownership of the reference.
  TempDimData(SegInPlaneRef* ref, const double* direction, bool flag, double value,
              DimensionType type);
  /// The reference goes over to the new holder; the source is left without one.
  TempDimData(TempDimData&& other) noexcept = default;
  TempDimData& operator=(TempDimData&& other) noexcept = default;
  TempDimData(const TempDimData&) = delete;
  TempDimData& operator=(const TempDimData&) = delete;

  DimensionType getType() const { return m_type; }
  SegInPlaneRef* getRef() const { return m_pRef.get(); }
  const double* getDirection() const { return m_direction; }
  bool getFlag() const { return m_flag; }
  double getValue() const { return m_value; }
  bool getSecondFlag() const { return m_secondFlag; }
  void setSecondFlag(bool flag) { m_secondFlag = flag; }

private:
  DimensionType m_type{};
  Owner<SegInPlaneRef> m_pRef;
  double m_direction[3] = {0, 0, 0};
  bool m_flag = false;
  double m_value = 0.0;
  bool m_secondFlag = false;
};
