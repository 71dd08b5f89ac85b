// Putting sensors on an interface's channels and taking them off again.

#include "hardware/sensors/QuarvoInterface.h"

#include "hardware/api/IDrosk.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/interfaces/IInterfaceHost.h"

#include <QtCore/QDebug>
#include <QtXml/QDomDocument>

namespace {

// Sensor groups of the datasheet database.
constexpr int DigitalOnAnalogGroup = 6;
// PlaceSensor treats ids of this group as a probe to set on a channel and creates no sensor for
// them.
constexpr int ProbeSensorGroup = 7;
// Besides ids 266 and 2055, sensors of this group make RefreshDigitalPorts apply the adapter's
// port values.
constexpr int PortValueSensorGroup = 16;
// Matches any sensor of the digital-on-analog group.
constexpr int GenericDigitalSensorId = 221;

// The event comes as a pointer to member, so one helper serves every sensor event of IDrosk.
// Without a hardware root nothing is raised, which lets the methods below call it unconditionally.
void RaiseInterfaceSensorEvent(Drosk::IDrosk* hardware, ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&> Drosk::IDrosk::*event,
                      QuarvoSensor* sensor)
{
    if (!hardware)
        return;
    Drosk::SensorEventArgs args(sensor);
    (hardware->*event).Raise(*hardware, args);
}

// Looks only at direct children. A missing or non-numeric ID reads as 0, so a search for 0 can
// also match such an element. The result shares its node with the document, so attributes set on
// it change the sensor element itself; it is a null element when nothing matches.
QDomElement FirstMeasurementElementWithId(const QDomElement& sensorElement, int id)
{
    for (QDomElement child = sensorElement.firstChildElement(QStringLiteral("Measurement")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("Measurement"))) {
        if (child.attribute(QStringLiteral("ID")).toInt() == id)
            return child;
    }
    return {};
}

}  // namespace

// ---- Shared steps ----

bool QuarvoInterface::IsInSensorGroup(int sensorId, int group) const
{
    return Datasheets().IsSensorInGroup(sensorId, group);
}

// Id 221 counts on every interface, the other ids of group 6 only where the interface type is
// sensor capable. TakeSensorOff removes the measurements of such a sensor later than those of the
// others.
bool QuarvoInterface::IsGenericDigitalSensor(const QuarvoSensor& sensor) const
{
    return sensor.GetId() == GenericDigitalSensorId ||
           (IsSensorCapableType(m_type) && IsInSensorGroup(sensor.GetId(), DigitalOnAnalogGroup));
}

// Two cases: the generic sensor while it has channels, and a digital sensor that the digital
// adapter does not hold. With no host or no adapter, every digital sensor is therefore a
// placeholder.
bool QuarvoInterface::IsPlaceholderSensor(const QuarvoSensor& sensor) const
{
    if (sensor.GetId() == GenericDigitalSensorId && !sensor.GetChannels().empty())
        return true;
    if (!sensor.IsDigitalSensor())
        return false;
    IInterfaceHost* host = Host();
    // Asked without create, so that a mere question does not bring an adapter into being.
    const IDigitalAdapterPorts* adapter = host ? host->GetDigitalAdapter(false) : nullptr;
    return !adapter || !adapter->HoldsSensor(&sensor);
}

bool QuarvoInterface::MayDelete(const QuarvoSensor& sensor) const
{
    return sensor.CanBeDeleted();
}

// Stricter than MayDelete: the sensor must also be available for use. Callers park or list a
// sensor that fails this test, so that it outlives its place on the channel.
bool QuarvoInterface::MayGiveWay(const QuarvoSensor& sensor) const
{
    return sensor.IsAvailableForUse() && sensor.CanBeDeleted();
}

// Also true while the host is connecting some interface, even if the channels here are empty.
bool QuarvoInterface::HoldsWantedSensors() const
{
    for (const QuarvoInterfaceChannel* channel : m_channels) {
        const QuarvoSensor* sensor = channel ? channel->GetSensor() : nullptr;
        if (sensor && !MayDelete(*sensor))
            return true;
    }
    const IInterfaceHost* host = Host();
    return host && host->IsConnectingInterface();
}

