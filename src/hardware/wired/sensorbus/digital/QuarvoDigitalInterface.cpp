/*
 * Manages one custom-timer sensor and answers digital-channel queries by walking the hardware's
 * interfaces afresh on each call, so no channel list is cached here. The sensor appears on the
 * first CreateCustomTimer or is replaced by LoadSettings, and its measurements lead to the timers
 * through CustomTimerOf. Timers and channels refer to each other: a timer's tests name channels,
 * and a channel lists the timers that use it. Both directions must be undone before either side
 * goes, which is the work of ForgetTimerUser and ForgetInterfaceChannels. Transitions come in
 * through DispatchTransition, while plug and connection state reaches the measurements through
 * UpdateDigitalChannels.
 */
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>

#include "hardware/api/IDrosk.h"
#include "hardware/manager/IDatasheetDatabase.h"
#include "hardware/sensors/CustomTimerTestSet.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMacroCustomTimer.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/sensorbus/digital/DigitalTimerRecord.h"
#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"

namespace {

constexpr int kTimingProbeGroup = 16;
// Included in the counts but not in IsTimingProbeId. A single channel with this probe makes
// CountTimingProbes return 1, while HasTimingProbe stays false unless the channel's sensor is in
// the datasheet group.
constexpr int kCountedOnlyProbeId = 21022;

bool IsTimingProbeId(int probeId)
{
    return probeId == 22016 || probeId == 22020 || probeId == 22128 || probeId == 22133;
}

// Null entries and channels of other kinds are left out here, so callers use the pointers without
// a test. The list order is kept.
std::vector<QuarvoInterfaceChannel*> DigitalChannelsOf(const QuarvoInterface& interface)
{
    std::vector<QuarvoInterfaceChannel*> channels;
    for (QuarvoInterfaceChannel* channel : interface.GetChannelList())
        if (channel && channel->GetKind() == QuarvoInterfaceChannel::JxDigitalKind)
            channels.push_back(channel);
    return channels;
}

int CountTimingProbesOn(const std::vector<QuarvoInterfaceChannel*>& channels)
{
    return int(std::count_if(channels.begin(), channels.end(), [](const QuarvoInterfaceChannel* channel) {
        return IsTimingProbeId(channel->GetProbeId()) || channel->GetProbeId() == kCountedOnlyProbeId;
    }));
}

// Null for a null measurement and for one whose macro is not a custom timer. Callers rely on this
// to skip such measurements.
Drosk::ICustomTimer* CustomTimerOf(const QuarvoMeasurement* measurement)
{
    return measurement ? dynamic_cast<QuarvoMacroCustomTimer*>(measurement->GetMacro()) : nullptr;
}

}  // namespace

QuarvoDigitalInterface::QuarvoDigitalInterface(Drosk::IDrosk& hardware, const IDatasheetDatabase* datasheets,
                                               ManagerHooks hooks)
    : m_hardware(hardware), m_datasheets(datasheets), m_hooks(std::move(hooks))
{
    // The callback is set on the class, not on one timer, and captures this. It therefore has to
    // be cleared before the service is destroyed.
    QuarvoMacroCustomTimer::SetDigitalChannelsRefresh([this] { UpdateDigitalChannels(); });
}

QuarvoDigitalInterface::~QuarvoDigitalInterface()
{
    // The refresh must never reach a service that is gone.
    QuarvoMacroCustomTimer::SetDigitalChannelsRefresh({});
    // This still calls into the interfaces' channels and raises an event on m_hardware, so the
    // hardware must outlive the service.
    ReplaceCustomTimerSensor(nullptr);
}

void QuarvoDigitalInterface::ForgetTimerUser(const Drosk::ICustomTimer* timer)
{
    // Goes over all digital channels rather than the timer's own tests, so a channel that no test
    // names any longer is cleared too.
    for (QuarvoInterface* interface : Interfaces())
        for (QuarvoInterfaceChannel* channel : DigitalChannelsOf(*interface))
            channel->RemoveCustomTimerUser(timer);
}

