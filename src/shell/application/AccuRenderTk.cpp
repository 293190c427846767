// The rendering toolkit's creation from the options' folder.

#include "shell/application/AccuRenderTk.h"

#include "tarnel/Options.h"

#include <filesystem>
#include <memory>

namespace {
std::vector<std::string>& output() {
  static std::vector<std::string> lines;
  return lines;
}
constexpr size_t kBufferBytes = 256;

// A folder exists when it is one: a file of that name is not.
bool isFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}
} // namespace

int AccuRenderTk::showMessage(const wchar_t* message) {
  std::string text = toUtf8(message ? message : L"");
  // The buffer holds 255 bytes and the terminating zero: a longer text is cut, at a
  // character's start so that no half character is left.
  if (text.size() > kBufferBytes - 1) {
    size_t cut = kBufferBytes - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  if (text.size() + 2 < kBufferBytes) text += '\n';
  output().push_back(text);
  return 1;
}

const std::vector<std::string>& AccuRenderTk::debugOutput() { return output(); }
void AccuRenderTk::clearDebugOutput() { output().clear(); }

std::vector<std::string> accuRenderLayout(const std::string& root, bool common) {
  if (common) return {root + "/common/support", root + "/common/bin", root + "/common/support"};
  return {root + "/support", root + "/bin", root + "/uni"};
}

AccuRenderTk* createAccuRenderTk(int* warning) {
  if (warning) *warning = 0;
  std::string root = Options::instance().getAccuRenderRoot().astr();
  if (root.empty()) {
    if (warning) *warning = kAccuRenderNoFolder;
    return nullptr;
  }
  while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) root.pop_back();
  std::vector<std::string> folders = accuRenderLayout(root, false);
  auto allThere = [](const std::vector<std::string>& f) {
    for (const std::string& path : f)
      if (!isFolder(path)) return false;
    return true;
  };
  if (!allThere(folders)) {
    folders = accuRenderLayout(root, true);
    if (!allThere(folders)) {
      if (warning) *warning = kAccuRenderBadFolder;
      return nullptr;
    }
  }
  auto toolkit = std::make_unique<AccuRenderTk>();
  if (!toolkit->Init(fromUtf8(folders[0]), fromUtf8(folders[1]), fromUtf8(folders[2]))) {
    if (warning) *warning = kAccuRenderInitFailed;
    return nullptr;
  }
  return toolkit.release();
}