QVector<Drosk::IInterfaceChannel*> QuarvoInterface::ChannelsOfSensor(QuarvoSensor* sensor) const
{
    return m_hardware ? m_hardware->GetChannelsOfSensor(sensor) : QVector<Drosk::IInterfaceChannel*>();
}

// Links both directions for a sensor on a single channel, always as input 0. A sensor the channel
// held before is not told, so the caller has to cut that sensor's own link.
void QuarvoInterface::PutOnChannel(QuarvoSensor* sensor, QuarvoInterfaceChannel* channel)
{
    sensor->SetChannels({channel});
    channel->SetSensor(sensor);
    channel->SetInputIndex(0);
}

// Takes the sensor off without deleting it or removing its measurements. All channels are walked
// because a sensor with several inputs sits on more than one, and a channel left out would still
// point at it after it is listed as unconnected.
void QuarvoInterface::ParkSensor(QuarvoSensor* sensor)
{
    for (QuarvoInterfaceChannel* channel : m_channels) {
        if (channel && channel->GetSensor() == sensor) {
            channel->SetSensor(nullptr);
            channel->SetInputIndex(0);
        }
    }
    sensor->UnlinkFromInterface();
    if (IInterfaceHost* host = Host())
        host->AddUnconnectedSensor(sensor);
    RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorDisconnected, sensor);
}

// The host lets go first, while the object still exists. The pointer is dead on return, so callers
// raise their events and finish their bookkeeping before this step.
void QuarvoInterface::DeleteSensor(QuarvoSensor* sensor)
{
    if (IInterfaceHost* host = Host())
        host->ForgetDeletedSensor(sensor);
    delete sensor;
}

// Resets the sensors that share a rate with this one, each to its own current sample rate, and
// announces each. A sensor just taken off is left out with includeSensor clear; a newly added one
// is included.
void QuarvoInterface::ResetSharedRates(QuarvoSensor& sensor, bool includeSensor)
{
    const auto reset = [this](QuarvoSensor& each) {
        each.ResetRatesTo(each.GetSampleRate(true));
        RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorPeriodAssigned, &each);
    };
    for (Drosk::ISensor* linked : GetRateLinkedSensors(&sensor)) {
        if (auto* shared = dynamic_cast<QuarvoSensor*>(linked))
            reset(*shared);
    }
    if (includeSensor)
        reset(sensor);
}

// Turns a group 6 element into its form for an analog channel: the data size moves from
// measurement 0, which gets 0, to measurement 4, which gets 8 and becomes RawDigital. Both
// measurements must be present, otherwise the element stays as it is. It edits in place, so it may
// only be given a copy of the database element.
void QuarvoInterface::AdaptGroupSixElement(QDomElement& sensorElement) const
{
    QDomElement first = FirstMeasurementElementWithId(sensorElement, 0);
    QDomElement digital = FirstMeasurementElementWithId(sensorElement, 4);
    if (first.isNull() || digital.isNull())
        return;
    first.setAttribute(QStringLiteral("DataSize"), 0);
    digital.setAttribute(QStringLiteral("Type"), QStringLiteral("RawDigital"));
    digital.setAttribute(QStringLiteral("DataSize"), 8);
    digital.removeAttribute(QStringLiteral("Inputs"));
}

// When the id is unknown, document and element are left untouched, and ReadSensorDatasheet goes on
// to use its own empty element.
bool QuarvoInterface::FillSensorElement(int sensorId, QDomDocument& document, QDomElement& element) const
{
    QDomElement stored;
    if (!Datasheets().GetSensorElement(sensorId, stored))
        return false;
    // A copy: adapting it must not change the database.
    element = document.importNode(stored, true).toElement();
    // An imported node has no parent yet; this makes it the root of the caller's document.
    document.appendChild(element);
    return true;
}

void QuarvoInterface::RefreshDigitalPorts(const QuarvoSensor& sensor)
{
    const int id = sensor.GetId();
    if (id != 266 && id != 2055 && !IsInSensorGroup(id, PortValueSensorGroup))
        return;
    if (IInterfaceHost* host = Host()) {
        if (IDigitalAdapterPorts* adapter = host->GetDigitalAdapter(true))
            adapter->ApplyPortValues();
    }
}

