/*
 * Combines a force sensor and a rotary-motion sensor into one virtual sensor on channel 0.
 * Choosing a real sensor subscribes to one of its measurements; the data handlers queue the
 * incoming values per input, and PollForData pairs the queues by position, scales them and has the
 * virtual sensor decode the bytes. The interface counts as connected only while both real sensors
 * are, and changes of that state are announced as the virtual sensor connecting or disconnecting.
 * On restore, LoadSettings merely remembers the saved ids, and OnInterfaceRestored must follow to
 * look the sensors up.
 */
#include "hardware/sensors/virtual/StressStrainInterface.h"

#include "core/events/ZDelegate.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDataStreamProvider.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <QtCore/QtEndian>
#include <QtXml/QDomElement>

#include <algorithm>
#include <cstring>

namespace {

using StressStrainSensorDelegate = ZTwoArgDelegate<StressStrainInterface, StressStrainInterface, Drosk::IDrosk&,
                                                   Drosk::SensorEventArgs&>;
using StressStrainRemovalDelegate = ZTwoArgDelegate<StressStrainInterface, StressStrainInterface, Drosk::IDrosk&,
                                                    Drosk::MeasurementRemovedEventArgs&>;
using StressStrainDataDelegate = ZTwoArgDelegate<StressStrainInterface, StressStrainInterface,
                                                 Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs&>;

const QString ForceSensorEuidAttribute = QStringLiteral("ForceSensorEUID");
const QString RotaryMotionSensorEuidAttribute = QStringLiteral("RMSEUID");

constexpr double ForceScale = 5.0;
// An input of 6.28318 comes out as 0.001.
constexpr double RotationScale = 0.001 / 6.28318;

// Writes eight bytes in little-endian order whatever the host's own order is, and moves the
// pointer past them. The caller must have made room.
void AppendLittleEndianDouble(quint8*& out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, out);
    out += sizeof bits;
}

}  // namespace

StressStrainInterface::StressStrainInterface(InterfaceEnvironment environment, bool restoring)
    : QuarvoInterface(InterfaceType, environment)
{
    LoadInterfaceDatasheet(InterfaceType);
    // When restoring, the virtual sensor comes from the saved channel element, which is loaded
    // only into a channel that has no sensor yet. Creating one here would block it.
    if (!restoring) {
        bool cancelled = false;
        ReadSensorDatasheet(0, VirtualSensorId, cancelled, false, false);
    }
    if (Drosk::IDrosk* hardware = Hardware()) {
        hardware->SensorConnected.AddHandler(StressStrainSensorDelegate(this, &StressStrainInterface::OnSensorConnected));
        hardware->SensorDisconnected.AddHandler(
            StressStrainSensorDelegate(this, &StressStrainInterface::OnSensorDisconnected));
        hardware->MeasurementRemoved.AddHandler(
            StressStrainRemovalDelegate(this, &StressStrainInterface::OnMeasurementRemoved));
    }
}

StressStrainInterface::~StressStrainInterface()
{
    if (Drosk::IDrosk* hardware = Hardware()) {
        hardware->SensorConnected.RemoveHandler(
            StressStrainSensorDelegate(this, &StressStrainInterface::OnSensorConnected));
        hardware->SensorDisconnected.RemoveHandler(
            StressStrainSensorDelegate(this, &StressStrainInterface::OnSensorDisconnected));
        hardware->MeasurementRemoved.RemoveHandler(
            StressStrainRemovalDelegate(this, &StressStrainInterface::OnMeasurementRemoved));
    }
}

// ---- The two real sensors ----

QuarvoSensor* StressStrainInterface::SensorOf(const PairedInput& input)
{
    // The real sensor is not stored but reached through the followed measurement, so releasing the
    // measurement also clears the choice of sensor.
    return input.measurement ? input.measurement->GetSensor() : nullptr;
}

bool StressStrainInterface::IsSensorConnected(const PairedInput& input)
{
    const QuarvoSensor* sensor = SensorOf(input);
    return sensor && sensor->IsConnected();
}

