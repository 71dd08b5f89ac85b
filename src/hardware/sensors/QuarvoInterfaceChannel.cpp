/*
 * Keeps the state of a single channel on a measuring interface: what the datasheet says about it,
 * the sensor and probe now assigned to it, and who is using it. FillFromDatasheet sets the index,
 * texts and kind that the naming, port and range queries later depend on. Port values, sensor
 * choice and connection checks are passed on to the interface with the channel's index or the
 * channel itself, and they fall back to a fixed answer when no interface is set. Changes of
 * sensor, probe and output are announced through events on the hardware object, which may also be
 * absent.
 */
#include "hardware/sensors/QuarvoInterfaceChannel.h"

#include "hardware/api/IDigitalInterface.h"
#include "hardware/api/IDrosk.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/wired/IDigitalHub.h"

#include <QtXml/QDomElement>

#include <algorithm>

namespace {

constexpr int SpecialPortInterfaceType = 13;

// The match is exact and case-sensitive, so a missing or unknown type ends up as OtherKind.
int ChannelKindOf(const QString& type)
{
    if (type == QLatin1String("Quadrin"))
        return QuarvoInterfaceChannel::QuadrinKind;
    if (type == QLatin1String("JxAnalog"))
        return QuarvoInterfaceChannel::JxAnalogKind;
    if (type == QLatin1String("JxDigital"))
        return QuarvoInterfaceChannel::JxDigitalKind;
    if (type == QLatin1String("Output"))
        return QuarvoInterfaceChannel::OutputKind;
    return QuarvoInterfaceChannel::OtherKind;
}

// The probe's sensor name with the channel it sits on; the name alone for a
// channel without a name.
constexpr int kPhotogateTimerId = 266;

QString ProbeNameOnChannel(const QString& sensorName, const QString& channelName)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside a sensor name is not
    // replaced by the channel name.
    return channelName.isEmpty() ? sensorName : QStringLiteral("%1, Ch %2").arg(sensorName, channelName);
}

}  // namespace

void QuarvoInterfaceChannel::FillFromDatasheet(const QDomElement& element, bool readDisplayOrder,
                                               const ZHWResourceInfo& resources)
{
    // Only the address is kept, so the resources must outlive this channel or be replaced by
    // another fill. Until the first fill, Resources() falls back to the shared instance.
    m_resources = &resources;
    m_index = element.attribute(QStringLiteral("ID")).toInt();
    // Without the flag the earlier display order stays. With it, a missing attribute gives -1,
    // while text that is not a number gives 0.
    if (readDisplayOrder)
        m_displayOrder = element.attribute(QStringLiteral("SensorDisplayOrder"), QStringLiteral("-1")).toInt();
    m_plugDetect = element.attribute(QStringLiteral("PlugDetect")).toInt() != 0;
    // A channel that cannot detect a plug counts as plugged from the start; one that can starts as
    // unplugged.
    m_plugged = !m_plugDetect;
    const QString idTag = element.attribute(QStringLiteral("ChannelIDTag"));
    // An ID tag is used as it stands and wins over the qualifier, which is translated first.
    if (!idTag.isEmpty()) {
        m_channelText = idTag;
    } else {
        const QString qualifier = element.hasAttribute(QStringLiteral("ChannelQualifier"))
                                      ? resources.TranslateMeasurementName(element.attribute(QStringLiteral("ChannelQualifier")))
                                      : QString();
        m_hasChannelText = !qualifier.isEmpty();
        m_textFromQualifier = m_hasChannelText;
        m_channelText = qualifier;
    }
    m_label = resources.TranslateSensorString(element.attribute(QStringLiteral("NameTag")));
    const int ordinal = element.attribute(QStringLiteral("Ordinal")).toInt();
    // An ordinal of 2 turns a label "Input %1" into "Input 2". A missing or zero ordinal leaves
    // the placeholder in the label.
    if (ordinal != 0)
        m_label.replace(QLatin1String("%1"), QString::number(ordinal));
    m_kind = ChannelKindOf(element.attribute(QStringLiteral("Type")));
}

void QuarvoInterfaceChannel::SetSensor(Drosk::ISensor* sensor)
{
    // A sensor that is not a QuarvoSensor becomes null here and is then handled just like clearing
    // the channel, including the SensorCleared event.
    m_sensor = dynamic_cast<QuarvoSensor*>(sensor);
    // A sensor already on this interface is left as it is: attaching again
    // would give its measurements the interface's colour over the user's.
    if (m_sensor && m_interface && m_sensor->GetQuarvoInterface() != m_interface)
        m_sensor->AttachToInterface(m_interface);
    if (!m_sensor && m_hardware) {
        Drosk::SensorClearedEventArgs args;
        m_hardware->SensorCleared.Raise(*m_hardware, args);
    }
}

