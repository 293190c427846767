/// \file GridDialogKit.h
/// A user of the grid dialogs: each question (a dialog's idle turn or a message box) takes
/// the next step, which may act on the asking dialog (its grid through the grid driver)
/// before it names the button. Every question is kept.
#pragma once

#include "dialogs/ADialog.h"
#include "frame/AnswerSource.h"
#include "frame/CmdTarget.h"
#include "grid-kit/GridDriver.h"
#include "grid/AGrid.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class GridUser : public AnswerSource {
public:
  using Action = std::function<void(ADialog&)>;
  struct Step {
    Action act;
    std::optional<int> button;
    AString value;
  };
  /// Acts on the dialog, then presses `button`.
  GridUser& then(Action act, int button) {
    m_steps.push_back({std::move(act), button, AString()});
    return *this;
  }
  GridUser& press(int button) { return then(nullptr, button); }
  /// The answer to a message box (or a chooser's value).
  GridUser& answerBox(int button) { return press(button); }
  GridUser& value(const AString& text) {
    m_steps.push_back({nullptr, std::nullopt, text});
    return *this;
  }

  std::optional<int> answer(const DialogQuestion& q) override {
    m_questions.push_back(q);
    m_questions.back().dialog = nullptr;
    m_questions.back().window = nullptr;
    if (m_steps.empty()) return std::nullopt;
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    if (step.act) {
      auto* dialog = dynamic_cast<ADialog*>(const_cast<DialogAsker*>(q.dialog));
      if (dialog) step.act(*dialog);
      if (!dialog || !dialog->isWindowOpen()) return std::nullopt;
      // The idle pass a user's next click would follow: the button's update handler.
      if (step.button) {
        CCmdUI ui(static_cast<unsigned>(*step.button));
        if (dialog->OnCmdMsg(static_cast<unsigned>(*step.button), CN_UPDATE_COMMAND_UI, &ui) &&
            ui.m_bEnableChanged)
          dialog->enableControl(*step.button, ui.m_bEnabled);
      }
    }
    return step.button;
  }
  std::optional<AString> answerValue(const DialogQuestion& q) override {
    m_questions.push_back(q);
    if (m_steps.empty() || m_steps.front().button) return std::nullopt;
    AString v = m_steps.front().value;
    m_steps.pop_front();
    return v;
  }
  int remaining() const { return static_cast<int>(m_steps.size()); }
  const std::vector<DialogQuestion>& questions() const { return m_questions; }
  /// The message boxes asked, by string id.
  std::vector<unsigned> boxes() const {
    std::vector<unsigned> ids;
    for (const DialogQuestion& q : m_questions)
      if (q.kind == DialogQuestion::MessageBox) ids.push_back(q.id);
    return ids;
  }

private:
  std::deque<Step> m_steps;
  std::vector<DialogQuestion> m_questions;
};

/// The row whose cell in `col` reads `text`, or -1.
inline int rowOf(AGrid& grid, const AString& text, int col = 0, int from = 1) {
  for (int r = from; r <= grid.getRowCount(); ++r)
    if (grid.getCellString(r, col) == text) return r;
  return -1;
}

/// Clicks the cell, types the text and confirms it, as a user would.
inline bool typeInto(AGrid& grid, int row, int col, const AString& text) {
  GridDriver driver(grid);
  return driver.click(static_cast<unsigned long>(row), static_cast<unsigned long>(col)) &&
         driver.type(text) && driver.enter();
}
