/// \file MessageIds.h
/// The string-table ids, the command ids and the debug-mode switches that several files of the
/// program, or the program and its tests, use: each under one name.
#pragma once

/// The debug modes (DebugModeTable) and what each turns on.
namespace debugMode {
/// Each regeneration first shows the elements it is about to regenerate.
inline constexpr int kShowRegenerating = 0;
/// The undo manager traces what it records and replays.
inline constexpr int kTrace = 1;
/// Each commit shows what its transaction recorded.
inline constexpr int kShowRecorded = 4;
/// The dynamic-view tool rotates views of every kind, not only 3D views.
inline constexpr int kRotateAnyView = 9;
/// Every mouse event of a view window is journaled, not only the buttons.
inline constexpr int kJournalEveryMouseEvent = 11;
/// Every element may be deleted, predefined or not, and lists its Deletable parameter.
inline constexpr int kDeleteAnything = 16;
/// A point pick in a solid view keeps the hits behind the front face.
inline constexpr int kPickBehindFrontFace = 17;
/// Text controls show their OK and Cancel buttons.
inline constexpr int kTextControlButtons = 18;
/// No crash protection: fatal errors and exceptions pass straight through, for the debugger.
inline constexpr int kPassExceptions = 19;
/// The dependency graph checks itself after each update.
inline constexpr int kCheckDependencies = 21;
/// A document read from a file also runs the upgrade of families for named sketch planes.
inline constexpr int kUpgradeNamedSketchPlanes = 28;
/// The undo manager reports records that changed nothing.
inline constexpr int kReportVacuous = 23;
/// A segment reference in a plane answers for lines only.
inline constexpr int kLinesOnlySegments = 25;
/// Elements list their Locked parameter.
inline constexpr int kListLocked = 32;
/// A document read from a file is not regenerated but marked corrupt (damaged documents are
/// opened to be repaired).
inline constexpr int kLoadCorruptDocuments = 36;
} // namespace debugMode

/// Texts of the string table, by what they say.
namespace msg {
inline constexpr int kInvalidInput = 10034;           ///< "Invalid Input"
inline constexpr int kYes = 10184;                    ///< "Yes"
inline constexpr int kNo = 10185;                     ///< "No"
inline constexpr int kDebugMode = 10341;              ///< "DebugMode"
inline constexpr int kOk = 10615;                     ///< "OK"
inline constexpr int kCouldNotFix = 10482;            ///< "Couldn't fix the problem.  ..."
inline constexpr int kElementsLoseReferences = 10965; ///< "Elements cannot be copied ..."
inline constexpr int kRecoverySuffix = 33224;         ///< "(Recovery)"
inline constexpr int kRoofAboveMaxHeight = 33333;     ///< "Roof exceeds user-specified ..."
inline constexpr int kGenericError = 38675;           ///< "A generic error has occured."
inline constexpr int kCircularDependencies = 38690;   ///< "There is a circular chain ..."
inline constexpr int kCleanUp = 38693;                ///< "Clean Up"
inline constexpr int kEntitiesNotImported = 38659;    ///< "These entities of the drawing were ..."
// The transactions of the dynamic view's drags.
inline constexpr int kPan = 10127;    ///< "Pan"
inline constexpr int kRotate = 10128; ///< "Rotate"
inline constexpr int kZoom = 10129;   ///< "Zoom"
// What isLength reports.
inline constexpr int kLessThan2000 = 10671; ///< "Please enter a value less than 2000"
inline constexpr int kNonNegative = 10963;  ///< "Please enter a non negative value."
inline constexpr int kPositive = 10964;     ///< "Please enter a positive value."
// The framework's reports of failed saves and opens.
inline constexpr int kFailedToOpenDoc = 61697;   ///< "Failed to open document.\n%s"
inline constexpr int kFailedToSaveDoc = 61698;   ///< "Failed to save document.\n%s"
inline constexpr int kFailedAccessWrite = 61708; ///< "Unable to write to %s: ..."
inline constexpr int kFileDiskFull = 61741;      ///< "Disk full while writing %s."
inline constexpr int kPathTooLong = 10941;       ///< "The path is too long to open:\n%s"
} // namespace msg

/// Command ids; a command's id is also the string id of its text and names the transactions
/// it opens.
namespace cmd {
inline constexpr int kModify = 32776; ///< the main frame's default tool
inline constexpr int kRoof = 32915;
inline constexpr int kExtrusion = 33002;
inline constexpr int kMerge = 33122;         ///< "&Merge...": merges another copy of the project
inline constexpr int kAddView = 33132;       ///< "&Add View"
inline constexpr int kMoveClipPlane = 33297; ///< "Move Clip plane"
inline constexpr int kPasteAligned = 33320;
inline constexpr int kPaste = 57637;
} // namespace cmd
