/*
 * Translates a trigger manager's settings into calls on the hardware's frame mode. CopyFrom
 * replays the whole set between SuspendSampling and ResumeSampling, while single setters act at
 * once. Most setters store the value in the base condition first and then pass it on, so helpers
 * such as WatchedMeasurement already see the new state. The hardware and its frame mode are looked
 * up at each use and may be absent.
 */
#include "experiment/triggers/ZTriggerInTheBox.h"

#include "data/bundles/base/IDataBundle.h"
#include "data/values/UnitIds.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/triggers/ZTriggerManager.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IFrameMode.h"
#include "hardware/api/IMeasurement.h"

#include <cmath>

using namespace ExperimentControls;

namespace {


Drosk::IDrosk* Hardware()
{
    return Drosk::IDrosk::Current();
}

// Takes a copy, so the caller's duration keeps its unit: 500 ms gives 0.5 here and stays 500 ms
// there.
double Seconds(ZDuration duration)
{
    duration.ConvertToUnit(UnitIds::Seconds);
    return duration.ToDouble();
}

}  // namespace

ZTriggerInTheBox::ZTriggerInTheBox(ZTriggerManager& manager) : m_manager(manager)
{
    CopyFrom(manager);
}

// The frame mode outlives this object, so both its mode and the measurement it watches are
// cleared; either would otherwise stay set after the trigger is gone.
ZTriggerInTheBox::~ZTriggerInTheBox()
{
    if (Drosk::IFrameMode* frameMode = FrameMode()) {
        frameMode->SetFrameMode(0);
        frameMode->SetTriggerMeasurement(nullptr);
    }
}

Drosk::IFrameMode* ZTriggerInTheBox::FrameMode()
{
    Drosk::IDrosk* hardware = Hardware();
    return hardware != nullptr ? hardware->GetFrameMode() : nullptr;
}

// The lookup's result code is not needed: the pointer starts as null and stays so unless a
// measurement is found.
Drosk::IMeasurement* ZTriggerInTheBox::WatchedMeasurement() const
{
    ZData::IDataBundle* bundle = nullptr;
    int input = 0;
    GetDataBundle(bundle, input);
    Drosk::IMeasurement* measurement = nullptr;
    FindInputMeasurement(bundle, input, measurement);
    return measurement;
}

void ZTriggerInTheBox::CopyFrom(const ZCondition& other)
{
    ZCondition::CopyFrom(other);
    // Sampling pauses before the first setting reaches the frame mode and resumes after the last,
    // so the hardware does not sample with half of the old settings and half of the new.
    SuspendSampling();
    SetOneShot(IsOneShot());
    SetThreshold(GetThreshold());
    SetDataLengths(GetDataLengths());
    ZData::IDataBundle* primary = nullptr;
    int input = 0;
    GetDataBundle(primary, input);
    SetDataBundle(primary, input);
    const QList<ZData::IDataBundle*> bundles = GetDataBundles();
    for (ZData::IDataBundle* bundle : bundles) {
        if (bundle != primary)
            AddDataBundle(bundle);
    }
    SetBurstMode(GetBurstMode());
    // This also sends the behaviour to the frame mode, which is why SetBehavior is not called
    // here.
    SetActive(IsActive());

    Drosk::ISensor* sensor = nullptr;
    FindInputSensor(primary, input, sensor);
    SamplingRate rate = GetSamplingRate();
    // The comparison uses converted copies; the rate that is applied and stored keeps its own
    // unit.
    SamplingRate seconds = rate;
    seconds.ConvertToUnit(UnitIds::Seconds);
    SamplingRate defaultSeconds = SamplingRate::Undefined;
    defaultSeconds.ConvertToUnit(UnitIds::Seconds);
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (sensor != nullptr && control != nullptr
        && !(std::fabs(seconds.ToDouble() - defaultSeconds.ToDouble()) < 0x1p-52)) {
        control->ApplySensorSamplingRate(sensor, rate);
        ZCondition::SetSamplingRate(rate);
    }
    ResumeSampling();
}

int ZTriggerInTheBox::SuspendSampling()
{
    Drosk::IDrosk* hardware = Hardware();
    m_wasSampling = hardware != nullptr && hardware->IsSampling();
    if (m_wasSampling)
        hardware->StopSampling(false, true);
    return Ok;
}

