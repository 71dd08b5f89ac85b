/*
 * Ties a balance driver to the one sensor on channel 0. The driver collects readings on its own
 * thread, and the data poll moves them out, packs them as raw records and has the sensor decode
 * them. Link loss travels the same way: the driver's threads only set an atomic flag, and the next
 * poll raises the error and drops the driver. Both polls therefore check for loss before they
 * touch driver or sensor. The driver pointer is null whenever nothing is attached, so the methods
 * test it first.
 */
#include "hardware/wired/balance/OhausInterface.h"

#include <QtCore/QtEndian>

#include <cmath>
#include <cstring>

#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "platform/clock/ClockWaits.h"

namespace {

constexpr int kOhausSensorId = 3002;
constexpr int kAdamSensorId = 3004;
constexpr int kLinkErrorCode = 2;

}  // namespace

OhausInterface::OhausInterface(int type, InterfaceEnvironment environment) : QuarvoInterface(type, environment)
{
    LoadInterfaceDatasheet(type);
    SetName(QStringLiteral("OHaus Balance"));
}

OhausInterface::~OhausInterface() = default;

int OhausInterface::BalanceSensorId() const
{
    return GetType() == AdamType ? kAdamSensorId : kOhausSensorId;
}

QuarvoSensor* OhausInterface::BalanceSensor() const
{
    const QuarvoInterfaceChannel* channel = GetChannel(0);
    return channel ? channel->GetSensor() : nullptr;
}

void OhausInterface::DropDriver()
{
    // Disconnected first: a balance over Bluetooth LE is let go of only by
    // the driver's deletion.
    if (m_driver)
        m_driver->Disconnect();
    m_driver.reset();
}

bool OhausInterface::ConnectToHardware(const QString& deviceName)
{
    DropDriver();
    if (deviceName.isEmpty()) {
        RemoveSensorAt(0);
        if (Drosk::IDrosk* hardware = Hardware()) {
            Drosk::InterfaceRemovedEventArgs args(this, true);
            hardware->InterfaceRemoved.Raise(*hardware, args);
        }
        return true;
    }
    // Held locally until it connects. On failure it is destroyed here and the interface is left
    // without a driver, since the previous one is already gone.
    auto driver = std::make_unique<OhausBalanceDriver>(this);
    if (!driver->Connect(deviceName))
        return false;
    m_driver = std::move(driver);
    m_announce = true;
    return true;
}

bool OhausInterface::AttachSerialPort(ISerialPort* port)
{
    DropDriver();
    if (port == nullptr)
        return true;
    m_driver = std::make_unique<OhausBalanceDriver>(this);
    m_driver->SetSerialPort(port);
    // A failure is logged by the driver and shows in IsConnected; the port
    // stays with the driver until the manager takes it back.
    m_driver->Connect(port->GetPortName());
    return true;
}

ISerialPort* OhausInterface::GetSerialPort() const
{
    return m_driver ? m_driver->GetSerialPort() : nullptr;
}

bool OhausInterface::IsConnected() const
{
    return m_driver && m_driver->IsConnected();
}

bool OhausInterface::IsWirelessConnection() const
{
    return m_driver && m_driver->GetBleDevice() != nullptr;
}

QString OhausInterface::GetDeviceAddress() const
{
    return m_driver ? m_driver->GetName() : QString();
}

bool OhausInterface::GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const
{
    return channelIndex == 0 && AppendDatasheetSensor(BalanceSensorId(), sensors);
}

void OhausInterface::RaiseSensorConnected(QuarvoSensor* sensor)
{
    if (Drosk::IDrosk* hardware = Hardware()) {
        Drosk::SensorEventArgs args(sensor);
        hardware->SensorConnected.Raise(*hardware, args);
    }
}

void OhausInterface::PollForConnections()
{
    CheckConnectionLoss();
    QuarvoInterfaceChannel* channel = GetChannel(0);
    // The loss check above can empty the channel, so a missing sensor is put back within the same
    // poll.
    if (channel && !channel->GetSensor()) {
        if (QuarvoSensor* added = AddSensorToChannel(channel, BalanceSensorId(), false))
            RaiseSensorConnected(added);
    }
    if (!m_announce)
        return;
    // Cleared before the events are raised, so a handler that polls again does not announce the
    // interface twice.
    m_announce = false;
    if (Drosk::IDrosk* hardware = Hardware()) {
        Drosk::InterfaceEventArgs args(this);
        hardware->InterfaceConnected.Raise(*hardware, args);
    }
    bool cancelled = false;
    ReadSensorDatasheet(0, BalanceSensorId(), cancelled, false, false);
    if (QuarvoSensor* sensor = BalanceSensor())
        RaiseSensorConnected(sensor);
}