const ZHWResourceInfo& QuarvoInterfaceChannel::Resources() const
{
    return m_resources ? *m_resources : ZHWResourceInfo::Instance();
}

int QuarvoInterfaceChannel::InterfaceType() const
{
    return m_interface ? m_interface->GetType() : -1;
}

// Picks the shortest name that still tells the channel apart: the channel text alone, the
// interface label alone, or both joined by a translated pattern. The order of the checks matters,
// since a nonzero subtype gives the label before the type is looked at.
QString QuarvoInterfaceChannel::GetDisplayName(const ZHWResourceInfo& resources) const
{
    if (!m_interface || m_interface->GetLabel().isEmpty())
        return m_channelText;
    const QString label = m_interface->GetLabel();
    if (m_interface->GetSubType() != 0 || m_channelText.isEmpty())
        return label;
    if (m_interface->GetType() == 1048) {
        Drosk::IDigitalInterface* digital = m_hardware ? m_hardware->GetDigitalInterface() : nullptr;
        // For this type the channel text is enough unless the digital interface reports a
        // conflict; then control falls through to the joined form.
        if (!digital || digital->HasNoDigitalConflict(m_interface, m_sensor))
            return m_channelText;
    }
    if (m_interface->GetType() == 1057)
        return m_channelText;
    return resources.TranslateInterfaceString(QStringLiteral("IfChanJoin")).arg(label, m_channelText);
}

void QuarvoInterfaceChannel::SetProbe(int probeId, const ZHWResourceInfo& resources)
{
    // Setting the same probe again does nothing: no renaming, no event and no call to the
    // interface.
    if (probeId == m_probeId)
        return;
    m_probeId = probeId;
    if (probeId != 0) {
        m_name = ProbeNameOnChannel(resources.GetSensorName(probeId), GetDisplayName(resources));
        // A photogate timer names the gates off its third input after the
        // gate itself.
        const auto* hub = dynamic_cast<const IDigitalHub*>(m_interface);
        const QuarvoSensor* timer = hub ? hub->FindSensorOnChannel(m_index) : nullptr;
        // Inputs count from zero, so 2 is the third input. A gate on another input has its name
        // put into the hardware's label text in place of "%1".
        if (timer && timer->GetId() == kPhotogateTimerId && hub->GetInputOnChannel(m_index) != 2 && m_hardware)
            m_name = m_hardware->GetLabelTextC().replace(QStringLiteral("%1"), m_name);
    } else {
        m_name.clear();
    }
    // The name is updated before this point, so handlers of the event already see the new one.
    if (m_hardware) {
        Drosk::ProbeEventArgs args(probeId, nullptr, this);
        m_hardware->ProbeChanged.Raise(*m_hardware, args);
    }
    if (m_interface)
        m_interface->OnProbeChanged(0, 0);
}

const DigitalTimerRecord* QuarvoInterfaceChannel::GetDigitalRecord(int* position) const
{
    const auto* hub = dynamic_cast<const IDigitalHub*>(m_interface);
    const DigitalTimerRecord* record = hub ? hub->FindDigitalRecordOfMeasurement(this) : nullptr;
    // The position is written only when a record is found; otherwise the caller's value is
    // untouched.
    if (record != nullptr && position != nullptr)
        *position = hub->GetInputOnChannel(m_index);
    return record;
}

bool QuarvoInterfaceChannel::IsServed() const
{
    return m_interface && m_interface->IsChannelConnected(this);
}

bool QuarvoInterfaceChannel::GetSelectableSensors(QVector<int>& ids, QStringList& names, bool flag) const
{
    if (!m_interface)
        return false;
    QVector<QPair<QString, int>> sensors;
    const bool answer = m_interface->GetSelectableSensors(m_index, sensors, flag);
    // Results are appended without clearing the lists. If both start at equal length, an id and
    // its name share the same position.
    for (const QPair<QString, int>& sensor : std::as_const(sensors)) {
        ids.append(sensor.second);
        names.append(sensor.first);
    }
    return answer;
}

Drosk::ISensor* QuarvoInterfaceChannel::AddSensorById(int sensorId)
{
    return m_interface ? m_interface->AddSensorToChannel(this, sensorId, false) : nullptr;
}

bool QuarvoInterfaceChannel::CanSetPortValue(int, int a, int b) const
{
    return m_interface && m_interface->CanSetPortValue(m_index, a, b);
}

int QuarvoInterfaceChannel::GetPortValue() const
{
    return m_interface ? m_interface->GetPortValue(m_index) : -1;
}

