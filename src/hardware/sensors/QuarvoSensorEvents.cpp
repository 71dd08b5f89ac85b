#include "hardware/sensors/QuarvoSensor.h"

#include <algorithm>

#include "hardware/api/IDrosk.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/CustomTimerTestSet.h"
#include "hardware/sensors/QuarvoMacroCustomTimer.h"
#include "hardware/sensors/QuarvoMacroList.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/wired/IDigitalHub.h"

namespace {

// Raises one of the manager's sensor queries (answer preset true) and
// answers what its listeners left; true without a manager.
bool ListenersAgree(Drosk::IDrosk* hardware, ZEvent<Drosk::IDrosk&, Drosk::SensorQueryEventArgs&> Drosk::IDrosk::*query,
                    const QuarvoSensor& sensor)
{
    if (hardware == nullptr)
        return true;
    Drosk::SensorQueryEventArgs args(const_cast<QuarvoSensor*>(&sensor));
    (hardware->*query).Raise(*hardware, args);
    return args.answer;
}

constexpr int kTimerStandInSensorId = 221;
constexpr int kDigitalInputCount = 4;

}  // namespace

void QuarvoSensor::RaiseMeasurementEvents()
{
    if (m_environment.hardware == nullptr)
        return;
    for (const std::unique_ptr<QuarvoMeasurement>& measurement : m_measurements) {
        if (measurement->IsInternal())
            continue;
        Drosk::MeasurementEventArgs shown(measurement.get());
        m_environment.hardware->MeasurementShown.Raise(*m_environment.hardware, shown);
    }
}

bool QuarvoSensor::GetTimerInputsFree() const
{
    if (m_id == kTimerStandInSensorId) {
        if (m_channels.empty())
            return false;
        const auto* first = dynamic_cast<const QuarvoInterfaceChannel*>(m_channels.front());
        return first != nullptr && first->GetSensor() == this;
    }
    if (!IsDigitalSensor())
        return false;
    auto* hardware = dynamic_cast<QuarvoHardware*>(m_environment.hardware);
    IDigitalHub* hub = hardware != nullptr ? hardware->GetDigitalHub(false) : nullptr;
    if (hub == nullptr)
        return true;
    for (int input = 0; input < kDigitalInputCount; ++input)
        if (hub->GetSensorOnInput(this, input) != nullptr)
            return false;
    return true;
}

namespace {

constexpr int kDirectLabelSensorId = 2055;

// The name joined with a second text by the pattern; the name alone when the
// second text is empty.
QString JoinSensorName(const QString& pattern, const QString& name, const QString& second)
{
    return second.isEmpty() ? name : pattern.arg(name, second);
}

bool IsPortNamedSensor(int id)
{
    return id == 2501 || id == 2502;
}

// Types whose lead sensor is decided by the channels: 24, 29 and the
// wireless sensors.
bool IsProductCode24_29OrOnBoard(int type)
{
    return type == 24 || type == 29 || (type >= 1024 && type <= 1279);
}

const QuarvoInterfaceChannel* AsQuarvoChannel(const Drosk::IInterfaceChannel* channel)
{
    return dynamic_cast<const QuarvoInterfaceChannel*>(channel);
}

}  // namespace

QString QuarvoSensor::GetLongName() const
{
    const QString channelText = GetChannelText();
    const QuarvoInterface* interface = m_interface;
    if (channelText.isEmpty()) {
        if (interface != nullptr && interface->HasLabel())
            return JoinSensorName(QStringLiteral("%1, %2"), m_name, interface->GetLabel());
        return m_name;
    }
    if (interface != nullptr && interface->GetSubType() != 0)
        return JoinSensorName(QStringLiteral("%1, %2"), m_name, channelText);
    if (interface != nullptr && IsPortNamedSensor(m_id)) {
        const QString withPort = JoinSensorName(QStringLiteral("%1, Port %2"), m_name, channelText);
        int id = m_id;
        if (m_environment.hardware != nullptr && m_environment.hardware->TwinSensorsOnDifferentInterfaces(id))
            return JoinSensorName(QStringLiteral("%1, %2"), withPort, interface->GetDeviceName());
        return withPort;
    }
    if (interface != nullptr && interface->HasLabel()) {
        if (m_id == kDirectLabelSensorId && !interface->GetLabel().isEmpty())
            return JoinSensorName(QStringLiteral("%1, %2"), m_name, interface->GetLabel());
        return JoinSensorName(QStringLiteral("%1, %2"), m_name, channelText);
    }
    return JoinSensorName(QStringLiteral("%1, Ch %2"), m_name, channelText);
}