void QuarvoInterface::AttachSensorToChannels(const QVector<QuarvoInterfaceChannel*>& channels, QuarvoSensor* sensor,
                                             int count)
{
    std::vector<Drosk::IInterfaceChannel*> held;
    // List order is input order: with count 2 and channels 3 and 4, channel 3 becomes input 0 and
    // channel 4 input 1. Channels beyond count are not touched, and a list shorter than count
    // fills only the inputs it has.
    for (int i = 0; i < count && i < channels.size(); ++i) {
        held.push_back(channels[i]);
        channels[i]->SetSensor(sensor);
        channels[i]->SetInputIndex(i);
    }
    sensor->SetChannels(std::move(held));
    sensor->ResolveTimerInputs();
    IInterfaceHost* host = Host();
    if (sensor->IsDigitalSensor() && host && !channels.isEmpty()) {
        // The adapter is created if needed, and the index of the first channel serves as the port
        // number.
        if (IDigitalAdapterPorts* adapter = host->GetDigitalAdapter(true))
            adapter->AddDigitalSensor(sensor, channels.front()->GetIndex());
    }
    RefreshDigitalPorts(*sensor);
}

// ---- Adding by id ----

void QuarvoInterface::ClearTheWay(const QVector<QuarvoInterfaceChannel*>& channels)
{
    for (QuarvoInterfaceChannel* channel : channels) {
        QuarvoSensor* sensor = channel->GetSensor();
        // A sensor that spans several of the given channels leaves all of them when the first is
        // cleared, so the later ones come up empty here.
        if (!sensor)
            continue;
        // One channel is wanted, but its sensor has several inputs. The first channel of the
        // interface with a multi-input sensor of the same id decides which sensor goes, and that
        // sensor leaves all its channels at once.
        if (sensor->GetNumInputs() > 1 && channels.size() == 1) {
            for (QuarvoInterfaceChannel* holder : m_channels) {
                QuarvoSensor* twin = holder ? holder->GetSensor() : nullptr;
                if (!twin || twin->GetId() != sensor->GetId() || twin->GetNumInputs() <= 1)
                    continue;
                if (MayGiveWay(*twin))
                    RemoveSensor(holder, false, false, nullptr);
                else
                    ParkSensor(twin);
                // The walk must stop here: RemoveSensor without kept data deletes the sensor, and
                // another round would read through a dead pointer.
                break;
            }
            continue;
        }
        // With keepData set the sensor is not deleted but handed to the host as detached, together
        // with its channels. The generic sensor goes this way on a sensor-capable interface even
        // when it may not give way; others that may not are parked.
        if (MayGiveWay(*sensor) || (sensor->GetId() == GenericDigitalSensorId && IsSensorCapableType(m_type)))
            RemoveSensor(channel, true, false, nullptr);
        else
            ParkSensor(sensor);
    }
}

// Passes a null EUID. As the host answers null for that, a restore through this call never takes a
// sensor back from the unconnected list but makes a new one.
QuarvoSensor* QuarvoInterface::AddSensor(QVector<Drosk::IInterfaceChannel*> given, int sensorId, bool, bool restoring)
{
    bool takenBack = false;
    return PlaceSensor(std::move(given), sensorId, restoring, QUuid(), takenBack);
}

