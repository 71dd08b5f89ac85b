#pragma once

#include <functional>

class WinThreadWithMessageQueue;

// Runs the work on the queue thread and returns when it has run. Answers
// whether it ran: false at once when there is no thread or it no longer
// takes work, and false when the thread let the item go unrun. Called on the
// queue thread itself, it runs the work in place rather than wait for itself.
bool PostAndWait(WinThreadWithMessageQueue* thread, std::function<void()> work);
