// The update metadata comes from a server: its bytes are read as the
// metadata of a check, and when an update is found its installer download
// is completed with the same bytes and the installer started through a
// launcher that records only. Nothing may crash, and no installer outside
// the download folder is ever named.
//
// Input: the bytes of an update metadata file.
#include "updates/application/ScriptedDownloader.h"
#include "updates/application/ZUpdateManager.h"

#include "fuzz/support/FuzzEnvironment.h"
#include "platform/launcher/ProcessLauncher.h"

#include <QtCore/QDir>

#include <cstdlib>

namespace {

class RefusingLauncher final : public Platform::ProcessLauncher {
public:
    bool StartDetached(const QString& program, const QStringList&, QString& error) override
    {
        if (!program.startsWith(ZUpdateManager::GetDownloadFolder()) || program.contains(QLatin1String("..")))
            std::abort();
        error = QStringLiteral("not started");
        return false;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    static RefusingLauncher launcher;
    static Platform::ProcessLauncher* const previous = Platform::ProcessLauncher::Install(&launcher);
    (void)previous;

    const QByteArray metadata(reinterpret_cast<const char*>(data), static_cast<int>(size));
    UpdateTestSupport::ScriptedDownloader downloader;
    ZUpdateManager::Settings settings;
    settings.metadataUrl = QUrl(QStringLiteral("https://updates.example/updates.xml"));
    settings.applicationId = QStringLiteral("Kelvane");
    settings.platform = QStringLiteral("Linux");
    settings.installedVersion = {1, 0, 0, 0};
    ZUpdateManager manager(downloader, settings);
    downloader.files[settings.metadataUrl.toString()] = metadata;
    manager.CheckForUpdates();
    downloader.Finish();
    if (manager.GetState() == SoftwareUpdateState::UpdateAvailable) {
        downloader.files[manager.GetInstallerUrl().toString()] = metadata;
        manager.DownloadUpdate();
        downloader.Finish();
        manager.InstallUpdate(QStringLiteral("/tmp/run.kvw"));
    }
    return 0;
}