// Validates first, then clears the channels, then reuses a listed sensor or creates one. Null does
// not always mean failure: it is also the answer after setting a probe and after a request that
// only clears channels. takenBack is true only when the sensor came from the unconnected list.
QuarvoSensor* QuarvoInterface::PlaceSensor(QVector<Drosk::IInterfaceChannel*> given, int sensorId, bool restoring,
                                           const QUuid& savedUuid, bool& takenBack)
{
    takenBack = false;
    IInterfaceHost* host = Host();
    // Needs no host. Only the first entry that belongs to this interface gets the probe, and
    // sensors already on the channels stay.
    if (IsInSensorGroup(sensorId, ProbeSensorGroup)) {
        for (Drosk::IInterfaceChannel* entry : given) {
            if (QuarvoInterfaceChannel* channel = OwnChannel(entry)) {
                channel->SetProbe(sensorId, Datasheets().Resources());
                break;
            }
        }
        return nullptr;
    }
    QVector<QuarvoInterfaceChannel*> channels;
    for (Drosk::IInterfaceChannel* entry : given) {
        if (QuarvoInterfaceChannel* channel = OwnChannel(entry))
            channels.append(channel);
    }
    if (channels.isEmpty() || !host)
        return nullptr;

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Sensor"));
    // An id of 0 or less asks only for clearing. Its element stays bare, so it counts as one input
    // and needs no datasheet.
    if (sensorId > 0 && !FillSensorElement(sensorId, document, element)) {
        qDebug().noquote() << QStringLiteral("AddSensor: Could not find datasheet for sensor ") +
                                  QString::number(sensorId);
        return nullptr;
    }
    // A missing, non-numeric or zero count becomes 1.
    const int inputs = std::max(1, element.attribute(QStringLiteral("NumInputs"), QStringLiteral("1")).toInt());
    const int first = channels.front()->GetIndex();
    if (channels.size() < inputs) {
        // This type pairs neighbours by position and adds at most one channel. With indices equal
        // to positions, a request on channel 3 puts channel 2 in front and one on channel 2
        // appends channel 3; both give 2 and 3, with input 0 on channel 2.
        if (m_type == 1) {
            const int position =
                int(std::find(m_channels.begin(), m_channels.end(), channels.front()) - m_channels.begin());
            QuarvoInterfaceChannel* before = GetChannel(first - 1);
            QuarvoInterfaceChannel* after = GetChannel(first + 1);
            if (position % 2 == 1 && first > 0 && before)
                channels.prepend(before);
            else if (after)
                channels.append(after);
        } else {
            // Other types take the following indices: three inputs asked for on channel 1 occupy
            // 1, 2 and 3. Running past the last channel refuses the request.
            for (int next = first + 1; channels.size() < inputs; ++next) {
                QuarvoInterfaceChannel* channel = GetChannel(next);
                if (!channel)
                    return nullptr;
                channels.append(channel);
            }
        }
    }
    // Only the first channel may be something other than digital. The test stands before
    // ClearTheWay, so that a refused request leaves the present sensors where they are.
    for (int i = 1; i < channels.size(); ++i) {
        if (channels[i]->GetKind() != QuarvoInterfaceChannel::JxDigitalKind) {
            qDebug().noquote()
                << QStringLiteral("AddSensor: channel index %1 is not digital").arg(channels[i]->GetIndex());
            return nullptr;
        }
    }
    ClearTheWay(channels);
    if (sensorId <= 0) {
        host->OnSensorsChanged(nullptr, nullptr);
        return nullptr;
    }
    // Affects only a sensor created below, since a reused one is not built from the element.
    if (channels.size() == 1 && channels.front()->GetKind() == QuarvoInterfaceChannel::JxAnalogKind &&
        IsInSensorGroup(sensorId, DigitalOnAnalogGroup))
        AdaptGroupSixElement(element);

    // Taken out of the unconnected list: a sensor is in one place only. A
    // restore takes back only the sensor its element names, which a reset
    // parked there with the runs its columns hold.
    if (QuarvoSensor* reused = restoring ? host->TakeUnconnectedSensorByUuid(sensorId, savedUuid)
                                         : host->TakeUnconnectedSensorById(sensorId)) {
        AttachSensorToChannels(channels, reused, inputs);
        host->OnSensorsChanged(reused, nullptr);
        RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorAdded, reused);
        RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorsChanged, reused);
        reused->ApplyAttachDefaults();
        // SensorConnected is raised only for a sensor that was marked detached, and the mark is
        // cleared before listeners hear of it.
        if (reused->IsDetached()) {
            reused->SetDetached(false);
            if (reused->IsConnected())
                RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorConnected, reused);
        }
        takenBack = true;
        return reused;
    }
    QuarvoSensor* sensor = host->CreateSensorFromElement(element);
    // The way has been cleared by now, so a failed load does not bring the earlier sensors back.
    if (!sensor)
        return nullptr;
    AttachSensorToChannels(channels, sensor, inputs);
    host->OnSensorsChanged(sensor, nullptr);
    const QuarvoInterfaceChannel& firstChannel = *channels.front();
    // Nothing is plugged into a digital channel that can detect it, so the new sensor starts with
    // its measurements unavailable.
    if (firstChannel.IsPlugDetect() && !firstChannel.IsPlugged() &&
        firstChannel.GetKind() == QuarvoInterfaceChannel::JxDigitalKind) {
        for (QuarvoMeasurement* measurement : sensor->GetMeasurementList(true))
            measurement->SetAvailable(false);
    }
    sensor->ApplyAttachDefaults();
    // A restore skips the added events, but the rates are still reset and announced below.
    if (!restoring) {
        host->RaiseSensorAdded(sensor);
        RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorsChanged, sensor);
    }
    ResetSharedRates(*sensor, true);
    return sensor;
}

