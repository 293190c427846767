/// \file Ar3Choosers.h
/// The texts the rendering library's sun and material choosers put to the answer source
/// and take back: the sun as "time, date, latitude, longitude", a material as its library
/// location and entry on two lines.
#pragma once

#include "frame/AnswerSource.h"
#include "tarnel/AString.h"

class CAr3Sun;
struct CAr3Environment;

/// The kinds of question the two choosers put, numbered after the framework's own
/// choosers; each is answered with a value (`AnswerSource::answerValue`).
constexpr DialogQuestion::Kind kAr3SunChooser = static_cast<DialogQuestion::Kind>(5);
constexpr DialogQuestion::Kind kAr3MaterialChooser = static_cast<DialogQuestion::Kind>(6);
constexpr DialogQuestion::Kind kAr3EnvironmentSettings = static_cast<DialogQuestion::Kind>(7);

/// "720, 172, 45.5, -73.25": minutes, day of the year, degrees north, degrees east.
AString formatAr3Sun(const CAr3Sun& sun);
/// Reads the four values into `sun`; false, leaving it unchanged, for a text that is not
/// two integers and two numbers, a time outside 0 to 1439, a day outside 1 to 366, a
/// latitude outside -90 to 90 or a longitude outside -180 to 180.
bool parseAr3Sun(const AString& text, CAr3Sun* sun);
/// "158, 184, 219, 0.15": the background's red, green and blue (0 to 255), then the ambient
/// share.
AString formatAr3Environment(const CAr3Environment& environment);
/// Reads the four values; false, leaving `environment` unchanged, for a text that is not
/// three integers from 0 to 255 and a number from 0 to 1.
bool parseAr3Environment(const AString& text, CAr3Environment* environment);
/// Splits "location\nentry"; false without the line break.
bool parseAr3Material(const AString& text, AString* location, AString* entry);
