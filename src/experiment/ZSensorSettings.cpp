/*
 * Holds the sampling rate of one sensor, the standard rates it can be stepped through, and links
 * to settings whose sensors run at the same rate. The sensor is kept as a uuid and looked up in
 * the hardware on each use, so the settings can outlive it and most methods have a path for its
 * absence. Rate options follow the sensor's range and are rebuilt when the controller reports a
 * settings change. Links are raw pointers held on both sides, so an object must unlink and
 * unsubscribe before it goes, which the destructor does. Rates in seconds are periods: greater
 * means slower.
 */
#include "experiment/ZSensorSettings.h"

#include "core/events/ZDelegate.h"
#include "core/support/XmlAttributes.h"
#include "data/values/UnitIds.h"
#include "experiment/ExperimentXmlNames.h"
#include "experiment/StandardSamplingRates.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZExperimentSettings.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"

#include <QtCore/QDebug>

#include <limits>

using ExperimentControls::IExperimentControl;
using ExperimentControls::PeriodOf;

namespace {

using SettingsChangedDelegate =
    ZTwoArgDelegate<ZSensorSettings, ZSensorSettings, IExperimentControl&, ExperimentControls::ZExperimentControlEventArgs&>;

// A rate from its attributes: the value (0 when missing) and the unit
// (seconds when missing or empty).
SamplingRate ReadRateAttributes(const QDomElement& element, const QString& valueName, const QString& unitName)
{
    const double value = element.attribute(valueName).toDouble();
    const QString unitText = element.attribute(unitName);
    const int unit = unitText.isEmpty() ? UnitIds::Seconds : unitText.toInt();
    return SamplingRate(value, unit);
}

// Value and unit go out as a pair, since ReadRateAttributes takes a missing unit to mean seconds.
void WriteRateAttributes(QDomElement& element, const QString& valueName, const QString& unitName,
                         const SamplingRate& rate)
{
    WriteDoubleAttribute(element, valueName, rate.ToDouble());
    element.setAttribute(unitName, rate.GetUnit());
}

}  // namespace

// Without a sensor the uuid stays null, so LiveSensor() finds nothing and the option list is
// empty. The object subscribes itself, so only one taken back into use needs a separate
// SubscribeToController call.
ZSensorSettings::ZSensorSettings(int ownerSettingsId, Drosk::ISensor* sensor)
    : m_trueSamplingRate(0.0, UnitIds::NoUnit),
      m_sensorUuid(sensor != nullptr ? sensor->GetUuid() : QUuid()),
      m_ownerSettingsId(ownerSettingsId)
{
    m_rateOptions.reserve(ExperimentControls::StandardSamplingRates().size());
    m_samplingRate = ExperimentControls::RateOfPeriod(sensor != nullptr ? sensor->GetSampleRate(true) : 0.0);
    SubscribeToController();
    RebuildRateOptions();
}

// Both steps are needed: the controller's handler and the partners' link maps each point at this
// object and would dangle.
ZSensorSettings::~ZSensorSettings()
{
    UnsubscribeFromController();
    UnlinkAll();
}

void ZSensorSettings::SaveToXml(QDomElement& element) const
{
    WriteRateAttributes(element, ExperimentXml::SamplingRate, ExperimentXml::Units, m_samplingRate);
    WriteRateAttributes(element, ExperimentXml::TrueSamplingRate, ExperimentXml::TrueUnits, m_trueSamplingRate);
    element.setAttribute(ExperimentXml::SensorUid, SensorUuid().toString());
}

// Does not read the saved sensor uid, so the object must already have its uuid; the connected flag
// is taken from that live sensor, not from the element.
bool ZSensorSettings::LoadFromXml(const QDomElement& element)
{
    const Drosk::ISensor* sensor = LiveSensor();
    m_connected = sensor != nullptr && sensor->IsConnected() ? 1 : 0;
    m_samplingRate = ReadRateAttributes(element, ExperimentXml::SamplingRate, ExperimentXml::Units);
    m_trueSamplingRate = ReadRateAttributes(element, ExperimentXml::TrueSamplingRate, ExperimentXml::TrueUnits);
    return true;
}

// Stores the rate as given, without clamping, and passes it to the linked settings if the sensor
// shares it. ApplySamplingRate is the method that clamps.
void ZSensorSettings::SetSamplingRate(SamplingRate rate, bool flag)
{
    // A call that arrives while one is still running is dropped, so a change cannot re-enter
    // through whatever it sets off.
    if (m_setRateDepth > 0)
        return;
    ++m_setRateDepth;
    m_samplingRate = rate;
    if (Drosk::ISensor* sensor = LiveSensor(); sensor != nullptr && sensor->SharesSampleRate(PeriodOf(rate), flag)) {
        for (ZSensorSettings* linked : std::as_const(m_links)) {
            // Written straight into the partner, not through its SetSamplingRate, which would
            // start passing the rate on again.
            linked->m_samplingRate = rate;
            linked->RebuildRateOptions();
        }
    }
    RebuildRateOptions();
    // A zero rate is only logged; it has already been stored.
    if (rate.ToDouble() == 0.0)
        qDebug() << "ZSensorSettings::SetSamplingRate";
    --m_setRateDepth;
}

