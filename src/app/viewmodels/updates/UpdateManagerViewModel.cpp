/*
 * Passes the page's update commands to the process's update manager and turns the manager's events
 * into script text pushed to the page. Commands come in through HandleRequest and go straight to
 * the manager, whose answer arrives later as state and progress events. Those events are formatted
 * where they are raised, or carried as a copied snapshot, and then handed to the data-engine
 * thread by RunOnEngineThread. The posted work finds its view model again through the process-wide
 * current pointer and its id, so construction and destruction must keep that pointer right.
 */
#include "app/viewmodels/updates/UpdateManagerViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/DataEngineController.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "core/events/ZDelegate.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "core/threads/ZCallback.h"
#include "updates/application/UpdateDownloader.h"
#include "updates/application/ZUpdateManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The update request functions.
enum UpdateFunction {
    // Code 0 is accepted and answered without touching the manager or writing a log line, unlike
    // an unknown code.
    UpdateNoneFunction = 0,
    UpdateCheckFunction = 1,
    UpdateDownloadFunction = 2,
    UpdateCancelDownloadFunction = 3,
    UpdateInstallFunction = 4,
};

constexpr char kUpdateMethod[] = "UpdateManagerViewModel::HandleRequest";

using UpdateStateDelegate = ZTwoArgDelegate<UpdateManagerViewModel, UpdateManagerViewModel, ZUpdateManager*,
                                            SoftwareUpdateState::Enum>;
using UpdateProgressDelegate =
    ZOneArgDelegate<UpdateManagerViewModel, UpdateManagerViewModel, const DownloadProgressEventArgs&>;
using UpdateTimerDelegate =
    ZTwoArgDelegate<UpdateManagerViewModel, UpdateManagerViewModel, ZTimer&, ZTimerElapsedEventArgs&>;

// The pointer is atomic because work on the engine thread may read it while a view model is being
// created or destroyed elsewhere. The function-local static is set up on first use, whatever the
// order of other static objects.
std::atomic<UpdateManagerViewModel*>& CurrentUpdateViewModel()
{
    static std::atomic<UpdateManagerViewModel*> current{nullptr};
    return current;
}

}  // namespace

QString RevisionToString(const VersionRecord& revision)
{
    return QStringLiteral("%1.%2.%3.%4").arg(revision.major).arg(revision.minor).arg(revision.build).arg(revision.revision);
}

SoftwareUpdateInfo SoftwareUpdateInfo::Gather(const ZUpdateManager* manager)
{
    SoftwareUpdateInfo info;
    if (manager != nullptr) {
        info.state = manager->GetState();
        info.updateRevision = manager->GetAvailableVersion();
        info.currentRevision = manager->GetInstalledVersion();
    }
    const QCoreApplication* application = QCoreApplication::instance();
    // An application without this property yields an invalid QVariant, which reads as false, so
    // updates count as enabled unless the property is set.
    info.updatesDisabled =
        application != nullptr && application->property("DisableSoftwareUpdates").toBool();
    return info;
}

std::string UpdateManagerViewModel::StateBody(const SoftwareUpdateInfo& info, bool autoCheckForUpdates)
{
    return FormatEventBody("State:%1,CurrentRevision:'%2',UpdateRevision:'%3',AutoCheckForUpdatesComplete:%4,"
                           "DisableSoftwareUpdates:%5",
                           {info.state, RevisionToString(info.currentRevision), RevisionToString(info.updateRevision),
                            autoCheckForUpdates ? 1 : 0,
                            ScriptFragment{info.updatesDisabled ? "true" : "false"}});
}

UpdateManagerViewModel::UpdateManagerViewModel(const QUuid& id) : ViewModelBase(id, kType)
{
    m_manager = ZUpdateManager::Instance();
    // The timer is started only without a manager, as no event would otherwise tell the page a
    // first state.
    if (m_manager != nullptr) {
        m_manager->Progress.AddHandler(UpdateProgressDelegate(this, &UpdateManagerViewModel::OnDownloadProgress));
        m_manager->StateChanged.AddHandler(UpdateStateDelegate(this, &UpdateManagerViewModel::OnUpdateStateChanged));
    } else {
        m_stateTimer.Elapsed.AddHandler(UpdateTimerDelegate(this, &UpdateManagerViewModel::OnStateChangedTimerElapsed));
        m_stateTimer.QtTimer().setInterval(kDefaultStateDelayMs);
        m_stateTimer.Start();
    }
    // Stored last, so that Current() does not hand out an object whose constructor is still
    // running. A newer view model simply replaces an older one here.
    CurrentUpdateViewModel().store(this);
}

