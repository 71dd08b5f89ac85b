#pragma once

#include <QtCore/QMutex>
#include <QtCore/QSemaphore>

#include <vector>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "updates/QuarvoFirmwareManager.h"

// Subscribes to the manager's events and keeps what they carried; answers
// the requests and drops with the test's choice. Thread-safe, as the status
// event comes from the manager's step thread.
class StatusRecorder final : public ZEventHandlerHost {
public:
    explicit StatusRecorder(QuarvoFirmwareManager& manager, bool subscribeRequests = false) : m_manager(manager)
    {
        manager.StatusEvent.AddHandler(StatusDelegate(this, &StatusRecorder::OnStatus));
        if (subscribeRequests)
            manager.RequestEvent.AddHandler(RequestDelegate(this, &StatusRecorder::OnRequest));
    }

    std::vector<QuarvoFirmwareUpgradeStatusEventArgs> Statuses() const
    {
        QMutexLocker lock(&m_mutex);
        return m_statuses;
    }
    std::vector<QuarvoFirmwareUpgradeRequestEventArgs> Requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

    bool acceptRequests = false;
    bool dropOnNotice = false;
    bool dropOnProgress = false;
    // Released at every status event.
    QSemaphore raised;

private:
    using StatusDelegate = ZOneArgDelegate<StatusRecorder, StatusRecorder, QuarvoFirmwareUpgradeStatusEventArgs&>;
    using RequestDelegate = ZOneArgDelegate<StatusRecorder, StatusRecorder, QuarvoFirmwareUpgradeRequestEventArgs&>;

    void OnStatus(QuarvoFirmwareUpgradeStatusEventArgs& args)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_statuses.push_back(args);
        }
        if ((dropOnNotice && args.progress == -1) || (dropOnProgress && args.progress >= 0 && !args.finished))
            args.dropRequested = true;
        raised.release();
    }
    void OnRequest(QuarvoFirmwareUpgradeRequestEventArgs& args)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_requests.push_back(args);
        }
        args.accepted = acceptRequests;
    }

    QuarvoFirmwareManager& m_manager;
    mutable QMutex m_mutex;
    std::vector<QuarvoFirmwareUpgradeStatusEventArgs> m_statuses;
    std::vector<QuarvoFirmwareUpgradeRequestEventArgs> m_requests;
};