// Looks for a public measurement of the input's generic type and gives null when the sensor has
// none, in which case Choose refuses the sensor.
QuarvoMeasurement* StressStrainInterface::FindMeasurement(const QuarvoSensor& sensor, const PairedInput& input)
{
    QuarvoMeasurement* found = nullptr;
    for (QuarvoMeasurement* measurement : sensor.GetMeasurementList(true)) {
        if (measurement->IsInternal() || measurement->GetGenericType() != input.genericType)
            continue;
        found = measurement;
        // The force sensor's last such measurement wins, the rotary-motion
        // sensor's first.
        if (!input.isForce)
            break;
    }
    return found;
}

void StressStrainInterface::Follow(PairedInput& input, QuarvoMeasurement* measurement)
{
    // The old subscription goes first, so an input never listens to two measurements at once. The
    // new measurement must not be null.
    Unfollow(input);
    input.measurement = measurement;
    auto handler = input.isForce ? &StressStrainInterface::OnForceData : &StressStrainInterface::OnRotaryData;
    measurement->NewData.AddHandler(StressStrainDataDelegate(this, handler));
}

void StressStrainInterface::Unfollow(PairedInput& input)
{
    if (!input.measurement)
        return;
    // The handler has to be picked by the same rule as in Follow, or the delegate would not match
    // the one that was added.
    auto handler = input.isForce ? &StressStrainInterface::OnForceData : &StressStrainInterface::OnRotaryData;
    input.measurement->NewData.RemoveHandler(StressStrainDataDelegate(this, handler));
    input.measurement = nullptr;
}

bool StressStrainInterface::Choose(PairedInput& input, const QUuid& sensorEuid)
{
    // Both values must be taken before anything changes, because they are derived from the
    // measurements that Follow and Unfollow replace.
    const bool wasConnected = IsConnected();
    QuarvoSensor* previous = SensorOf(input);
    Drosk::ISensor* listed = Hardware() ? Hardware()->FindSensorByUuid(sensorEuid) : nullptr;
    auto* sensor = dynamic_cast<QuarvoSensor*>(listed);
    // An id that finds no sensor clears the input. The events go out first, while the old sensor
    // is still followed, and the virtual sensor is announced as gone only if the pair was complete
    // until now.
    if (!sensor) {
        RaiseUsageChanged(input, nullptr, previous);
        if (wasConnected)
            AnnounceVirtualSensor(false);
        Unfollow(input);
        return false;
    }
    // A sensor without a fitting measurement is turned down: the earlier choice stays in force and
    // no event is raised.
    QuarvoMeasurement* measurement = FindMeasurement(*sensor, input);
    if (!measurement)
        return false;
    // Choosing the same measurement again keeps the existing subscription.
    if (measurement != input.measurement)
        Follow(input, measurement);
    // Only a change of the pair's state is announced. With the rotary sensor connected, choosing a
    // connected force sensor for an empty input announces the virtual sensor; swapping one
    // connected force sensor for another announces nothing.
    const bool connected = sensor->IsConnected();
    if (connected && !wasConnected && IsSensorConnected(Other(input)))
        AnnounceVirtualSensor(true);
    else if (!connected && wasConnected)
        AnnounceVirtualSensor(false);
    RaiseUsageChanged(input, sensor, previous);
    return true;
}

bool StressStrainInterface::SetForceSensor(const QUuid& sensorEuid)
{
    return Choose(m_force, sensorEuid);
}

bool StressStrainInterface::SetRotaryMotionSensor(const QUuid& sensorEuid)
{
    return Choose(m_rotary, sensorEuid);
}

// Succeeds only when both inputs have a sensor; otherwise the two arguments are left untouched.
bool StressStrainInterface::GetSensorEuids(QUuid& forceSensorEuid, QUuid& rotaryMotionSensorEuid) const
{
    const QuarvoSensor* force = SensorOf(m_force);
    const QuarvoSensor* rotary = SensorOf(m_rotary);
    if (!force || !rotary)
        return false;
    forceSensorEuid = force->GetUuid();
    rotaryMotionSensorEuid = rotary->GetUuid();
    return true;
}

// The return value tells whether the sensor is connected, not whether one is chosen. A chosen but
// disconnected sensor gives false with its id and EUID filled in, while an empty input gives false
// with a null EUID and id 0.
bool StressStrainInterface::StateOf(const PairedInput& input, QUuid& sensorEuid, int& sensorId)
{
    sensorEuid = QUuid();
    sensorId = 0;
    const QuarvoSensor* sensor = SensorOf(input);
    if (!sensor)
        return false;
    sensorEuid = sensor->GetUuid();
    sensorId = sensor->GetId();
    return sensor->IsConnected();
}

