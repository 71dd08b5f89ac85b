#pragma once

#include "platform/dialogs/IFileDialogs.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

// Dialogs whose answers are given in advance: each dialog takes the next
// answer of the queue, "" once it is empty, and is recorded with what it was
// shown with. Safe to use from several threads.
class ScriptedFileDialogs final : public IFileDialogs {
public:
    std::string Show(const FileDialogRequest& request) override;

    void QueueAnswer(std::string path);
    // Every dialog shown so far, in order.
    std::vector<FileDialogRequest> Shown() const;

private:
    mutable std::mutex m_mutex;
    std::deque<std::string> m_answers;
    std::vector<FileDialogRequest> m_shown;
};

// Installs the dialogs for its lifetime, putting back the headless ones after.
class ScopedFileDialogs {
public:
    explicit ScopedFileDialogs(IFileDialogs& dialogs) { InstallFileDialogs(&dialogs); }
    ~ScopedFileDialogs() { InstallFileDialogs(nullptr); }
    ScopedFileDialogs(const ScopedFileDialogs&) = delete;
    ScopedFileDialogs& operator=(const ScopedFileDialogs&) = delete;
};

}  // namespace Platform
