/// \file SystemServices.h
/// Services that exist only on another operating system keep their entry points here: each
/// call is recorded and answered as the system answers when the service is missing. Dropped
/// files are a list of paths handed to the window that takes them.
#pragma once

#include "frame/FrameMessages.h"
#include "tarnel/AString.h"

#include <vector>

/// The recorded calls, oldest first ("HtmlHelp ...", "DdeAck ...", "RegisterShellFileTypes").
const std::vector<AString>& getRecordedSystemCalls();
void recordSystemCall(const AString& call);
void clearRecordedSystemCalls();

/// A drop of files on a window (HDROP): the paths as the shell gives them.
struct DropFiles {
  std::vector<AString> paths;
  bool finished = false;
};
/// The number of paths (index 0xFFFFFFFF) or the length of path `index` copied into
/// `buffer` of `size` characters, cut to size - 1 as the system does; 0 for a bad index.
unsigned DragQueryFile(const DropFiles* drop, unsigned index, wchar_t* buffer, unsigned size);
void DragFinish(DropFiles* drop);
/// Drops the files on the window: sends it WM_DROPFILES with the drop (at once).
void dropFilesOnWindow(HWND hwnd, const std::vector<AString>& paths);

// HTML Help commands.
constexpr unsigned HH_DISPLAY_TOPIC = 0;
constexpr unsigned HH_DISPLAY_SEARCH = 3;
constexpr unsigned HH_HELP_CONTEXT = 15;
/// HTML Help: recorded; the help viewer is missing, so no window opens (0).
HWND HtmlHelp(HWND owner, const AString& file, unsigned command, uintptr_t data);