QString QuarvoSensor::GetMeasurementChannelText(const QuarvoMeasurement* measurement) const
{
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    if (m_environment.hardware != nullptr) {
        const int position = m_environment.hardware->GetUnconnectedSensors().indexOf(const_cast<QuarvoSensor*>(this));
        if (position >= 0)
            return resources.TranslateInterfaceString(QStringLiteral("NoChannelID")).arg(position + 1);
    }
    const int count = static_cast<int>(m_channels.size());
    const int ordinal = measurement != nullptr ? measurement->GetOrdinal() : 0;
    if (count > 1 && ordinal >= 1 && ordinal <= count) {
        const QuarvoInterfaceChannel* channel = AsQuarvoChannel(m_channels[static_cast<size_t>(ordinal - 1)]);
        return channel != nullptr ? channel->GetDisplayName(resources) : QString();
    }
    const QString join = resources.TranslateInterfaceString(QStringLiteral("MultiChanJoin"));
    QString text;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        const QuarvoInterfaceChannel* channel = AsQuarvoChannel(m_channels[i]);
        const QString name = channel != nullptr ? channel->GetDisplayName(resources) : QString();
        text = i == 0 ? name : join.arg(text, name);
    }
    return text;
}

bool QuarvoSensor::IsMeasurementChannelFlagged(const QuarvoMeasurement* measurement) const
{
    if (m_environment.hardware != nullptr &&
        m_environment.hardware->GetUnconnectedSensors().contains(const_cast<QuarvoSensor*>(this)))
        return false;
    const int count = static_cast<int>(m_channels.size());
    const int ordinal = measurement != nullptr ? measurement->GetOrdinal() : 0;
    const Drosk::IInterfaceChannel* held = nullptr;
    if (count > 1 && ordinal >= 1 && ordinal <= count)
        held = m_channels[static_cast<size_t>(ordinal - 1)];
    else if (count == 1)
        held = m_channels.front();
    const QuarvoInterfaceChannel* channel = AsQuarvoChannel(held);
    return channel != nullptr && channel->HasQualifiedText();
}

bool QuarvoSensor::IsPrimarySensor() const
{
    if (m_interface == nullptr)
        return false;
    for (const Drosk::IInterfaceChannel* held : m_channels) {
        const QuarvoInterfaceChannel* channel = AsQuarvoChannel(held);
        if (channel == nullptr || channel->GetSensor() != this)
            continue;
        if (channel->GetDisplayOrder() == 0)
            return true;
        if (channel->GetDisplayOrder() > 0)
            return false;
    }
    return m_interface->GetSensorOrdinal(this) == 0;
}

int QuarvoSensor::GetChannelOrder() const
{
    if (m_interface == nullptr || !m_interface->HasSensorDisplayOrder())
        return -1;
    if (m_channels.size() == 1) {
        const QuarvoInterfaceChannel* channel = AsQuarvoChannel(m_channels.front());
        return channel != nullptr ? channel->GetDisplayOrder() : -1;
    }
    const QuarvoInterfaceChannel* channel = m_interface->FindChannelOfSensor(this);
    return channel != nullptr ? channel->GetDisplayOrder() : -1;
}

bool QuarvoSensor::IsLeadSensor() const
{
    if (m_interface == nullptr || !IsProductCode24_29OrOnBoard(m_interface->GetType()))
        return true;
    const std::vector<QuarvoInterfaceChannel*> channels = m_interface->GetChannelList();
    if (channels.size() == 1)
        return true;
    if (m_interface->HasSensorDisplayOrder()) {
        const QuarvoInterfaceChannel* channel = m_interface->FindChannelOfSensor(this);
        return channel != nullptr && channel->GetDisplayOrder() == 0;
    }
    return channels.size() >= 2 && channels.front()->GetSensor() == this;
}

bool QuarvoSensor::IsAvailableForUse() const
{
    if (!MayBeReleased() || !ListenersAgree(m_environment.hardware, &Drosk::IDrosk::SensorQuery, *this))
        return false;
    return !(m_isPhotogateTimer && !IsOnSpecialPort());
}

bool QuarvoSensor::CanBeDeleted() const
{
    return MayBeReleased() && ListenersAgree(m_environment.hardware, &Drosk::IDrosk::SensorDeleteQuery, *this);
}

