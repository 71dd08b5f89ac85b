/*
 * Drives a scope view: keeps one set of trigger options and carries them to the data bundle, the
 * frame mode and the triggering sensor. Options arrive from a page request or a workbook, are
 * stored in m_triggerOptions and then applied by one shared method, which stops sampling while it
 * changes the hardware. The stored options are used again when sampling is prepared, to switch off
 * measurements the view does not need. Hardware, frame mode, control and repository may each be
 * absent, and the steps that need an absent one are skipped. Requests it does not know go to the
 * graph base class.
 */
#include "app/displays/graph/ScopeViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "core/events/ZDelegate.h"
#include "core/events/ZEventArgs.h"
#include "core/support/NumberHelpers.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/values/DataSourceTypes.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ISensorSettings.h"
#include "experiment/SensorSettingsCollection.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IFrameMode.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"

#include <QtCore/QSet>
#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kSensorMeasurementType = 1000;
constexpr int kBuiltInSoundSensorId = 2014;
constexpr double kLongestShortSweepSeconds = 0.5;

using ScopeSamplingRatesConfiguredDelegate =
    ZTwoArgDelegate<ScopeViewModel, ScopeViewModel, ExperimentControls::IExperimentControl&, ZEventArgs&>;

// Attaching and detaching both build their delegate here, so that the two name the same object and
// method.
ScopeSamplingRatesConfiguredDelegate SamplingRatesConfiguredDelegate(ScopeViewModel* scope)
{
    return ScopeSamplingRatesConfiguredDelegate(scope, &ScopeViewModel::OnSamplingRatesConfigured);
}

// The repository's sensor column of the EUID; null for any other kind of
// column or none.
ZData::ISensorMeasurement* SensorColumnOf(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || euid.isNull())
        return nullptr;
    ZData::IDataSource* source = repository->GetSensorMeasurement(euid);
    if (source == nullptr || source->GetDataSourceType() != kSensorMeasurementType)
        return nullptr;
    return dynamic_cast<ZData::ISensorMeasurement*>(source);
}

Drosk::IFrameMode* HardwareFrameMode(Drosk::IDrosk* hardware)
{
    return hardware == nullptr ? nullptr : hardware->GetFrameMode();
}

}  // namespace

ScopeViewModel::ScopeViewModel(const QUuid& id) : ScopeViewModel(id, ViewModelType) {}

ScopeViewModel::ScopeViewModel(const QUuid& id, int type) : GraphViewModel(id, type)
{
    SetInitialScaleToFitDisabled(true);
    SetXAxisRangeFixed(true);
}

void ScopeViewModel::HandleRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> function = FunctionCode(params);
    if (!function || *function == 0)
        return;
    switch (*function) {
    case SetTriggerOptionsFunction:
        SetTriggerOptions(params, reply);
        break;
    case AttachToRecordingStartFunction:
    case DetachFromRecordingStartFunction:
        AttachToRecordingStart(*function == AttachToRecordingStartFunction);
        reply.result = JsonObject{};
        break;
    default:
        GraphViewModel::HandleRequest(params, reply);
        break;
    }
}

void ScopeViewModel::SetTriggerOptions(const JsonObject& params, JSONRPCResponse& reply)
{
    const auto member = params.find(ScopeKeys::TriggerOptions);
    // Without an object under the key the reply stays unwritten; a key missing inside the object
    // is raised by FromRequest instead.
    if (member == params.end() || !member->second.IsObject())
        return;
    const std::optional<ScopeTriggerOptions> options = ScopeTriggerOptions::FromRequest(member->second.AsObject());
    if (!options) {
        // Such a period or sweep would reach the sensor and the frame mode
        // as a rate no device can take: the stored options stay in use.
        qWarning("ScopeViewModel::SetTriggerOptions: refused trigger options that cannot be sampled");
        reply.result = JsonObject{{ScopeKeys::ReturnValue, false}};
        return;
    }
    // Stored as well as applied, because OnSamplingRatesConfigured and SaveToXml read the member
    // later.
    m_triggerOptions = *options;
    SamplingRate period;
    SamplingRate slowest;
    SamplingRate fastest;
    // ApplyTriggerOptions has true as its only result, so a false ReturnValue comes from the
    // refusal above.
    const bool applied =
        ApplyTriggerOptions(m_triggerOptions, period, slowest, fastest, ChooseBurstMode(m_triggerOptions));
    // The page gets the period in the unit it asked in.
    period.ConvertToUnit(m_triggerOptions.SampleRate.GetUnit());
    // Only the period was converted: the two limits stay in seconds, or at their defaults when the
    // first Y axis has no sensor.
    reply.result = JsonObject{
        {ScopeKeys::SampleRate, period.ToDouble()},
        {ScopeKeys::FastestSampleRate, fastest.ToDouble()},
        {ScopeKeys::SlowestSampleRate, slowest.ToDouble()},
        {ScopeKeys::ReturnValue, applied},
    };
}