void QuarvoDigitalInterface::ReplaceCustomTimerSensor(QuarvoSensor* sensor)
{
    // The order matters: GetCustomTimers walks the measurements, so the timers are collected and
    // taken off the channels before RemoveMeasurements. SensorRemoved is raised while the old
    // sensor still exists, and the reset below deletes it.
    if (m_customTimerSensor) {
        std::vector<Drosk::ICustomTimer*> timers;
        GetCustomTimers(timers);
        for (const Drosk::ICustomTimer* timer : timers)
            ForgetTimerUser(timer);
        // Whoever holds the old sensor or its measurements hears that they go.
        m_customTimerSensor->RemoveMeasurements(false);
        Drosk::SensorEventArgs removed(m_customTimerSensor.get());
        m_hardware.SensorRemoved.Raise(m_hardware, removed);
    }
    // Takes ownership of the new sensor; null leaves the service without one.
    m_customTimerSensor.reset(sensor);
}

std::vector<QuarvoInterface*> QuarvoDigitalInterface::Interfaces() const
{
    // Interfaces of another implementation drop out at the cast. The pointers are not owned and
    // should be fetched again for each use, since an interface can be deleted between calls.
    std::vector<QuarvoInterface*> interfaces;
    for (Drosk::IInterface* interface : m_hardware.GetInterfaces())
        if (auto* own = dynamic_cast<QuarvoInterface*>(interface))
            interfaces.push_back(own);
    return interfaces;
}

// ---- Listing and counting ----

void QuarvoDigitalInterface::GetDigitalSensors(std::vector<Drosk::ISensor*>& sensors) const
{
    // Passes over the custom-timer sensor and compares with everything already in the output,
    // including entries the caller put there, so a sensor met twice is listed once.
    const auto take = [&sensors](Drosk::ISensor* candidate) {
        auto* sensor = dynamic_cast<QuarvoSensor*>(candidate);
        if (!sensor || sensor->GetId() == kCustomTimerSensorId)
            return;
        if ((sensor->IsDigitalCounter() || sensor->IsPhotogateTimer()) &&
            std::find(sensors.begin(), sensors.end(), sensor) == sensors.end())
            sensors.push_back(sensor);
    };
    for (Drosk::ISensor* sensor : m_hardware.GetUnconnectedSensors())
        take(sensor);
    for (QuarvoInterface* interface : Interfaces())
        for (Drosk::ISensor* sensor : interface->GetSensorList())
            take(sensor);
}

void QuarvoDigitalInterface::GetCustomTimers(std::vector<Drosk::ICustomTimer*>& timers) const
{
    if (!m_customTimerSensor)
        return;
    // Appends without clearing the vector, in measurement order.
    for (int i = 0; i < m_customTimerSensor->GetMeasurementCount(); ++i)
        if (Drosk::ICustomTimer* timer = CustomTimerOf(m_customTimerSensor->GetMeasurementAt(i)))
            timers.push_back(timer);
}

Drosk::ICustomTimer* QuarvoDigitalInterface::CreateCustomTimer(const QString& name)
{
    // The sensor is made on first use and announced once, before its first measurement is added. A
    // missing hook or a null sensor returns null and leaves the service unchanged, so a later call
    // tries again.
    if (!m_customTimerSensor) {
        QuarvoSensor* made = m_hooks.createSensor ? m_hooks.createSensor(kCustomTimerSensorId) : nullptr;
        if (!made)
            return nullptr;
        m_customTimerSensor.reset(made);
        if (m_hooks.announceSensor)
            m_hooks.announceSensor(made);
    }
    return CustomTimerOf(m_customTimerSensor->AddCustomTimerMeasurement(name, true));
}

QuarvoMeasurement* QuarvoDigitalInterface::FindMeasurementOfTimer(const Drosk::ICustomTimer* timer) const
{
    if (!m_customTimerSensor || !timer)
        return nullptr;
    for (int i = 0; i < m_customTimerSensor->GetMeasurementCount(); ++i) {
        QuarvoMeasurement* measurement = m_customTimerSensor->GetMeasurementAt(i);
        if (CustomTimerOf(measurement) == timer)
            return measurement;
    }
    return nullptr;
}

bool QuarvoDigitalInterface::RemoveCustomTimer(Drosk::ICustomTimer* timer, bool keep)
{
    QuarvoMeasurement* measurement = FindMeasurementOfTimer(timer);
    if (!measurement)
        return false;
    // A kept timer stays on its channels' user lists, because RestoreCustomTimer only shows the
    // measurement again and would not put the timer back on them.
    if (!keep)
        ForgetTimerUser(timer);
    return m_customTimerSensor->RemoveMeasurement(measurement, keep);
}

