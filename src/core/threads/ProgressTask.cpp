#include "core/threads/ProgressTask.h"

#include <atomic>

#include "core/threads/ProgressCancelException.h"

namespace {
// Registered on the controller's thread, read by the thread of the task.
std::atomic<IProgressTaskListener*> g_listener{nullptr};
// Set by the thread that cancels, taken by the thread of the task.
std::atomic<bool> g_cancelRequested{false};

void ThrowWhenCancelled()
{
    if (g_cancelRequested.exchange(false))
        throw ProgressCancelException();
}
}  // namespace

ProgressTask::ProgressTask(int plannedSteps) : steps(plannedSteps)
{
    g_cancelRequested.store(false);
}

void ProgressTask::Cancel()
{
    g_cancelRequested.store(true);
}

void ProgressTask::Begin() const
{
    ThrowWhenCancelled();
    if (IProgressTaskListener* listener = g_listener.load())
        listener->TaskStarted(*this);
}

void ProgressTask::End() const
{
    ThrowWhenCancelled();
    if (IProgressTaskListener* listener = g_listener.load())
        listener->TaskEnded(*this);
}

void ProgressTask::Step()
{
    ThrowWhenCancelled();
    ++done;
    if (IProgressTaskListener* listener = g_listener.load())
        listener->TaskProgress(*this);
}

void ProgressTask::SetListener(IProgressTaskListener* listener)
{
    g_listener.store(listener);
}

void ProgressTask::WithdrawListener(IProgressTaskListener* listener)
{
    g_listener.compare_exchange_strong(listener, nullptr);
}

IProgressTaskListener* ProgressTask::GetListener()
{
    return g_listener.load();
}
