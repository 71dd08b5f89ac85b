// The start and stop conditions, the logged-data harvests and the list of
// measurements that can drive a condition.
#include "app/viewmodels/experiment/ExperimentControlViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "data/measurements/clocks/IDataTimer.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/sources/IDataSource.h"
#include "data/values/UnitIds.h"
#include "data/values/ZDuration.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ISensorSettings.h"
#include "experiment/SensorSettingsCollection.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kPositiveEdgeBehavior = 2;

// Also false when no experiment control exists, so code that has passed this test may use
// ExistingInstance() without a null check.
bool IsControlIdle()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    return control != nullptr && control->IsIdle();
}

// Gives both lengths the same value in seconds: 10 becomes 10 s and 10 s. Infinities are folded
// into NaN, so a length that is not finite reaches the condition in one form.
ZConditionDataLengths BothLengths(double seconds)
{
    const ZDuration length(std::isfinite(seconds) ? seconds : std::numeric_limits<double>::quiet_NaN(),
                           UnitIds::Seconds);
    return ZConditionDataLengths{length, length};
}

// Appends one entry per measurement of the sensor. With onlyTriggerCapable set, those that do not
// support a trigger are left out; otherwise they are listed with SupportsTrigger false.
void AppendMeasurementEntries(const Drosk::ISensor& sensor, bool onlyTriggerCapable, JsonArray& out)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    for (Drosk::IMeasurement* measurement : sensor.GetMeasurements()) {
        if (measurement == nullptr)
            continue;
        const bool supportsTrigger = measurement->SupportsTrigger();
        if (onlyTriggerCapable && !supportsTrigger)
            continue;
        // The unit comes from the repository's data source with the measurement's id. A
        // measurement without such a source is still listed, with an empty unit.
        ZData::IDataSource* source =
            repository != nullptr ? repository->GetDataSource(measurement->GetUuid()) : nullptr;
        out.emplace_back(JsonObject{
            {"MeasurementEUID", HandlerParams::EuidText(measurement->GetUuid())},
            {"MeasurementName", measurement->GetName().toStdString()},
            {"SupportsTrigger", supportsTrigger},
            {"MeasurementUnit", source != nullptr ? source->GetUnitName().toStdString() : std::string()}});
    }
}

}  // namespace

// Walks from the repository to its run control to the timer and gives the null id as soon as one
// link is absent.
QUuid ExperimentControlViewModel::MasterTimeMeasurementId()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IRepositoryRunControl* runControl = repository != nullptr ? repository->GetRunControl() : nullptr;
    const ZData::IDataTimer* timer = runControl != nullptr ? runControl->GetDataTimer() : nullptr;
    return timer != nullptr ? timer->GetEUID() : QUuid();
}

// Hands out the start or stop condition for rewriting and first gives back the use held for its
// old measurement. Callers must have checked IsControlIdle, which also guarantees the control
// dereferenced here. The condition belongs to the active settings, so the pointer must not be
// deleted.
Conditions::ICondition* ExperimentControlViewModel::TakeCondition(bool isStop)
{
    ExperimentControls::IExperimentSettings& settings =
        ZExperimentControl::ExistingInstance()->GetActiveExperimentSettings();
    ReleaseConditionUse(isStop);
    if (isStop)
        return &settings.GetStopCondition();
    return &settings.GetStartCondition();
}

// m_conditionUses holds the measurement whose use count was raised for the start condition in slot
// 0 and for the stop condition in slot 1. A null id means that no use is held, which makes a
// repeated call harmless.
void ExperimentControlViewModel::ReleaseConditionUse(bool isStop)
{
    QUuid& held = m_conditionUses[isStop ? 1 : 0];
    if (held.isNull())
        return;
    if (ZData::IRepository* repository = ZData::IRepository::Instance()) {
        if (ZData::IDataSource* source = repository->GetDataSource(held))
            source->DecrementUseCount();
    }
    // Cleared even when the source has left the repository, so the same use is never given back
    // twice.
    held = QUuid();
}

