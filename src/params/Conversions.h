/// \file Conversions.h
/// Length and angle text in a document's display units, both ways, and the
/// millimetre conversions: the one place where the user's numbers are made and read.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/AUnits.h"

/// π as the system has always used it, in both directions, so that an angle written and
/// read back lands on the same radians.
constexpr double kConversionsPi = 3.14159265358979;
/// Feet to metres.
constexpr double kMetersPerFoot = 0.3048;
/// The largest length a user may type, in internal units (metres or feet); itself allowed.
constexpr double kMaxTypedLength = 2000.0;
/// Below this a length counts as zero.
constexpr double kZeroLength = 1e-9;

/// Reads a length in `type` rounded to `accuracy` (decimals, or k for 1/2^k inch) into
/// internal units. Every pointer may be null. On failure the message id (msg::kInvalidInput,
/// kNonNegative, kLessThan2000 or kPositive) is stored and the value is left alone.
/// `charsUsed`, when given, is the count of characters the parse used (stored once the
/// text has parsed, even if a later check refuses it).
bool isLength(DisplayUnitsType type, int accuracy, const AString& text, double* value,
              int* messageId, bool wholeText, int* charsUsed, bool radiusMarkAllowed,
              bool negativeAllowed, bool zeroAllowed);
/// isLength in the fractional (or millimetre) paper units of `type`, accuracy 7.
bool isFracSheetLength(DisplayUnitsType type, const AString& text, double* value, int* messageId,
                       bool negativeAllowed, bool zeroAllowed);
/// isLength in the decimal (or millimetre) paper units of `type`, accuracy 7.
bool isDecSheetLength(DisplayUnitsType type, const AString& text, double* value, int* messageId,
                      bool negativeAllowed, bool zeroAllowed);

/// Writes a length in internal units as text of `type` at `accuracy`. The three flags
/// shape feet and inches; the suffix adds " mm" to millimetre text.
void formatLength(DisplayUnitsType type, int accuracy, double length, AString* text, bool compact,
                  bool dropZeroFeet, bool dropZeroInches, bool mmSuffix);
/// A size on paper in fractional inches (or millimetres), as short as it goes.
void formatFracSheetLength(DisplayUnitsType type, double length, AString* text);
/// A size on paper in decimal inches (or millimetres).
void formatDecSheetLength(DisplayUnitsType type, double length, AString* text);

/// Reads an angle in the units' angle display into radians; `radians` is stored only on
/// success, `charsUsed` once a number has been read.
bool isAngle(const AUnits& units, const AString& text, double* radians, bool wholeText,
             int* charsUsed);
/// Writes radians as degrees at the units' angle accuracy, with the degree mark.
void formatAngle(const AUnits& units, double radians, AString* text);

/// Internal length of the units' system to millimetres and back.
double convertToMM(const AUnits& units, double length);
double convertFromMM(const AUnits& units, double millimetres);