QuarvoSensor* QuarvoInterface::AddSensorToChannel(Drosk::IInterfaceChannel* channel, int sensorId, bool restoring)
{
    if (!channel)
        return nullptr;
    return AddSensor({channel}, sensorId, false, restoring);
}

// ---- Taking sensors off ----

bool QuarvoInterface::TakeSensorOff(QuarvoInterfaceChannel* channel, bool keepData, bool toUnconnected,
                                    const Drosk::IInterfaceChannel* probeChannel, bool clearEveryProbe)
{
    QuarvoSensor* sensor = channel ? channel->GetSensor() : nullptr;
    if (!sensor)
        return false;
    IInterfaceHost* host = Host();
    // Read before the links are cut, because the host needs the former channels to put a detached
    // sensor back later.
    const QVector<Drosk::IInterfaceChannel*> held = ChannelsOfSensor(sensor);
    bool measurementsRemoved = false;
    // An ordinary sensor loses its measurements while still on its channels; a generic digital one
    // only after it has left them and the host knows. On the way to the unconnected list no
    // measurements are removed at all, whatever keepData says.
    if (!IsGenericDigitalSensor(*sensor) && !toUnconnected) {
        sensor->RemoveMeasurements(keepData);
        measurementsRemoved = true;
    }
    for (QuarvoInterfaceChannel* holder : m_channels) {
        if (!holder || holder->GetSensor() != sensor)
            continue;
        holder->SetSensor(nullptr);
        holder->SetInputIndex(0);
        // RemoveSensor names one channel, whose probe is reset only if the sensor sat on it;
        // DetachSensor resets the probe on each channel the sensor held.
        if (clearEveryProbe || holder == probeChannel)
            holder->RestoreProbe(0, {});
    }
    sensor->SetChannels({});
    if (host)
        host->OnSensorsChanged(nullptr, sensor);
    if (toUnconnected) {
        sensor->AttachToInterface(nullptr);
        if (host)
            host->AddUnconnectedSensor(sensor);
    } else if (!measurementsRemoved) {
        sensor->RemoveMeasurements(keepData);
    }
    // Raised before the deletion below, so that listeners receive a sensor that still exists.
    RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorRemoved, sensor);
    RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorsChanged, sensor);
    ResetSharedRates(*sensor, false);
    if (!toUnconnected) {
        // Kept data means a live sensor in the host's care with its old channels. Otherwise it is
        // deleted, and a pointer the caller still has to it is dead.
        if (keepData) {
            if (host)
                host->SetDetachedSensorChannels(sensor, held);
        } else {
            DeleteSensor(sensor);
        }
    }
    return true;
}

bool QuarvoInterface::RemoveSensor(Drosk::IInterfaceChannel* channel, bool keepData, bool toUnconnected,
                                   Drosk::IInterfaceChannel* probeChannel)
{
    return TakeSensorOff(OwnChannel(channel), keepData, toUnconnected, probeChannel, false);
}

// Never leads to the unconnected list: the sensor is either kept as detached or deleted.
bool QuarvoInterface::DetachSensor(Drosk::IInterfaceChannel* channel, bool keepData)
{
    return TakeSensorOff(OwnChannel(channel), keepData, false, nullptr, true);
}

