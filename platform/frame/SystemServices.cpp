// Recorded entry points of services the platform lacks.

#include "frame/SystemServices.h"

#include "frame/MessageQueue.h"

#include <algorithm>
#include <cwchar>

namespace {
// Records help calls in a list kept in memory and hands file drops to a window as a WM_DROPFILES
// message whose wParam is the address of the drop. The receiver reads the paths with DragQueryFile
// and marks the drop with DragFinish.
std::vector<AString>& calls() {
  static std::vector<AString> recorded;
  return recorded;
}
} // namespace

const std::vector<AString>& getRecordedSystemCalls() { return calls(); }
void recordSystemCall(const AString& call) { calls().push_back(call); }
void clearRecordedSystemCalls() { calls().clear(); }

unsigned DragQueryFile(const DropFiles* drop, unsigned index, wchar_t* buffer, unsigned size) {
  if (!drop) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<unsigned>(drop->paths.size());
  if (index >= drop->paths.size()) return 0;
  const std::wstring& path = drop->paths[index].wstr();
  // The length leaves out the terminator, so a caller sizing its buffer from it must add one.
  if (!buffer || size == 0) return static_cast<unsigned>(path.size());
  // The size is at least 1 here. With size 4, a path of ten characters yields three, a terminator
  // and the answer 3.
  const size_t copied = std::min<size_t>(path.size(), size - 1);
  std::wmemcpy(buffer, path.data(), copied);
  buffer[copied] = L'\0';
  return static_cast<unsigned>(copied);
}

void DragFinish(DropFiles* drop) {
  if (drop) drop->finished = true;
}

void dropFilesOnWindow(HWND hwnd, const std::vector<AString>& paths) {
  // The drop lives in this call only; a handler must copy the paths it wants to keep.
  DropFiles drop{paths};
  SendMessage(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
}

HWND HtmlHelp(HWND, const AString& file, unsigned command, uintptr_t data) {
  recordSystemCall(AString::format(L"HtmlHelp %s %u %llu", file.c_str(), command,
                                   static_cast<unsigned long long>(data)));
  return 0;
}