bool QuarvoInterfaceChannel::SetPortValue(int value)
{
    return m_interface && m_interface->SetPortValue(m_index, value);
}

bool QuarvoInterfaceChannel::EnableOutput()
{
    if (!m_output)
        return false;
    // Listeners hear of the output before it is enabled; DisableOutput mirrors this by disabling
    // first and announcing afterwards.
    if (m_hardware) {
        Drosk::OutputChangedEventArgs args(m_interface, false);
        m_hardware->OutputAttached.Raise(*m_output, args);
    }
    m_output->SetEnabled(true);
    return true;
}

bool QuarvoInterfaceChannel::DisableOutput()
{
    if (!m_output)
        return false;
    m_output->SetEnabled(false);
    if (m_hardware) {
        Drosk::OutputChangedEventArgs args(m_interface, false);
        m_hardware->OutputDetached.Raise(*m_output, args);
    }
    return true;
}

bool QuarvoInterfaceChannel::AddProbe(Drosk::IProbe* probe)
{
    // Adding a probe twice keeps one entry and still returns true, whereas RemoveProbe returns
    // false for a probe that is not listed.
    if (!m_probes.contains(probe))
        m_probes.append(probe);
    return true;
}

bool QuarvoInterfaceChannel::RemoveProbe(Drosk::IProbe* probe)
{
    return m_probes.removeOne(probe);
}

void QuarvoInterfaceChannel::AddCustomTimerUser(const Drosk::ICustomTimer* timer)
{
    // Null and repeated timers are ignored, so a single RemoveCustomTimerUser call is enough to
    // drop a user however often it was added.
    if (timer != nullptr && std::find(m_customTimerUsers.begin(), m_customTimerUsers.end(), timer) ==
                                m_customTimerUsers.end())
        m_customTimerUsers.push_back(timer);
}

void QuarvoInterfaceChannel::RemoveCustomTimerUser(const Drosk::ICustomTimer* timer)
{
    m_customTimerUsers.erase(std::remove(m_customTimerUsers.begin(), m_customTimerUsers.end(), timer),
                             m_customTimerUsers.end());
}

void QuarvoInterfaceChannel::TakeProbesFrom(Drosk::IInterfaceChannel& other)
{
    // The probe id is taken over before the other channel is reset, because resetting first would
    // lose it.
    if (other.GetProbeId() != 0) {
        SetProbe(other.GetProbeId());
        other.SetProbe(0);
    }
    // The list is copied because the next call empties the other channel's own.
    const QVector<Drosk::IProbe*> moved = other.GetProbes();
    other.ClearProbes();
    for (Drosk::IProbe* probe : moved) {
        m_probes.append(probe);
        // The probe is already in this channel's list when it is told to move, and ChannelSwapped
        // follows once per probe after that.
        probe->MoveChannel(other.GetIndex(), this);
        if (m_hardware) {
            Drosk::ChannelSwappedEventArgs args(&other, this);
            m_hardware->ChannelSwapped.Raise(*m_hardware, args);
        }
    }
}

bool QuarvoInterfaceChannel::IsInSecondSpecialPortRange() const
{
    // Two separate index blocks count, both ends included: 8 and 47 pass, 11 and 44 do not.
    return InterfaceType() == SpecialPortInterfaceType && m_kind == JxAnalogKind &&
           ((m_index >= 8 && m_index <= 10) || (m_index >= 45 && m_index <= 47));
}

bool QuarvoInterfaceChannel::IsInFirstSpecialPortRange() const
{
    return InterfaceType() == SpecialPortInterfaceType && m_kind == JxDigitalKind && m_index >= 27 && m_index <= 34;
}

// The rule depends on the interface type: types 9 and 10 go by kind and label, types 13 and 22 by
// index alone. On type 13, index 7 is an analog input and index 8 is not.
bool QuarvoInterfaceChannel::IsAnalogInputPort() const
{
    const int type = InterfaceType();
    if ((type == 9 || type == 10) && m_kind == JxAnalogKind && !m_label.contains(QLatin1String("Output")))
        return true;
    if (type == 13)
        return m_index >= 4 && m_index <= 7;
    if (type == 22)
        return m_index == 2 || m_index == 3;
    return false;
}

QuarvoInterfaceChannel* FindChannelBySensor(const std::vector<QuarvoInterfaceChannel*>& channels,
                                            const QuarvoSensor* sensor)
{
    // Without this check a null sensor would match the first channel that has no sensor.
    if (!sensor)
        return nullptr;
    for (QuarvoInterfaceChannel* channel : channels) {
        if (channel->GetSensor() == sensor)
            return channel;
    }
    return nullptr;
}