// The replacement takes every channel the old sensor held. Both events here concern the old
// sensor; none is raised for the replacement, nor is OnSensorsChanged called. The old sensor then
// ends up detached or deleted, depending on keepData.
bool QuarvoInterface::ReplaceSensor(Drosk::IInterfaceChannel* channel, QuarvoSensor* replacement, bool keepData)
{
    QuarvoInterfaceChannel* own = OwnChannel(channel);
    QuarvoSensor* old = own ? own->GetSensor() : nullptr;
    if (!old || !replacement || replacement == old)
        return false;
    const QVector<Drosk::IInterfaceChannel*> held = ChannelsOfSensor(old);
    old->RemoveMeasurements(keepData);
    std::vector<Drosk::IInterfaceChannel*> taken;
    for (QuarvoInterfaceChannel* holder : m_channels) {
        if (!holder || holder->GetSensor() != old)
            continue;
        holder->SetSensor(replacement);
        holder->SetInputIndex(0);
        taken.push_back(holder);
    }
    replacement->SetChannels(std::move(taken));
    old->SetChannels({});
    RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorRemoved, old);
    RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorsChanged, old);
    IInterfaceHost* host = Host();
    if (keepData) {
        if (host)
            host->SetDetachedSensorChannels(old, held);
    } else {
        DeleteSensor(old);
    }
    return true;
}

// Serves only a sensor still attached to this interface. Success needs at least one channel taken
// and no refusal, and only then does the host drop its detached entry.
bool QuarvoInterface::ReattachSensor(QuarvoSensor* sensor, const QVector<Drosk::IInterfaceChannel*>& channels)
{
    if (!sensor || sensor->GetQuarvoInterface() != this)
        return false;
    sensor->SetChannels({});
    std::vector<Drosk::IInterfaceChannel*> taken;
    bool refused = false;
    for (int position = 0; position < int(m_channels.size()) && !refused; ++position) {
        QuarvoInterfaceChannel* channel = m_channels[position];
        if (!channel || !channels.contains(channel))
            continue;
        const QuarvoSensor* current = channel->GetSensor();
        // On a connected interface of standard type, a channel that already has a sensor with this
        // id stops the walk. The result is then false even if earlier channels were taken.
        if (QuarvoHardware::IsStandardType(m_type) && IsConnected() && current && current->GetId() == sensor->GetId()) {
            refused = true;
            break;
        }
        channel->SetSensor(sensor);
        channel->SetInputIndex(position);
        taken.push_back(channel);
    }
    const bool tookChannel = !taken.empty();
    sensor->SetChannels(std::move(taken));
    if (tookChannel && !refused) {
        if (IInterfaceHost* host = Host())
            host->ForgetDetachedSensor(sensor);
    }
    RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorsChanged, sensor);
    return tookChannel && !refused;
}

// True only when the sensor was deleted. One that may not be deleted stays on its channel and is
// merely announced as disconnected.
bool QuarvoInterface::RemoveSensorAt(int channelIndex)
{
    QuarvoInterfaceChannel* channel = GetChannel(channelIndex);
    QuarvoSensor* sensor = channel ? channel->GetSensor() : nullptr;
    if (!sensor)
        return false;
    IInterfaceHost* host = Host();
    // Handed over already (an interface taken out of service lists its
    // sensors before it lets go of its channels): the host lets go of the
    // channel.
    if (host && host->IsListedSensor(*sensor))
        return false;
    if (!MayDelete(*sensor)) {
        RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorDisconnected, sensor);
        return false;
    }
    if (sensor->IsDigitalSensor() && host) {
        if (IDigitalAdapterPorts* adapter = host->GetDigitalAdapter(false)) {
            adapter->DetachSensor(sensor);
            // The adapter goes once its last sensor has left, except when it is this very
            // interface, which must not be removed from within its own call.
            if (!adapter->HoldsAnySensor() && m_hardware && adapter->GetInterface() != this)
                m_hardware->RemoveInterface(adapter->GetInterface(), true, false);
        }
    }
    for (QuarvoInterfaceChannel* holder : m_channels) {
        if (holder && holder->GetSensor() == sensor)
            holder->SetSensor(nullptr);
    }
    if (host)
        host->OnSensorsChanged(nullptr, sensor);
    RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorDisconnected, sensor);
    sensor->RemoveMeasurements(false);
    RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorRemoved, sensor);
    DeleteSensor(sensor);
    return true;
}

