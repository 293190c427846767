// The one queue of the user-interface thread.

#include "frame/MessageQueue.h"

#include "frame/Wnd.h"

#include <deque>
#include <mutex>

namespace {
// Never destroyed, like the windows, so that a window closing at exit finds it.
std::deque<QueuedMessage>& queue() {
  static auto* messages = new std::deque<QueuedMessage>;
  return *messages;
}
// Messages posted from other threads, moved into the queue by the user-interface thread.
std::mutex& inboxLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
// Touched only with inboxLock held. The main queue has no lock, because it belongs to the
// user-interface thread alone.
std::deque<QueuedMessage>& inbox() {
  static auto* messages = new std::deque<QueuedMessage>;
  return *messages;
}
// Appends the inbox in posting order behind what is already queued. The functions that read the
// queue call this first, so messages from workers are seen by counts and searches as well as by
// the pump.
void takeInbox() {
  std::lock_guard<std::mutex> guard(inboxLock());
  auto& in = inbox();
  if (in.empty()) return;
  auto& q = queue();
  q.insert(q.end(), in.begin(), in.end());
  in.clear();
}
// PumpMessages removes WM_QUIT from the queue when it takes it; this flag and the code keep the
// quit visible until resetMessageQueue clears them.
bool s_quitPending = false;
int s_quitCode = 0;
} // namespace

bool PostMessage(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (!CWnd::FromHandle(hwnd)) return false;
  queue().push_back(QueuedMessage{hwnd, message, wParam, lParam});
  return true;
}

void PostMessageFromAnyThread(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam) {
  // The handle is not looked up here, since windows belong to the user-interface thread;
  // PeekMessage checks it when the message is taken.
  std::lock_guard<std::mutex> guard(inboxLock());
  inbox().push_back(QueuedMessage{hwnd, message, wParam, lParam});
}

LRESULT SendMessage(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandle(hwnd);
  return wnd ? wnd->WindowProc(message, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode) {
  // Waits its turn behind earlier messages. It has no window, so PeekMessage must test for WM_QUIT
  // before it drops messages without a live one.
  queue().push_back(QueuedMessage{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

bool PeekMessage(QueuedMessage& message) {
  takeInbox();
  auto& q = queue();
  while (!q.empty()) {
    message = q.front();
    q.pop_front();
    if (message.message == WM_QUIT || CWnd::FromHandle(message.hwnd)) return true;
    // The window was closed after the message was posted: it is dropped.
  }
  return false;
}

LRESULT DispatchMessage(const QueuedMessage& message) {
  return SendMessage(message.hwnd, message.message, message.wParam, message.lParam);
}

bool isMessagePending() {
  takeInbox();
  // A quit already taken counts as pending although the queue may be empty; this ends the idle
  // passes in CWinApp::Run.
  return !queue().empty() || s_quitPending;
}

std::size_t pendingMessageCount() {
  takeInbox();
  return queue().size();
}

int PumpMessages() {
  int run = 0;
  QueuedMessage m;
  // The flag is tested before the queue, so nothing runs after a quit, even one taken by a nested
  // pump. With A, WM_QUIT, B queued, A runs, the answer is 1 and B stays queued.
  while (!s_quitPending && PeekMessage(m)) {
    if (m.message == WM_QUIT) {
      s_quitPending = true;
      s_quitCode = static_cast<int>(m.wParam);
      break;
    }
    DispatchMessage(m);
    ++run;
  }
  return run;
}

bool isQuitPending(int* exitCode) {
  if (exitCode) *exitCode = s_quitCode;
  return s_quitPending;
}

std::vector<QueuedMessage> takeMessages(const std::function<bool(const QueuedMessage&)>& match) {
  std::vector<QueuedMessage> taken;
  takeInbox();
  auto& q = queue();
  for (auto it = q.begin(); it != q.end();) {
    // The predicate runs in the middle of the walk, so it must not post or pump: changing the
    // deque would invalidate the iterator.
    if (match(*it)) {
      taken.push_back(*it);
      it = q.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

std::vector<QueuedMessage> pendingMessages() {
  takeInbox();
  return {queue().begin(), queue().end()};
}

std::size_t countMessages(const std::function<bool(const QueuedMessage&)>& match) {
  takeInbox();
  std::size_t n = 0;
  for (const QueuedMessage& m : queue()) n += match(m) ? 1 : 0;
  return n;
}

void resetMessageQueue() {
  {
    std::lock_guard<std::mutex> guard(inboxLock());
    inbox().clear();
  }
  queue().clear();
  s_quitPending = false;
  s_quitCode = 0;
}
