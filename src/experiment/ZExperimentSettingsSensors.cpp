// How a settings set follows the hardware: sensors attached, detached,
// re-attached, switched on and off, interfaces gone, and the explicit
// sensor operations.
#include "experiment/ZExperimentSettings.h"

#include "data/values/UnitIds.h"
#include "experiment/StandardSamplingRates.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZSensorSettings.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/IDatasheetDatabase.h"

#include <cfloat>

using namespace ExperimentControls;

namespace {

// Sensors in this datasheet group get no settings: attach, detach and re-attach all return early
// for them through TakesNoPartInSettings, without a notification.
constexpr int NoSettingsSensorGroup = 30;

// Reads the hardware afresh on each call and drops null entries, so callers may dereference what
// they get. Without hardware the list is empty, which OnSensorDetached and OnSensorReattached
// handle as zero connected sensors.
QVector<Drosk::ISensor*> ConnectedHardwareSensors()
{
    QVector<Drosk::ISensor*> connected;
    if (const Drosk::IDrosk* hardware = Drosk::IDrosk::Current())
        for (Drosk::ISensor* sensor : hardware->GetInterfaceSensors())
            if (sensor != nullptr && sensor->IsConnected())
                connected.append(sensor);
    return connected;
}

// Keeps the hardware's order, which matters to OnSensorStateChanged: it takes the last entry as
// the new target.
QVector<Drosk::ISensor*> RateSharingHardwareSensors()
{
    QVector<Drosk::ISensor*> sharing;
    for (Drosk::ISensor* sensor : ConnectedHardwareSensors())
        if (sensor->SharesSampleRate(0.0, false))
            sharing.append(sensor);
    return sharing;
}

// A null uuid or absent hardware gives nullptr, so an unset m_targetSensor can be passed in
// without a check first.
Drosk::ISensor* FindHardwareSensorByUuid(const ExperimentUID& uuid)
{
    const Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    return hardware != nullptr && !uuid.isNull() ? hardware->FindSensorByUuid(uuid) : nullptr;
}

bool IsKnownAndReady(const ExperimentUID& uuid)
{
    const Drosk::ISensor* sensor = FindHardwareSensorByUuid(uuid);
    return sensor != nullptr && sensor->IsInterfaceReady();
}

// Reads as false while no controller exists.
bool ControllerOptionA()
{
    const ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    return control != nullptr && control->GetControllerOptionA();
}

}  // namespace

// Without a datasheet database no sensor can be excluded, so each one takes part.
bool ZExperimentSettings::TakesNoPartInSettings(const Drosk::ISensor& sensor)
{
    const IDatasheetDatabase* datasheets = IDatasheetDatabase::Instance();
    return datasheets != nullptr && datasheets->IsSensorInGroup(sensor.GetId(), NoSettingsSensorGroup);
}

