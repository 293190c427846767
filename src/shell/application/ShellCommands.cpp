// Posted work of the main frame and the command-UI answer along a document's route.

#include "shell/application/ShellCommands.h"
#include "model/MessageIds.h"

#include "frame/MessageQueue.h"
#include "frame/WinApp.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/document/MFCDoc.h"

namespace {
// The setter and getter at the end share this one static through the returned reference; it starts
// as Modify on the first call.
int& mainFrameDefault() {
  static int command = cmd::kModify;
  return command;
}
bool isPostedCall(const QueuedMessage& m) { return m.message == WM_QUEUED_FUNCTION; }
bool isPostedCommand(const QueuedMessage& m) {
  // A command is an ordinary posted call whose function is runPostedCommand, so the address in
  // wParam tells it from other calls.
  return isPostedCall(m) && m.wParam == reinterpret_cast<WPARAM>(&runPostedCommand);
}
// Meaningful only once isPostedCommand has accepted the message; for any other call lParam holds
// that function's argument.
unsigned commandOf(const QueuedMessage& m) { return static_cast<unsigned>(m.lParam); }
} // namespace

void postQueuedFunction(QueuedFunction function, void* argument) {
  CWnd* main = AfxGetMainWnd();
  if (!function || !main) return;
  main->PostMessage(WM_QUEUED_FUNCTION, reinterpret_cast<WPARAM>(function),
                    reinterpret_cast<LPARAM>(argument));
}

int runQueuedFunctions() {
  // The result is the growth of the frame's running count across the pump, so other messages
  // handled meanwhile do not add to it.
  const long before = MFCMainFrame::queuedFunctionsRun();
  PumpMessages();
  return static_cast<int>(MFCMainFrame::queuedFunctionsRun() - before);
}

int getQueuedFunctionCount() { return static_cast<int>(countMessages(isPostedCall)); }

void postCommand(unsigned command) {
  // The id itself travels as the pointer value, widened through uintptr_t. Nothing is allocated,
  // so takePostedCommands can drop the message without freeing an argument.
  postQueuedFunction(&runPostedCommand, reinterpret_cast<void*>(static_cast<uintptr_t>(command)));
}

Arr<unsigned> getPostedCommands() {
  Arr<unsigned> commands;
  for (const QueuedMessage& m : pendingMessages())
    if (isPostedCommand(m)) commands.append(commandOf(m));
  return commands;
}

Arr<unsigned> takePostedCommands() {
  Arr<unsigned> commands;
  for (const QueuedMessage& m : takeMessages(isPostedCommand)) commands.append(commandOf(m));
  return commands;
}

bool isCommandEnabled(const MFCDoc* doc, int command) {
  const unsigned id = static_cast<unsigned>(command);
  CCmdUI ui(id);
  // A step that answers ends the search even when its answer is disabled; the frame is asked only
  // if the document returns false.
  if (doc && const_cast<MFCDoc*>(doc)->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui))
    return ui.m_bEnabled;
  // The qualified call runs CWnd's own handling and bypasses any override in the frame class.
  if (MFCMainFrame* frame = MFCMainFrame::get())
    if (frame->CWnd::OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui)) return ui.m_bEnabled;
  if (CWinApp* app = AfxGetApp())
    if (app->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui)) return ui.m_bEnabled;
  return true;
}

int getMainFrameDefaultCommand() { return mainFrameDefault(); }

void setMainFrameDefaultCommand(int command) {
  mainFrameDefault() = command > 0 ? command : cmd::kModify;
}
