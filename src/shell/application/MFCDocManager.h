/// \file MFCDocManager.h
/// The document manager: the registered templates, the journaled file dialog, opening a
/// file (offering to revert an open document whose file holds newer work), and the shell's
/// DDE open command, recorded as an Open command.
#pragma once

#include "shell/application/MFCDocTemplate.h"
#include "tarnel/AString.h"
#include "tarnel/OwnerArr.h"

#include <optional>
#include <vector>

class MFCDocManager {
public:
  MFCDocManager() = default;
  MFCDocManager(const MFCDocManager&) = delete;
  MFCDocManager& operator=(const MFCDocManager&) = delete;

  /// Registers (and owns) a template.
  void AddDocTemplate(Owner<MFCDocTemplate> t) { m_templates.append(std::move(t)); }
  int templateCount() const { return m_templates.size(); }
  MFCDocTemplate* getTemplate(int index) const { return m_templates[index]; }

  /// The filters of the file dialog, in order: "Name|*.ext", the all-files filter last.
  /// With a template: its filter and, unless the title is the open-file title (61440), its
  /// alternative save-as template's; without: every registered template that is user
  /// visible. A template without filter name or extension is left out.
  std::vector<AString> fileDialogFilters(unsigned titleId, MFCDocTemplate* t,
                                         AString* defaultExtension = nullptr) const;
  /// The file dialog: interactively the dialog's answer (the answer source chooses; with
  /// none it cancels); while a journal plays, the journal's "File Name" answer. The answer
  /// passes through the journal either way. True with a path in `fileName` for OK.
  bool DoPromptFileName(AString& fileName, unsigned titleId, unsigned flags, bool openDialog,
                        MFCDocTemplate* t);

  /// Opens a file: an open document of the path is returned (reverted first when the user
  /// says so); otherwise the first template that matches opens it. Null, with the reason in
  /// getLastError(), when nothing opens it.
  MFCDoc* OpenDocumentFile(const AString& path);
  /// The path without surrounding double quotes, made absolute; empty for a path past the
  /// system's limits (pathFitsSystemLimits), which no file can have.
  static AString expandPathName(const AString& path);
  /// Whether the system can name a file by `path`: shorter than PATH_MAX bytes in all and no
  /// name in it longer than NAME_MAX bytes. Saving, opening and dropping refuse any other
  /// path with the same message (reportPathTooLong).
  static bool pathFitsSystemLimits(const AString& path);
  /// The message for a path past the system's limits.
  static void reportPathTooLong(const AString& path);
  MFCDoc* findOpenedDocument(const AString& path) const;
  /// False for a modified document, and for an unmodified one whose file holds an episode
  /// its history lacks (a copy saved elsewhere since); true otherwise.
  static bool documentIsSameAsFile(const MFCDoc* doc);
  static bool queryUserToRevert(const MFCDoc* doc);
  /// Reads the document again from `path`, then updates its views. A file that fails to
  /// read is reported in a message box and leaves the document as it was: false.
  static bool revertDocument(MFCDoc* doc, const AString& path);

  /// The path of a DDE open command "[open(NAME)]" (quotes around NAME removed where there
  /// are both); none for any other command or an open without a name.
  static std::optional<AString> parseDdeOpen(const AString& command);
  /// Ends the tool running in the active model window's document, asking for no restart
  /// (-3); nothing without an active model window.
  static void completeEditing();
  /// A DDE command from the shell: an open is recorded as Open with its "File Name" value and
  /// opens the file, then the start-up warnings; anything else goes to the framework.
  bool OnDDECommand(const AString& command);

  /// Additional file types the shell would register (recorded).
  void registerShellFileTypes();
  const std::string& getLastError() const { return m_lastError; }
  /// The filter the file dialog chose last (0 before any).
  int m_filterIndex = 0;

private:
  OwnerArr<MFCDocTemplate> m_templates;
  std::string m_lastError;
};