// Brings back the parked settings of the sensor or makes new ones, links and inserts them, then
// chooses the target, the active sensor and a starting rate by how many non-digital sensors the
// hardware has. A sensor with no parked settings and no settable rate gets no object, only the
// notification.
void ZExperimentSettings::OnSensorAttached(Drosk::ISensor* sensor)
{
    // Kept because the parked branch clears the flag. The old value is put back after the common
    // rate is adjusted, and the choice of target further down also goes by it.
    const bool usedCommonRate = m_useCommonRate;
    if (sensor == nullptr || TakesNoPartInSettings(*sensor))
        return;
    const ExperimentUID uuid = sensor->GetUuid();
    // A second sensor under an id that already has settings (a workbook can
    // name one twice) keeps those: a second object would replace them in the
    // map and be lost with their links.
    if (m_sensorSettings.contains(uuid)) {
        NotifySettingsChanged();
        return;
    }
    // take() removes the parked entry, so the object is in one map at a time: parked or attached.
    ZSensorSettings* settings = static_cast<ZSensorSettings*>(m_parkedSensorSettings.take(uuid));
    if (settings != nullptr) {
        m_useCommonRate = false;
        SetSensorSettingsSubscribed(*settings, true, false);
        settings->SubscribeToController();
    } else if (!sensor->HasSettableSampleRate()) {
        NotifySettingsChanged();
        return;
    } else {
        // The new object hooks itself to the controller.
        settings = new ZSensorSettings(m_id, sensor);
        SetSensorSettingsSubscribed(*settings, true, false);
    }
    // Linking runs from the attached settings to the new ones because LinkWith copies the caller's
    // rate to its argument. The newcomer thus adopts the rate of the sensors it is linked with;
    // the other way round it would overwrite theirs.
    for (ISensorSettings* attached : std::as_const(m_sensorSettings))
        static_cast<ZSensorSettings*>(attached)->LinkWith(settings);
    m_sensorSettings.insert(uuid, settings);
    AdjustCommonSamplingRate(0, sensor);
    m_useCommonRate = usedCommonRate;

    const Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr || hardware->GetSensors().isEmpty()) {
        m_activeSensor = ExperimentUID();
        m_targetSensor = ExperimentUID();
    } else if (const int nonDigital = hardware->GetNonDigitalSensors().size(); nonDigital == 1) {
        // With a single non-digital sensor there is nothing to share a rate with: the common rate
        // takes this sensor's period, and the sensor becomes both target and active.
        m_commonRate = RateOfPeriod(sensor->GetSampleRate(true));
        m_useCommonRate = false;
        SetTargetSensor(uuid);
        m_activeSensor = m_targetSensor;
    } else if (nonDigital > 1) {
        if (!usedCommonRate && sensor->IsPrimarySensor()) {
            SetTargetSensor(uuid);
            m_activeSensor = m_targetSensor;
        }
        // Rates in seconds are periods, so a greater value is a slower rate. A reference of 0.5 s
        // against a fastest of 0.1 s stays 0.5 s, while 0.05 s is too fast and becomes 0.1 s.
        const SamplingRate fastest(sensor->GetMaxSampleRate(true, true), UnitIds::Seconds);
        SamplingRate reference = m_commonRate;
        if (ISensorSettings* active = GetActiveSensorSettings()) {
            reference = active->GetSamplingRate();
        } else if (!CanUseCommonSamplingRate()) {
            // firstKey() is valid here because the new settings were inserted above, so the map
            // has at least one entry.
            SetActiveSensor(m_sensorSettings.firstKey(), false);
            if (ISensorSettings* first = GetActiveSensorSettings())
                reference = first->GetSamplingRate();
        }
        // The false keeps this in the settings: the rate is stored but not sent to the sensor.
        settings->ApplySamplingRate(reference >= fastest ? reference : fastest, false);
    }
    NotifySettingsChanged();
}

// Moves the settings from the attached to the parked map instead of deleting them, so a later
// attach or re-attach finds the same object. A uuid that is not attached changes nothing.
void ZExperimentSettings::ParkSensorSettings(const ExperimentUID& sensor)
{
    auto* settings = static_cast<ZSensorSettings*>(m_sensorSettings.take(sensor));
    if (settings == nullptr)
        return;
    SetSensorSettingsSubscribed(*settings, false, true);
    m_sensorGroup.remove(sensor);
    m_parkedSensorSettings.insert(sensor, settings);
    // Without this, SetSamplingRate on a sensor that is still attached would go on writing its
    // rate into the parked object.
    settings->UnlinkAll();
}

