#include "hardware/manager/QuarvoHardware.h"

#include "hardware/wired/usb/USBToSerialDriver.h"

#include <QtCore/QDebug>
#include <QtXml/QDomDocument>

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "core/threads/TickCount.h"
#include "core/threads/ZTimer.h"
#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/bluetooth/transport/BLEDScanner.h"
#include "hardware/bluetooth/transport/WinBLEScanner.h"
#include "hardware/manager/HardwareIdleThread.h"
#include "hardware/manager/HardwareRepositoryLink.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/IDigitalHub.h"
#include "hardware/wired/WinBTScanner.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

namespace {

QuarvoHardware* g_hardwareInstance = nullptr;

constexpr int kConnectionPollMs = 1000;
constexpr int kDataPollMs = 50;
constexpr int kStartupCheckMs = 1000;

// Tells both Bluetooth LE scanners, when installed, what the suspension
// asks.
void ForEachBleScanner(void (IBLEScanner::*action)())
{
    for (IBLEScanner* scanner : {BLEScanners::Windows(), BLEScanners::Dongle()})
        if (scanner != nullptr)
            (scanner->*action)();
}

}  // namespace

QuarvoHardware::QuarvoHardware(bool noIdleThread) : m_noIdleThread(noIdleThread)
{
    if (const ISerialportManagerList::Maker& maker = ISerialportManagerList::InstalledMaker())
        m_serialPorts = maker();
    // The USB driver managers are process-wide; the manager that finds none
    // makes them and deletes them when it goes.
    m_ownsUsbDriverManagers = UsbDriverMgr::Managers().empty();
    UsbDriverMgrList::CreateManagers(false);
    if (!noIdleThread) {
        m_idleThread = std::make_unique<HardwareIdleThread>(*this);
        m_idleThread->start(QThread::InheritPriority);
    }
    StopSampling(false, false);
    // Sockets need no start-up on this platform.
    m_running = true;
}

QuarvoHardware::~QuarvoHardware()
{
    bool suspensionEnded = false;
    {
        std::lock_guard<std::mutex> idleLock(m_idleMutex);
        suspensionEnded = ClearTimedSuspension();
    }
    if (suspensionEnded)
        AnnounceSuspensionEnded();

    // The timers fire on this thread, which is the one destroying them, so
    // they go before the main mutex is taken: a timer's poll takes the mutex
    // inside the timer's raise, and the same order holds here.
    if (IsTimerMode() && m_connectionTimer) {
        StopCollectionTimers();
        SubscribeTimers(false);
        m_connectionTimer.reset();
        m_dataTimer.reset();
        m_startupTimer.reset();
    }
    std::unique_lock<std::recursive_mutex> mainLock(m_mainMutex);
    m_running = false;
    if (!IsTimerMode() && m_idleThread) {
        qDebug().noquote() << QStringLiteral("Killing Hardware Idle Thread");
        mainLock.unlock();
        {
            std::lock_guard<std::mutex> idleLock(m_idleMutex);
            m_idleThread->stopRequested = true;
        }
        m_wake.notify_all();
        // No time limit: the thread reads the manager until it has left.
        m_idleThread->wait();
        mainLock.lock();
        // The thread last touched its stop flag under the idle mutex.
        std::lock_guard<std::mutex> idleLock(m_idleMutex);
        m_idleThread.reset();
    }
    StopSampling(false, false);
    RemoveAllUnconnectedSensors();
    DeleteDigitalHub();
    // The custom-timer sensor goes while the manager is whole.
    m_digitalInterface.reset();
    TearDownInterfaces();
    ReleaseAllUsbDevices();
    for (QuarvoInterface* interface : std::as_const(m_detachedInterfaces)) {
        interface->ResetInterface();
        Drosk::InterfaceRemovedEventArgs removed(interface, 0);
        InterfaceRemoved.Raise(*this, removed);
        delete interface;
    }
    m_detachedInterfaces.clear();
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        delete interface;
    m_interfaces.clear();
    // The classic scanner's thread, started by the wireless discovery, stops
    // with the manager; the serial layer that made the scanner deletes it.
    if (WinBTScanner* classic = WinBTScanner::Instance())
        classic->Stop();
    // The sensors the tear-down kept for their data go with the manager.
    RemoveAllUnconnectedSensors();
    DeleteKeptSensorsAndAccessories();
    // Last, as they were made first; no interface holds a driver any more.
    // A manager made later makes them afresh and meets the devices again.
    if (m_ownsUsbDriverManagers)
        UsbDriverMgrList::DeleteManagers();
}