bool QuarvoDigitalInterface::RestoreCustomTimer(Drosk::ICustomTimer* timer)
{
    // Works only while the measurement is still in the sensor's list; otherwise nothing is found
    // and the result is false.
    QuarvoMeasurement* measurement = FindMeasurementOfTimer(timer);
    return measurement && m_customTimerSensor->ShowMeasurement(measurement);
}

void QuarvoDigitalInterface::GetDigitalChannels(std::vector<Drosk::IInterfaceChannel*>& channels) const
{
    for (QuarvoInterface* interface : Interfaces())
        for (QuarvoInterfaceChannel* channel : DigitalChannelsOf(*interface))
            channels.push_back(channel);
}

bool QuarvoDigitalInterface::CanUseDigitalTiming(const Drosk::IInterface* interface, const Drosk::ISensor* timer) const
{
    const auto* ownTimer = dynamic_cast<const QuarvoSensor*>(timer);
    for (QuarvoInterface* candidate : Interfaces()) {
        // Tested before the comparison with the given interface, so an adapter is checked even
        // when it is the one asked about. A type 1 interface that is not such an adapter never
        // blocks timing.
        if (candidate->GetType() == 1) {
            const auto* adapter = dynamic_cast<const QuadrinDigitalInterface*>(candidate);
            if (adapter && adapter->AreOtherTimerChannelsInUse(ownTimer))
                return false;
            continue;
        }
        if (candidate == interface)
            continue;
        // One probe on any other interface is enough to refuse: when A asks and B holds a probe on
        // a digital channel, the answer is false, while A's own probes do not count.
        for (const QuarvoInterfaceChannel* channel : DigitalChannelsOf(*candidate))
            if (channel->GetProbeId() != 0)
                return false;
    }
    return true;
}

bool QuarvoDigitalInterface::HasTimingProbe() const
{
    for (QuarvoInterface* interface : Interfaces())
        for (const QuarvoInterfaceChannel* channel : DigitalChannelsOf(*interface)) {
            if (IsTimingProbeId(channel->GetProbeId()))
                return true;
            // A channel whose probe id is not a timing one can still qualify through its sensor's
            // datasheet group. Without datasheets only the probe id decides.
            const QuarvoSensor* sensor = channel->GetSensor();
            if (sensor && m_datasheets && m_datasheets->IsSensorInGroup(sensor->GetId(), kTimingProbeGroup))
                return true;
        }
    return false;
}

int QuarvoDigitalInterface::CountTimingProbes() const
{
    int count = 0;
    for (QuarvoInterface* interface : Interfaces())
        count += CountTimingProbesOn(DigitalChannelsOf(*interface));
    return count;
}

int QuarvoDigitalInterface::CountInterfaceTimingProbes(const Drosk::IInterface* interface, bool includeTimers) const
{
    // Null or an interface of another implementation gives 0.
    const auto* own = dynamic_cast<const QuarvoInterface*>(interface);
    if (!own)
        return 0;
    int count = CountTimingProbesOn(DigitalChannelsOf(*own));
    if (!includeTimers)
        return count;
    for (QuarvoInterface* candidate : Interfaces()) {
        const auto* adapter = candidate->GetType() == 1 ? dynamic_cast<const QuadrinDigitalInterface*>(candidate)
                                                         : nullptr;
        if (!adapter)
            continue;
        // Probes plugged into a two-input timer count for the interface that carries the timer.
        // One probe on the interface itself and two on such a timer's adapter channels give 1 + 2
        // = 3.
        for (const DigitalTimerRecord& record : adapter->GetRecords())
            if (record.timer && record.timer->GetId() == DigitalTimerId::kTwoInputTimer &&
                record.timer->GetQuarvoInterface() == own)
                count += CountTimingProbesOn(adapter->GetChannelsOfSensor(record.timer));
    }
    return count;
}

// ---- Transitions and readiness ----

bool QuarvoDigitalInterface::DispatchTransition(const DigitalTransition& transition)
{
    // The kind is narrowed to one byte below, and the range check keeps a value such as 257 from
    // wrapping round to 1 and matching the wrong test.
    CustomTimerEvent event;
    event.time = transition.time;
    event.value = transition.value;
    event.source = transition.channel;
    // A kind the timers do not know matches no test.
    event.kind = transition.kind >= 0 && transition.kind <= 0xFF ? quint8(transition.kind) : 0;
    // A transition without a channel, or on a channel without a sensor, still reaches the custom
    // timers.
    if (QuarvoSensor* sensor = transition.channel ? transition.channel->GetSensor() : nullptr)
        sensor->ProcessTimerEvent(event);
    if (m_customTimerSensor)
        m_customTimerSensor->ProcessTimerEvent(event);
    return true;
}