void ScopeViewModel::AttachToRecordingStart(bool attach)
{
    // Without a control there is no event to join, and the wish to attach is not remembered.
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (control == nullptr)
        return;
    if (attach)
        control->SamplingPrepared.AddHandler(SamplingRatesConfiguredDelegate(this));
    else
        control->SamplingPrepared.RemoveHandler(SamplingRatesConfiguredDelegate(this));
}

void ScopeViewModel::SaveToXml(QDomElement& element)
{
    GraphViewModel::SaveToXml(element);
    m_triggerOptions.SaveToXml(element);
}

void ScopeViewModel::LoadFromXml(const QDomElement& element)
{
    GraphViewModel::LoadFromXml(element);
    // A workbook without a "Trigger" element leaves the hardware alone, but the page is still
    // notified below.
    if (m_triggerOptions.LoadFromXml(element)) {
        SamplingRate period;
        SamplingRate slowest;
        SamplingRate fastest;
        ApplyTriggerOptions(m_triggerOptions, period, slowest, fastest, ChooseBurstMode(m_triggerOptions));
    }
    PushEvent(ScopeKeys::TriggerOptionsUpdated, {});
}

void ScopeViewModel::ConfigureDataInterfaceBundle(ZData::IDataBundle& bundle)
{
    FollowDataInterface(bundle);
    bundle.SetSelectionScope(SelectionScopeId());
}

void ScopeViewModel::OnSamplingRatesConfigured(ExperimentControls::IExperimentControl&, ZEventArgs&)
{
    RestrictSampledMeasurements(m_triggerOptions.SwitchingDataSource);
}

void ScopeViewModel::RestrictSampledMeasurements(const QUuid& switchingSource)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    // Without a switching source no measurement is switched at all, even if the axes show sensors.
    if (switchingSource.isNull() || hardware == nullptr)
        return;
    QList<QUuid> shown;
    const auto addShown = [&shown](const QUuid& euid) {
        if (!shown.contains(euid))
            shown.append(euid);
    };
    if (SensorColumnOf(XAxis().token.GetEUID()) != nullptr)
        addShown(XAxis().token.GetEUID());
    for (const GraphAxis& axis : YAxes()) {
        if (SensorColumnOf(axis.token.GetEUID()) != nullptr)
            addShown(axis.token.GetEUID());
    }
    // Added unchecked; the loop below drops it when it is not a sensor column.
    addShown(switchingSource);

    QSet<const Drosk::IMeasurement*> kept;
    // Columns are reduced to hardware pointers, because the device's own list is compared by
    // pointer. A column without a hardware measurement keeps nothing enabled.
    for (const QUuid& euid : shown) {
        const ZData::ISensorMeasurement* column = SensorColumnOf(euid);
        if (const Drosk::IMeasurement* measurement = column != nullptr ? column->GetHardwareMeasurement() : nullptr)
            kept.insert(measurement);
    }

    for (Drosk::IMeasurement* measurement : hardware->GetMeasurements()) {
        Drosk::ISensor* sensor = measurement->GetSensor();
        // Sensors of group 22 keep their state, except the one with id 2014, which is switched
        // like those outside the group.
        if (sensor != nullptr && sensor->IsInSensorGroup22() && sensor->GetId() != kBuiltInSoundSensorId)
            continue;
        measurement->SetDisabled(!kept.contains(measurement));
        if (sensor == nullptr)
            continue;
        const std::vector<Drosk::IMeasurement*> own = sensor->GetMeasurements();
        // One kept measurement is enough to keep its sensor active: of two on one sensor, the
        // unkept one is disabled while the sensor stays on. The sensor is set again for each of
        // its measurements, with the same outcome, since the kept set no longer changes.
        sensor->SetActive(std::any_of(own.begin(), own.end(),
                                      [&kept](const Drosk::IMeasurement* each) { return kept.contains(each); }));
    }
}