void QuarvoHardware::CreateInstance(bool noIdleThread)
{
    if (g_hardwareInstance != nullptr)
        return;
    g_hardwareInstance = new QuarvoHardware(noIdleThread);
    HardwareRepositoryLink::OnHardwareCreated(*g_hardwareInstance);
}

QuarvoHardware* QuarvoHardware::Instance()
{
    return g_hardwareInstance;
}

void QuarvoHardware::DestroyInstance()
{
    QuarvoHardware* hardware = g_hardwareInstance;
    if (hardware == nullptr)
        return;
    HardwareRepositoryLink::OnHardwareDestroying(*hardware);
    delete hardware;
    g_hardwareInstance = nullptr;
    WinBLEScanner::DestroyInstance();
    BLEDScanner::DestroyInstance();
}

bool QuarvoHardware::IsRunning()
{
    return g_hardwareInstance != nullptr && g_hardwareInstance->m_running;
}

// ---- Timer mode ----

void QuarvoHardware::StartCollectionTimers()
{
    if (!IsTimerMode())
        return;
    if (!m_connectionTimer) {
        m_connectionTimer = std::make_unique<ZTimer>(false);
        m_dataTimer = std::make_unique<ZTimer>(false);
        m_startupTimer = std::make_unique<ZTimer>(true);
        SubscribeTimers(true);
    }
    m_connectionTimer->QtTimer().setInterval(kConnectionPollMs);
    m_dataTimer->QtTimer().setInterval(kDataPollMs);
    m_startupTimer->QtTimer().setInterval(kStartupCheckMs);
    m_connectionTimer->Start();
    m_dataTimer->Start();
    m_startupTimer->Start();
}

void QuarvoHardware::StopCollectionTimers()
{
    if (!IsTimerMode() || !m_connectionTimer)
        return;
    m_connectionTimer->Stop();
    m_dataTimer->Stop();
    m_startupTimer->Stop();
}

bool QuarvoHardware::AreCollectionTimersActive() const
{
    if (!IsTimerMode() || !m_connectionTimer)
        return false;
    return m_connectionTimer->QtTimer().isActive() || m_dataTimer->QtTimer().isActive();
}

void QuarvoHardware::SubscribeTimers(bool subscribe)
{
    using Handler = ZTwoArgDelegate<QuarvoHardware, QuarvoHardware, ZTimer&, ZTimerElapsedEventArgs&>;
    SetSubscribed(m_connectionTimer->Elapsed, Handler(this, &QuarvoHardware::OnConnectionTimer), subscribe);
    SetSubscribed(m_dataTimer->Elapsed, Handler(this, &QuarvoHardware::OnDataTimer), subscribe);
    SetSubscribed(m_startupTimer->Elapsed, Handler(this, &QuarvoHardware::OnStartupTimer), subscribe);
}

void QuarvoHardware::OnConnectionTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    // One flag for both timers: a poll that runs the event loop starts no
    // other poll.
    if (m_timerCallbackBusy)
        return;
    m_timerCallbackBusy = true;
    PollForConnections();
    m_timerCallbackBusy = false;
}

void QuarvoHardware::OnDataTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    if (m_timerCallbackBusy)
        return;
    m_timerCallbackBusy = true;
    PollForData();
    m_timerCallbackBusy = false;
}

void QuarvoHardware::OnStartupTimer(ZTimer& timer, ZTimerElapsedEventArgs&)
{
    timer.Stop();
    MakeOnBoardInterfaceIfMissing();
}

// ---- The idle thread ----