bool QuarvoSensor::MayBeReleased() const
{
    if (m_locked || m_useCount != 0)
        return false;
    if (!IsDigitalSensor())
        return true;
    // A timer whose digital channels are in use stays.
    auto* manager = dynamic_cast<QuarvoHardware*>(m_environment.hardware);
    const IDigitalHub* hub = manager && manager->HasDigitalHub() ? manager->GetDigitalHub(false) : nullptr;
    return hub == nullptr || (hub->AreInputsFree(this) && hub->CanRemoveTimer(this));
}

void QuarvoSensor::UpdateMeasurementMask()
{
    if (m_interface == nullptr || m_maskReadSize == 0 || !IsConnected())
        return;
    ApplyMeasurementMask(m_interface->GetMeasurementMask(this));
}

void QuarvoSensor::ApplyMeasurementMask(int mask)
{
    // A failed read says nothing about the measurements: the last mask read
    // stays.
    if (mask == kUnreadMeasurementMask || mask == m_measurementMask)
        return;
    auto announce = [this](int bits, bool available) {
        std::vector<QuarvoMeasurement*> selected;
        CollectMaskedMeasurements(m_macroList, bits, selected);
        if (m_environment.hardware == nullptr)
            return;
        Drosk::IDrosk& hardware = *m_environment.hardware;
        for (QuarvoMeasurement* measurement : selected) {
            if (measurement->IsInternal())
                continue;
            Drosk::MeasurementEventArgs args(measurement);
            hardware.MeasurementReadinessEvent(available).Raise(hardware, args);
        }
    };
    const int previous = m_measurementMask;
    announce(previous & ~mask, false);
    announce(mask & ~previous, true);
    m_measurementMask = mask;
}

void QuarvoSensor::ResetMeasurementMask()
{
    if (m_maskReadSize == 0 || m_interface == nullptr)
        return;
    const int mask = m_interface->GetMeasurementMask(this);
    if (mask == kUnreadMeasurementMask)
        return;
    m_measurementMask = ~mask;
    if (IsConnected())
        ApplyMeasurementMask(mask);
}

void QuarvoSensor::RaiseMeasurementAvailability()
{
    bool ready = true;
    for (const Drosk::IInterfaceChannel* held : m_channels)
        if (const QuarvoInterfaceChannel* channel = AsQuarvoChannel(held); channel && channel->IsPlugDetect() && !channel->IsPlugged())
            ready = false;
    for (const std::unique_ptr<QuarvoMeasurement>& measurement : m_measurements) {
        measurement->SetAvailable(ready);
        if (measurement->IsInternal() || m_environment.hardware == nullptr)
            continue;
        Drosk::IDrosk& hardware = *m_environment.hardware;
        Drosk::MeasurementEventArgs args(measurement.get());
        hardware.MeasurementReadinessEvent(ready).Raise(hardware, args);
    }
}

bool QuarvoSensor::SetMeasurementShown(int id, bool enabled, bool shown, bool announceShown, bool removalFlag)
{
    QuarvoMeasurement* measurement = FindMeasurementById(id);
    if (measurement == nullptr)
        return false;
    const bool wasInternal = measurement->IsInternal();
    measurement->SetInternal(!shown);
    measurement->SetVisible(shown);
    measurement->SetDisabled(!enabled);
    if (measurement->IsISE())
        measurement->SetDefault(shown);
    if (m_environment.hardware == nullptr)
        return true;
    Drosk::IDrosk& hardware = *m_environment.hardware;
    if (enabled && shown) {
        if (announceShown) {
            Drosk::MeasurementEventArgs args(measurement);
            hardware.MeasurementShown.Raise(hardware, args);
        } else if (wasInternal) {
            Drosk::MeasurementAddedEventArgs args(measurement, true);
            hardware.MeasurementAdded.Raise(hardware, args);
        }
    } else if (!enabled && !shown) {
        Drosk::MeasurementRemovedEventArgs args(measurement, removalFlag);
        hardware.MeasurementRemoved.Raise(hardware, args);
    }
    return true;
}

bool QuarvoSensor::ShowMeasurement(QuarvoMeasurement* measurement)
{
    if (measurement == nullptr || measurement->GetSensor() != this)
        return false;
    if (measurement->IsInternal()) {
        measurement->SetInternal(false);
        if (m_environment.hardware != nullptr) {
            Drosk::MeasurementEventArgs args(measurement);
            m_environment.hardware->MeasurementShown.Raise(*m_environment.hardware, args);
        }
    }
    return true;
}