// Lists the sensor as unconnected with its measurements when asked to, or when the host runs
// without an idle thread. Otherwise the sensor becomes a detached one with its data kept, and
// unlink has no effect.
void QuarvoInterface::DetachToUnconnected(QuarvoSensor* sensor, bool unlink, bool keepUnconnected)
{
    if (!sensor)
        return;
    IInterfaceHost* host = Host();
    if (keepUnconnected || (host && host->RunsWithoutIdleThread())) {
        // Off every channel: no channel pointer is left behind in it.
        if (unlink)
            sensor->UnlinkFromInterface();
        if (host)
            host->AddUnconnectedSensor(sensor);
        RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorDisconnected, sensor);
        RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorsChanged, sensor);
        return;
    }
    sensor->RemoveMeasurements(true);
    if (host)
        host->SetDetachedSensorChannels(sensor, ChannelsOfSensor(sensor));
    RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorRemoved, sensor);
}

// ---- Smart sensors ----

void QuarvoInterface::ReadSensorDatasheet(int channelIndex, int sensorId, bool& cancelled, bool noReuse,
                                          bool announceConnected)
{
    QuarvoInterfaceChannel* channel = GetChannel(channelIndex);
    IInterfaceHost* host = Host();
    // CanAttachSensor comes last, so it is asked only about an existing channel and a positive id;
    // it may set cancelled.
    if (!channel || !host || sensorId <= 0 || !CanAttachSensor(channelIndex, sensorId, cancelled))
        return;
    // The match works one way: a reported 221 accepts any group 6 sensor already present, but a
    // reported specific id does not accept a present 221.
    const auto matchesId = [this, sensorId](const QuarvoSensor& sensor) {
        return sensor.GetId() == sensorId ||
               (sensorId == GenericDigitalSensorId && IsInSensorGroup(sensor.GetId(), DigitalOnAnalogGroup));
    };
    QuarvoSensor* present = channel->GetSensor();
    // Reuse is tried from nearest to farthest: the sensor on this channel, one left on a channel
    // while not connected, then one from the unconnected list. Only after that is a new one built.
    if (!noReuse) {
        if (present && matchesId(*present)) {
            present->ResetMeasurementMask();
            ApplyFactoryCalibration(channelIndex);
            RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorConnected, present);
            return;
        }
        int interfaceIndex = -1;
        int heldChannelIndex = -1;
        if (QuarvoSensor* moved = host->FindDisconnectedSensor(sensorId, interfaceIndex, heldChannelIndex)) {
            moved->SetDetached(false);
            if (moved == present) {
                RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorConnected, moved);
                return;
            }
            // The old channel lets go before the sensor moves, so that two channels never point at
            // it.
            host->ClearChannelSensor(interfaceIndex, heldChannelIndex);
            RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorRemoved, moved);
            PutOnChannel(moved, channel);
            moved->ResetMeasurementMask();
            ApplyFactoryCalibration(channelIndex);
            // The same sensor is both attached and detached, since it only changed its place.
            host->OnSensorsChanged(moved, moved);
            RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorAdded, moved);
            RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorConnected, moved);
            RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorsChanged, moved);
            if (moved->IsDigitalSensor()) {
                RefreshDigitalPorts(*moved);
                RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorsChanged, moved);
            }
            // The interface the sensor came from may now be neither connected nor in use.
            host->RemoveUnusedInterfaces();
            // PutOnChannel has already overwritten the channel's pointer, so what remains is to
            // unlink the displaced sensor and list it or keep it as detached.
            if (present)
                DetachToUnconnected(present, true, !MayGiveWay(*present));
            return;
        }
        if (present) {
            channel->SetSensor(nullptr);
            DetachToUnconnected(present, true, !MayGiveWay(*present));
            present = nullptr;
        }
        if (QuarvoSensor* parked = host->TakeUnconnectedSensorById(sensorId)) {
            if (parked->IsDigitalSensor())
                host->GetDigitalAdapter(true);
            PutOnChannel(parked, channel);
            parked->ResetMeasurementMask();
            ApplyFactoryCalibration(channelIndex);
            host->OnSensorsChanged(parked, nullptr);
            RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorConnected, parked);
            RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorsChanged, parked);
            return;
        }
    }

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Sensor"));
    // The database has priority; the sensor's own memory is read only for an id it does not know.
    // The empty element is added to the document first, so that the fetched data lands inside the
    // tree.
    if (!FillSensorElement(sensorId, document, element)) {
        document.appendChild(element);
        if (!FetchDatasheetFromSensor(channelIndex, element)) {
            qDebug("Failed to read datasheet from the sensor (channel=%d, id=%d)\n", channelIndex, sensorId);
            return;
        }
    }
    if (channel->GetKind() == QuarvoInterfaceChannel::JxAnalogKind && IsInSensorGroup(sensorId, DigitalOnAnalogGroup))
        AdaptGroupSixElement(element);
    // A sensor still on the channel (no reuse asked) gives way to the new
    // one instead of being left linked to a channel that no longer holds it.
    const auto clearChannel = [this, channel] {
        QuarvoSensor* previous = channel->GetSensor();
        channel->SetSensor(nullptr);
        if (previous)
            DetachToUnconnected(previous, true, !MayGiveWay(*previous));
    };
    // An unsupported sensor still empties the channel, because what was there before is no longer
    // what is plugged in.
    if (!host->IsSensorSupported(sensorId)) {
        clearChannel();
        return;
    }
    QuarvoSensor* sensor = host->CreateSensorFromElement(element);
    if (!sensor)
        return;
    sensor->AttachToInterface(this);
    if (host->RunsWithoutIdleThread()) {
        Drosk::SensorQueryEventArgs args(sensor);
        if (m_hardware)
            m_hardware->SensorAcceptQuery.Raise(*m_hardware, args);
        // Set whatever the answer is, so the caller sees cancelled even when the sensor is
        // accepted and attached.
        cancelled = true;
        if (!args.answer) {
            delete sensor;
            return;
        }
    }
    // With noReuse set, the previous sensor leaves only now, so a failed load or a refusal above
    // leaves it on the channel.
    clearChannel();
    PutOnChannel(sensor, channel);
    sensor->ResetMeasurementMask();
    // The sensor gets its port before ApplyFactoryCalibration, which makes the adapter apply its
    // port values.
    if (sensor->IsDigitalSensor()) {
        if (IDigitalAdapterPorts* adapter = host->GetDigitalAdapter(true))
            adapter->AddDigitalSensor(sensor, channelIndex);
    }
    ApplyFactoryCalibration(channelIndex);
    sensor->ApplyAttachDefaults();
    host->OnSensorsChanged(sensor, nullptr);
    host->RaiseSensorAdded(sensor);
    if (announceConnected && sensor->IsConnected())
        RaiseInterfaceSensorEvent(m_hardware, &Drosk::IDrosk::SensorConnected, sensor);
}

