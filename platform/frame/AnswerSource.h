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

class CWnd;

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
    /// The system's choosers, answered with a value: a path, a colour as "r, g, b", a folder.
    FileChooser = 2,
    ColorChooser = 3,
    FolderChooser = 4,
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
  /// The dialog's live window, whose controls a source may act on (through the control
  /// driver) before it answers; null for a message box and the choosers.
  CWnd* window = nullptr;

  bool offers(int button) const;
  /// The caption of an offered button; empty when it is not offered.
  AString captionOf(int button) const;
};

class AnswerSource {
public:
  virtual ~AnswerSource();
  /// The answer, a button or control id, or none: the asker then cancels. A source may
  /// first act on the question's window as a user would (through the control driver).
  virtual std::optional<int> answer(const DialogQuestion& question) = 0;
  /// The value a chooser's user picks (a path, "r, g, b", a folder), or none: the chooser
  /// is cancelled. The base has none.
  virtual std::optional<AString> answerValue(const DialogQuestion& question);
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

/// One scripted step of the user: a button that answers, an action on a control of the
/// window asking, or a chooser's value.
struct ScriptedAction {
  enum Kind : int32_t {
    Button,
    Click,
    Type,
    Select,
    SelectItems,
    DoubleClick,
    Check,
    CheckItem,
    SelectTab,
    Value
  };
  Kind kind = Button;
  /// The button or control id.
  int id = 0;
  /// The typed text, the item, or the value.
  AString text;
  std::vector<AString> items;
  /// The check state, or the tab index.
  int state = 0;

  static ScriptedAction make(Kind kind, int id, const AString& text = AString(),
                             std::vector<AString> items = {}, int state = 0) {
    ScriptedAction a;
    a.kind = kind;
    a.id = id;
    a.text = text;
    a.items = std::move(items);
    a.state = state;
    return a;
  }
};

/// Answers from a queue, first in first out, and keeps every question it was asked (without
/// the asking dialog). A question takes every control action at the head of the queue,
/// applied to its window through the control driver, then the button after them; a
/// chooser takes a value. When the queue is empty, or an action is refused (kept in
/// `failures`), it has no answer.
class ScriptedAnswerSource : public AnswerSource {
public:
  ScriptedAnswerSource() = default;
  ScriptedAnswerSource(std::initializer_list<int> answers) {
    for (int a : answers) push(a);
  }

  void push(int answer) {
    m_answers.push_back(ScriptedAction::make(ScriptedAction::Button, answer));
  }
  void push(const ScriptedAction& action) { m_answers.push_back(action); }
  // The user's actions on the asking window's controls.
  ScriptedAnswerSource& click(int id) {
    return add(ScriptedAction::make(ScriptedAction::Click, id));
  }
  ScriptedAnswerSource& type(int id, const AString& text) {
    return add(ScriptedAction::make(ScriptedAction::Type, id, text));
  }
  ScriptedAnswerSource& select(int id, const AString& item) {
    return add(ScriptedAction::make(ScriptedAction::Select, id, item));
  }
  ScriptedAnswerSource& selectItems(int id, std::vector<AString> items) {
    return add(ScriptedAction::make(ScriptedAction::SelectItems, id, AString(), std::move(items)));
  }
  ScriptedAnswerSource& doubleClick(int id, const AString& item) {
    return add(ScriptedAction::make(ScriptedAction::DoubleClick, id, item));
  }
  ScriptedAnswerSource& check(int id, int state) {
    return add({ScriptedAction::Check, id, AString(), {}, state});
  }
  ScriptedAnswerSource& checkItem(int id, const AString& item, int state) {
    return add({ScriptedAction::CheckItem, id, item, {}, state});
  }
  ScriptedAnswerSource& selectTab(int id, int index) {
    return add({ScriptedAction::SelectTab, id, AString(), {}, index});
  }
  /// A chooser's value.
  ScriptedAnswerSource& value(const AString& text) {
    return add(ScriptedAction::make(ScriptedAction::Value, 0, text));
  }

  std::optional<int> answer(const DialogQuestion& question) override;
  std::optional<AString> answerValue(const DialogQuestion& question) override;

  const std::vector<DialogQuestion>& questions() const { return m_questions; }
  int remaining() const { return static_cast<int>(m_answers.size()); }
  /// The actions the window refused, why, in order.
  const std::vector<AString>& failures() const { return m_failures; }

  /// Called with each question before it is answered, while the asking dialog still lives.
  std::function<void(const DialogQuestion&)> m_onQuestion;

private:
  ScriptedAnswerSource& add(ScriptedAction action) {
    m_answers.push_back(std::move(action));
    return *this;
  }
  void keep(const DialogQuestion& question);

  std::deque<ScriptedAction> m_answers;
  std::vector<DialogQuestion> m_questions;
  std::vector<AString> m_failures;
};
