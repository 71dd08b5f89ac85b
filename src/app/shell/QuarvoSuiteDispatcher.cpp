/*
 * Runs the back end on a thread with a message queue and links it to the page and the host.
 * StartBackEnd queues OnStartThread, which sets up the engine controller and the request
 * dispatcher; requests are then posted to that thread, and replies go out as scripts. Shutdown
 * posts the first of a chain of steps, OnBeginShutdown, OnRequestsDrained, OnShutdownTimer and
 * DestroyTimer, and waits for the last. m_startLock guards the starting, posting and stopping of
 * the thread.
 */
#include "app/shell/QuarvoSuiteDispatcher.h"

#include "app/bridge/IJavascriptSink.h"
#include "app/bridge/ThreadDispatcher.h"
#include "app/engine/DataEngineController.h"
#include "app/engine/DataEngineLibraries.h"
#include "app/engine/PostAndWait.h"
#include "app/engine/SupportedSensorInterfaceTypes.h"
#include "app/shell/UiThreadQueue.h"
#include "core/events/ZDelegate.h"
#include "core/files/ApplicationFolders.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "core/threads/ZCallback0.h"
#include "core/threads/ZCallback1VRef.h"
#include "core/threads/ZCallbackWithOutput1.h"
#include "core/threads/ZTimer.h"

#include <QtCore/QThread>
#include <QtCore/QtDebug>

namespace {

using ShutdownTimerDelegate =
    ZTwoArgDelegate<QuarvoSuiteDispatcher, QuarvoSuiteDispatcher, ZTimer&, ZTimerElapsedEventArgs&>;

}  // namespace

QuarvoSuiteDispatcher::QuarvoSuiteDispatcher(LibrariesFactory libraries)
    : m_librariesFactory(std::move(libraries)), m_uiQueue(std::make_unique<UiThreadQueue>())
{
    // An empty factory means the real engine libraries; a caller can pass its own to replace them.
    if (!m_librariesFactory)
        m_librariesFactory = [] { return std::make_unique<DataEngineLibraries>(); };
}

QuarvoSuiteDispatcher::~QuarvoSuiteDispatcher()
{
    Shutdown();
}

void QuarvoSuiteDispatcher::SetIsAllowedToClose(bool allowed)
{
    if (allowed == m_isAllowedToClose)
        return;
    m_isAllowedToClose = allowed;
    PropertyChanged.Raise(QString::fromLatin1(kIsAllowedToCloseProperty));
}

void QuarvoSuiteDispatcher::OnFileActivated(const QStringList& files)
{
    // Posted, not raised here, because the caller may be on another thread; files is captured by
    // value to outlive this call.
    m_uiQueue->Post([this, files] { FileActivated.Raise(files); }, Qt::LowEventPriority);
}

void QuarvoSuiteDispatcher::StartBackEnd(const QString& languageCode)
{
    {
        std::scoped_lock lock(m_startLock);
        // A second call while the thread exists changes nothing, and its language is ignored.
        if (!m_backEnd) {
            m_languageCode = languageCode;
            m_backEndStopped = std::make_shared<DoneFlag>();
            m_backEnd = std::make_unique<WinThreadWithMessageQueue>();
            m_backEnd->GetQueue()->Start(QThread::InheritPriority);
            // Queued while the lock is held, so PostRequest cannot get a request in ahead of the
            // start item.
            m_backEnd->PostWork(ZCallback(std::make_unique<ZCallback0<QuarvoSuiteDispatcher, QuarvoSuiteDispatcher>>(
                this, &QuarvoSuiteDispatcher::OnStartThread)));
        }
    }
}

bool QuarvoSuiteDispatcher::PostWorkOnThread(std::function<void()> work)
{
    return PostAndWait(m_backEnd.get(), std::move(work));
}

void QuarvoSuiteDispatcher::PostRequest(std::string requestText)
{
    std::scoped_lock lock(m_startLock);
    // Before the start and after the shutdown a request is dropped without a reply.
    if (!m_backEnd)
        return;
    using Forwarding = ZCallback1VRef<QuarvoSuiteDispatcher, QuarvoSuiteDispatcher, std::string>;
    m_backEnd->PostWork(
        ZCallback(std::make_unique<Forwarding>(this, &QuarvoSuiteDispatcher::ForwardRequest, std::move(requestText))));
}