// Finds the sensor through the channel, so it has to run after the sensor was put there. An empty
// channel, a failed read or refused coefficients give false; a sensor with no factory-calibrated
// measurements gives true. The digital adapter is created on the way if there is none.
bool QuarvoInterface::ApplyFactoryCalibration(int channelIndex)
{
    const QuarvoInterfaceChannel* channel = GetChannel(channelIndex);
    QuarvoSensor* sensor = channel ? channel->GetSensor() : nullptr;
    if (!sensor)
        return false;
    if (IInterfaceHost* host = Host()) {
        if (IDigitalAdapterPorts* adapter = host->GetDigitalAdapter(true))
            adapter->ApplyPortValues();
    }
    // The calibrations a smart sensor keeps in its own memory.
    for (int i = 0; i < sensor->GetMeasurementCount(); ++i) {
        // Measurements whose macro has a polynomial calibration read their own block one by one;
        // the factory coefficients below come in a single read for all counted measurements.
        QuarvoMeasurement* measurement = sensor->GetMeasurementAt(i);
        if (measurement->GetMacro() && measurement->GetMacro()->GetPolynomialCalibration())
            measurement->ReadCalibrationBlock();
    }
    const int count = sensor->CountFactoryCalibratedMeasurements();
    if (count == 0)
        return true;
    std::vector<double> values;
    if (!ReadFactoryCalibration(channelIndex, count, values)) {
        qDebug("Failed to read factory calibration data from the sensor\n");
        return false;
    }
    if (!sensor->ApplyFactoryCoefficients(count, values)) {
        qDebug("Failed to apply %d factory calibrations data to sensor %d\n", count, sensor->GetId());
        return false;
    }
    return true;
}
