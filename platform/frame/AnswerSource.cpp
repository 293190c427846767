// The program's one answer source and the scripted source of tests.

#include "frame/AnswerSource.h"

#include "frame/ControlDriver.h"
#include "frame/Wnd.h"

namespace {
// Borrowed, never deleted here: a source must be uninstalled before it is destroyed, or later
// askers reach a dangling pointer.
AnswerSource* s_pAnswerSource = nullptr;
} // namespace

bool DialogQuestion::offers(int button) const {
  for (const DialogButton& b : buttons)
    if (b.id == button) return true;
  return false;
}

// The first button with the id wins. An offered button may itself have an empty caption, so only
// offers() tells whether it is there.
AString DialogQuestion::captionOf(int button) const {
  for (const DialogButton& b : buttons)
    if (b.id == button) return b.caption;
  return AString();
}

AnswerSource::~AnswerSource() = default;

AnswerSource* getAnswerSource() { return s_pAnswerSource; }

// Handing back the previous source lets installs nest: with A installed, installing B returns A,
// and passing A in again restores it. Nested installs must therefore be undone in reverse order.
AnswerSource* setAnswerSource(AnswerSource* source) {
  AnswerSource* previous = s_pAnswerSource;
  s_pAnswerSource = source;
  return previous;
}

std::optional<AString> AnswerSource::answerValue(const DialogQuestion&) { return std::nullopt; }

// The callback gets the original question, with its live pointers. The stored copy outlives the
// dialog, so both pointers are cleared in it.
void ScriptedAnswerSource::keep(const DialogQuestion& question) {
  if (m_onQuestion) m_onQuestion(question);
  DialogQuestion kept = question;
  kept.dialog = nullptr;
  kept.window = nullptr;
  m_questions.push_back(std::move(kept));
}

std::optional<int> ScriptedAnswerSource::answer(const DialogQuestion& question) {
  keep(question);
  // With Type, Click, Button 1 queued, two passes act on the window, then 1 is returned. A Value
  // also stops the loop.
  while (!m_answers.empty() && m_answers.front().kind != ScriptedAction::Button &&
         m_answers.front().kind != ScriptedAction::Value) {
    // Copied because pop_front destroys the element. Popping before the attempt means a refused
    // action is not retried by the next question, while the actions behind it stay queued.
    const ScriptedAction action = m_answers.front();
    m_answers.pop_front();
    CWnd* window = question.window;
    if (!window || !window->IsWindow()) {
      m_failures.push_back(AString::format(L"control %d: the question has no window", action.id));
      return std::nullopt;
    }
    const unsigned id = static_cast<unsigned>(action.id);
    AString error;
    switch (action.kind) {
    case ScriptedAction::Click: error = ControlDriver::click(*window, id); break;
    case ScriptedAction::Type: error = ControlDriver::type(*window, id, action.text); break;
    case ScriptedAction::Select: error = ControlDriver::select(*window, id, action.text); break;
    case ScriptedAction::SelectItems:
      error = ControlDriver::selectItems(*window, id, action.items);
      break;
    case ScriptedAction::DoubleClick:
      error = ControlDriver::doubleClick(*window, id, action.text);
      break;
    case ScriptedAction::Check: error = ControlDriver::check(*window, id, action.state); break;
    case ScriptedAction::CheckItem:
      error = ControlDriver::checkItem(*window, id, action.text, action.state);
      break;
    case ScriptedAction::SelectTab:
      error = ControlDriver::selectTab(*window, id, action.state);
      break;
    default: break;
    }
    // An empty text from the driver means the action was carried out.
    if (!error.isEmpty()) {
      m_failures.push_back(error);
      return std::nullopt;
    }
    // The action may have ended the dialog (a double click that chooses, say).
    if (!window->IsWindow()) return std::nullopt;
  }
  // A Value at the head stays queued for answerValue, and no failure is recorded.
  if (m_answers.empty() || m_answers.front().kind != ScriptedAction::Button) return std::nullopt;
  int next = m_answers.front().id;
  m_answers.pop_front();
  return next;
}

std::optional<AString> ScriptedAnswerSource::answerValue(const DialogQuestion& question) {
  keep(question);
  // Control actions are not run here: a Click at the head stays queued and the chooser gets no
  // value.
  if (m_answers.empty() || m_answers.front().kind != ScriptedAction::Value) return std::nullopt;
  AString value = m_answers.front().text;
  m_answers.pop_front();
  return value;
}
