/// \file LogEditor.h
/// An editor for the tests of the editor stacks: it logs what reaches it (into
/// `g_editorLog`, as "name what") and answers each handler as the test tells it; and the
/// fixture part that the tests of the log editors share, whichever canvas they run on.
#pragma once

#include "canvas/Editor.h"

#include <algorithm>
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

/// The part of a log editors' fixture that does not depend on how its canvas is shown: on
/// `Base`, a fixture that shows a canvas as `m_canvas`, the log starts and ends empty, both
/// tool stacks are ended after each test, and mouse events go straight to the document's
/// tool stack.
template <class Base> class EditorLogTest : public Base {
protected:
  EditorLogTest() { g_editorLog.clear(); }
  ~EditorLogTest() override {
    getViewEditMgr()->abortEditors(nullptr);
    getDocEditMgr()->abortEditors(nullptr);
    g_editorLog.clear();
  }
  EditorResult down() { return mouse(MEK_LButtonDown); }
  /// A mouse event of `kind` at no particular point, handed to the document's tool stack.
  EditorResult mouse(int kind) {
    MouseEvent e;
    e.kind = kind;
    return getDocEditMgr()->processMouseEvent(this->m_canvas, &e);
  }
  bool logged(const std::string& line) const {
    return std::find(g_editorLog.begin(), g_editorLog.end(), line) != g_editorLog.end();
  }
};
