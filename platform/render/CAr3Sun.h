/// \file CAr3Sun.h
/// The sun of a rendering document: a time of day, a date and a place, from which the
/// direction of the sunlight follows.
#pragma once

#include "render/CAr3Base.h"

class CAr3Doc;

class CAr3Sun : public CAr3Base {
public:
  explicit CAr3Sun(CAr3Doc* doc);

  /// Minutes after midnight, in the place's solar time (720 is noon).
  void SetTime(int minutes) { m_time = minutes; }
  /// Day of the year, 1 for the first of January.
  void SetDate(int dayOfYear) { m_date = dayOfYear; }
  /// Degrees, north positive.
  void SetLatitude(double degrees) { m_latitude = degrees; }
  /// Degrees, east positive. The time is the place's solar time, so the longitude does not
  /// move the sun; it is kept for those who read it back.
  void SetLongitude(double degrees) { m_longitude = degrees; }
  int GetTime() const { return m_time; }
  int GetDate() const { return m_date; }
  double GetLatitude() const { return m_latitude; }
  double GetLongitude() const { return m_longitude; }

  /// The unit direction towards the sun in model coordinates (x east, y north, z up).
  void GetDirection(double* out) const;
  /// Whether the sun is above the horizon.
  bool IsUp() const;

private:
  CAr3Doc* m_pDoc;
  int m_time = 720;
  int m_date = 172;
  double m_latitude = 0.0;
  double m_longitude = 0.0;
};
