/*
 * Stands in for the user in the import and export tests: dialog questions go to the file dialog
 * branch, others are logged and answered from the button queue. The scratch folder exists from
 * construction to destruction.
 */
#include "DrawingFileKit.h"

#include <algorithm>
#include <unistd.h>

std::optional<int> DrawingFileAnswers::answer(const DialogQuestion& q) {
  if (q.kind == DialogQuestion::Dialog) {
    auto* dialog = dynamic_cast<ImportExportFileDialog*>(const_cast<DialogAsker*>(q.dialog));
    // Returning here leaves no suggested name noted for a cancelled dialog.
    if (!dialog || path.empty()) return std::nullopt;
    suggestedNames.push_back(dialog->m_initialName);
    dialog->m_path = AString(path);
    dialog->m_filterIndex = filter;
    return 1;
  }
  messages.push_back(q.id);
  texts.push_back(q.text.astr());
  if (buttons.empty()) return 1;
  const int button = buttons.front();
  buttons.erase(buttons.begin());
  return button;
}

ScratchFolder::ScratchFolder(const std::string& kind)
    : m_path(std::filesystem::temp_directory_path() / (kind + "-" + std::to_string(getpid()))) {
  std::filesystem::create_directories(m_path);
}

ScratchFolder::~ScratchFolder() {
  // Taking the error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> ScratchFolder::names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_path))
    names.push_back(entry.path().filename().string());
  // A directory iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}
