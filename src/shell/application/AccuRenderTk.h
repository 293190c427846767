/// \file AccuRenderTk.h
/// The program's rendering toolkit: created at start-up from the folders the options name,
/// or not, with the warning the user is to see.
#pragma once

#include "render/CAr3Doc.h"
#include "tarnel/AString.h"

#include <string>
#include <vector>

class AccuRenderTk : public CAr3Toolkit {
public:
  /// Writes the message to the debug output as 8-bit text of at most 255 bytes (longer
  /// messages are cut), with a line feed when it leaves room; returns 1.
  int showMessage(const wchar_t* message);
  /// The debug output written so far.
  static const std::vector<std::string>& debugOutput();
  static void clearDebugOutput();
};

/// The rendering warnings.
constexpr int kAccuRenderNoFolder = 38685;
constexpr int kAccuRenderBadFolder = 38686;
constexpr int kAccuRenderInitFailed = 38687;

/// The toolkit of the options' rendering folder, initialised with its support, bin and uni
/// folders (or common\support, common\bin and common\support again); null, with the
/// warning set (when given), when the folder is empty (38685), lacks both layouts (38686)
/// or the library does not start (38687). The warning is 0 on success.
AccuRenderTk* createAccuRenderTk(int* warning);
/// The folders createAccuRenderTk tries first and second (for tests and messages).
std::vector<std::string> accuRenderLayout(const std::string& root, bool common);
