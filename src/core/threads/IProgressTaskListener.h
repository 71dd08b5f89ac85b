#pragma once

struct ProgressTask;

// Receives the progress of long operations; the spectrometer controller
// implements it and shows the progress on the page.
class IProgressTaskListener {
public:
    virtual ~IProgressTaskListener() = default;
    virtual void TaskStarted(const ProgressTask& task) = 0;
    virtual void TaskEnded(const ProgressTask& task) = 0;
    virtual void TaskProgress(const ProgressTask& task) = 0;
};
