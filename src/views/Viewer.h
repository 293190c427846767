/// \file Viewer.h
/// The camera of a model view: eye, up and forward directions, target, the axis it turns
/// about, six clip offsets with their on/off flags (the four crop sides, far and near),
/// the projection method with its distances, and its in-view clip box. The view's frame
/// is kept equal to the camera's. Its crop region is drawn with grips that drag it.
#pragma once

#include "model/Element.h"
#include "model/MoveHelper.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/StoredDomain.h"
#include "vospin/GPoint.h"

#include <vector>

class DBView;
class GBitmap;
class GLine;
class GNode;
class InViewClipBox;

/// 1 parallel projection (the default), 2 perspective.
enum ProjectionMethodType : int32_t { PMT_Parallel = 1, PMT_Perspective = 2 };
template <>
struct StoredDomain<ProjectionMethodType> : StoredRange<PMT_Parallel, PMT_Perspective> {};

class Viewer : public Element {
  DECLARE_SERIAL(Viewer)
public:
  /// The five vectors through the setters; no view yet.
  Viewer(const ControlledDocAccess& access, const double* eye, const double* up,
         const double* forward, const double* target, const double* axis);
  ~Viewer() override;

  /// A camera at the origin looking along +y, upright about +z, added to the document.
  static Viewer* makeDefaultViewer(ADocument* doc, bool transient);
  /// The Finish atom of the element.
  static Atom atom(ElementId id);

  ElementId getDBViewId() const { return m_dbViewId; }
  /// Pre-touches, stores, marks the Finish atom.
  void setDBViewId(ElementId id);
  DBView* getDBView() const;
  ProjectionMethodType getProjectionMethodType() const { return m_projMethodType; }
  void setProjectionMethodType(ProjectionMethodType type);
  bool getClipActive(int axis, int side) const;
  void setClipActive(int axis, int side, bool on);
  /// The plane of (axis, side): its point and its normal (pointing into the kept region);
  /// whether it is on.
  bool getClipPlane(int axis, int side, Vec3* point, Vec3* normal) const;
  /// Point and normal of every plane that is on, axis by axis, side 0 first.
  void getClipPlanes(Arr<Vec3>* planes) const;
  /// Right, up and forward: right is forward x up, reversed when flipped.
  void getBasis(Vec3* right, Vec3* up, Vec3* forward) const;
  /// The view's scale; the camera must have its view.
  double getViewScale() const;
  /// Sets the view's frame from the camera's: origin the eye, horizontal forward x up,
  /// vertical up; the view's scale stays.
  void setDBViewFrameInfo(DBView* view) const;
  /// The view takes the frame and the camera follows it, keeping its eye-to-target distance.
  void setDBViewFrameInfoHandler(double scale, const double* origin, const double* viewDir,
                                 const double* horzDir, const double* vertDir);
  /// Turns the camera upright about its axis unless it looks nearly along it.
  void setDefaultUpDir();
  void createInViewClipBox(ADocument* doc);
  void clearInViewClipBox(ADocument* doc);
  void changeInViewClipBoxAppearance();
  /// Records the view for undo before a change of its graphics.
  void preTouchDBView() const;
  static void createInViewClipBoxesForViewers(ADocument* doc);

  const GPoint& getEyePos() const { return m_eyePos; }
  const GPoint& getUpDir() const { return m_upDir; }
  const GPoint& getForwardDir() const { return m_forwardDir; }
  const GPoint& getTargetPos() const { return m_targetPos; }
  const GPoint& getAxisDir() const { return m_axisDir; }

  // --- Element --------------------------------------------------------------------------------
  ElementId getCategoryId() const override { return ElementId(); }
  bool maybeVisible(const DBView* view) const override;
  void move(const double* const vector, Arr<Atom>* atoms) override;
  /// Drags the grip the pick names (crop sides, eye, target, distances).
  void movePick(const double* const vector, const Pick& pick, Arr<Atom>* atoms) override;
  const MoveHelper* getMoveHelper() const override;
  MoveHelper* getMoveHelper() override;
  Err finishOrGetParents(Arr<Atom>* parents) override;
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                          qel::Set<ElementId>* referenced) override;
  void updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted, ADocument* doc) override;
  int onContextMenu() override { return 225; }
  bool onCommand(CanvasInterface* canvas, const Pick* pick, int command, Editor** editor,
                 Err* result) override;
  bool onUpdateCommand(CanvasInterface* canvas, bool flag, const Pick* pick, int command,
                       ActionUI* ui) override;
  Err listParams(Arr<ElementId>* ids) override;
  Err getParamDouble(ElementId id, double* value) override;
  Err getParamInt(ElementId id, int* value) override;
  Err getParamAString(ElementId id, AString* value) override;
  Err setParamDouble(ElementId id, double value) override;
  Err setParamInt(ElementId id, int value) override;
  Err setParamAString(ElementId id, const AString& value) override;
  AString& getFamilyName(AString* name) const override;
  AString& getSymbolName(AString* name) const override;

  // --- the camera's own virtual operations -------------------------------------------------
  virtual void getEyePos(double* out) const;
  virtual void setEyePos(const double* v);
  virtual void getUpDir(double* out) const;
  virtual void setUpDir(const double* v);
  virtual void getForwardDir(double* out) const;
  virtual void setForwardDir(const double* v);
  virtual void getTargetPos(double* out) const;
  virtual void setTargetPos(const double* v);
  virtual void getAxisDir(double* out) const;
  virtual void setAxisDir(const double* v);
  virtual double getClipOffset(int axis, int side) const;
  virtual void setClipOffset(int axis, int side, double offset);
  virtual bool isFlipped() const { return m_flipped; }
  virtual void setFlipped(bool flipped);
  virtual double getProjDist() const { return m_projDist; }
  virtual void setProjDist(double d);
  virtual double getNearDist() const { return m_nearDist; }
  virtual void setNearDist(double d);
  virtual double getFarDist() const { return m_farDist; }
  virtual void setFarDist(double d);
  /// Moves eye and target by the vector.
  virtual void dolly(const double* vector);
  /// The crop region's graphics for the in-view clip box; the caller owns it.
  virtual GNode* generateCropBoxForInViewClipElem() const;

  /// For reading: zero vectors, the default offsets and distances.
  Viewer();