// Parks the settings, then chooses common rate or active sensor again by how many sensors are
// still connected. A sensor without attached settings only causes the notification.
void ZExperimentSettings::OnSensorDetached(Drosk::ISensor* sensor)
{
    if (sensor == nullptr || TakesNoPartInSettings(*sensor))
        return;
    const ExperimentUID uuid = sensor->GetUuid();
    if (!m_sensorSettings.contains(uuid)) {
        NotifySettingsChanged();
        return;
    }
    // Must come before parking, since parking takes the object out of the map it is looked up in.
    static_cast<ZSensorSettings*>(m_sensorSettings.value(uuid))->UnsubscribeFromController();
    ParkSensorSettings(uuid);
    AdjustCommonSamplingRate(1, sensor);
    for (ISensorSettings* attached : std::as_const(m_sensorSettings))
        static_cast<ZSensorSettings*>(attached)->RebuildRateOptions();

    // None connected: common rate, no active sensor. One: its own rate, if settings remain and the
    // sensor is ready. Several, but fewer than two that share a rate: common rate. Otherwise the
    // last settings in key order become active and target.
    const int connected = ConnectedHardwareSensors().size();
    if (connected == 0) {
        m_useCommonRate = true;
        SetActiveSensor(ExperimentUID(), true);
    } else if (connected == 1) {
        m_useCommonRate = false;
        // lastKey() needs a non-empty map, and a connected sensor need not have settings.
        if (m_sensorSettings.isEmpty()) {
            NotifySettingsChanged();
            return;
        }
        const ExperimentUID last = m_sensorSettings.lastKey();
        if (IsKnownAndReady(last)) {
            SetActiveSensor(last, false);
            m_targetSensor = last;
        } else {
            SetActiveSensor(ExperimentUID(), true);
            m_targetSensor = ExperimentUID();
        }
    } else if (RateSharingHardwareSensors().size() < 2) {
        m_useCommonRate = true;
        SetActiveSensor(ExperimentUID(), true);
    } else {
        m_useCommonRate = false;
        if (!m_sensorSettings.isEmpty()) {
            const ExperimentUID last = m_sensorSettings.lastKey();
            SetActiveSensor(last, false);
            m_targetSensor = last;
        }
    }
    NotifySettingsChanged();
}

// Only brings back parked settings and never makes new ones. If the sensor is already attached or
// has nothing parked, listeners are notified and the rest stays as it was.
void ZExperimentSettings::OnSensorReattached(Drosk::ISensor* sensor)
{
    if (sensor == nullptr || TakesNoPartInSettings(*sensor))
        return;
    const ExperimentUID uuid = sensor->GetUuid();
    // The attached map is asked first, so a parked object is not taken out when its place is
    // already filled.
    auto* settings =
        m_sensorSettings.contains(uuid) ? nullptr : static_cast<ZSensorSettings*>(m_parkedSensorSettings.take(uuid));
    if (settings == nullptr) {
        NotifySettingsChanged();
        return;
    }
    SetSensorSettingsSubscribed(*settings, true, false);
    settings->SubscribeToController();
    m_sensorSettings.insert(uuid, settings);
    // With two or more connected sensors neither branch applies, and the active sensor stays as it
    // was.
    const int connected = ConnectedHardwareSensors().size();
    if (connected == 0) {
        m_useCommonRate = true;
        SetActiveSensor(ExperimentUID(), false);
    } else if (connected == 1) {
        m_useCommonRate = false;
        SetActiveSensor(m_sensorSettings.lastKey(), false);
    }
    AdjustCommonSamplingRate(1, sensor);
    for (ISensorSettings* attached : std::as_const(m_sensorSettings))
        static_cast<ZSensorSettings*>(attached)->RebuildRateOptions();
    NotifySettingsChanged();
}

