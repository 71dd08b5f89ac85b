/*
 * Runs the two periodic polls: PollForConnections works only while sampling is off, PollForData
 * only while it is on. The data poll lets the interfaces read, collects the measurements, then
 * releases a triggered frame and ends it once its sensors are done. Both polls walk a copy of the
 * interface list under the main mutex and inside an InterfaceWalk. While a walk is open,
 * DeleteInterface merely queues, and the end of the outermost walk does the deleting.
 */
#include "hardware/manager/QuarvoHardware.h"

#include "core/threads/TickCount.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "updates/IFirmwareQueries.h"

namespace {

// Process-wide: a USB callback that re-enters the poll never runs it twice.
std::atomic<bool> g_connectionPollRunning{false};

constexpr int kResetCompletePoll = 3;
constexpr qint64 kWirelessResyncSeconds = 300;

bool IsWirelessSensorType(int type)
{
    return type >= 1024 && type <= 1279;
}

}  // namespace

void QuarvoHardware::PollForConnections()
{
    if (m_sampling || m_detectionPaused)
        return;
    // Setting and testing happen in one step. The flag is cleared on the last line, so a return
    // added after this point must clear it too, or no connection poll would run again in the
    // process.
    if (g_connectionPollRunning.exchange(true))
        return;
    // Counted up from 0, the third poll to get this far reaches kResetCompletePoll and raises
    // HardwareResetComplete; -1 then stops the count, so the event is not repeated.
    if (m_connectionPollCount >= 0)
        ++m_connectionPollCount;

    bool suspensionEnded = false;
    bool keepAlive = false;
    {
        std::lock_guard<std::mutex> lock(m_idleMutex);
        const std::int64_t now = GetTickCountMs();
        // This has to come before the keep-alive tick: once the timed suspension is cleared, with
        // m_idleSuspended still set, the tick returns false, so the poll that ends the suspension
        // sends no keep-alive.
        if (m_idleSuspended && m_timedSuspension && now > m_suspensionDeadlineMs)
            suspensionEnded = ClearTimedSuspension();
        keepAlive = RunKeepAliveTick(now);
    }
    // Raised outside the idle mutex, so that a subscriber may resume.
    if (suspensionEnded)
        AnnounceSuspensionEnded();
    if (keepAlive)
        SendKeepAlives();

    {
        std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
        // Declared after the lock and therefore destroyed before it, so queued interfaces are
        // deleted while the main mutex is still held.
        InterfaceWalk walk(*this);
        for (UsbDriverMgr* manager : UsbDriverMgr::Managers())
            manager->ScanForDevices(*this);
        if (m_serialPorts)
            m_serialPorts->Scan(*this);
        // Wireless devices connect before the firmware side looks at the
        // devices, so that it meets them in this same poll.
        ReconnectWirelessDevices();
        if (IFirmwareQueries* firmware = IFirmwareQueries::Installed())
            firmware->PollDevices(*this);
        // Polling one interface may remove another. The copy keeps the loop valid, and
        // IsRegistered skips those that have left m_interfaces meanwhile.
        const QVector<QuarvoInterface*> interfaces = m_interfaces;
        for (QuarvoInterface* interface : interfaces)
            if (IsRegistered(interface))
                interface->PollForConnections();
    }
    CheckWirelessTimeSync();
    if (m_connectionPollCount == kResetCompletePoll) {
        m_connectionPollCount = -1;
        HardwareResetComplete.Raise(*this);
    }
    g_connectionPollRunning = false;
}

void QuarvoHardware::CheckWirelessTimeSync()
{
    bool syncRunning = false;
    bool resyncDue = false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QuarvoInterface* interface : std::as_const(m_interfaces)) {
        // Wired interfaces are passed over; for the others two questions are gathered in one pass:
        // is a sync still running, and is one overdue?
        if (!IsWirelessSensorType(interface->GetType()))
            continue;
        if (interface->IsTimeSyncBusy())
            syncRunning = true;
        const QDateTime lastSync = interface->GetLastTimeSync();
        // An interface without a valid sync time does not ask for a resync. 300 seconds is not yet
        // overdue, 301 is.
        if (lastSync.isValid() && lastSync.secsTo(now) > kWirelessResyncSeconds)
            resyncDue = true;
    }
    // Completion is judged before a new resync starts, because ResyncWirelessTime sets the pending
    // flag again and the values gathered above would not cover it.
    if (m_timeSyncPending && !syncRunning) {
        m_timeSyncPending = false;
        Drosk::BLETimeSynceEventArgs completed;
        WirelessTimeSyncComplete.Raise(*this, completed);
    }
    if (resyncDue)
        ResyncWirelessTime();
}

bool QuarvoHardware::ResyncWirelessTime()
{
    // One overdue interface resyncs all wireless ones. The pending flag is set even if there are
    // none; the next check then finds nothing busy and raises the completion event.
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        if (IsWirelessSensorType(interface->GetType()))
            interface->SyncTime();
    m_timeSyncPending = true;
    return true;
}

