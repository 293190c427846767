/// \file ShellJournal.h
/// The shell's part of the journal: its values ("MessageBox", "File Name", "MRUFileName",
/// "Dropped File Name"), the drop event and its verb, and the journal host the shell
/// implements (the main window, the pump, command routing, the active document).
#pragma once

#include "journal/JournalData.h"
#include "journal/JournalEvent.h"
#include "journal/JournalHost.h"

/// A message box's answer and its prompt. The prompt is quoted for the script, then written
/// as a string value, so that it stands quoted twice in the file (stored journals rely on
/// it); it is read back as it stands and never compared.
class JournalDataMessageBox : public JournalDataNamed<JournalDataAnswerBox> {
public:
  JournalDataMessageBox() : JournalDataNamed(L"MessageBox", L"0.0") {}
  void serialize(JournalArchive& ar) override;
  AString m_prompt;
};

/// A file dialog's answer and the chosen path (relative to the journal's start folder).
class JournalDataFileNameAnswer : public JournalDataNamed<JournalDataAnswerBox> {
public:
  JournalDataFileNameAnswer() : JournalDataNamed(L"File Name", L"0.0") {}
  void serialize(JournalArchive& ar) override;
  AString m_path;
};

class JournalDataMRUFileName : public JournalDataNamed<JournalDataFileName> {
public:
  JournalDataMRUFileName() : JournalDataNamed(L"MRUFileName", L"1.008") {}
};

class JournalDataDroppedFileName : public JournalDataNamed<JournalDataFileName> {
public:
  JournalDataDroppedFileName() : JournalDataNamed(L"Dropped File Name", L"0.0") {}
};

/// Files dropped on the main window ("MainWnd") or a view; the paths are its values.
class JournalDropFiles : public JournalEvent {
public:
  JournalDropFiles(JournalFile* file, const AString& target, const AString& viewName)
      : JournalEvent(file), m_target(target), m_viewName(viewName) {}
  void write(JournalOutput& out) override;
  /// The main window opens the files the journal holds.
  void play() override;

private:
  AString m_target;
  AString m_viewName;
};

/// The journal's door to the shell's windows.
class ShellJournalHost : public JournalHost {
public:
  bool hasMainWindow() const override;
  void pumpMessages() override;
  bool isCommandEnabled(unsigned commandId) override;
  void runCommand(unsigned commandId) override;
  AString activeDocumentPath() const override;
  const void* modalTop() const override;
  void showReport(const AString& message) override;
};

/// Registers the shell's value classes and verbs with the journal (once).
void registerShellJournal();
