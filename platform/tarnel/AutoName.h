/// \file AutoName.h
/// Names the program makes up by itself: for now the GUID texts that identify editing
/// episodes and other records across documents.
#pragma once

#include "tarnel/AString.h"

class AutoName {
public:
  /// A new random GUID, "{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}" in upper-case hex with
  /// the version-4 and variant bits set (Y is 8, 9, A or B).
  static AString genGuidString();
};