void QuarvoHardware::PollForData()
{
    if (!m_sampling)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
    {
        // The inner block closes the walk before the measurements are collected, so interfaces
        // queued during the reading are deleted first, unless an outer walk is still open.
        InterfaceWalk walk(*this);
        // A shared copy: it costs nothing unless an interface changes the
        // list while it polls.
        const QVector<QuarvoInterface*> interfaces = m_interfaces;
        for (QuarvoInterface* interface : interfaces)
            if (IsRegistered(interface))
                interface->PollForData();
    }
    CollectAllMeasurements(m_pollMeasurements, m_pollSensors, m_pollChannelSensors);
    if (m_triggerState.triggered && !m_triggerState.triggerHandled)
        ReleaseFrame(m_pollMeasurements);
    // A separate test rather than an else: ReleaseFrame has just set triggerHandled, so a frame
    // can start and end within the same poll.
    if (m_triggerState.triggerHandled)
        EndFrameWhenComplete(m_pollMeasurements);
    if (!m_configurationId.isNull())
        ReportIdentifiedInterface(m_pollMeasurements);
}

void QuarvoHardware::RaiseFrameEvent(const std::vector<QuarvoMeasurement*>& measurements, bool started)
{
    if (m_triggerState.quietFrames)
        return;
    for (QuarvoMeasurement* measurement : measurements) {
        if (!measurement->IsEnabled())
            continue;
        Drosk::MeasurementEventArgs args(measurement);
        (started ? measurement->FrameStarted : measurement->FrameCompleted).Raise(*this, args);
    }
}

void QuarvoHardware::ReleaseFrame(const std::vector<QuarvoMeasurement*>& measurements)
{
    // Set before anything is raised, so a handler that gets back into the poll does not release
    // the frame twice. FrameStarted goes out ahead of the buffered samples, so listeners hear of
    // the start before the data.
    m_triggerState.triggerHandled = true;
    RaiseFrameEvent(measurements, true);
    for (QuarvoMeasurement* measurement : measurements)
        if (QuarvoMeasurementMacro* macro = measurement->GetMacro())
            macro->GetDeliveryBuffer().DeliverBufferedSamples();
}

void QuarvoHardware::EndFrameWhenComplete(const std::vector<QuarvoMeasurement*>& measurements)
{
    CollectAllSensors(m_pollSensors, m_pollChannelSensors);
    // Only connected, switched-on sensors hold the frame open. With two sensors done and a third
    // switched off, the frame ends; with no sensors at all it ends at once.
    for (const QuarvoSensor* sensor : m_pollSensors)
        if (sensor->IsConnected() && sensor->IsSwitchedOn() && !sensor->IsFrameDone())
            return;
    RaiseFrameEvent(measurements, false);
    FrameComplete.Raise(0);
    // A single frame leaves sampling stopped; otherwise stopping and starting again makes way for
    // the next frame.
    if (m_triggerState.singleFrame) {
        StopSampling(false, false);
        return;
    }
    // The frame mode must not take the manager's own restart for the user's.
    m_triggerState.restarting = true;
    StopSampling(false, false);
    StartSampling(false);
    m_triggerState.restarting = false;
}

void QuarvoHardware::ReportIdentifiedInterface(const std::vector<QuarvoMeasurement*>& measurements)
{
    for (QuarvoMeasurement* measurement : measurements) {
        if (measurement->GetUuid() != m_configurationId || !measurement->HasDeliveredData())
            continue;
        // The first matching measurement with data decides. Without a sensor the event still goes
        // out, carrying a null interface. m_configurationId is not cleared here, so the next poll
        // reports again while it is still set.
        const QuarvoSensor* sensor = measurement->GetSensor();
        Drosk::InterfaceEventArgs identified(sensor != nullptr ? sensor->GetInterface() : nullptr);
        InterfaceIdentified.Raise(*this, identified);
        return;
    }
}

// ---- Interfaces removed while a poll walks the list ----

QuarvoHardware::InterfaceWalk::InterfaceWalk(QuarvoHardware& hardware) : m_hardware(hardware)
{
    ++m_hardware.m_walkDepth;
}

QuarvoHardware::InterfaceWalk::~InterfaceWalk()
{
    // Walks can nest, for instance when a poll is re-entered; an inner one must not delete
    // interfaces the outer loop still points to.
    if (--m_hardware.m_walkDepth > 0)
        return;
    m_hardware.DeletePendingInterfaces();
}

void QuarvoHardware::DeletePendingInterfaces()
{
    // The member list is emptied before the loop, so anything queued during a deletion lands in a
    // fresh list and not in the one being walked.
    for (QuarvoInterface* interface : std::exchange(m_pendingDeletes, {}))
        DeleteInterface(interface);
}

void QuarvoHardware::DeleteInterface(QuarvoInterface* interface)
{
    if (interface == nullptr)
        return;
    // For a queued interface this and the next step run twice, once when it is queued and again
    // when the walk has ended, so both must tolerate repetition.
    if (m_digitalInterface)
        m_digitalInterface->ForgetInterfaceChannels(*interface);
    interface->ParkWantedSensors();
    // The object stays alive here because a loop further up the call stack may still be inside one
    // of its methods.
    if (m_walkDepth > 0) {
        m_pendingDeletes.append(interface);
        return;
    }
    UnlinkKeptFrom(*interface);
    delete interface;
}

