#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "app/engine/IDataEngineLibraries.h"
#include "core/events/ZEvent.h"
#include "core/events/ZEventHandlerHost.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class DataEngineController;
class DoneFlag;
class ThreadDispatcher;
class UiThreadQueue;
class WinThreadWithMessageQueue;
class ZTimer;
struct ZTimerElapsedEventArgs;

// Joins the host to the back end: owns the back-end thread, brings up the
// data-engine controller and the request dispatcher there, passes every
// request text of the page to the dispatcher and every reply back to the
// page as a script, tells the host when the application may close, relays
// file activations to it, and tears the back end down in a fixed order.
// It belongs to the thread that made it (the UI thread), where its property
// and its events live.
class QuarvoSuiteDispatcher : public ZEventHandlerHost {
public:
    using LibrariesFactory = std::function<std::unique_ptr<IDataEngineLibraries>()>;

    static constexpr const char* kIsAllowedToCloseProperty = "IsAllowedToClose";

    // Raised on the UI thread with the name of a property that changed.
    ZEvent<QString, ZNullTypelist> PropertyChanged;
    // Raised on the UI thread with the files of an activation.
    ZEvent<QStringList, ZNullTypelist> FileActivated;

    explicit QuarvoSuiteDispatcher(LibrariesFactory libraries = {});
    // Shuts the back end down when it still runs.
    ~QuarvoSuiteDispatcher() override;
    QuarvoSuiteDispatcher(const QuarvoSuiteDispatcher&) = delete;
    QuarvoSuiteDispatcher& operator=(const QuarvoSuiteDispatcher&) = delete;

    // Any thread but the back-end thread: runs the work there and returns
    // when it has run; answers whether it ran.
    bool PostWorkOnThread(std::function<void()> work);

    // Any thread: queues the request text for the dispatcher.
    void PostRequest(std::string requestText);

    // Any thread but the back-end thread; returns when the back-end thread
    // has ended. Does nothing when the back end is not running.
    void Shutdown();
    // The drain gave up on requests still in flight: their threads, the data
    // engine and the dispatcher were left as they were.
    bool DrainTimedOut() const { return m_drainTimedOut; }

    // UI thread. Goes from false to true once; storing the current value
    // again raises nothing.
    bool IsAllowedToClose() const { return m_isAllowedToClose; }
    void SetIsAllowedToClose(bool allowed);

    // Any thread: raises FileActivated on the UI thread once the work of
    // higher priority queued there has run.
    void OnFileActivated(const QStringList& files);

protected:
    // Starts the back-end thread once and queues its start item.
    void StartBackEnd(const QString& languageCode);

private:
    void OnStartThread();
    void ForwardRequest(std::string& requestText);
    void SendReplyToPage(HandlerArgs reply);
    void OnBeginShutdown();
    void OnRequestsDrained();
    void OnShutdownTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    void DestroyTimer();

    LibrariesFactory m_librariesFactory;
    std::unique_ptr<UiThreadQueue> m_uiQueue;
    bool m_isAllowedToClose = false;
    QString m_languageCode = QStringLiteral("en-US");
    std::mutex m_startLock;
    std::unique_ptr<WinThreadWithMessageQueue> m_backEnd;
    // Set by the back-end thread's last item.
    std::shared_ptr<DoneFlag> m_backEndStopped;
    // Back-end thread only.
    std::unique_ptr<ZTimer> m_shutdownTimer;
    std::unique_ptr<DataEngineController> m_controller;
    std::unique_ptr<ThreadDispatcher> m_requests;
    std::atomic<bool> m_drainTimedOut{false};
};