bool ExperimentControlViewModel::DisableCondition(bool isStop)
{
    if (!IsControlIdle())
        return false;
    Conditions::ICondition* condition = TakeCondition(isStop);
    condition->SetActive(false);
    condition->SetDataSource(QUuid());
    return true;
}

bool ExperimentControlViewModel::SetTimeCondition(bool isStop, const ZPhysicalQuantity& time)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // A time before the recording's start, or none, is never reached: the
    // recording would wait for ever and the user's stop would drop it.
    if (!IsControlIdle() || repository == nullptr || !IsUsableConditionTime(time))
        return false;
    Conditions::ICondition* condition = TakeCondition(isStop);
    // A start after 5 s gets threshold 5 and offset 5, so its level is 0; a stop after 5 s gets
    // offset 0 and the level 5. The master timer set below takes no use count, so m_conditionUses
    // stays null for this condition.
    const double seconds = ConditionTimeInSeconds(time);
    condition->SetDataSource(MasterTimeMeasurementId());
    condition->SetActive(true);
    condition->SetThreshold(ZPhysicalQuantity(seconds, UnitIds::Seconds));
    // The level is Threshold − Offset as plain numbers: both in seconds, or
    // a start after 5000 ms would wait for 5 − 5000.
    condition->SetOffset(ZPhysicalQuantity(isStop ? 0.0 : seconds, UnitIds::Seconds));
    condition->SetKeepPreData(false);
    condition->SetBehavior(kPositiveEdgeBehavior);
    condition->SetDataLengths(BothLengths(std::numeric_limits<double>::quiet_NaN()));
    return true;
}

bool ExperimentControlViewModel::SetMeasurementCondition(bool isStop, const QUuid& measurement,
                                                         const ZPhysicalQuantity& threshold, int behavior,
                                                         bool keepPreData, double preRecordTime)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!IsControlIdle() || repository == nullptr)
        return false;
    Conditions::ICondition* condition = TakeCondition(isStop);
    // A refused EUID clears the measurement, so the condition never keeps one
    // whose use was just given back.
    if (condition->SetDataSource(measurement) != 0 || measurement.isNull()) {
        condition->SetDataSource(QUuid());
        return false;
    }
    ZData::IDataSource* source = repository->GetDataSource(measurement);
    if (source == nullptr)
        return false;
    // Pairs with the decrement in ReleaseConditionUse. The id must be recorded together with the
    // increment, since it is the one record of which source to release later.
    source->IncrementUseCount();
    m_conditionUses[isStop ? 1 : 0] = measurement;
    condition->SetActive(true);
    condition->SetThreshold(threshold);
    // With a zero offset the level equals the threshold's own number, in whatever unit the caller
    // gave it.
    condition->SetOffset(ZPhysicalQuantity(0.0, UnitIds::Unitless));
    condition->SetKeepPreData(keepPreData);
    condition->SetBehavior(behavior);
    condition->SetDataLengths(BothLengths(preRecordTime));
    return true;
}

// False means that the control is not idle or that there is no hardware. An unknown interface or a
// harvest that does not start still answers true, with runNumber, sensors and rates left as the
// caller passed them. On success sensors and rates are appended to, index by index, not cleared
// first.
bool ExperimentControlViewModel::HarvestInterfaceLoggedData(const QUuid& interfaceId, int& runNumber,
                                                            QVector<QUuid>& sensors, QVector<double>& rates,
                                                            bool deleteLoggedData)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (!IsControlIdle() || hardware == nullptr)
        return false;
    Drosk::IInterface* found = nullptr;
    for (Drosk::IInterface* interface : hardware->GetInterfaces()) {
        if (interface != nullptr && interface->GetUuid() == interfaceId)
            found = interface;
    }
    if (found == nullptr)
        return true;
    const QVector<Drosk::ISensor*> list = found->GetSensorList();
    ZNumberedObjectID run;
    if (!ZExperimentControl::ExistingInstance()->StartHarvestingData(list, run, false))
        return true;
    for (Drosk::ISensor* sensor : list) {
        sensors.push_back(sensor->GetUuid());
        rates.push_back(sensor->GetDefaultSampleRate());
    }
    runNumber = run.GetNumber();
    // The logged data is touched only after the harvest has started. When deletion is asked for,
    // the calibrations are saved only if the erase succeeded.
    if (deleteLoggedData) {
        if (found->EraseLoggedData())
            found->SaveUserCalibrations(true);
    } else {
        found->SaveUserCalibrations(false);
    }
    return true;
}