bool ZSensorSettings::GetZeroOnStart() const
{
    const Drosk::ISensor* hardware = FindHardwareSensor();
    return hardware != nullptr && hardware->GetZeroOnStart();
}

// False covers three cases: zeroing is not wanted, the sensor is gone, or the reset itself failed.
bool ZSensorSettings::RunZeroOnStart()
{
    if (!GetZeroOnStart())
        return false;
    Drosk::ISensor* hardware = FindHardwareSensor();
    return hardware != nullptr && hardware->ResetForStart();
}

// Works out the next rate without applying it. The result in stepped counts only when this returns
// true, because it may have been written before a false return.
bool ZSensorSettings::StepsTo(bool faster, SamplingRate& stepped)
{
    ZExperimentControl* control = ZExperimentControl::Instance();
    ExperimentControls::IExperimentSettings* owner = control->FindExperimentSettings(m_ownerSettingsId);
    // Settings that no set owns have no one to give a stepped rate to.
    if (owner == nullptr || !owner->CanChangeSamplingRates({LiveSensor()}))
        return false;
    const int state = control->GetState();
    // Stepping is blocked only while the active set is also the running one and the controller is
    // waiting, recording or playing back. If another set is running, the state does not matter.
    const bool recordsWithActiveSet =
        control->GetActiveExperimentSettings().GetId() == control->GetRunningExperimentSettings().GetId() &&
        (state == ExperimentControls::WaitingForTrigger || state == ExperimentControls::Recording ||
         state == ExperimentControls::PlayingBack);
    if (recordsWithActiveSet)
        return false;
    stepped = m_samplingRate;
    // The comparison makes sure the rate really moved the right way. Going faster from 0.5 s to
    // 0.2 s passes, as 0.5 > 0.2; a step that ends on the same rate is refused.
    if (faster)
        return RateOptionList::StepFaster(m_rateOptions, stepped) && m_samplingRate > stepped;
    return RateOptionList::StepSlower(m_rateOptions, stepped) && stepped > m_samplingRate;
}

bool ZSensorSettings::CanStepRateFaster()
{
    SamplingRate stepped;
    return StepsTo(true, stepped);
}

bool ZSensorSettings::CanStepRateSlower()
{
    SamplingRate stepped;
    return StepsTo(false, stepped);
}

// Checks through StepsTo again, so a call without a prior CanStepRate query does no harm. The new
// rate goes through the owning set, not straight into m_samplingRate.
void ZSensorSettings::StepRate(bool faster)
{
    SamplingRate stepped;
    if (!StepsTo(faster, stepped))
        return;
    auto* owner =
        dynamic_cast<ZExperimentSettings*>(ZExperimentControl::Instance()->FindExperimentSettings(m_ownerSettingsId));
    if (owner != nullptr)
        owner->SetSensorSamplingRate(LiveSensor(), stepped);
}

void ZSensorSettings::StepRateFaster()
{
    StepRate(true);
}

void ZSensorSettings::StepRateSlower()
{
    StepRate(false);
}

// For a sensor with a range of 0.02 s to 5 s, 8 s becomes 5 s and 0.001 s becomes 0.02 s. A
// slowest value of 0 means no slow limit. The result is true in each case, and without a sensor
// the rate is left unchanged.
bool ZSensorSettings::ClampToSensorRange(SamplingRate& rate)
{
    const Drosk::ISensor* sensor = LiveSensor();
    if (sensor == nullptr)
        return true;
    const double slowest = sensor->GetMinSampleRate();
    if (slowest != 0.0 && rate > SamplingRate(slowest, UnitIds::Seconds)) {
        rate = SamplingRate(slowest, UnitIds::Seconds);
        return true;
    }
    const SamplingRate fastest(sensor->GetMaxSampleRate(true, true), UnitIds::Seconds);
    if (fastest > rate)
        rate = fastest;
    return true;
}

QString ZSensorSettings::ToString() const
{
    const Drosk::ISensor* sensor = LiveSensor();
    const QString name = sensor != nullptr ? sensor->GetName() : QString();
    return QStringLiteral("[") + name + QStringLiteral("], SR = ") + m_samplingRate.ToString();
}

