/// \file ChangeConfirmation.h
/// Asking the user whether to go on with a change, with the geometry it concerns
/// highlighted as alarms in every graphic view of the document.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/Arr.h"

class ADocument;
class GeomRef;

/// Highlights the references (the whole element where one makes no pick; references to
/// elements that are gone are skipped) in every graphic canvas of the document, asks the
/// question (`text`) with Yes and No, and puts back the alarm highlighting each canvas had
/// before. True when the answer was Yes.
bool proceedWithChangeDialog(ADocument* doc, AString text, const Arr<GeomRef>& refs);
