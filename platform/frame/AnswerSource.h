/// \file AnswerSource.h
/// Where dialogs and message boxes get the user's answer: one replaceable source for the
/// whole program (the journal while one plays, a scripted one in tests). Without one, each
/// asker takes its documented default (a dialog cancels).
#pragma once

#include "tarnel/AString.h"
#include "tarnel/Arr.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

/// What asks: a dialog object, seen by the answer source only while it asks (a test may
/// look at the dialog through a cast).
class DialogAsker {
public:
  virtual ~DialogAsker() = default;
};

/// A button or control the user could press, with the caption it shows.
struct DialogButton {
  int id = 0;
  AString caption;
};

/// What a dialog or message box puts to whoever answers for the user.
struct DialogQuestion {
  enum Kind : int32_t {
    MessageBox = 0,
    Dialog = 1,
  };

  Kind kind = MessageBox;
  /// The message's string id (message boxes) or the dialog's template id.
  unsigned id = 0;
  /// What the user reads: the message box's text, or the dialog's current message.
  AString text;
  /// The buttons offered (shown and enabled), in the order the window lays them out.
  Arr<DialogButton> buttons;
  /// The dialog asking, or null for a message box; valid only while it is being answered.
  const DialogAsker* dialog = nullptr;

  bool offers(int button) const;
  /// The caption of an offered button; empty when it is not offered.
  AString captionOf(int button) const;
};

class AnswerSource {
public:
  virtual ~AnswerSource();
  /// The answer, a button or control id, or none: the asker then cancels.
  virtual std::optional<int> answer(const DialogQuestion& question) = 0;
};

/// The program's answer source, or null.
AnswerSource* getAnswerSource();
/// Installs `source` (null removes it); returns the previous one. Not owned.
AnswerSource* setAnswerSource(AnswerSource* source);

/// Installs a source for its lifetime and puts the previous one back.
class ScopedAnswerSource {
public:
  explicit ScopedAnswerSource(AnswerSource* source) : m_previous(setAnswerSource(source)) {}
  ~ScopedAnswerSource() { setAnswerSource(m_previous); }
  ScopedAnswerSource(const ScopedAnswerSource&) = delete;
  ScopedAnswerSource& operator=(const ScopedAnswerSource&) = delete;

private:
  AnswerSource* m_previous;
};

/// Answers from a queue, first in first out, and keeps every question it was asked (without
/// the asking dialog). When the queue is empty it has no answer.
class ScriptedAnswerSource : public AnswerSource {
public:
  ScriptedAnswerSource() = default;
  ScriptedAnswerSource(std::initializer_list<int> answers) : m_answers(answers) {}

  void push(int answer) { m_answers.push_back(answer); }
  std::optional<int> answer(const DialogQuestion& question) override;

  const std::vector<DialogQuestion>& questions() const { return m_questions; }
  int remaining() const { return static_cast<int>(m_answers.size()); }

  /// Called with each question before it is answered, while the asking dialog still lives.
  std::function<void(const DialogQuestion&)> m_onQuestion;

private:
  std::deque<int> m_answers;
  std::vector<DialogQuestion> m_questions;
};