protected:
  void setViewScale(double scale);
  ElementId getInViewClipBoxId() const { return m_inViewClipBox; }
  InViewClipBox* getInViewClipBox() const;
  /// For the four crop sides (right, top, left, bottom): whether the side's plane is on, its
  /// line bounded by its neighbours, and the line's middle. Any output may be null; a line
  /// array gets four entries.
  void getCropBoxLines(bool* active, OwnerArr<GLine>* lines, Vec3* middles) const;
  /// The crop region's group: grips (bitmap 143) and lines of the sides that are on.
  /// Commands and tags default to 33297 and 6, 7, 9, 8; `swap` exchanges the right and
  /// left grips'; with `grips` the grips go there instead of into the group.
  GNode* generateCropBoxGNode(const int* commands, const int* tags, bool swap,
                              OwnerArr<GBitmap>* grips) const;

private:
  void storeVec(GPoint& field, const double* v);
  void postRead(uint32_t version);
  /// Older documents stored a name; nothing reads it.
  void readOldName(AString& name) { m_oldName = name; }

  GPoint m_eyePos;
  GPoint m_upDir;
  GPoint m_forwardDir;
  GPoint m_targetPos;
  GPoint m_axisDir;
  double m_projDist = 10.0;
  double m_nearDist = 0.5;
  double m_farDist = 1000.0;
  ElementId m_dbViewId;
  std::vector<double> m_clipOffset; // axis-major: (0,0) (0,1) (1,0) (1,1) (2,0) (2,1)
  std::vector<uint8_t> m_clipActive;
  bool m_flipped = false;
  ElementId m_inViewClipBox;
  ProjectionMethodType m_projMethodType = PMT_Parallel;
  AString m_oldName;
};

/// Rotates and mirrors the camera with the elements it moves with.
class ViewerMoveHelper : public MoveHelper {
public:
  explicit ViewerMoveHelper(Viewer* viewer) : MoveHelper(viewer) {}
  Viewer* getViewer() { return static_cast<Viewer*>(getElement()); }
  const Viewer* getViewer() const { return static_cast<const Viewer*>(getElement()); }
  void rotate(GLine* axis, double angle, Arr<Atom>* atoms) override;
  void mirror(const Plane& plane, const Arr<ElementId>& ids, Arr<Atom>* atoms) override;
};

/// The element that shows a camera's crop region in the camera's own view and passes
/// every pick, drag, command and parameter on to the camera.
class InViewClipBox : public Element {
  DECLARE_SERIAL(InViewClipBox)
public:
  InViewClipBox(const ControlledDocAccess& access, ElementId viewerId);
  /// For reading.
  InViewClipBox() = default;
  ~InViewClipBox() override;

  GRep* generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>* ids) override;
  /// "Crop Boundary".
  ElementId getCategoryId() const override { return ElementId(-2000536); }
  void move(const double* const vector, Arr<Atom>* atoms) override;
  void movePick(const double* const vector, const Pick& pick, Arr<Atom>* atoms) override;
  const MoveHelper* getMoveHelper() const override;
  MoveHelper* getMoveHelper() override;
  Err finishOrGetParents(Arr<Atom>* parents) override;
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                          qel::Set<ElementId>* referenced) override;
  bool canDeletePick(const Pick& pick, const PickPredicate& predicate) const override;
  bool onCommand(CanvasInterface* canvas, const Pick* pick, int command, Editor** editor,
                 Err* result) override;
  bool onUpdateCommand(CanvasInterface* canvas, bool flag, const Pick* pick, int command,
                       ActionUI* ui) override;
  Err listParams(Arr<ElementId>* ids) override;
  Err getParamInt(ElementId id, int* value) override;
  Err setParamInt(ElementId id, int value) override;

private:
  ElementId getViewerId() const { return m_viewerId; }
  /// The camera, which must exist.
  Viewer* getViewer() const;

  ElementId m_viewerId;
};

/// Keeps the clip box where it is when it is moved with other elements.
class InViewClipBoxMoveHelper : public MoveHelper {
public:
  explicit InViewClipBoxMoveHelper(InViewClipBox* box) : MoveHelper(box) {}
  InViewClipBox* getInViewClipBox() { return static_cast<InViewClipBox*>(getElement()); }
  bool shouldSuppressMove(const ControlledConstDocAccess& access, const Arr<Pick*>& picks) override;
};
