/// \file ShellJournal.h
/// The shell's part of the journal: its values ("MessageBox", "File Name", "MRUFileName",
/// "Dropped File Name"), the drop event and its verb, and the journal host the shell
/// implements (the main window, the pump, command routing, the active document).
#pragma once

#include "journal/JournalData.h"
#include "journal/JournalEvent.h"
#include "journal/JournalHost.h"

#include <memory>

/// A message box's answer and its prompt. The prompt is quoted for the script, then written
/// as a string value, so that it stands quoted twice in the file (stored journals rely on
/// it); it is read back unquoted, as it was shown, and never compared.
class JournalDataMessageBox : public JournalDataNamed<JournalDataAnswerBox> {
public:
  JournalDataMessageBox() : JournalDataNamed(L"MessageBox", L"0.0") {}
  void serialize(JournalArchive& ar) override;
  AString m_prompt;
};

/// A message box whose answer the journal records and, while one plays, takes from the
/// journal: the application's boxes all go this road. While playing, a box the journal holds
/// no answer for gets OK where it has OK, else its safe refusal, never a button it does not
/// show; `fromJournal`, when given, tells whether the journal held the answer.
int journaledMessageBox(const AString& prompt, unsigned type, bool* fromJournal = nullptr);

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

/// A journaled key of a view: only the keys of the journaled-key table (Tab).
class JournalKey : public JournalEvent {
public:
  JournalKey(JournalFile* file, int flags, unsigned virtualKey)
      : JournalEvent(file), m_flags(flags), m_virtualKey(virtualKey) {}
  /// The event of the key (flags 8 Control, 4 Shift), or null: nothing records, or the
  /// key is not journaled.
  static std::unique_ptr<JournalKey> record(unsigned virtualKey, bool control, bool shift);
  /// The key's name in the table, or empty; and the key of a name (0 for none).
  static AString keyName(unsigned virtualKey);
  static unsigned keyOfName(const AString& name);
  void write(JournalOutput& out) override;
  void play() override;

private:
  int m_flags;
  unsigned m_virtualKey;
};

/// A mouse button or move in a view: kind (0 MouseMove ... 9 RButtonDblClk), flags, x, y.
/// Written without the journaled bit 0x20, which a replayed event carries.
class JournalMouse : public JournalEvent {
public:
  JournalMouse(JournalFile* file, int kind, unsigned flags, int x, int y)
      : JournalEvent(file), m_kind(kind), m_flags(flags), m_x(x), m_y(y) {}
  static std::unique_ptr<JournalMouse> record(int kind, unsigned flags, int x, int y);
  static const wchar_t* kindName(int kind);
  void write(JournalOutput& out) override;
  void play() override;

private:
  int m_kind;
  unsigned m_flags;
  int m_x, m_y;
};

/// A wheel turn in a view; a turn towards the user has a negative delta.
class JournalMouseWheel : public JournalEvent {
public:
  JournalMouseWheel(JournalFile* file, int flags, short delta, int x, int y)
      : JournalEvent(file), m_flags(flags), m_delta(delta), m_x(x), m_y(y) {}
  static std::unique_ptr<JournalMouseWheel> record(int flags, short delta, int x, int y);
  void write(JournalOutput& out) override;
  void play() override;

private:
  int m_flags;
  short m_delta;
  int m_x, m_y;
};

/// The choice of a design-bar pane: "SelectPane" and the pane's title, both quoted for the
/// script.
class JournalDesignBar : public JournalEvent {
public:
  JournalDesignBar(JournalFile* file, const AString& action, const AString& title)
      : JournalEvent(file), m_action(action), m_title(title) {}
  static std::unique_ptr<JournalDesignBar> record(const AString& action, const AString& paneTitle);
  void write(JournalOutput& out) override;
  /// Opens the pane of the main frame's design bar; a title no pane has, or no design
  /// bar, stops the playback with the report.
  void play() override;

private:
  AString m_action;
  AString m_title;
};

/// The journal's door to the shell's windows.
class ShellJournalHost : public JournalHost {
public:
  bool hasMainWindow() const override;
  void pumpMessages() override;
  bool isCommandEnabled(unsigned commandId) override;
  void runCommand(unsigned commandId) override;
  AString activeDocumentPath() const override;
  uintptr_t activeDocumentWindow() const override;
  const void* modalTop() const override;
  void showReport(const AString& message) override;
  bool waitWhilePaused(const std::function<bool()>& paused) override;
};

/// Registers the shell's value classes and verbs with the journal (once).
void registerShellJournal();
