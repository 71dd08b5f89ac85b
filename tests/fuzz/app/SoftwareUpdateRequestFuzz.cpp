// The params of a "ViewModelRequest" from outside, read as JSON, to the
// software-update view over the real update manager, whose downloader
// serves a feed that offers a newer release but never the installer. A
// download the request starts completes (the feed) or fails (the
// installer) before the next check. The request must end in one reply,
// {"ReturnValue": true}, or one request error, and the view stays the one
// the pushes go to.
#include "app/viewmodels/updates/UpdateManagerViewModel.h"
#include "fuzz/app/ViewModelFuzzSupport.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "updates/application/ScriptedDownloader.h"
#include "updates/application/ZUpdateManager.h"

#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

const QString kFeedUrl = QStringLiteral("https://updates.example/feed/updates.xml");

// One manager over the scripted downloader, installed as the process's for
// the rig's life.
struct UpdateRig {
    UpdateRig()
    {
        downloader.files[kFeedUrl] =
            QByteArrayLiteral("<Applications><Application id=\"kelvane\"><Update Platform=\"linux\" Revision=\"3.2\" "
                              "InstallerURL=\"https://updates.example/Setup.exe\" "
                              "MD5FileHash=\"00000000000000000000000000000000\"/></Application></Applications>");
        ZUpdateManager::Settings settings;
        settings.metadataUrl = QUrl(kFeedUrl);
        settings.applicationId = QStringLiteral("Kelvane");
        settings.platform = QStringLiteral("linux");
        settings.installedVersion = {3, 1, 0, 45};
        manager = std::make_unique<ZUpdateManager>(downloader, settings);
        ZUpdateManager::SetInstance(manager.get());
    }
    ~UpdateRig() { ZUpdateManager::SetInstance(nullptr); }
    UpdateRig(const UpdateRig&) = delete;
    UpdateRig& operator=(const UpdateRig&) = delete;

    // Completes whatever download the manager asked for since the last call.
    void FinishDownloads()
    {
        if (downloader.requests.size() > finished) {
            finished = downloader.requests.size();
            downloader.Finish();
        }
    }

    UpdateTestSupport::ScriptedDownloader downloader;
    std::unique_ptr<ZUpdateManager> manager;
    std::size_t finished = 0;
};

void CheckAnswer(const std::optional<JsonValue>& answer)
{
    if (answer && *answer != JsonValue(JsonObject{{"ReturnValue", true}}))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    JsonValue params;
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), params) != JsonReadError::None ||
        !params.IsObject())
        return 0;
    UpdateRig rig;
    {
        UpdateManagerViewModel view(QUuid::createUuid());
        // Once as the page starts, once after the manager found the release.
        for (int pass = 0; pass < 2; ++pass) {
            CheckAnswer(ViewModelFuzzSupport::AskViewModel(view, params.AsObject()));
            rig.FinishDownloads();
            if (UpdateManagerViewModel::Current() != &view)
                std::abort();
            CheckAnswer(ViewModelFuzzSupport::AskViewModel(view, {{"Function", 1}, {"IsAutoCheckForUpdates", false}}));
            rig.FinishDownloads();
        }
    }
    if (UpdateManagerViewModel::Current() != nullptr)
        std::abort();
    return 0;
}
