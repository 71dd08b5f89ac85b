/*
 * Connects to a heart rate device over Bluetooth LE and feeds its readings to the sensor on
 * channel 0 at a steady period. OnDataReceived keeps just the latest reading, the sampler thread
 * queues a copy of it each period, and PollForData decodes the queue into the sensor. Connection
 * changes are recorded as flags and announced by the next PollForConnections; a loss also leaves
 * an error for PollForData. PrepareSampling sets the period the sampler reads, so it comes before
 * StartSampling. A lost device waits in m_releasedDevice until it is handed back.
 */
#include "hardware/bluetooth/interfaces/StandardBLEInterface.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>
#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/threads/ZStopwatch.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/bluetooth/interfaces/HeartRateMeasurement.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "platform/clock/ClockWaits.h"

namespace {

// The manager's data read error; the report ends sampling.
constexpr int LostLinkErrorCode = 2;
constexpr int HeartRateSampleBytes = 2;

// A reading as the 2-byte sample the sensor's macros decode: its whole
// part's low 16 bits, little-endian.
void EncodeHeartRateSample(double reading, quint8* sample)
{
    // Readings come from 16-bit notifications, so the cast stays in range.
    const qint32 whole = static_cast<qint32>(reading);
    // A reading of 300 is 0x012C and becomes the bytes 2C 01.
    qToLittleEndian(static_cast<quint16>(whole), sample);
}

// Whole milliseconds of a period in seconds; 0, which queues nothing, for
// one that is no usable time.
int SamplePeriodMs(double seconds)
{
    const double milliseconds = seconds * 1000.0;
    // Written as a negated comparison so that NaN, which fails every comparison, is rejected along
    // with negative periods. The upper bound keeps the cast to int defined.
    if (!(milliseconds >= 0.0) || milliseconds > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(milliseconds);
}

}  // namespace

void BleIfaceSampleThread::RunThread()
{
    m_owner.RunSampler();
}

StandardBLEInterface::StandardBLEInterface(int type, InterfaceEnvironment environment)
    : QuarvoInterface(type, environment),
      m_nextRetryTick(IBLEDevice::NowMs())
{
    LoadInterfaceDatasheet(type);
    QDomElement element;
    Datasheets().GetInterfaceElement(type, element);
    // One id per Channel element, in document order, so the position in the list is the channel
    // number. An element without a readable SensorID counts as 0. The sensors themselves are built
    // by the first PollForConnections.
    m_sensorIds.clear();
    for (QDomElement channel = element.firstChildElement(QStringLiteral("Channel")); !channel.isNull();
         channel = channel.nextSiblingElement(QStringLiteral("Channel")))
        m_sensorIds.append(channel.attribute(QStringLiteral("SensorID")).toInt());
}

StandardBLEInterface::~StandardBLEInterface()
{
    qDebug().noquote() << "StandardBLEInterface destroyed";
    m_inUse = false;
    ResetInterface();
    // The sampler uses this object's queue, mutexes and clock fields, so it has to end before they
    // are destroyed.
    StopSamplerThread();
    if (IBLEDevice* device = m_device.exchange(nullptr))
        device->SetDriver(nullptr);
    // Looked at last: a loss callback that was already running when m_device was emptied may have
    // put the device here, and SetDriver above has waited for it to finish.
    if (IBLEDevice* released = m_releasedDevice.exchange(nullptr))
        HandBackDevice(released);
}

// ---- Connection ----

bool StandardBLEInterface::ConnectToHardware(const QString& address)
{
    // A device the link loss left behind goes back before another is taken.
    if (IBLEDevice* released = m_releasedDevice.exchange(nullptr))
        HandBackDevice(released);
    // An empty address is the request to disconnect: it turns the automatic retry off, gives the
    // current device back and returns false.
    m_autoReconnect = !address.isEmpty();
    if (IBLEDevice* previous = m_device.exchange(nullptr)) {
        previous->SetDriver(nullptr);
        if (address.isEmpty()) {
            previous->Disconnect();
            HandBackDevice(previous);
            m_disconnectedPending = true;
        }
    }
    if (address.isEmpty())
        return false;

    // The dongle's scanner is asked only when the Windows one does not know the address.
    IBLEDevice* found = BLEScanners::Windows()->FindDevice(address);
    if (found == nullptr)
        found = BLEScanners::Dongle()->FindDevice(address);
    if (found == nullptr) {
        qDebug().noquote() << QStringLiteral("StandardBLEInterface failed to find BLE device for ") + address;
        return false;
    }
    if (!found->Connect(ConnectTimeoutMs)) {
        qDebug().noquote() << QStringLiteral("StandardBLEInterface failed to connect to BLE device ") + address;
        HandBackDevice(found);
        return false;
    }
    // Stored before the device may report to us, so a loss right away
    // finds it.
    m_device = found;
    // The driver is set before notifications are switched on, so that the first reading already
    // has a receiver.
    found->SetDriver(this);
    found->EnableNotifications(HeartRateMeasurementCharacteristicId, true);
    qDebug().noquote() << QStringLiteral("StandardBLEInterface successfully connected to ") + address;
    // Remembered only after a successful connection; RetryConnection uses it to look for the
    // device again after a loss.
    m_address = address;
    m_connectedPending = true;
    m_disconnectedPending = false;
    return true;
}

bool StandardBLEInterface::IsConnected() const
{
    // Copied once, so the null test and the call see the same pointer even if a link loss clears
    // m_device in between.
    IBLEDevice* device = m_device;
    return device != nullptr && device->IsConnected();
}

void StandardBLEInterface::PollForConnections()
{
    // The order matters: sensors are built before the connection is announced, because
    // RaiseConnectionEvents reports just the channels that have one. Taking each flag with
    // exchange announces a change once.
    RetryConnection();
    BuildSensorsOnce();
    if (m_connectedPending.exchange(false))
        RaiseConnectionEvents(&Drosk::IDrosk::InterfaceConnected, &Drosk::IDrosk::SensorConnected);
    if (m_disconnectedPending.exchange(false)) {
        RaiseConnectionEvents(&Drosk::IDrosk::InterfaceDisconnected, &Drosk::IDrosk::SensorDisconnected);
        // Handed back after the events, so the device stays claimed while the handlers of the
        // disconnection run.
        if (IBLEDevice* released = m_releasedDevice.exchange(nullptr))
            HandBackDevice(released);
    }
}

void StandardBLEInterface::RetryConnection()
{
    if (!m_autoReconnect)
        return;
    const quint32 now = IBLEDevice::NowMs();
    // Not yet due while the retry tick lies at most one interval ahead; any
    // other difference means it has passed, however the count wrapped.
    if (m_nextRetryTick - now <= RetryIntervalMs)
        return;
    // Moved on before the connection is looked at, so a connected device or a missing address also
    // costs one check per interval rather than one per poll.
    m_nextRetryTick = now + RetryIntervalMs;
    IBLEDevice* device = m_device;
    if ((device != nullptr && device->IsConnected()) || m_address.isEmpty())
        return;
    for (IBLEScanner* scanner : {BLEScanners::Dongle(), BLEScanners::Windows()}) {
        // A connection is attempted only when a scanner knows the address at this moment;
        // otherwise the next interval looks again.
        if (IBLEDevice* known = scanner->FindDevice(m_address)) {
            known->claimed = false;
            ConnectToHardware(m_address);
            return;
        }
    }
}

void StandardBLEInterface::BuildSensorsOnce()
{
    if (m_sensorIds.isEmpty())
        return;
    for (int channel = 0; channel < m_sensorIds.size(); ++channel) {
        bool cancelled = false;
        ReadSensorDatasheet(channel, m_sensorIds[channel], cancelled, false, false);
    }
    // The emptied list is what makes later calls return at once, so each sensor is built a single
    // time.
    m_sensorIds.clear();
}

void StandardBLEInterface::RaiseConnectionEvents(
    ZEvent<Drosk::IDrosk&, Drosk::InterfaceEventArgs&> Drosk::IDrosk::*interfaceEvent,
    ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&> Drosk::IDrosk::*sensorEvent)
{
    // The two member pointers choose between the connected and the disconnected pair of events.
    // The interface is announced first, then each channel's sensor; without hardware nothing is
    // raised, and the caller's flag is already spent.
    Drosk::IDrosk* hardware = Hardware();
    if (hardware == nullptr)
        return;
    Drosk::InterfaceEventArgs interfaceArgs(this);
    (hardware->*interfaceEvent).Raise(*hardware, interfaceArgs);
    for (QuarvoInterfaceChannel* channel : GetChannelList()) {
        QuarvoSensor* sensor = channel != nullptr ? channel->GetSensor() : nullptr;
        if (sensor == nullptr)
            continue;
        Drosk::SensorEventArgs sensorArgs(sensor);
        (hardware->*sensorEvent).Raise(*hardware, sensorArgs);
    }
}

void StandardBLEInterface::HandBackDevice(IBLEDevice* device)
{
    // Detached again, which waits out a callback still running into this
    // interface; unclaimed, the scanner may drop the device once silent.
    device->SetDriver(nullptr);
    device->claimed = false;
}

QString StandardBLEInterface::GetDeviceAddress() const
{
    // What serves as the address is the device's name field; it is empty while no device is held.
    const IBLEDevice* device = m_device;
    return device != nullptr ? device->name : QString();
}

// ---- Answers of a belt ----

int StandardBLEInterface::GetBatteryLevel(bool& charging, bool& full)
{
    charging = false;
    full = false;
    return 0;
}

bool StandardBLEInterface::IsInUse() const
{
    for (const QuarvoInterfaceChannel* channel : GetChannelList()) {
        const QuarvoSensor* sensor = channel != nullptr ? channel->GetSensor() : nullptr;
        if (sensor != nullptr && !sensor->CanBeDeleted())
            break;
    }
    return m_inUse;
}

void StandardBLEInterface::ResetInterface()
{
    // Only logs: connection, sampling schedule and queue are left as they are.
    qDebug().noquote() << "StandardBLEInterface::ResetInterface";
}

// ---- Sampling ----

QuarvoSensor* StandardBLEInterface::ChannelZeroSensor() const
{
    const QuarvoInterfaceChannel* channel = GetChannel(0);
    return channel != nullptr ? channel->GetSensor() : nullptr;
}

bool StandardBLEInterface::IsOnThisInterface(const Drosk::ISensor* sensor) const
{
    // A sensor matches by identity with one that a channel holds now, and null never matches.
    // ReadSingleValue and LimitSampleRate test this before they act on a caller's sensor.
    if (sensor == nullptr)
        return false;
    const std::vector<QuarvoInterfaceChannel*>& channels = GetChannelList();
    return std::any_of(channels.begin(), channels.end(), [sensor](const QuarvoInterfaceChannel* channel) {
        return channel != nullptr && channel->GetSensor() != nullptr &&
               static_cast<const Drosk::ISensor*>(channel->GetSensor()) == sensor;
    });
}

void StandardBLEInterface::PollForData()
{
    // A lost link is reported once, before any data; the poll that reports it decodes nothing.
    if (m_errorPending.exchange(false)) {
        if (Drosk::IDrosk* hardware = Hardware()) {
            Drosk::ErrorEventArgs args(LostLinkErrorCode, 0, true);
            hardware->HardwareError.Raise(*hardware, args);
        }
        return;
    }
    QuarvoSensor* sensor = ChannelZeroSensor();
    if (m_device == nullptr || sensor == nullptr)
        return;
    // The newest reading stays until a further one arrives.
    for (;;) {
        double reading = 0.0;
        {
            // Held just to take one reading, so the sampler can go on appending while the sensor
            // decodes.
            std::lock_guard<std::mutex> lock(m_queueMutex);
            // With 72, 74 and 75 queued, 72 and 74 are decoded and 75 stays for a later poll.
            if (m_queue.size() < 2)
                return;
            reading = m_queue.takeFirst();
        }
        quint8 sample[HeartRateSampleBytes];
        EncodeHeartRateSample(reading, sample);
        sensor->DecodeSamples(sample, HeartRateSampleBytes, false);
    }
}

bool StandardBLEInterface::PrepareSampling()
{
    QuarvoSensor* sensor = ChannelZeroSensor();
    if (m_device == nullptr || sensor == nullptr)
        return false;
    if (!sensor->SharesSampleRate(0.0, false)) {
        // A period of 0 tells RunSampler to queue nothing and sleep until it is stopped.
        m_periodMs = 0;
        return true;
    }
    sensor->ResetForStart();
    m_periodMs = SamplePeriodMs(sensor->GetSampleRate(true));
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // Readings left from an earlier run would otherwise be decoded as the first samples of this
    // one.
    m_queue.clear();
    return true;
}

bool StandardBLEInterface::StartSampling(quint32)
{
    if (m_device == nullptr || ChannelZeroSensor() == nullptr)
        return false;
    // A second start begins a fresh schedule rather than racing the first.
    StopSamplerThread();
    // A loss noted before this start would otherwise end the new run on its first poll.
    m_errorPending = false;
    m_sampling = true;
    // Due at once, so the first reading is queued without waiting a period.
    m_nextSampleTime = ZStopwatch::CurrentMilliseconds();
    // Must be cleared before the thread starts, or RunSampler would leave its loop immediately.
    m_stop = false;
    m_sampler.start(QThread::InheritPriority);
    return true;
}

bool StandardBLEInterface::StopSampling()
{
    StopSamplerThread();
    return false;
}

void StandardBLEInterface::StopSamplerThread()
{
    {
        // The flag is set under the mutex the sampler waits with. Without it, the wake-up could
        // fall between the sampler's test of the flag and its sleep and be lost, and the join
        // would hang.
        std::lock_guard<std::mutex> lock(m_samplerMutex);
        m_stop = true;
        m_samplerWake.notify_all();
    }
    // Its waits end on the wake-up, so the join is bounded by one step.
    m_sampler.Join();
}

void StandardBLEInterface::RunSampler()
{
    const auto stopAsked = [this] { return m_stop.load(); };
    while (!m_stop) {
        const int periodMs = m_periodMs;
        // Due times advance from the schedule, not from the wake-up, so delays do not add up. With
        // a period of 1000, due at 5000 and now 4400, it waits 600 and the next is due at 6000; at
        // 5300 the result is -300 and the reading is queued at once.
        const double waitMs = std::trunc(m_nextSampleTime - ZStopwatch::CurrentMilliseconds());
        m_nextSampleTime += periodMs;
        const bool sampling = m_sampling && periodMs != 0;
        {
            std::unique_lock<std::mutex> lock(m_samplerMutex);
            if (!sampling) {
                // Only a stop ends this wait; a period set later is not noticed until the thread
                // is started again.
                m_samplerWake.wait(lock, stopAsked);
            } else if (waitMs >= 0) {
                // Late, it catches up without waiting.
                Platform::WaitOnCondition(m_samplerWake, lock, static_cast<int>(waitMs), stopAsked);
            }
        }
        // A stop during the wait must not add one more reading.
        if (m_stop)
            return;
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Without a new notification since the last period the same reading is queued again, which
        // keeps one sample per period.
        m_queue.append(m_latestReading);
    }
}

MacroSamplePair StandardBLEInterface::ReadSingleValue(QuarvoMeasurement* measurement)
{
    if (measurement == nullptr || m_device == nullptr)
        return {};
    QuarvoSensor* sensor = measurement->GetSensor();
    // Checked before decoding, so a null sensor or one of another interface gives an empty pair.
    if (!IsOnThisInterface(sensor))
        return {};
    quint8 sample[HeartRateSampleBytes];
    // Takes the latest reading directly and leaves the queue alone, so a single read removes
    // nothing from a running sampling.
    EncodeHeartRateSample(m_latestReading, sample);
    sensor->DecodeSamples(sample, HeartRateSampleBytes, true);
    const QuarvoMeasurementMacro* macro = measurement->GetMacro();
    return macro != nullptr ? macro->GetPair() : MacroSamplePair{};
}

double StandardBLEInterface::LimitSampleRate(const Drosk::ISensor* sensor, double period, bool)
{
    if (!IsOnThisInterface(sensor))
        return 0.0;
    constexpr double MicrosecondsPerSecond = 1000000.0;
    // Cuts the period to whole microseconds; the 0.001 makes up for a product that lands just
    // below a whole number. 2.5000004 s becomes 2.5 s, and 0.25 s is raised to the 1 s minimum.
    const double wholeMicroseconds = std::trunc(period * MicrosecondsPerSecond + 0.001) / MicrosecondsPerSecond;
    // A period that is not a number comes out as the shortest.
    return std::max(1.0, wholeMicroseconds);
}

int StandardBLEInterface::QueuedReadingCount() const
{
    // The sampler appends from its own thread, so even the size is read under the lock. The count
    // includes the newest reading that PollForData holds back.
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

// ---- IBLEDeviceEvents ----

void StandardBLEInterface::OnDataReceived(quint32 characteristicId, const quint8* bytes, int length)
{
    if (characteristicId != HeartRateMeasurementCharacteristicId)
        return;
    const quint16 beatsPerMinute = DecodeHeartRateMeasurement(bytes, length);
    // A 0, from a notification that is too short or has no reading, leaves the previous value in
    // place, and the sampler goes on repeating it.
    if (beatsPerMinute != 0)
        m_latestReading = beatsPerMinute;
}

void StandardBLEInterface::OnDisconnected(int)
{
    // Held in one field or the other throughout, so that whoever gives the
    // device back or ends the interface detaches from it, which waits for
    // this callback to return.
    if (IBLEDevice* lost = m_device.load()) {
        lost->SetDriver(nullptr);
        m_releasedDevice = lost;
        m_device = nullptr;
    }
    // Withdraws a connection not yet announced, so a link lost before the next poll is reported
    // only as a disconnection. The polls raise the events, not this callback.
    m_connectedPending = false;
    m_disconnectedPending = true;
    m_errorPending = true;
}