// Switching on fits the active rate to the target's range or gives the sensor the vacant target
// role. Switching off looks for a new target when there is no active sensor or the target is not
// ready.
void ZExperimentSettings::OnSensorStateChanged(Drosk::ISensor* sensor, bool on)
{
    if (sensor == nullptr)
        return;
    Drosk::ISensor* target = FindHardwareSensorByUuid(m_targetSensor);
    const bool targetReady = target != nullptr && target->IsInterfaceReady();
    if (on) {
        ISensorSettings* active = GetActiveSensorSettings();
        if (targetReady && active != nullptr && target->GetRateLinkedSensors().contains(sensor)) {
            // A minimum of zero or less means no slow limit, so DBL_MAX stands in. With a range of
            // 0.01 s to 10 s, a rate of 0.001 s becomes 0.01 s and one of 60 s becomes 10 s.
            const double slowestPeriod = target->GetMinSampleRate() > 0.0 ? target->GetMinSampleRate() : DBL_MAX;
            const SamplingRate slowest(slowestPeriod, UnitIds::Seconds);
            const SamplingRate fastest(target->GetMaxSampleRate(true, GetRecordingMode() == RecordingModeFastMonitor),
                                       UnitIds::Seconds);
            const SamplingRate rate = active->GetSamplingRate();
            // An undefined rate compares as not at least the fastest.
            if (!(rate >= fastest))
                active->SetSamplingRate(fastest, false);
            else if (rate > slowest)
                active->SetSamplingRate(slowest, false);
        } else if (!targetReady && sensor->HasSettableSampleRate()) {
            m_targetSensor = sensor->GetUuid();
        }
    } else if (m_activeSensor.isNull() || !targetReady) {
        const QVector<Drosk::ISensor*> sharing = RateSharingHardwareSensors();
        // A lone sharing sensor is skipped here when ControllerOptionA is on, because the last
        // block of this method handles exactly that case.
        if (sharing.size() > 1 || (sharing.size() == 1 && !ControllerOptionA())) {
            m_targetSensor = sharing.last()->GetUuid();
            SetActiveSensor(m_targetSensor, false);
        }
    }
    NotifySettingsChanged();
    AdjustCommonSamplingRate(on ? 3 : 4, sensor);

    const QVector<Drosk::ISensor*> sharing = RateSharingHardwareSensors();
    if (!ControllerOptionA() || sharing.size() != 1)
        return;
    // From here on the option is on and exactly one sensor shares its rate, so a common rate is
    // turned off and that sensor becomes the target if its rate can be set.
    SetUseCommonSamplingRate(false);
    if (sharing.first()->HasSettableSampleRate())
        m_targetSensor = sharing.first()->GetUuid();
    // If the target is attached and already active there is nothing to switch, and a notification
    // is enough.
    if (!m_targetSensor.isNull() && m_sensorSettings.contains(m_targetSensor) && m_activeSensor == m_targetSensor)
        NotifySettingsChanged();
    else
        SetActiveSensor(m_targetSensor, false);
}

// Acts only once the last interface is gone; while one remains, the active sensor is left alone.
void ZExperimentSettings::OnInterfacesChanged()
{
    const Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr || hardware->GetInterfaces().isEmpty())
        SetActiveSensor(ExperimentUID(), true);
}

// Refuses a null uuid, one that already has settings and one the hardware does not know.
bool ZExperimentSettings::AddSensor(ExperimentUID sensor)
{
    Drosk::ISensor* found = FindHardwareSensorByUuid(sensor);
    if (sensor.isNull() || m_sensorSettings.contains(sensor) || found == nullptr)
        return false;
    OnSensorAttached(found);
    // Clearing first makes the change go from none to this sensor even if attaching has already
    // made it active.
    SetActiveSensorSettings(nullptr, false);
    SetActiveSensorSettings(m_sensorSettings.value(sensor, nullptr), false);
    return true;
}

// Removal goes through the detach path, so the settings are parked and AddSensor can bring the
// same object back.
bool ZExperimentSettings::RemoveSensor(ExperimentUID sensor)
{
    Drosk::ISensor* found = FindHardwareSensorByUuid(sensor);
    if (sensor.isNull() || !m_sensorSettings.contains(sensor) || found == nullptr)
        return false;
    OnSensorDetached(found);
    return true;
}

bool ZExperimentSettings::KeepOnlySensor(ExperimentUID sensor)
{
    // Works on a copy of the keys, because parking removes entries from the map during the loop.
    // If the given sensor is not attached, all settings are parked.
    const QList<ExperimentUID> attached = m_sensorSettings.keys();
    for (auto uuid = attached.crbegin(); uuid != attached.crend(); ++uuid)
        if (*uuid != sensor)
            ParkSensorSettings(*uuid);
    m_useCommonRate = true;
    SetActiveSensor(ExperimentUID(), true);
    NotifySettingsChanged();
    return true;
}
