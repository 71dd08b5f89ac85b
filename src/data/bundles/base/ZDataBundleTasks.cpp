/*
 * Runs deferred work for the bundle in order of arrival, one task per timer tick. QueueTask
 * filters out repeated withdrawals, AppendTask stores the task and gets the timer going, and
 * RunNextTask carries out the task at the front and stops the timer once the queue is empty.
 */
#include "core/events/ZDelegate.h"
#include "core/threads/ZTimer.h"
#include "data/bundles/base/ZDataBundle.h"

#include <algorithm>
#include <utility>

namespace {

using TaskTimerDelegate = ZTwoArgDelegate<ZDataBundle, ZDataBundle, ZTimer&, ZTimerElapsedEventArgs&>;

}  // namespace

void ZDataBundle::QueueTask(int kind, std::unique_ptr<ZUpdateAlignedDataAttributeTaskArgs> args)
{
    // Repeated withdrawals of one selection reach the kind once.
    if (kind == SelectionWithdrawnTask && args != nullptr &&
        std::any_of(m_tasks.begin(), m_tasks.end(), [&args](const Task& task) {
            return task.kind == SelectionWithdrawnTask && task.args != nullptr && task.args->SameTaskAs(*args);
        }))
        return;
    AppendTask(kind, std::move(args));
}

void ZDataBundle::AppendTask(int kind, std::unique_ptr<ZUpdateAlignedDataAttributeTaskArgs> args)
{
    m_tasks.push_back(Task{kind, std::move(args)});
    StartTaskTimer();
}

void ZDataBundle::RunNextTask()
{
    if (m_tasks.empty())
        return;
    // Taken off the queue before any handler runs, so a handler that queues more work does not
    // disturb this task. The local owns the args, which keeps the event alive until the method
    // returns.
    const Task task = std::move(m_tasks.front());
    m_tasks.pop_front();
    if (task.args != nullptr && task.args->event != nullptr) {
        ZData::ZSelectionEventArgs& event = *task.args->event;
        const int action = task.args->action;
        // The static cast for Updated rests on the queuing side: a task with that action has to
        // carry ZSelectionUpdatedEventArgs.
        if (task.kind == SelectionTask) {
            if (action == ZUpdateAlignedDataAttributeTaskArgs::Added)
                HandleSelectionAdded(event);
            else if (action == ZUpdateAlignedDataAttributeTaskArgs::Updated)
                HandleSelectionUpdated(static_cast<ZData::ZSelectionUpdatedEventArgs&>(event));
            else if (action == ZUpdateAlignedDataAttributeTaskArgs::Activated)
                HandleSelectionActivated(event);
        } else if (task.kind == SelectionWithdrawnTask) {
            if (action == ZUpdateAlignedDataAttributeTaskArgs::Deactivated)
                HandleSelectionDeactivated(event);
            else if (action == ZUpdateAlignedDataAttributeTaskArgs::Removed)
                HandleSelectionRemoved(event);
        }
    }
    if (task.kind == InterpolationDisposalTask)
        DisposeInterpolationController();
    // Checked after the handlers, since they may have queued further tasks that still need the
    // timer.
    if (m_tasks.empty())
        m_taskTimer->Stop();
}

bool ZDataBundle::IsTaskTimerActive() const
{
    return m_taskTimer->QtTimer().isActive();
}

void ZDataBundle::StartTaskTimer()
{
    m_taskTimer->Elapsed.AddHandler(TaskTimerDelegate(this, &ZDataBundle::OnTaskTimer));
    if (!IsTaskTimerActive())
        m_taskTimer->Start();
}

void ZDataBundle::OnTaskTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    RunNextTask();
}