void QuarvoHardware::RunIdleLoop(HardwareIdleThread& thread)
{
    // Waits on the wake condition, so that a stop ends any pause at once;
    // false once the stop was asked for.
    auto pause = [this, &thread](std::unique_lock<std::mutex>& lock, int milliseconds) {
        if (thread.stopRequested)
            return false;
        if (milliseconds < 0)
            m_wake.wait(lock);
        else
            m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds));
        return !thread.stopRequested;
    };
    {
        std::unique_lock<std::mutex> lock(m_idleMutex);
        pause(lock, 1000);
    }
    for (;;) {
        bool suspended = false;
        {
            std::lock_guard<std::mutex> lock(m_idleMutex);
            if (thread.stopRequested)
                break;
            suspended = m_idleSuspended;
        }
        if (suspended) {
            PollForConnections();
            std::unique_lock<std::mutex> lock(m_idleMutex);
            // Chosen after the poll: a poll that ended the timed suspension
            // leaves the thread waiting until it is woken.
            if (!pause(lock, m_timedSuspension ? kSuspendedKeepAliveMs : -1))
                break;
        } else if (m_sampling) {
            PollForData();
            std::unique_lock<std::mutex> lock(m_idleMutex);
            if (!pause(lock, 50))
                break;
        } else {
            PollForConnections();
            std::unique_lock<std::mutex> lock(m_idleMutex);
            if (!pause(lock, 1000))
                break;
        }
    }
    qDebug().noquote() << QStringLiteral("HardwareIdleThread::exiting run()");
}

// ---- Idle suspension ----

bool QuarvoHardware::ClearTimedSuspension()
{
    if (!m_timedSuspension)
        return false;
    m_timedSuspension = false;
    m_suspensionDeadlineMs = 0;
    return true;
}

void QuarvoHardware::AnnounceSuspensionEnded()
{
    IdleSuspendEnded.Raise(*this);
    if (IsTimerMode())
        StopCollectionTimers();
}

bool QuarvoHardware::RunKeepAliveTick(std::int64_t now)
{
    if (now < m_nextKeepAliveMs)
        return false;
    if (m_idleSuspended && !m_timedSuspension)
        return false;
    m_nextKeepAliveMs = now + (m_idleSuspended ? kSuspendedKeepAliveMs : kKeepAliveMs);
    return true;
}

void QuarvoHardware::SendKeepAlives()
{
    std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        interface->KeepAlive();
}

void QuarvoHardware::SuspendIdlePolling()
{
    {
        std::lock_guard<std::mutex> lock(m_idleMutex);
        if (m_idleSuspended)
            return;
    }
    StopSampling(false, false);
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        interface->OnSuspend();
    ForEachBleScanner(&IBLEScanner::Sleep);
    if (IsTimerMode() && m_connectionTimer) {
        m_connectionTimer->QtTimer().setInterval(kSuspendedKeepAliveMs);
        m_dataTimer->Stop();
    }
    bool keepAlive = false;
    {
        std::lock_guard<std::mutex> lock(m_idleMutex);
        m_idleSuspended = true;
        m_timedSuspension = true;
        const std::int64_t now = GetTickCountMs();
        m_suspensionDeadlineMs = now + kIdleSuspensionMs;
        m_nextKeepAliveMs = now;
        keepAlive = RunKeepAliveTick(now);
    }
    if (keepAlive)
        SendKeepAlives();
}

void QuarvoHardware::ResumeIdlePolling()
{
    {
        std::lock_guard<std::mutex> lock(m_idleMutex);
        if (!m_idleSuspended)
            return;
    }
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        interface->OnResume();
    ForEachBleScanner(&IBLEScanner::Resume);
    bool suspensionEnded = false;
    {
        std::lock_guard<std::mutex> lock(m_idleMutex);
        m_nextKeepAliveMs = GetTickCountMs() + kKeepAliveMs;
        suspensionEnded = ClearTimedSuspension();
        m_idleSuspended = false;
    }
    m_wake.notify_all();
    if (suspensionEnded)
        AnnounceSuspensionEnded();
    if (IsTimerMode() && m_connectionTimer) {
        m_connectionTimer->QtTimer().setInterval(kConnectionPollMs);
        m_connectionTimer->Start();
        m_dataTimer->Start();
    }
}

bool QuarvoHardware::IsIdleSuspended() const
{
    std::lock_guard<std::mutex> lock(m_idleMutex);
    return m_idleSuspended;
}

// ---- Detection pause ----

void QuarvoHardware::PauseDetection(bool paused, bool removeRestored)
{
    m_detectionPaused = paused;
    m_removeRestoredSensors = removeRestored;
}

void QuarvoHardware::SetRemoveRestoredSensors(bool remove)
{
    m_removeRestoredSensors = remove;
}

void QuarvoHardware::ResumeDetection()
{
    m_detectionPaused = false;
    m_removeRestoredSensors = false;
}
