/// \file Viewer3d.h
/// The camera of a 3D view: a camera with the id of its sun position and of its model clip
/// box (the view's section box). It is drawn in the model as a small camera body with a
/// sight line and a target mark, and in plan views as a plan symbol with a target cross
/// and, when perspective, the trace of its projection plane and its field of view. Its
/// grips drag the eye (tag 2), the target (3 vertically, 4 horizontally) and the
/// projection distance (12).
#pragma once

#include "views/Viewer.h"

class ModelClipBox;

class Viewer3d : public Viewer {
  DECLARE_SERIAL(Viewer3d)
public:
  Viewer3d(const ControlledDocAccess& access, const double* eye, const double* up,
           const double* forward, const double* target, const double* axis, bool pickTargetFirst);
  ~Viewer3d() override;

  /// A 3D camera at the origin looking along +y, upright about +z, added to the document,
  /// with its model clip box and (unless a journal older than "1.080" plays) its in-view
  /// clip box.
  static Viewer3d* makeDefaultViewer3d(ADocument* doc, bool transient);
  /// Replaces the plain camera of every 3D view by a 3D camera under the same id, with the
  /// same vectors, clip flags and offsets, view and flipped flag. An upgrade step.
  static void upgradeViewersToViewer3d(ADocument* doc);

  /// Transient: draw only one half of the graphics (while the camera is placed).
  bool getOnlyDrawHalf() const { return m_onlyDrawHalf; }
  /// Not recorded for undo.
  void setOnlyDrawHalf(bool on) { m_onlyDrawHalf = on; }
  /// Which half is drawn when only half is: true the target half.
  bool isPickTargetFirst() const { return m_pickTargetFirst; }

  /// The sun position of the camera's view.
  ElementId getTDPElementId() const { return m_timeDatePlaceId; }
  /// Records the camera for undo; marks no atom.
  void setTDPElementId(ElementId id);
  /// The model clip box.
  ElementId getMCBElementId() const { return m_modelClipBoxId; }
  ModelClipBox* getModelClipBox() const;
  /// Gives the camera its model clip box when it has none; with `upgradeKeys` the box is
  /// keyed by the camera's id in the upgrade history.
  void initMCBElementId(ADocument* doc, bool upgradeKeys);

  /// Not visible in its own view, nor anywhere when its view is not a 3D view; in plan
  /// views the plan graphics, elsewhere the model graphics (the element's own).
  GRep* generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>* ids) override;
  /// "Cameras".
  ElementId getCategoryId() const override { return ElementId(-2000500); }
  /// Asked to finish, first replaces its element graphics by its model graphics.
  Err finishOrGetParents(Arr<Atom>* parents) override;
  /// The model clip box is a deletion parent too.
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                          qel::Set<ElementId>* referenced) override;

  /// The model graphics: the camera body, sight line and target mark with their grips.
  GRep* generateModelGRep() const;
  /// The plan graphics in `view`, which must be given.
  GRep* generatePlanGRep(const DBView* view) const;

  /// For reading: pick target first false.
  Viewer3d();

private:
  bool m_onlyDrawHalf = false;
  bool m_pickTargetFirst = false;
  ElementId m_timeDatePlaceId;
  ElementId m_modelClipBoxId;
};
