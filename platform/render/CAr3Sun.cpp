/*
 * Computes the sun's direction afresh on each call from solar time, day and latitude; IsUp tests
 * the same vector's height.
 */
#include "render/CAr3Sun.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
double radians(double degrees) { return degrees * kPi / 180.0; }
} // namespace

CAr3Sun::CAr3Sun(CAr3Doc* doc) : m_pDoc(doc) {}

void CAr3Sun::GetDirection(double* out) const {
  // Declination by the day of the year, hour angle by the solar time: 15 degrees an hour,
  // negative in the morning.
  const double declination = radians(23.44) * std::sin(2.0 * kPi * (284.0 + m_date) / 365.0);
  const double hourAngle = radians(15.0 * (m_time / 60.0 - 12.0));
  const double latitude = radians(m_latitude);
  // The minus puts the morning sun in the east: 540 minutes gives -45 degrees, hence a positive
  // value.
  const double east = -std::cos(declination) * std::sin(hourAngle);
  const double north = std::sin(declination) * std::cos(latitude) -
                       std::cos(declination) * std::cos(hourAngle) * std::sin(latitude);
  const double up = std::sin(latitude) * std::sin(declination) +
                    std::cos(latitude) * std::cos(declination) * std::cos(hourAngle);
  const double length = std::sqrt(east * east + north * north + up * up);
  out[0] = east / length;
  out[1] = north / length;
  out[2] = up / length;
}

bool CAr3Sun::IsUp() const {
  double d[3];
  GetDirection(d);
  return d[2] > 0.0;
}
