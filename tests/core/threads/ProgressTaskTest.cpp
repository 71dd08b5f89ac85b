#include <vector>

#include <gtest/gtest.h>

#include "core/threads/ProgressTask.h"

namespace {

class RecordingListener : public IProgressTaskListener {
public:
    struct Report {
        char kind;
        int steps, done;
        bool operator==(const Report&) const = default;
    };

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