bool QuarvoDigitalInterface::IsChannelInCustomTimer(const QuarvoInterfaceChannel* channel) const
{
    std::vector<Drosk::ICustomTimer*> timers;
    GetCustomTimers(timers);
    for (const Drosk::ICustomTimer* timer : timers)
        for (int n = 0; n < timer->GetTestCount(); ++n) {
            Drosk::IInterfaceChannel* source = nullptr;
            int kind = 0;
            // The test for a null source also keeps a null channel argument from matching an event
            // that has no channel.
            if (timer->GetTest(n, &source, &kind) && source && source == channel)
                return true;
        }
    return false;
}

void QuarvoDigitalInterface::UpdateDigitalChannels()
{
    if (!m_customTimerSensor)
        return;
    for (int i = 0; i < m_customTimerSensor->GetMeasurementCount(); ++i) {
        QuarvoMeasurement* measurement = m_customTimerSensor->GetMeasurementAt(i);
        const Drosk::ICustomTimer* timer = CustomTimerOf(measurement);
        if (!timer)
            continue;
        // Starts as ready and can only be lost, so a timer without tests is ready.
        bool ready = true;
        for (int n = 0; n < timer->GetTestCount() && ready; ++n) {
            Drosk::IInterfaceChannel* source = nullptr;
            int kind = 0;
            timer->GetTest(n, &source, &kind);
            const auto* channel = dynamic_cast<const QuarvoInterfaceChannel*>(source);
            // An event without a channel, or with one of another implementation, does not hold the
            // timer back.
            if (!channel)
                continue;
            if (channel->IsPlugDetect() && !channel->IsPlugged())
                ready = false;
            if (!channel->GetInterface() || !channel->GetInterface()->IsConnected())
                ready = false;
        }
        // The state is set before the event is raised, so a listener that reads the measurement
        // finds the new value.
        measurement->SetAvailable(ready);
        Drosk::MeasurementEventArgs args(measurement);
        m_hardware.MeasurementReadinessEvent(ready).Raise(m_hardware, args);
    }
}

void QuarvoDigitalInterface::ForgetInterfaceChannels(const QuarvoInterface& interface)
{
    if (!m_customTimerSensor)
        return;
    // Must run while the interface still has its channels, since their pointers are what the
    // timers compare. All channels are passed on, not just the digital ones.
    for (int i = 0; i < m_customTimerSensor->GetMeasurementCount(); ++i) {
        auto* timer = dynamic_cast<QuarvoMacroCustomTimer*>(m_customTimerSensor->GetMeasurementAt(i)->GetMacro());
        if (!timer)
            continue;
        for (const QuarvoInterfaceChannel* channel : interface.GetChannelList())
            timer->ForgetChannel(channel);
    }
}

// ---- Settings ----

bool QuarvoDigitalInterface::LoadEventList(Drosk::ICustomTimer* timer, const QDomElement& measurement,
                                           const std::vector<std::pair<int, QuarvoInterfaceChannel*>>& channels) const
{
    const QDomElement list = measurement.firstChildElement(QStringLiteral("EventList"));
    if (!timer || list.isNull())
        return false;
    bool complete = true;
    for (QDomElement event = list.firstChildElement(QStringLiteral("Event")); !event.isNull();
         event = event.nextSiblingElement(QStringLiteral("Event"))) {
        const int type = event.attribute(QStringLiteral("EventType")).toInt();
        // A missing or unreadable index becomes 0. With entries (0, A), (1, B), (0, C), index 0
        // finds C because the search runs from the end.
        const int index = event.attribute(QStringLiteral("Index"), QStringLiteral("0")).toInt();
        // The last channel listed with the index is the one it names.
        const auto found = std::find_if(channels.rbegin(), channels.rend(),
                                        [index](const auto& entry) { return entry.first == index; });
        if (found == channels.rend()) {
            complete = false;
            continue;
        }
        // Registers the timer as a user of the channel along with the test; ForgetTimerUser is the
        // counterpart when the timer goes.
        found->second->AddCustomTimerUser(timer);
        timer->AddTest(found->second, type);
    }
    return complete;
}