bool StressStrainInterface::GetForceSensorState(QUuid& sensorEuid, int& sensorId) const
{
    return StateOf(m_force, sensorEuid, sensorId);
}

bool StressStrainInterface::GetRotaryMotionSensorState(QUuid& sensorEuid, int& sensorId) const
{
    return StateOf(m_rotary, sensorEuid, sensorId);
}

// ---- The interface ----

bool StressStrainInterface::IsConnected() const
{
    return IsSensorConnected(m_force) && IsSensorConnected(m_rotary);
}

bool StressStrainInterface::IsChannelConnected(const Drosk::IInterfaceChannel* channel) const
{
    // Indexes repeat across interfaces, so the channel found under this index must also be the
    // very object passed in.
    const QuarvoInterfaceChannel* own = channel ? GetChannel(channel->GetIndex()) : nullptr;
    const QuarvoSensor* sensor = own == channel && own ? own->GetSensor() : nullptr;
    return sensor && sensor->GetId() == VirtualSensorId && IsConnected();
}

void StressStrainInterface::PollForData()
{
    // The inputs may deliver at different moments, so only complete pairs are used. With 5 force
    // and 3 rotary values, 3 pairs are decoded and 2 force values wait for the next poll.
    const int count = std::min(m_force.values.size(), m_rotary.values.size());
    if (count == 0)
        return;
    const QuarvoInterfaceChannel* channel = GetChannel(0);
    // Without the virtual sensor there is nobody to decode the pairs for.
    if (QuarvoSensor* sensor = channel ? channel->GetSensor() : nullptr) {
        // Each pair takes two doubles, so 3 pairs need 48 bytes.
        m_pairs.resize(static_cast<std::size_t>(count) * 2 * sizeof(double));
        quint8* out = m_pairs.data();
        for (int i = 0; i < count; ++i) {
            // Force comes first in each pair and rotation second. A queued force of 10 and
            // rotation of 6.28318 are written as 50 and 0.001.
            AppendLittleEndianDouble(out, m_force.values[i] * ForceScale);
            AppendLittleEndianDouble(out, m_rotary.values[i] * RotationScale);
        }
        sensor->DecodeSamples(m_pairs.data(), static_cast<int>(m_pairs.size()), false);
    }
    // The pairs are removed even when no virtual sensor was there to take them; otherwise the
    // queues would keep growing.
    m_force.values.remove(0, count);
    m_rotary.values.remove(0, count);
}

bool StressStrainInterface::PrepareSampling()
{
    // Values are matched by position alone, so one left over from the last run would shift every
    // pair of the new one.
    m_force.values.clear();
    m_rotary.values.clear();
    std::vector<QuarvoSensor*> sensors;
    GetSensors(sensors);
    for (QuarvoSensor* sensor : sensors)
        sensor->ResetForStart();
    return true;
}

std::vector<Drosk::ISensor*> StressStrainInterface::GetRateLinkedSensors(const Drosk::ISensor*)
{
    QuarvoSensor* force = SensorOf(m_force);
    QuarvoSensor* rotary = SensorOf(m_rotary);
    // The link holds only while both sensors are turned on. The argument is not used, so the same
    // two come back whichever sensor is asked about.
    if (!force || !rotary || !force->IsUserTurnedOn() || !rotary->IsUserTurnedOn())
        return {};
    return {force, rotary};
}

// Whatever the command and its bytes, the effect is to zero both real sensors. It fails without
// touching either when one of them is not chosen.
bool StressStrainInterface::SendSensorCommand(int, const quint8*, int)
{
    QuarvoSensor* force = SensorOf(m_force);
    QuarvoSensor* rotary = SensorOf(m_rotary);
    if (!force || !rotary)
        return false;
    // A sensor that does not support zeroing on start counts as done. Both results are stored
    // before they are combined, so a failure on the force sensor does not keep the rotary one from
    // being zeroed.
    const auto zero = [](QuarvoSensor& sensor) { return !sensor.SupportsZeroOnStart() || sensor.Zero(); };
    const bool forceDone = zero(*force);
    const bool rotaryDone = zero(*rotary);
    return forceDone && rotaryDone;
}

