/// \file MessageIds.h
/// The string-table ids and the debug-mode switches that several files of the program, or the
/// program and its tests, use: each under one name.
#pragma once

/// The debug modes (DebugModeTable) and what each turns on.
namespace debugMode {
/// The undo manager traces what it records and replays.
inline constexpr int kTrace = 1;
/// Each commit shows what its transaction recorded.
inline constexpr int kShowRecorded = 4;
/// No crash protection: fatal errors and exceptions pass straight through, for the debugger.
inline constexpr int kPassExceptions = 19;
/// The dependency graph checks itself after each update.
inline constexpr int kCheckDependencies = 21;
/// The undo manager reports records that changed nothing.
inline constexpr int kReportVacuous = 23;
} // namespace debugMode

/// Texts of the string table, by what they say.
namespace msg {
inline constexpr int kInvalidInput = 10034;           ///< "Invalid Input"
inline constexpr int kYes = 10184;                    ///< "Yes"
inline constexpr int kNo = 10185;                     ///< "No"
inline constexpr int kDebugMode = 10341;              ///< "DebugMode"
inline constexpr int kCouldNotFix = 10482;            ///< "Couldn't fix the problem.  ..."
inline constexpr int kElementsLoseReferences = 10965; ///< "Elements cannot be copied ..."
inline constexpr int kRecoverySuffix = 33224;         ///< "(Recovery)"
inline constexpr int kRoofAboveMaxHeight = 33333;     ///< "Roof exceeds user-specified ..."
inline constexpr int kGenericError = 38675;           ///< "A generic error has occured."
inline constexpr int kCircularDependencies = 38690;   ///< "There is a circular chain ..."
inline constexpr int kCleanUp = 38693;                ///< "Clean Up"
} // namespace msg