void OhausInterface::CheckConnectionLoss()
{
    // Silence means something only for the Adam type, which sends readings unasked; the others
    // speak when a command asks them.
    if (GetType() != AdamType)
        return;
    const std::int64_t lastReceive = m_driver ? m_driver->GetLastReceiveMs() : 0;
    // A last receive time of 0 means no bytes came yet, or no driver, and does not count as
    // silence. Otherwise a gap of 3000 ms still passes and 3001 ms does not.
    const bool silent = lastReceive != 0 && Platform::NowMilliseconds() - lastReceive > SilenceLimitMs;
    // The exchange stands on the left so that it runs every time and clears the flag even when
    // silence is found too; one loss then gives one error.
    if (!m_lost.exchange(false) && !silent)
        return;
    if (Drosk::IDrosk* hardware = Hardware()) {
        Drosk::ErrorEventArgs args(kLinkErrorCode, 0, true);
        hardware->HardwareError.Raise(*hardware, args);
    }
    // The empty name drops the driver, which also takes the receive time back to 0, so the next
    // poll does not report the same silence again.
    ConnectToHardware(QString());
}

void OhausInterface::Deliver(QuarvoSensor& sensor, const QVector<double>& grams)
{
    // Eight bytes per reading, so three readings make 24. The bits are copied unchanged and stored
    // low byte first, whatever the host's byte order.
    m_records.resize(static_cast<std::size_t>(grams.size()) * sizeof(double));
    quint8* out = m_records.data();
    for (double value : grams) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        qToLittleEndian(bits, out);
        out += sizeof bits;
    }
    sensor.DecodeSamples(m_records.data(), static_cast<int>(m_records.size()), false);
}

void OhausInterface::PollForData()
{
    CheckConnectionLoss();
    QuarvoSensor* sensor = BalanceSensor();
    if (!m_driver || !m_driver->IsSampling() || !sensor)
        return;
    m_readings.clear();
    m_driver->TakeSamples(m_readings);
    if (!m_readings.isEmpty())
        Deliver(*sensor, m_readings);
}

bool OhausInterface::PrepareSampling()
{
    QuarvoSensor* sensor = BalanceSensor();
    if (!m_driver || !sensor)
        return false;
    sensor->ResetForStart();
    return true;
}

bool OhausInterface::StartSampling(quint32 /*startCode*/)
{
    const QuarvoSensor* sensor = BalanceSensor();
    if (!m_driver || !sensor)
        return false;
    // The period in use, which the sensor times its readings with: the one
    // asked for may lie just under it ("1.9996 s" samples at 2 s).
    return m_driver->StartSampling(static_cast<int>(sensor->GetSampleRate(true)));
}

bool OhausInterface::StopSampling()
{
    if (m_driver)
        m_driver->StopSampling();
    return QuarvoInterface::StopSampling();
}

MacroSamplePair OhausInterface::ReadSingleValue(QuarvoMeasurement* measurement)
{
    QuarvoSensor* sensor = BalanceSensor();
    // Only a measurement of this balance's own sensor is answered; the rest get an empty pair, as
    // does a reading that fails.
    if (!m_driver || !measurement || !sensor || measurement->GetSensor() != sensor)
        return {};
    const std::optional<double> grams = m_driver->GetReading();
    if (!grams)
        return {};
    // The reading goes through the sensor like a sampled one, so the macro must be asked for its
    // pair after this call.
    Deliver(*sensor, {*grams});
    const QuarvoMeasurementMacro* macro = measurement->GetMacro();
    return macro ? macro->GetPair() : MacroSamplePair{};
}

double OhausInterface::LimitSampleRate(const Drosk::ISensor* /*sensor*/, double period, bool /*burst*/)
{
    // The added millisecond lets a period just under a whole second count as that second: 1.9996
    // becomes 2.0006 and gives 2. A period of 0.4 truncates to 0 and is raised to 1.
    return std::max(std::trunc(period + 0.001), double(OhausBalanceDriver::ShortestPeriodSeconds));
}
