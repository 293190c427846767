/// \file DrawingFileKit.h
/// What the drawing import and export tests share beside the views' test kit (whose VTView
/// is a view of a chosen kind): an answer source that names the file in the import or export
/// dialog and answers each message box, and a scratch folder of the test's own.
#pragma once

#include "exchange/DrawingImport.h"
#include "frame/AnswerSource.h"
#include "views/ViewTestKit.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// Answers the import or export file dialog with `path` and the filter `filter` (cancels it
/// when the path is empty), and each message box with the next of `buttons` (OK once they
/// run out), noting the dialog's suggested name and each message's id and text.
class DrawingFileAnswers : public AnswerSource {
public:
  std::optional<int> answer(const DialogQuestion& q) override;

  std::string path;
  int filter = 4;
  std::vector<int> buttons;
  std::vector<AString> suggestedNames;
  std::vector<unsigned> messages;
  std::vector<std::string> texts;
};

/// A folder under the system's temporary folder, named after the test kind and the process,
/// removed with everything in it at the end.
class ScratchFolder {
public:
  explicit ScratchFolder(const std::string& kind);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  /// The file's full path in the folder.
  std::string file(const std::string& name) const { return (m_path / name).string(); }
  /// The names of the files in the folder, sorted.
  std::vector<std::string> names() const;

private:
  std::filesystem::path m_path;
};