bool ScopeViewModel::ApplyTriggerOptions(const ScopeTriggerOptions& options, SamplingRate& period,
                                         SamplingRate& slowest, SamplingRate& fastest, int burstMode)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    Drosk::IFrameMode* frame = HardwareFrameMode(hardware);
    // This goes to a data bundle and not to the device, so it happens with no hardware too.
    SetBurstMode(burstMode);
    // Stopped once around every change, so that the frame mode does not
    // restart sampling for each setter.
    const bool wasSampling = hardware != nullptr && hardware->IsSampling();
    if (wasSampling)
        hardware->StopSampling(false, false);

    Drosk::ISensor* sensor = TriggerOnFirstYAxis(slowest, fastest);
    SetTriggerMode(options.TriggerMode);
    if (frame != nullptr) {
        frame->SetScopeMode(true);
        frame->SetBufferTime1(0.0);
        frame->SetBufferTime2(options.PostTrigger.ToDouble());
        frame->SetTriggerLevel(options.Threshold.ToDouble());
        frame->SetSingleFrame(false);
    }
    // Works on a copy, so the options keep the page's unit while the retiming below gets seconds.
    period = options.SampleRate;
    period.ConvertToUnit(UnitIds::Seconds);
    if (sensor != nullptr)
        RetimeTriggeredSensor(*sensor, period, options);

    // Restarts only what was stopped here: an idle device stays idle.
    if (wasSampling)
        hardware->StartSampling(false);
    return true;
}

Drosk::ISensor* ScopeViewModel::TriggerOnFirstYAxis(SamplingRate& slowest, SamplingRate& fastest)
{
    if (YAxes().isEmpty())
        return nullptr;
    // Only the first Y axis can trigger. If it shows no sensor column, the frame mode keeps its
    // earlier trigger measurement and the limits are not filled.
    const ZData::ISensorMeasurement* column = SensorColumnOf(YAxes().first().token.GetEUID());
    if (column == nullptr)
        return nullptr;
    if (Drosk::IFrameMode* frame = HardwareFrameMode(Drosk::IDrosk::Current()))
        frame->SetTriggerMeasurement(column->GetHardwareMeasurement());
    Drosk::ISensor* sensor = column->GetHardwareSensor();
    if (sensor != nullptr) {
        slowest = SamplingRate(sensor->GetMinSampleRate(), UnitIds::Seconds);
        fastest = SamplingRate(sensor->GetMaxSampleRate(true, true), UnitIds::Seconds);
    }
    return sensor;
}

void ScopeViewModel::RetimeTriggeredSensor(Drosk::ISensor& sensor, SamplingRate& period,
                                           const ScopeTriggerOptions& options)
{
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance()) {
        const ExperimentControls::SensorSettingsCollection& settings =
            control->GetActiveExperimentSettings().GetSensorSettingsCollection();
        // The experiment's settings get the new period too, but only when they hold an entry for
        // this sensor.
        if (ExperimentControls::ISensorSettings* entry = settings.value(sensor.GetUuid()))
            entry->SetSamplingRate(period, false);
    }
    if (Drosk::IFrameMode* frame = HardwareFrameMode(Drosk::IDrosk::Current()))
        frame->SetSensorRates({&sensor}, period.ToDouble());
    Drosk::IInterface* sensorInterface = sensor.GetInterface();
    if (sensor.GetId() != kBuiltInSoundSensorId || sensorInterface == nullptr)
        return;
    // The sound device samples only at its own rates: the page is told the
    // period it really got.
    const double actual = sensor.GetSampleRate(true);
    // Asked for 0.0001 and told 0.000125, the period becomes 0.000125; being a reference, it
    // carries that to ConfigureScope and to the page's reply.
    if (CompareWithTolerance(period.ToDouble(), actual, std::numeric_limits<double>::epsilon()) != 0)
        period = SamplingRate(actual, UnitIds::Seconds);
    sensorInterface->ConfigureScope(period.ToDouble(), options.PostTrigger.ToDouble(), options.TriggerMode,
                              options.Threshold.ToDouble());
}

void ScopeViewModel::SetBurstMode(int mode)
{
    const QList<QUuid> interfaces = DataInterfaceIds();
    if (interfaces.isEmpty())
        return;
    // Only the first interface's bundle is given the mode; the others keep theirs.
    if (ZData::IDataBundle2D* first = GetDataInterface(interfaces.first()))
        first->SetBurstMode(mode);
}

// The number handed to SetFrameMode is the options' TriggerMode; their FrameMode is not used here.
void ScopeViewModel::SetTriggerMode(int mode)
{
    if (Drosk::IFrameMode* frame = HardwareFrameMode(Drosk::IDrosk::Current()))
        frame->SetFrameMode(mode);
}

// A sweep of 0.0035 s gives mode 1; exactly 0.5 s already gives 2.
int ScopeViewModel::ChooseBurstMode(const ScopeTriggerOptions& options)
{
    // NaN compares false, so it takes the long-sweep mode.
    return options.PostTrigger.ToDouble() < kLongestShortSweepSeconds ? 1 : 2;
}