bool StressStrainInterface::LoadSettings(const QDomElement& element)
{
    const bool loaded = QuarvoInterface::LoadSettings(element);
    // The ids are only kept here; OnInterfaceRestored looks up the sensors through the hardware's
    // list, where they must be present by then.
    m_force.savedEuid = QUuid(element.attribute(ForceSensorEuidAttribute));
    m_rotary.savedEuid = QUuid(element.attribute(RotaryMotionSensorEuidAttribute));
    return loaded;
}

bool StressStrainInterface::SaveSettings(QDomElement& element)
{
    const bool saved = QuarvoInterface::SaveSettings(element);
    QUuid force;
    QUuid rotary;
    // The ids are saved as a pair: with only one sensor chosen, neither attribute is written.
    if (GetSensorEuids(force, rotary)) {
        element.setAttribute(ForceSensorEuidAttribute, force.toString());
        element.setAttribute(RotaryMotionSensorEuidAttribute, rotary.toString());
    }
    return saved;
}

void StressStrainInterface::OnInterfaceRestored()
{
    SetForceSensor(m_force.savedEuid);
    SetRotaryMotionSensor(m_rotary.savedEuid);
}

// ---- Events ----

void StressStrainInterface::AnnounceVirtualSensor(bool connected)
{
    const QuarvoInterfaceChannel* channel = GetChannel(0);
    QuarvoSensor* sensor = channel ? channel->GetSensor() : nullptr;
    Drosk::IDrosk* hardware = Hardware();
    if (!sensor || !hardware)
        return;
    // The hardware raises the same events this interface listens to, so the announcement also
    // arrives at OnRealSensorChanged. It ends there, because the virtual sensor is neither input's
    // sensor.
    Drosk::SensorEventArgs args(sensor);
    (connected ? hardware->SensorConnected : hardware->SensorDisconnected).Raise(*hardware, args);
}

void StressStrainInterface::RaiseUsageChanged(const PairedInput& input, Drosk::ISensor* chosen,
                                              Drosk::ISensor* previous)
{
    Drosk::IDrosk* hardware = Hardware();
    if (!hardware)
        return;
    Drosk::StressStrainUsageChangedEventArgs args(this, input.isForce, chosen, previous);
    hardware->StressStrainUsageChanged.Raise(*hardware, args);
}

void StressStrainInterface::OnForceData(Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs& args)
{
    // Samples come as pairs of numbers, of which only the second is queued: a count of 2 takes
    // entries 1 and 3.
    for (int i = 0; i < args.count; ++i)
        m_force.values.append(args.samples[2 * i + 1]);
}

void StressStrainInterface::OnRotaryData(Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs& args)
{
    for (int i = 0; i < args.count; ++i)
        m_rotary.values.append(args.samples[2 * i + 1]);
}

void StressStrainInterface::OnSensorConnected(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    OnRealSensorChanged(args.sensor, true);
}

void StressStrainInterface::OnSensorDisconnected(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    OnRealSensorChanged(args.sensor, false);
}

// The virtual sensor comes when the second real sensor connects and goes
// when one leaves while the other stays.
void StressStrainInterface::OnRealSensorChanged(Drosk::ISensor* sensor, bool connected)
{
    if (!sensor)
        return;
    const PairedInput* other = nullptr;
    // From here on the question is whether the opposite input is connected. If the force sensor
    // connects while the rotary one is still missing, nothing is announced; the rotary sensor's
    // own event does it later.
    if (sensor == SensorOf(m_force))
        other = &m_rotary;
    else if (sensor == SensorOf(m_rotary))
        other = &m_force;
    if (other && IsSensorConnected(*other))
        AnnounceVirtualSensor(connected);
}

void StressStrainInterface::OnMeasurementRemoved(Drosk::IDrosk&, Drosk::MeasurementRemovedEventArgs& args)
{
    if (!args.measurement)
        return;
    // The measurement must be released here, or the input would keep a pointer to one that has
    // been removed. Matching goes by id, and a removal concerns at most one input.
    const QUuid removed = args.measurement->GetUuid();
    if (m_force.measurement && m_force.measurement->GetUuid() == removed)
        Unfollow(m_force);
    else if (m_rotary.measurement && m_rotary.measurement->GetUuid() == removed)
        Unfollow(m_rotary);
}
