/// \file ShellJournalValues.h
/// The journal values the shell passes through the journal: a message box's answer with its
/// prompt ("MessageBox"), a file dialog's answer with its path ("File Name") and a recent
/// file ("MRUFileName").
#pragma once

#include "journal/JournalData.h"

/// The name of a message-box answer ("IDOK", "IDYES", ...); empty for an unknown id.
AString answerName(int answer);
/// The answer of a name; -1 for an unknown one.
int answerFromName(const AString& name);
/// The prompt quoted for the script language: in double quotes, inner quotes doubled.
AString vbQuote(const AString& text);

/// "MessageBox": the answer by name, then the prompt quoted once for the script and written
/// as a string value, so that it stands quoted twice in the file (stored journals rely on
/// it). Reading takes the answer; the prompt is never compared.
class JournalDataMessageBox : public JournalData {
public:
  JournalDataMessageBox(int answer, const AString& prompt)
      : JournalData("MessageBox", "0.0"), m_answer(answer), m_prompt(prompt) {}
  int getAnswer() const { return m_answer; }

protected:
  AString toText() const override;
  bool fromText(const AString& text) override;

private:
  int m_answer;
  AString m_prompt;
};

/// "File Name": the dialog's answer and the chosen path.
class JournalDataFileNameAnswer : public JournalData {
public:
  JournalDataFileNameAnswer(int answer, const AString& path)
      : JournalData("File Name", "0.0"), m_answer(answer), m_path(path) {}
  int getAnswer() const { return m_answer; }
  const AString& getPath() const { return m_path; }

protected:
  AString toText() const override;
  bool fromText(const AString& text) override;

private:
  int m_answer;
  AString m_path;
};