bool QuarvoSensor::RemoveMeasurement(QuarvoMeasurement* measurement, bool hideOnly)
{
    auto owned = std::find_if(m_measurements.begin(), m_measurements.end(),
                              [measurement](const std::unique_ptr<QuarvoMeasurement>& m) { return m.get() == measurement; });
    if (measurement == nullptr || owned == m_measurements.end())
        return false;
    Drosk::IDrosk* hardware = m_environment.hardware;
    if (hideOnly) {
        if (!measurement->IsInternal()) {
            measurement->SetInternal(true);
            if (hardware != nullptr) {
                Drosk::MeasurementRemovedEventArgs args(measurement, true);
                hardware->MeasurementRemoved.Raise(*hardware, args);
            }
        }
        return true;
    }
    if (hardware != nullptr) {
        Drosk::MeasurementRemovedEventArgs args(measurement, false);
        hardware->MeasurementRemoved.Raise(*hardware, args);
    }
    m_measurements.erase(owned);
    // The macro list held the deleted measurement's macro.
    LinkMacros();
    return true;
}

bool QuarvoSensor::MoveChannels(const std::vector<Drosk::IInterfaceChannel*>& oldChannels,
                                const std::vector<Drosk::IInterfaceChannel*>& newChannels)
{
    if (oldChannels.empty() || oldChannels.size() != newChannels.size())
        return false;
    std::vector<Drosk::IInterfaceChannel*> moved = m_channels;
    for (size_t k = 0; k < moved.size(); ++k) {
        const auto found = std::find(oldChannels.begin(), oldChannels.end(), moved[k]);
        if (found == oldChannels.end())
            continue;
        const size_t j = static_cast<size_t>(found - oldChannels.begin());
        if (AsQuarvoChannel(oldChannels[j]) == nullptr || AsQuarvoChannel(newChannels[j]) == nullptr)
            return false;
        moved[k] = newChannels[j];
    }
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    for (size_t k = 0; k < moved.size(); ++k) {
        if (moved[k] == m_channels[k])
            continue;
        auto* left = dynamic_cast<QuarvoInterfaceChannel*>(m_channels[k]);
        auto* taken = dynamic_cast<QuarvoInterfaceChannel*>(moved[k]);
        const int probeId = left->GetProbeId();
        taken->SetSensor(this);
        if (probeId != 0)
            taken->SetProbe(probeId, resources);
        left->SetSensor(nullptr);
        left->SetProbe(0, resources);
    }
    m_channels = std::move(moved);
    RaiseMeasurementAvailability();
    return true;
}

void QuarvoSensor::RemoveChannel(Drosk::IInterfaceChannel* channel)
{
    const auto found = std::find(m_channels.begin(), m_channels.end(), channel);
    if (found != m_channels.end())
        m_channels.erase(found);
}

QuarvoMeasurement* QuarvoSensor::AddCustomTimerMeasurement(const QString& text, bool announce)
{
    constexpr int kTimerGenericKind = 1;
    // Group 1, unit 0: seconds.
    constexpr int kTimerUnit = 256;
    // After a deletion the count alone would repeat the last id.
    int id = GetMeasurementCount() + 1;
    for (const auto& existing : m_measurements)
        id = std::max(id, existing->GetId() + 1);
    auto measurement = std::make_unique<QuarvoMeasurement>(id);
    measurement->SetGenericType(kTimerGenericKind, QString());
    measurement->SetUnit(kTimerUnit);
    measurement->SetVisible(true);
    measurement->SetName(text.isEmpty() ? QStringLiteral("Custom Timer #%1").arg(id) : text);
    auto macro = std::make_unique<QuarvoMacroCustomTimer>();
    // Unbound, the macro would deliver nothing and never see its
    // measurement's availability.
    macro->SetMeasurement(measurement.get());
    macro->GetTestSet()->SetOwner(measurement.get());
    if (auto* hardware = dynamic_cast<QuarvoHardware*>(m_environment.hardware))
        macro->GetDeliveryBuffer().SetTriggerState(&hardware->GetTriggerState());
    measurement->SetMacro(std::move(macro));
    QuarvoMeasurement* added = AddMeasurement(std::move(measurement));
    if (announce && m_environment.hardware != nullptr) {
        Drosk::IDrosk& hardware = *m_environment.hardware;
        Drosk::SensorEventArgs sensorArgs(this);
        hardware.SensorMeasurementsAdding.Raise(hardware, sensorArgs);
        Drosk::MeasurementAddedEventArgs addedArgs(added, false);
        hardware.MeasurementAdded.Raise(hardware, addedArgs);
        hardware.SensorMeasurementsAdded.Raise(hardware, sensorArgs);
    }
    LinkMacros();
    return added;
}