void QuarvoSuiteDispatcher::OnStartThread()
{
    // Subscribed now, so the drained notice, which comes from inside the
    // dispatcher's timer handler, only starts it.
    m_shutdownTimer = std::make_unique<ZTimer>(false);
    m_shutdownTimer->Elapsed.AddHandler(ShutdownTimerDelegate(this, &QuarvoSuiteDispatcher::OnShutdownTimer));
    // A controller that already exists is used but not owned: m_controller stays null, and the
    // shutdown then leaves that controller running. The dispatcher below is likewise made only
    // when there is none.
    if (DataEngineController::Instance() == nullptr) {
        m_controller = std::make_unique<DataEngineController>(m_librariesFactory());
        m_controller->Initialize(m_languageCode);
    }
    if (ThreadDispatcher::Instance() == nullptr) {
        m_requests = std::make_unique<ThreadDispatcher>();
        ThreadDispatcher::SetInstance(m_requests.get());
    }
    if (ThreadDispatcher* requests = ThreadDispatcher::Instance()) {
        using Reply = ZCallbackWithOutput1<QuarvoSuiteDispatcher, QuarvoSuiteDispatcher, HandlerArgs>;
        // Set on a dispatcher made elsewhere too, so its replies also come to this object.
        requests->SetReplyCallback(
            HandlerCallback(std::make_unique<Reply>(this, &QuarvoSuiteDispatcher::SendReplyToPage)));
    }
    DataEngineController::PostWorkOnDataEngineThread(
        [] { DataEngineController::SetSupportedSensorInterfaceTypes(SupportedSensorInterfaceTypes::Second); });
}

void QuarvoSuiteDispatcher::ForwardRequest(std::string& requestText)
{
    if (ThreadDispatcher* requests = ThreadDispatcher::Instance())
        requests->_DispatchRequest(requestText);
}

void QuarvoSuiteDispatcher::SendReplyToPage(HandlerArgs reply)
{
    IJavascriptSink::ExecuteJavascript(IJavascriptSink::BuildReplyScript(reply.replyText));
}

void QuarvoSuiteDispatcher::Shutdown()
{
    // Held until the thread has ended, so a PostRequest made meanwhile blocks and then finds no
    // back end. A second call, such as the destructor's after an explicit Shutdown, returns at the
    // check below.
    std::scoped_lock lock(m_startLock);
    if (!m_backEnd)
        return;
    m_backEnd->PostWork(ZCallback(std::make_unique<ZCallback0<QuarvoSuiteDispatcher, QuarvoSuiteDispatcher>>(
        this, &QuarvoSuiteDispatcher::OnBeginShutdown)));
    // The flag says that the last item has run; the wait on the thread covers the time until it
    // has really ended. Only then may the queue object be freed.
    m_backEndStopped->Wait();
    m_backEnd->GetQueue()->GetThread()->wait();
    m_backEnd.reset();
    // The log's last line of a clean shut-down.
    qInfo("QuarvoSuiteDispatcher::Shutdown: the back end has stopped");
}

void QuarvoSuiteDispatcher::OnBeginShutdown()
{
    SetRemoveStorageFilesOnClose(true);
    ThreadDispatcher* requests = ThreadDispatcher::Instance();
    if (requests == nullptr) {
        // Without a dispatcher there is nothing to drain, so the chain goes straight to its next
        // step.
        OnRequestsDrained();
        return;
    }
    requests->BeginShutdown(ZCallback(std::make_unique<ZCallback0<QuarvoSuiteDispatcher, QuarvoSuiteDispatcher>>(
        this, &QuarvoSuiteDispatcher::OnRequestsDrained)));
}

void QuarvoSuiteDispatcher::OnRequestsDrained()
{
    // The rest runs from this object's own tick, not inside the
    // dispatcher's timer handler.
    m_shutdownTimer->QtTimer().setInterval(1);
    m_shutdownTimer->Start();
}

void QuarvoSuiteDispatcher::OnShutdownTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    // Stopped and unsubscribed first, so the steps below run for one tick only.
    m_shutdownTimer->Stop();
    m_shutdownTimer->Elapsed.RemoveHandler(ShutdownTimerDelegate(this, &QuarvoSuiteDispatcher::OnShutdownTimer));
    ThreadDispatcher* requests = ThreadDispatcher::Instance();
    if (requests != nullptr && requests->DrainTimedOut()) {
        // Some handler still runs: nothing it may use is stopped or freed;
        // the host leaves the process as it is.
        m_drainTimedOut = true;
        // release gives up ownership without destroying. If the pointers were kept, this object's
        // destructor would free what the running handlers still use.
        static_cast<void>(m_controller.release());
        static_cast<void>(m_requests.release());
    } else {
        if (m_controller) {
            // The engine's thread is stopped before its controller is freed, and both come before
            // the dispatcher goes.
            m_controller->StopDataEngineThread();
            m_controller.reset();
            qInfo("QuarvoSuiteDispatcher::OnShutdownTimer: the data engine is shut down");
        }
        if (requests != nullptr && requests->RequestsInFlight() == 0) {
            // Cleared before the object is freed, so Instance never hands out a dangling pointer.
            ThreadDispatcher::SetInstance(nullptr);
            m_requests.reset();
        }
    }
    // The timer cannot be destroyed here, inside its own handler, so that is left to the item that
    // runs on quitting.
    m_backEnd->PostQuit(ZCallback(std::make_unique<ZCallback0<QuarvoSuiteDispatcher, QuarvoSuiteDispatcher>>(
        this, &QuarvoSuiteDispatcher::DestroyTimer)));
}

void QuarvoSuiteDispatcher::DestroyTimer()
{
    // Destroyed on the thread that made it, and before the flag lets Shutdown go on.
    m_shutdownTimer.reset();
    m_backEndStopped->Set();
}
