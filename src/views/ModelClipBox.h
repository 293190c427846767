/// \file ModelClipBox.h
/// The section box of a 3D view: an oriented box in model space that, while on, cuts the
/// view's model to its inside. Its 3D camera owns it; the first switching on sizes it ten
/// percent larger than the model the view shows. It is drawn as its twelve edges with a
/// grip on each face (tags 2 to 7, faces 0 to 5) and a turning grip at corner 0 (tag 1).
///
/// Corners are numbered 4·i0 + 2·i1 + i2 (i_k 0 for +L_k, 1 for -L_k along axis k); face 2i
/// lies at +L_i along axis i, face 2i + 1 at -L_i.
#pragma once

#include "model/Element.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "vospin/GPoint.h"

#include <vector>

class Viewer3d;

class ModelClipBox : public Element {
  DECLARE_SERIAL(ModelClipBox)
public:
  /// A never-sized box that is off, added to the document with a new id.
  ModelClipBox(ADocument* doc, ElementId viewer3dId);
  ~ModelClipBox() override;

  ElementId getViewer3dId() const { return m_viewer3dId; }
  bool getOn() const { return m_on; }
  /// Records for undo; the first switching on sizes the box to its view's model.
  void setOn(bool on);
  /// The centre.
  void getPosition(double* out) const;
  void setPosition(const double* p);
  void getAxes(Arr<Vec3>& out) const;
  /// Exactly three axes, or the box stays as it is (a developer warning).
  void setAxes(const Arr<Vec3>& axes);
  /// Half-lengths along axis 0, 1 or 2.
  double getAxisLength(int axis) const;
  void setAxisLength(int axis, double length);
  /// Moves one face: `distance` is the face's new distance from the current centre (end 0
  /// the face at +L, end 1 the one at -L); the opposite face stays.
  void adjustAxisEnd(int axis, int end, double distance);
  /// While on, a point and a normal (into the box) for each face 0 to 5; else none.
  void getClipPlanes(Arr<Vec3>& planes) const;
  /// The edges and grips; empty for a box that is off or never sized.
  GRep* generateModelClipBoxGRep() const;
  /// Corner n, 0 to 7.
  Vec3 getCorner(int n) const;

  GRep* generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>* ids) override;
  void move(const double* const vector, Arr<Atom>* atoms) override;
  void movePick(const double* const vector, const Pick& pick, Arr<Atom>* atoms) override;
  Err finishOrGetParents(Arr<Atom>* parents) override;
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                          qel::Set<ElementId>* referenced) override;
  bool canDeletePick(const Pick& pick, const PickPredicate& predicate) const override;

  /// For reading: no axes, no camera.
  ModelClipBox();

private:
  bool isSized() const { return m_axes.size() == 3 && m_lengths[0] != 0.0; }
  Viewer3d* getViewer3d() const;
  void sizeToView();
  void postRead(uint32_t version);

  GPoint m_origin;
  std::vector<GPoint> m_axes;
  std::vector<double> m_lengths = std::vector<double>(3, 0.0);
  bool m_on = false;
  ElementId m_viewer3dId;
};
