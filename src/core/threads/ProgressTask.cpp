#include "core/threads/ProgressTask.h"

#include <atomic>

namespace {
// Registered on the controller's thread, read by the thread of the task.
std::atomic<IProgressTaskListener*> g_listener{nullptr};
}  // namespace

ProgressTask::ProgressTask(int plannedSteps) : steps(plannedSteps)
{
}

void ProgressTask::Begin() const
{
    if (IProgressTaskListener* listener = g_listener.load())
        listener->TaskStarted(*this);
}

void ProgressTask::End() const
{
    if (IProgressTaskListener* listener = g_listener.load())
        listener->TaskEnded(*this);
}

void ProgressTask::Step()
{
    ++done;
    if (IProgressTaskListener* listener = g_listener.load())
        listener->TaskProgress(*this);
}

void ProgressTask::SetListener(IProgressTaskListener* listener)
{
    g_listener.store(listener);
}