// Sets the requested rates and then harvests the sensors found. Unlike the harvest of an
// interface, it does not require an idle control. True does not prove that a run was started: if
// the harvest is refused, runNumber keeps its old value.
bool ExperimentControlViewModel::HarvestSelectedSensors(const QVector<QUuid>& sensors, const QVector<double>& rates,
                                                        int& runNumber)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (hardware == nullptr || control == nullptr)
        return false;
    QVector<Drosk::ISensor*> list;
    // Stops at the shorter list, so three sensors with two rates handle two. Ids without a
    // connected sensor are skipped.
    for (int i = 0; i < sensors.size() && i < rates.size(); ++i) {
        Drosk::ISensor* sensor = hardware->FindSensorByUuid(sensors.at(i));
        if (sensor == nullptr)
            continue;
        // A sensor named twice is harvested once, but its rate is set each time, so the last one
        // holds.
        if (!list.contains(sensor))
            list.push_back(sensor);
        sensor->SetSampleRate(rates.at(i));
    }
    ZNumberedObjectID run;
    if (control->StartHarvestingData(list, run, true))
        runNumber = run.GetNumber();
    return true;
}

// Fills reply with the measurements a condition may use. A null interfaceId lists those of every
// interface; any other id limits the list to that interface and to measurements that support a
// trigger. Without hardware it answers false and leaves reply untouched.
bool ExperimentControlViewModel::BuildTriggerMeasurementList(const QUuid& interfaceId, JsonObject& reply)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr)
        return false;
    const ExperimentControls::SensorSettingsCollection collection =
        ZExperimentControl::ExistingInstance()->GetActiveExperimentSettings().GetSensorSettingsCollection();
    const QVector<Drosk::ISensor*> present = hardware->GetSensors();
    // Connected sensors first, in the manager's order, then the ones only
    // the settings know.
    QVector<QUuid> order;
    // With C, A and X connected and A, B and C in the settings, the order becomes C, A, B: X is
    // dropped because the settings do not know it.
    for (Drosk::ISensor* sensor : present) {
        if (sensor != nullptr && collection.contains(sensor->GetUuid()))
            order.push_back(sensor->GetUuid());
    }
    for (auto entry = collection.cbegin(); entry != collection.cend(); ++entry) {
        if (!order.contains(entry.key()))
            order.push_back(entry.key());
    }
    const bool restricted = !interfaceId.isNull();
    JsonArray measurements;
    for (const QUuid& euid : order) {
        Drosk::ISensor* sensor = hardware->FindSensorByUuid(euid);
        if (restricted && (sensor == nullptr || sensor->GetInterface() == nullptr ||
                           sensor->GetInterface()->GetUuid() != interfaceId))
            continue;
        // The sensor described comes from the settings entry, not from the hardware lookup above.
        // In the unrestricted list, a sensor that only the settings know can therefore still
        // appear, provided it is active and turned on.
        ExperimentControls::ISensorSettings* entry = collection.value(euid, nullptr);
        Drosk::ISensor* described = entry != nullptr ? entry->GetSensor() : nullptr;
        if (described != nullptr && described->IsActiveAndTurnedOn())
            AppendMeasurementEntries(*described, restricted, measurements);
    }
    // Connected photogate timers join the unrestricted list whether or not the settings hold them
    // or they are active, and with all their measurements.
    if (!restricted) {
        for (Drosk::ISensor* sensor : present) {
            if (sensor != nullptr && sensor->IsPhotogateTimer())
                AppendMeasurementEntries(*sensor, false, measurements);
        }
    }
    // Stays an empty array when there is no library shim, so the key is present in every
    // successful reply.
    JsonArray associated;
    if (QuarvoLibShim* shim = LibraryShim())
        shim->GetAssociatedSensorList(associated);
    reply["associatedSensorList"] = std::move(associated);
    reply["MeasurementList"] = std::move(measurements);
    return true;
}