bool QuarvoDigitalInterface::LoadSettings(const QDomElement& element)
{
    const QDomElement channel = element.firstChildElement(QStringLiteral("Channel"));
    if (channel.isNull())
        return false;
    const QDomElement sensorElement = channel.firstChildElement(QStringLiteral("Sensor"));
    // A Channel without a Sensor means that no custom timers were saved. This counts as success
    // and leaves the present sensor in place.
    if (sensorElement.isNull())
        return true;
    // Made before the old sensor is touched, so a failure here keeps the current timers.
    QuarvoSensor* made = m_hooks.createSensor ? m_hooks.createSensor(kCustomTimerSensorId) : nullptr;
    if (!made)
        return false;
    ReplaceCustomTimerSensor(made);
    made->LoadSettings(sensorElement);
    // Collected once for all measurements. The interfaces must have their digital channels by now,
    // or the events find nothing to attach to.
    std::vector<std::pair<int, QuarvoInterfaceChannel*>> channels;
    for (QuarvoInterface* interface : Interfaces())
        for (QuarvoInterfaceChannel* digital : DigitalChannelsOf(*interface))
            channels.emplace_back(digital->GetIndex(), digital);
    bool complete = true;
    for (QDomElement measurement = sensorElement.firstChildElement(QStringLiteral("Measurement"));
         !measurement.isNull(); measurement = measurement.nextSiblingElement(QStringLiteral("Measurement"))) {
        QuarvoMeasurement* added = made->AddCustomTimerMeasurement(measurement.attribute(QStringLiteral("Name")), false);
        if (!added)
            continue;
        added->LoadSettings(measurement);
        // LoadEventList stands on the left of && so that it runs even after an earlier measurement
        // was incomplete; the other way round, the remaining timers would lose their events.
        complete = LoadEventList(CustomTimerOf(added), measurement, channels) && complete;
    }
    // Announced last, so listeners receive the sensor with its timers already loaded, unlike in
    // CreateCustomTimer, where it is still empty.
    if (m_hooks.announceSensor)
        m_hooks.announceSensor(made);
    return complete;
}

void QuarvoDigitalInterface::SaveSettings(QDomElement& element) const
{
    QDomDocument document = element.ownerDocument();
    element.setAttribute(QStringLiteral("Type"), kSettingsType);
    // Written even when there is no sensor, because LoadSettings treats a missing Channel as a
    // failure.
    QDomElement channel = document.createElement(QStringLiteral("Channel"));
    channel.setAttribute(QStringLiteral("Index"), 0);
    if (m_customTimerSensor) {
        QDomElement sensor = document.createElement(QStringLiteral("Sensor"));
        const QString name = m_customTimerSensor->GetName();
        sensor.setAttribute(QStringLiteral("ID"), m_customTimerSensor->GetId());
        sensor.setAttribute(QStringLiteral("Name"), name);
        sensor.setAttribute(QStringLiteral("EUID"), m_customTimerSensor->GetUuid().toString());
        for (int i = 0; i < m_customTimerSensor->GetMeasurementCount(); ++i) {
            const QuarvoMeasurement* measurement = m_customTimerSensor->GetMeasurementAt(i);
            if (measurement->IsInternal())
                continue;
            QDomElement saved = document.createElement(QStringLiteral("Measurement"));
            measurement->SaveSettings(saved);
            const Drosk::ICustomTimer* timer = CustomTimerOf(measurement);
            if (timer && timer->GetTestCount() > 0) {
                QDomElement list = document.createElement(QStringLiteral("EventList"));
                for (int n = 0; n < timer->GetTestCount(); ++n) {
                    Drosk::IInterfaceChannel* source = nullptr;
                    int kind = 0;
                    // Events without a channel have no index to save and are left out, so the
                    // saved list can be shorter than the timer's.
                    if (!timer->GetTest(n, &source, &kind) || !source)
                        continue;
                    QDomElement event = document.createElement(QStringLiteral("Event"));
                    event.setAttribute(QStringLiteral("EventType"), kind);
                    event.setAttribute(QStringLiteral("Index"), source->GetIndex());
                    list.appendChild(event);
                }
                saved.appendChild(list);
            }
            sensor.appendChild(saved);
        }
        channel.appendChild(sensor);
    }
    element.appendChild(channel);
}
