/// \file LogEditor.h
/// An editor for the tests of the editor stacks: it logs what reaches it (into
/// `g_editorLog`, as "name what") and answers each handler as the test tells it.
#pragma once

#include "canvas/Editor.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/// What the log editors heard, in order, and when they were deleted.
inline std::vector<std::string> g_editorLog;

/// An editor that logs what reaches it and answers as told.
class LogEditor : public Editor {
public:
  explicit LogEditor(std::string name) : m_name(std::move(name)) {}
  ~LogEditor() override { g_editorLog.push_back(m_name + " deleted"); }
  int statusPrompt() override { return 10019; }
  bool restartOnViewSwitch() override { return switchRestarts; }
  bool switchRestarts = true;
  EditorResult onMouseMove(MouseEvent*) override { return log("move"); }
  EditorResult onLButtonDown(MouseEvent* e) override {
    if (linkOnDown) {
      linkSubEditor(linkOnDown);
      linkOnDown = nullptr;
      return 0;
    }
    if (onDown) onDown();
    return log("down");
  }
  EditorResult onLButtonUp(MouseEvent*) override { return log("up"); }
  EditorResult onMButtonDown(MouseEvent*) override { return log("mdown"); }
  EditorResult onMetaKey(unsigned key, bool) override { return log("meta " + std::to_string(key)); }
  EditorResult onChildFinished(int code) override {
    g_editorLog.push_back(m_name + " child " + std::to_string(code));
    return childAnswer;
  }
  EditorResult onLoadEditor() override {
    g_editorLog.push_back(m_name + " load");
    if (onLoad) onLoad();
    return loadAnswer;
  }
  void onAbortEditor() override { g_editorLog.push_back(m_name + " abort"); }
  Editor* link(Editor* sub) {
    linkSubEditor(sub);
    return sub;
  }
  EditorResult log(const std::string& what) {
    g_editorLog.push_back(m_name + " " + what);
    auto it = answers.find(what);
    return it == answers.end() ? 0 : it->second;
  }

  std::string m_name;
  std::map<std::string, int> answers;
  int childAnswer = 0;
  int loadAnswer = 0;
  Editor* linkOnDown = nullptr;
  std::function<void()> onDown;
  std::function<void()> onLoad;
};