UpdateManagerViewModel::~UpdateManagerViewModel()
{
    // The pointer is cleared only if it still names this object, so a newer view model stays
    // current. The exchange overwrites its first argument when it fails, hence the local copy of
    // this.
    UpdateManagerViewModel* self = this;
    CurrentUpdateViewModel().compare_exchange_strong(self, nullptr);
    // The manager may have gone first at the process's end.
    if (m_manager != nullptr && m_manager == ZUpdateManager::Instance()) {
        // No delegate was kept from the constructor, so equal ones are built from the same object
        // and method to take the handlers off.
        m_manager->StateChanged.RemoveHandler(
            UpdateStateDelegate(this, &UpdateManagerViewModel::OnUpdateStateChanged));
        m_manager->Progress.RemoveHandler(UpdateProgressDelegate(this, &UpdateManagerViewModel::OnDownloadProgress));
    }
    m_manager = nullptr;
}

UpdateManagerViewModel* UpdateManagerViewModel::Current()
{
    return CurrentUpdateViewModel().load();
}

void UpdateManagerViewModel::HandleRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    const double number = RequiredParams::Number(params, kUpdateMethod, JsonKeys::Function);
    const std::optional<int> function = HandlerParams::TruncateToInt(number);
    // The flag is checked before anything changes.
    const bool isCheck = function == UpdateCheckFunction;
    const bool autoCheck = isCheck && RequiredParams::Flag(params, kUpdateMethod, JsonKeys::IsAutoCheckForUpdates);
    ZUpdateManager* manager = ZUpdateManager::Instance();
    // A number that fits no int becomes -1 and so reaches the default case, where the log line
    // shows the number as it was sent.
    switch (function.value_or(-1)) {
    case UpdateNoneFunction:
        break;
    case UpdateCheckFunction:
        // Stored before the check starts, so a state change raised by the check already reports
        // it. It stays in force for later state events until the next check request.
        m_autoCheckForUpdates = autoCheck;
        if (manager != nullptr)
            manager->CheckForUpdates();
        break;
    case UpdateDownloadFunction:
        if (manager != nullptr)
            manager->DownloadUpdate();
        break;
    case UpdateCancelDownloadFunction:
        if (manager != nullptr)
            manager->CancelDownload();
        break;
    case UpdateInstallFunction:
        // Installing stays the page's explicit request; the manager starts
        // the verified installer unelevated.
        if (manager != nullptr)
            manager->InstallUpdate(QString());
        break;
    default:
        qWarning().noquote() << "UpdateManagerViewModel::HandleRequest Undefined function"
                             << (function ? QString::number(*function) : QString::number(number));
        break;
    }
    reply.result = JsonObject{{JsonKeys::ReturnValue, true}};
}

// Without an engine thread the action runs at once on the calling thread. Otherwise it is queued,
// and the caller goes on before it has run.
void UpdateManagerViewModel::RunOnEngineThread(std::function<void(UpdateManagerViewModel&)> action)
{
    WinThreadWithMessageQueue* engine = DataEngineController::GetDataEngineThread();
    if (engine == nullptr) {
        action(*this);
        return;
    }
    // Run only if this view model still lives when the work comes up.
    std::function<void()> work = [id = GetID(), action = std::move(action)] {
        // The queued work holds the id and not this, since the object may be gone by then. A
        // different current view model has another id, and the action is dropped.
        UpdateManagerViewModel* current = Current();
        if (current != nullptr && current->GetID() == id)
            action(*current);
    };
    engine->PostWork(ZCallback(std::make_unique<ZCallbackLambda<std::function<void()>>>(std::move(work))));
}

void UpdateManagerViewModel::OnUpdateStateChanged(ZUpdateManager* manager, SoftwareUpdateState::Enum)
{
    // The manager's own state, read as it changes on the manager's thread.
    const SoftwareUpdateInfo info = SoftwareUpdateInfo::Gather(manager);
    // The snapshot is copied into the work, while the auto-check flag is read only when the work
    // runs, on the engine thread.
    RunOnEngineThread([info](UpdateManagerViewModel& view) {
        view.PushEvent("StateChanged", StateBody(info, view.m_autoCheckForUpdates));
    });
}

void UpdateManagerViewModel::OnDownloadProgress(const DownloadProgressEventArgs& args)
{
    // The text is built before posting because args is only a reference, which need not outlive
    // this call. With 512 of 2048 bytes the body reads "BytesReceived:512,BytesTotal:2048".
    const std::string body =
        FormatEventBody("BytesReceived:%1,BytesTotal:%2",
                        {static_cast<long long>(args.bytesReceived), static_cast<long long>(args.bytesTotal)});
    RunOnEngineThread([body](UpdateManagerViewModel& view) { view.PushEvent("DownloadProgress", body); });
}

void UpdateManagerViewModel::OnStateChangedTimerElapsed(ZTimer&, ZTimerElapsedEventArgs&)
{
    // Gathering from a null manager keeps the default state and revisions but still reads the
    // application's disabled flag.
    const std::string body = StateBody(SoftwareUpdateInfo::Gather(nullptr), m_autoCheckForUpdates);
    qDebug().noquote() << "UpdateManagerViewModel::OnStateChangedTimerElapsed" << QString::fromStdString(body);
    PushEvent("StateChanged", body);
}
