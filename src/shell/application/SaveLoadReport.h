/// \file SaveLoadReport.h
/// How a failed save or open is told to the user: one message box through the journaled
/// answer source, and a count of the reports a playing journal held no answer for, which
/// decides the playback's exit code.
#pragma once

#include "tarnel/AString.h"

#include <string>

/// What went wrong, as far as the report needs it: the medium refused writing, the medium is
/// full, or anything else (the reason then says what).
enum class SaveLoadCause { kOther, kAccessDenied, kMediumFull };

/// Reports the failed save (`saving`) or open of `path`. Access denied while saving and a full
/// medium have messages of their own; every other failure shows `defaultMessage` with the
/// reason. The box is journaled as every message box is.
void reportSaveLoadFailure(const AString& path, const std::string& reason, SaveLoadCause cause,
                           bool saving, unsigned defaultMessage);

/// The reports shown while a journal played that the journal held no answer for, since the
/// last reset, and the text of the last of them.
int unansweredSaveLoadReports();
const AString& lastUnansweredSaveLoadReport();
void resetUnansweredSaveLoadReports();
