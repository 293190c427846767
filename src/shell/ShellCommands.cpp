// The main frame's command queue, the command-UI answer and the main window's default tool.

#include "model/MessageIds.h"
#include "shell/ShellCommands.h"

#include <utility>

namespace {
// Built on the first call, like the two statics below, so a static initialiser in another source
// file can already post a command.
Arr<unsigned>& postedCommands() {
  static Arr<unsigned> commands;
  return commands;
}
CommandEnabledTest& enabledTest() {
  static CommandEnabledTest test;
  return test;
}
int& mainFrameDefault() {
  static int command = cmd::kModify;
  return command;
}
} // namespace

void postCommand(unsigned command) { postedCommands().append(command); }

const Arr<unsigned>& getPostedCommands() { return postedCommands(); }

// Copies the queue before clearing it, so a command posted while the caller works through the
// result waits for the next take.
Arr<unsigned> takePostedCommands() {
  Arr<unsigned> taken = postedCommands();
  postedCommands().clear();
  return taken;
}

bool isCommandEnabled(const MFCDoc* doc, int command) {
  const CommandEnabledTest& test = enabledTest();
  // Calling an empty std::function would throw, hence the check.
  return test ? test(doc, command) : true;
}

void setCommandEnabledTest(CommandEnabledTest test) { enabledTest() = std::move(test); }

int getMainFrameDefaultCommand() { return mainFrameDefault(); }

void setMainFrameDefaultCommand(int command) {
  mainFrameDefault() = command > 0 ? command : cmd::kModify;
}
