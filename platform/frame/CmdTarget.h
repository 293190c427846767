/// \file CmdTarget.h
/// Command targets and the command-state object: every object that handles commands keeps
/// its handlers as data, and a command is asked for its state before it runs.
#pragma once

#include "frame/FrameMessages.h"
#include "tarnel/AString.h"

#include <functional>
#include <map>

/// The state of one command (menu item, button) as its update handlers set it. A command
/// with no update handler but a command handler is enabled; one with neither is disabled.
class CCmdUI {
public:
  explicit CCmdUI(unsigned id = 0) : m_nID(id) {}
  virtual ~CCmdUI() = default;

  virtual void Enable(bool on = true) {
    m_bEnabled = on;
    m_bEnableChanged = true;
  }
  virtual void SetCheck(int check = 1) { m_nCheck = check; }
  virtual void SetText(const AString& text) { m_text = text; }

  unsigned m_nID;
  bool m_bEnabled = true;
  bool m_bEnableChanged = false;
  int m_nCheck = 0;
  AString m_text;
};

/// An object on a command route. Its handlers are data (the message map): a command handler
/// and an update handler per id, or per range of ids. OnCmdMsg answers a command (code
/// CN_COMMAND) or an update request (CN_UPDATE_COMMAND_UI, extra = the CCmdUI); a derived
/// target routes on to the next object when its own map has nothing.
class CCmdTarget {
public:
  using CommandHandler = std::function<void(unsigned id)>;
  using UpdateHandler = std::function<void(CCmdUI& ui)>;

  CCmdTarget() = default;
  virtual ~CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  virtual bool OnCmdMsg(unsigned id, int code, void* extra);

  /// Adds handlers for the ids first..last; either may be empty. A later entry for the same
  /// first id replaces the earlier one.
  void onCommandRange(unsigned first, unsigned last, CommandHandler command,
                      UpdateHandler update = {});
  void onCommand(unsigned id, CommandHandler command, UpdateHandler update = {}) {
    onCommandRange(id, id, std::move(command), std::move(update));
  }

  /// Removes the entry that starts at `first`; false when there is none.
  bool removeCommand(unsigned first) { return m_map.erase(first) > 0; }

  /// Adds a handler of a control's notification `code` (not 0: a click is a command).
  void onNotification(unsigned id, int code, std::function<void()> handler) {
    m_notifications[{id, code}] = std::move(handler);
  }

  /// Answers from this object's own map alone: true when it has an entry for the id.
  bool dispatchOwn(unsigned id, int code, void* extra);

private:
  struct Entry {
    unsigned last = 0;
    CommandHandler command;
    UpdateHandler update;
  };
  const Entry* find(unsigned id) const;

  std::map<unsigned, Entry> m_map; // by first id
  std::map<std::pair<unsigned, int>, std::function<void()>> m_notifications;
};

/// The framework's update-before-execute: asks the target for the command's state and runs
/// the command only when the state says enabled. A command that nothing on the route
/// handles is disabled. Returns whether the command ran.
bool routeCommandWithUpdate(CCmdTarget& target, unsigned id);
/// The command's state along the route: whether it is enabled (false when nothing handles it).
bool isCommandEnabledOnRoute(CCmdTarget& target, unsigned id, CCmdUI* ui = nullptr);
