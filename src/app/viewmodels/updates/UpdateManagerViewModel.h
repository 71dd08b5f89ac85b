#pragma once

#include "app/viewmodels/ViewModelBase.h"
#include "core/support/VersionRecord.h"
#include "core/threads/ZTimer.h"
#include "updates/application/SoftwareUpdateState.h"

#include <QtCore/QString>

#include <functional>
#include <string>

class DownloadProgressEventArgs;
class ZUpdateManager;

// What the page is told of software updates in one "StateChanged".
struct SoftwareUpdateInfo {
    int state = SoftwareUpdateState::NoUpdate;
    VersionRecord updateRevision;
    VersionRecord currentRevision;
    bool updatesDisabled = false;

    // From the process's update manager, or the defaults without one; the
    // disabled flag from the application's "DisableSoftwareUpdates".
    static SoftwareUpdateInfo Gather(const ZUpdateManager* manager);
};

// The page's window onto software updates (view-model type 9, one at a
// time): it forwards the page's check, download, cancel and install
// commands to the process's update manager and pushes the manager's state
// and download progress. Without a manager it still answers every request
// and pushes one default state 1500 ms after its creation. The manager's
// events are handed to the data-engine thread, where the view model lives.
class UpdateManagerViewModel : public ViewModelBase {
public:
    static constexpr int kType = 9;
    static constexpr int kDefaultStateDelayMs = 1500;

    explicit UpdateManagerViewModel(const QUuid& id);
    ~UpdateManagerViewModel() override;

    // Codes 0 to 4, and any other with a log line; every code answers
    // {"ReturnValue": true}. A missing or non-numeric "Function", or code 1
    // without a boolean "IsAutoCheckForUpdates", raises
    // ViewModelRequestError.
    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override;
    // The workbook holds an empty element.
    void SaveToXml(QDomElement&) override {}
    void LoadFromXml(const QDomElement&) override {}

    // The process's current update view, null when none lives.
    static UpdateManagerViewModel* Current();

    // The update manager's events, on the thread that raises them.
    void OnUpdateStateChanged(ZUpdateManager* manager, SoftwareUpdateState::Enum state);
    void OnDownloadProgress(const DownloadProgressEventArgs& args);
    // The no-manager state push.
    void OnStateChangedTimerElapsed(ZTimer& timer, ZTimerElapsedEventArgs& args);

    bool IsAutoCheckForUpdates() const { return m_autoCheckForUpdates; }

    // "State:…,CurrentRevision:'…',UpdateRevision:'…',
    // AutoCheckForUpdatesComplete:…,DisableSoftwareUpdates:…".
    static std::string StateBody(const SoftwareUpdateInfo& info, bool autoCheckForUpdates);

private:
    // Runs the action on the data-engine thread, when this view model still
    // lives there; at once without that thread.
    void RunOnEngineThread(std::function<void(UpdateManagerViewModel&)> action);

    ZTimer m_stateTimer{true};
    bool m_autoCheckForUpdates = false;
    // The manager subscribed to, unhooked again at the end.
    ZUpdateManager* m_manager = nullptr;
};

// "%1.%2.%3.%4" in signed decimal.
QString RevisionToString(const VersionRecord& revision);