// Starts sampling only if SuspendSampling found it running. The flag then takes the hardware's
// actual state, so a failed start is not remembered as running.
int ZTriggerInTheBox::ResumeSampling()
{
    Drosk::IDrosk* hardware = Hardware();
    if (hardware == nullptr)
        return Ok;
    if (m_wasSampling)
        hardware->StartSampling(true);
    m_wasSampling = hardware->IsSampling();
    return Ok;
}

// The frame mode gets the stored behaviour while active and Immediate while inactive, so switching
// off and on again brings the earlier behaviour back.
int ZTriggerInTheBox::SetActive(bool active)
{
    ZCondition::SetActive(active);
    if (Drosk::IFrameMode* frameMode = FrameMode())
        frameMode->SetFrameMode(IsActive() ? GetBehavior() : Conditions::BehaviorImmediate);
    return Ok;
}

int ZTriggerInTheBox::SetOneShot(bool oneShot)
{
    ZCondition::SetOneShot(oneShot);
    if (Drosk::IFrameMode* frameMode = FrameMode())
        frameMode->SetSingleFrame(oneShot);
    return Ok;
}

int ZTriggerInTheBox::SetBurstMode(int mode)
{
    for (ZData::IDataBundle* bundle : GetDataBundles())
        bundle->SetBurstMode(mode);
    return Ok;
}

int ZTriggerInTheBox::SetThreshold(const ZPhysicalQuantity& threshold)
{
    ZCondition::SetThreshold(threshold);
    ZDataValue number(threshold.ToDouble());
    if (Drosk::IMeasurement* measurement = WatchedMeasurement()) {
        // Both units must be set before Update, and Update must run before the conversion. A
        // threshold of 0.5 V for a measurement in mV, for example, reaches the frame mode as 500.
        // Without a measurement the number goes out unconverted.
        m_unitConverter.SetBaseUnit(threshold.GetUnit());
        m_unitConverter.SetConverterUnit(measurement->GetDefaultUnit());
        m_unitConverter.Update();
        m_unitConverter.ConvertFromBaseUnit(number);
    }
    Drosk::IFrameMode* frameMode = FrameMode();
    return frameMode != nullptr && frameMode->SetTriggerLevel(number.ToDouble()) ? Ok : InvalidCondition;
}

int ZTriggerInTheBox::SetBehavior(int behavior)
{
    ZCondition::SetBehavior(behavior);
    Drosk::IFrameMode* frameMode = FrameMode();
    const bool taken =
        frameMode != nullptr && frameMode->SetFrameMode(IsActive() ? behavior : Conditions::BehaviorImmediate);
    return taken ? Ok : InvalidCondition;
}

int ZTriggerInTheBox::AddDataBundle(ZData::IDataBundle* bundle)
{
    ZCondition::AddDataBundle(bundle);
    if (bundle == nullptr)
        return Ignored;
    // SetBurstMode stores nothing, so this is the mode that came in with the copied settings.
    bundle->SetBurstMode(GetBurstMode());
    return Ok;
}

int ZTriggerInTheBox::SetDataBundle(ZData::IDataBundle* bundle, int input)
{
    ZCondition::SetDataBundle(bundle, input);
    // The base class has stored the new bundle and input by now, so WatchedMeasurement finds the
    // new measurement.
    if (Drosk::IFrameMode* frameMode = FrameMode())
        frameMode->SetTriggerMeasurement(WatchedMeasurement());
    return Ok;
}

int ZTriggerInTheBox::SetSamplingRate(const SamplingRate& rate)
{
    SetRateForTriggerSensors(rate, m_manager.GetSettingsId(), true);
    return Ok;
}

int ZTriggerInTheBox::SetDataLengths(const ZConditionDataLengths& lengths)
{
    Drosk::IFrameMode* frameMode = FrameMode();
    if (frameMode == nullptr)
        return InvalidCondition;
    if (frameMode->SetBufferTimes(Seconds(lengths.preDataLength), Seconds(lengths.postDataLength)))
        return Ok;
    // Lengths of 200 ms and 800 ms are first offered as 0.2 and 0.8; if those are refused, as 200
    // and 800. The result code tells the caller that the second form was used.
    const bool takenAsGiven =
        frameMode->SetBufferTimes(lengths.preDataLength.ToDouble(), lengths.postDataLength.ToDouble());
    return takenAsGiven ? InvalidParameterValue : InvalidCondition;
}
