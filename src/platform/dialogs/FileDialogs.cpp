#include "platform/dialogs/IFileDialogs.h"

#include <atomic>

namespace Platform {

namespace {

// A headless run has no one to choose a file: every dialog is cancelled.
class HeadlessFileDialogs final : public IFileDialogs {
public:
    std::string Show(const FileDialogRequest&) override { return std::string(); }
};

HeadlessFileDialogs g_headlessFileDialogs;
std::atomic<IFileDialogs*> g_installedFileDialogs{nullptr};

}  // namespace

IFileDialogs& CurrentFileDialogs()
{
    IFileDialogs* installed = g_installedFileDialogs.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : g_headlessFileDialogs;
}

void InstallFileDialogs(IFileDialogs* dialogs)
{
    g_installedFileDialogs.store(dialogs, std::memory_order_release);
}

}  // namespace Platform
