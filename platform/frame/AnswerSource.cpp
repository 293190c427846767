// The program's one answer source and the scripted source of tests.

#include "frame/AnswerSource.h"

namespace {
AnswerSource* s_pAnswerSource = nullptr;
} // namespace

bool DialogQuestion::offers(int button) const {
  for (const DialogButton& b : buttons)
    if (b.id == button) return true;
  return false;
}

AString DialogQuestion::captionOf(int button) const {
  for (const DialogButton& b : buttons)
    if (b.id == button) return b.caption;
  return AString();
}

AnswerSource::~AnswerSource() = default;

AnswerSource* getAnswerSource() { return s_pAnswerSource; }

AnswerSource* setAnswerSource(AnswerSource* source) {
  AnswerSource* previous = s_pAnswerSource;
  s_pAnswerSource = source;
  return previous;
}

std::optional<int> ScriptedAnswerSource::answer(const DialogQuestion& question) {
  if (m_onQuestion) m_onQuestion(question);
  DialogQuestion kept = question;
  kept.dialog = nullptr;
  m_questions.push_back(std::move(kept));
  if (m_answers.empty()) return std::nullopt;
  int next = m_answers.front();
  m_answers.pop_front();
  return next;
}