// The caller owns the copy, which subscribes itself to the controller but has no links.
ZSensorSettings* ZSensorSettings::Clone(int newOwnerSettingsId) const
{
    auto* copy = new ZSensorSettings(m_ownerSettingsId, LiveSensor());
    // The constructor gets a null sensor when the hardware is gone and would leave the uuid null,
    // so it is copied here. The options are rebuilt afterwards because they depend on it.
    copy->m_sensorUuid = m_sensorUuid;
    copy->m_connected = m_connected;
    copy->m_samplingRate = m_samplingRate;
    copy->m_trueSamplingRate = m_trueSamplingRate;
    copy->RebuildRateOptions();
    copy->m_ownerSettingsId = newOwnerSettingsId;
    return copy;
}

// Links both ways, but only if the hardware lists the second sensor as rate-linked to the first.
// The direction matters for the rate: other takes over this object's.
void ZSensorSettings::LinkWith(ZSensorSettings* other)
{
    if (other == nullptr || other == this)
        return;
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr)
        return;
    Drosk::ISensor* first = hardware->FindSensorByUuid(SensorUuid());
    Drosk::ISensor* second = hardware->FindSensorByUuid(other->SensorUuid());
    if (first == nullptr || second == nullptr || !first->GetRateLinkedSensors().contains(second))
        return;
    m_links.insert(other->SensorUuid(), other);
    other->m_links.insert(SensorUuid(), this);
    other->m_samplingRate = m_samplingRate;
}

// Removes this object from the partners' maps before clearing its own, because its own map is what
// leads to them.
void ZSensorSettings::UnlinkAll()
{
    const QUuid own = SensorUuid();
    for (ZSensorSettings* linked : std::as_const(m_links))
        linked->m_links.remove(own);
    m_links.clear();
}

// Sets this object's rate only: linked settings and the option list are left alone, and the result
// is always 0.
int ZSensorSettings::ApplySamplingRate(const SamplingRate& rate, bool applyToHardware)
{
    SamplingRate clamped = rate;
    ClampToSensorRange(clamped);
    if (applyToHardware) {
        // The sensor takes its rate as a period in seconds, so a rate in another unit must be
        // converted first. Reading it back stores what the sensor really uses, which may differ
        // from the request.
        clamped.ConvertToUnit(UnitIds::Seconds);
        if (Drosk::ISensor* hardware = FindHardwareSensor()) {
            hardware->SetSampleRate(clamped.ToDouble());
            clamped = SamplingRate(hardware->GetSampleRate(true), UnitIds::Seconds);
        }
    }
    m_samplingRate = clamped;
    return 0;
}

void ZSensorSettings::RebuildRateOptions()
{
    const Drosk::ISensor* sensor = LiveSensor();
    if (sensor == nullptr) {
        m_rateOptions.clear();
        return;
    }
    const double reported = sensor->GetMinSampleRate();
    // A reported minimum of 0 or less means no slow limit, so the largest double lets through all
    // slower standard rates.
    const double slowest = reported > 0.0 ? reported : std::numeric_limits<double>::max();
    bool fastMonitor = false;
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        fastMonitor = control->GetActiveExperimentSettings().GetRecordingMode() ==
                      ExperimentControls::RecordingModeFastMonitor;
    // The fast end depends on whether the active set is in fast monitor mode, which is why the
    // list is rebuilt on controller changes.
    const double fastest = sensor->GetMaxSampleRate(true, fastMonitor);
    ExperimentControls::CollectStandardRatesBetween(fastest, slowest, m_rateOptions);
}

void ZSensorSettings::SubscribeToController()
{
    ZExperimentControl::Instance()->ExperimentSettingsChanged.AddHandler(
        SettingsChangedDelegate(this, &ZSensorSettings::OnExperimentSettingsChanged));
}

// Goes through ExistingInstance because the destructor may run when the controller is already
// gone. The delegate must name the same object and method as the one that was added.
void ZSensorSettings::UnsubscribeFromController()
{
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        control->ExperimentSettingsChanged.RemoveHandler(
            SettingsChangedDelegate(this, &ZSensorSettings::OnExperimentSettingsChanged));
}

void ZSensorSettings::OnExperimentSettingsChanged(IExperimentControl&, ExperimentControls::ZExperimentControlEventArgs&)
{
    RebuildRateOptions();
}

QUuid ZSensorSettings::SensorUuid() const
{
    return m_sensorUuid;
}

// Spares the hardware a search for a null uuid; a null result means no sensor, or one not present
// now.
Drosk::ISensor* ZSensorSettings::LiveSensor() const
{
    return m_sensorUuid.isNull() ? nullptr : FindHardwareSensor();
}

// Looked up anew on each call, so use the pointer at once and do not store it: the sensor may be
// gone by the next call.
Drosk::ISensor* ZSensorSettings::FindHardwareSensor() const
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    return hardware != nullptr ? hardware->FindSensorByUuid(SensorUuid()) : nullptr;
}
