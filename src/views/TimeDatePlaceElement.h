/// \file TimeDatePlaceElement.h
/// A sun position: a named time, date and place on the earth that a 3D view's camera names
/// for the sun of its raytraced renderings. No graphics, no category, nothing to regenerate.
#pragma once

#include "model/StandaloneElement.h"
#include "tarnel/AString.h"

class TimeDatePlaceElement : public StandaloneElement {
  DECLARE_SERIAL(TimeDatePlaceElement)
public:
  /// For reading.
  TimeDatePlaceElement() = default;
  /// Stores the values and adds itself to `doc` under a new id. The longitude comes before
  /// the latitude here, the reverse of the order the element keeps them in.
  TimeDatePlaceElement(ADocument* doc, int time, int date, double longitude, double latitude,
                       const AString& name);
  ~TimeDatePlaceElement() override;

  int getTime() const { return m_time; }
  int getDate() const { return m_date; }
  double getLatitude() const { return m_latitude; }
  double getLongitude() const { return m_longitude; }
  AString getName() const { return m_name; }
  const AString& getNameRef() const { return m_name; }
  const AString& getName(AString* out) const override;

  // Each setter records the element for undo when the value changes, so that aborting or
  // undoing the caller's transaction puts the old value back; none marks an atom.
  void setTime(int time);
  void setDate(int date);
  void setLatitude(double latitude);
  void setLongitude(double longitude);
  void setName(const AString& name);

  // --- Element --------------------------------------------------------------------------------
  GRep* generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>* ids) override;
  ElementId getCategoryId() const override { return ElementId(); }
  void move(const double* const vector, Arr<Atom>* atoms) override;
  Err finishOrGetParents(Arr<Atom>* parents) override;
  int onContextMenu() override { return 1; }
  bool onCommand(CanvasInterface* canvas, const Pick* pick, int command, Editor** editor,
                 Err* result) override;
  bool onUpdateCommand(CanvasInterface* canvas, bool flag, const Pick* pick, int command,
                       ActionUI* ui) override;

private:
  int32_t m_time = 0;
  int32_t m_date = 0;
  double m_latitude = 0.0;
  double m_longitude = 0.0;
  AString m_name;
};

TimeDatePlaceElement* createTimeDatePlaceElement(ADocument* doc, int time, int date,
                                                 double longitude, double latitude,
                                                 const AString& name);
