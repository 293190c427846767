// Command maps and the update-before-execute route.

#include "frame/CmdTarget.h"

// Entries are keyed by their first id, so the one candidate is the nearest start at or below `id`.
// With an entry 100 to 110, id 107 matches and 111 gives null. An entry that starts inside a wider
// range hides the wider one for the ids that follow.
const CCmdTarget::Entry* CCmdTarget::find(unsigned id) const {
  auto it = m_map.upper_bound(id);
  if (it == m_map.begin()) return nullptr;
  --it;
  return id <= it->second.last ? &it->second : nullptr;
}

void CCmdTarget::onCommandRange(unsigned first, unsigned last, CommandHandler command,
                                UpdateHandler update) {
  // A reversed range shrinks to the single id `first`.
  m_map[first] = Entry{last < first ? first : last, std::move(command), std::move(update)};
}

bool CCmdTarget::dispatchOwn(unsigned id, int code, void* extra) {
  if (code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI) {
    auto it = m_notifications.find({id, code});
    if (it == m_notifications.end() || !it->second) return false;
    it->second();
    return true;
  }
  const Entry* e = find(id);
  if (!e) return false;
  if (code == CN_COMMAND) {
    if (!e->command) return false;
    e->command(id);
    return true;
  }
  if (code == CN_UPDATE_COMMAND_UI) {
    if (e->update) {
      // A null `extra` still counts as answered, so a caller can probe for a handler.
      if (extra) e->update(*static_cast<CCmdUI*>(extra));
      return true;
    }
    // A command handler without an update handler: the command is enabled.
    if (e->command) {
      if (extra) static_cast<CCmdUI*>(extra)->Enable(true);
      return true;
    }
  }
  return false;
}

bool CCmdTarget::OnCmdMsg(unsigned id, int code, void* extra) {
  return dispatchOwn(id, code, extra);
}

bool isCommandEnabledOnRoute(CCmdTarget& target, unsigned id, CCmdUI* ui) {
  CCmdUI local(id);
  CCmdUI& state = ui ? *ui : local;
  // A handler shared by a range tells its commands apart by this id.
  state.m_nID = id;
  if (!target.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state)) return false;
  return state.m_bEnabled;
}

bool routeCommandWithUpdate(CCmdTarget& target, unsigned id) {
  // The state is asked afresh for each run, so a disabled command never reaches its handler.
  if (!isCommandEnabledOnRoute(target, id)) return false;
  return target.OnCmdMsg(id, CN_COMMAND, nullptr);
}
