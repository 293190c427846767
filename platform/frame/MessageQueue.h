/// \file MessageQueue.h
/// The user-interface thread's message queue: post, send and the pump. A message posted
/// to a window that is closed before the pump reaches it is skipped.
#pragma once

#include "frame/FrameMessages.h"

#include <cstddef>
#include <functional>
#include <vector>

/// Queues a message for the window; false (and nothing queued) when the handle names no
/// live window.
bool PostMessage(HWND hwnd, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
/// Queues a message from any thread (a worker's progress report): it waits in an inbox of
/// its own, guarded by a lock, until the user-interface thread next looks at its queue, and
/// is dropped there when the window has closed meanwhile. Nothing else of the framework may
/// be called off the user-interface thread.
void PostMessageFromAnyThread(HWND hwnd, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
/// Runs the window's procedure at once; 0 when the handle names no live window.
LRESULT SendMessage(HWND hwnd, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
/// Queues WM_QUIT with the exit code; the message loop ends when it takes it.
void PostQuitMessage(int exitCode);

/// A message taken from the queue.
struct QueuedMessage {
  HWND hwnd = 0;
  unsigned message = WM_NULL;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

/// Takes the oldest message (true), or false when the queue is empty. WM_QUIT is taken like
/// any other; messages to closed windows are dropped on the way.
bool PeekMessage(QueuedMessage& message);
/// Hands a taken message to its window.
LRESULT DispatchMessage(const QueuedMessage& message);
/// Whether a message waits (WM_QUIT included).
bool isMessagePending();
std::size_t pendingMessageCount();
/// Runs every message now queued and every one posted meanwhile, until the queue is empty
/// or WM_QUIT is taken (put back so that the loop sees it); the number run.
int PumpMessages();
/// Whether WM_QUIT was taken by a pump and not yet taken by the loop; its exit code.
bool isQuitPending(int* exitCode = nullptr);
/// Takes off the queue, without running them, the messages `match` selects; oldest first.
std::vector<QueuedMessage> takeMessages(const std::function<bool(const QueuedMessage&)>& match);
/// The queued messages, oldest first, left in the queue.
std::vector<QueuedMessage> pendingMessages();
/// The number of queued messages `match` selects.
std::size_t countMessages(const std::function<bool(const QueuedMessage&)>& match);
/// Empties the queue and forgets a quit (tests start from a clean queue).
void resetMessageQueue();
