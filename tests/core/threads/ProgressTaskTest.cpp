/*
 * Checks what ProgressTask reports to its listener and how a cancel request reaches the running
 * operation. The listener and the cancel request are set through static calls, not on a task, so
 * the order of those calls and of creating a task matters.
 */
#include <vector>

#include <gtest/gtest.h>

#include "core/threads/ProgressCancelException.h"
#include "core/threads/ProgressTask.h"

namespace {

class RecordingListener : public IProgressTaskListener {
public:
    struct Report {
        char kind;
        int steps, done;
        bool operator==(const Report&) const = default;
    };

    // Registers itself for its own lifetime; the destructor clears the pointer before it can
    // dangle.
    RecordingListener() { ProgressTask::SetListener(this); }
    ~RecordingListener() override { ProgressTask::SetListener(nullptr); }

    void TaskStarted(const ProgressTask& task) override { m_reports.push_back({'B', task.steps, task.done}); }
    void TaskEnded(const ProgressTask& task) override { m_reports.push_back({'E', task.steps, task.done}); }
    void TaskProgress(const ProgressTask& task) override { m_reports.push_back({'S', task.steps, task.done}); }

    std::vector<Report> m_reports;
};

TEST(ProgressTask, ReportsBeginStepsAndEndToTheListener)
{
    RecordingListener listener;
    ProgressTask task(3);
    task.Begin();
    task.Step();
    task.Step();
    task.End();
    // A step is counted before it is reported, so the first 'S' already shows 1. Ending early
    // keeps the true count, 2 of 3.
    const std::vector<RecordingListener::Report> expected = {{'B', 3, 0}, {'S', 3, 1}, {'S', 3, 2}, {'E', 3, 2}};
    EXPECT_EQ(listener.m_reports, expected);
}

TEST(ProgressTask, WithoutListenerStepsStillCount)
{
    ProgressTask task(2);
    task.Begin();
    task.Step();
    task.End();
    EXPECT_EQ(task.done, 1);
    EXPECT_EQ(task.steps, 2);
}

}  // namespace

namespace {

TEST(ProgressTask, ACancelReachesTheOperationOnceThroughItsNextCall)
{
    RecordingListener listener;
    ProgressTask task(3);
    task.Begin();
    ProgressTask::Cancel();
    EXPECT_THROW(task.Step(), ProgressCancelException);
    // The cancelled step threw before it was counted.
    EXPECT_EQ(task.done, 0);
    // Used up by the throw: the operation may still end its task.
    EXPECT_NO_THROW(task.End());
    // Begin() delivers a pending cancel just as Step() does.
    ProgressTask::Cancel();
    EXPECT_THROW(task.Begin(), ProgressCancelException);
}

TEST(ProgressTask, ANewTaskStartsUncancelled)
{
    // Requested before the task exists: creating the task discards it. The test above cancels
    // after creation and gets the exception.
    ProgressTask::Cancel();
    ProgressTask task(1);
    EXPECT_NO_THROW(task.Begin());
    EXPECT_NO_THROW(task.Step());
    EXPECT_NO_THROW(task.End());
}

}  // namespace
