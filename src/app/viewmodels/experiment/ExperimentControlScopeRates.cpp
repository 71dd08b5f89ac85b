// The scope-mode rule: while a scope or FFT view exists, sensors run fast.
#include "app/viewmodels/experiment/ExperimentControlViewModel.h"

#include "app/viewmodels/ViewModelHandler.h"
#include "data/values/UnitIds.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ISensorSettings.h"
#include "experiment/SensorSettingsCollection.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IFrameMode.h"
#include "hardware/api/ISensorInfo.h"

#include <cmath>
#include <limits>

// One of three rates results. While view models load, the sensor gets its default rate yet counts
// as adjusted. On its first adjustment with no scope recording counted, it gets the fast rate.
// Otherwise, also when it is already in the set, it gets its default rate.
void ExperimentControlViewModel::AdjustSampleRateForScope(const QUuid& sensorId)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    Drosk::ISensor* sensor = hardware != nullptr ? hardware->FindSensorByUuid(sensorId) : nullptr;
    // Leaving before the set is touched means that a sensor not found now still gets its first
    // adjustment on a later call.
    if (sensor == nullptr || control == nullptr)
        return;
    SamplingRate rate(sensor->GetDefaultSampleRate(), UnitIds::Seconds);
    if (ViewModelHandler::IsLoadingViewModels()) {
        m_scopeAdjustedSensors.insert(sensorId);
    } else if (m_scopeRecordingCount == 0 && !m_scopeAdjustedSensors.contains(sensorId)) {
        m_scopeAdjustedSensors.insert(sensorId);
        qDebug("ExperimentControlViewModel::AdjustSampleRateForScope : %g", rate.ToHertz().ToDouble());
        // These are periods, so the greater one is the slower. Against 20 kHz, which is 0.00005 s,
        // a sensor whose fastest period is 0.001 s runs at 0.001 s.
        const SamplingRate fastest(sensor->GetMaxSampleRate(true, true), UnitIds::Seconds);
        // The slower of the sensor's own fastest burst rate and the scope rate.
        rate = fastest > m_scopeSampleRate ? fastest : m_scopeSampleRate;
    }
    qDebug("ExperimentControlViewModel::AdjustSampleRateForScope : %g", rate.ToHertz().ToDouble());
    rate = InPreferredUnit(rate);
    ExperimentControls::IExperimentSettings& settings = control->GetActiveExperimentSettings();
    // A sensor without a settings entry skips just this store; it is still made active and its
    // hardware rate is still set.
    if (ExperimentControls::ISensorSettings* entry = settings.GetSensorSettingsCollection().value(sensorId, nullptr))
        entry->SetSamplingRate(rate, false);
    settings.SetActiveSensor(sensorId, false);
    // The settings keep the preferred unit, but the sensor takes a bare number of seconds, so a
    // copy is converted. A rate that is absent or does not convert reaches the sensor as NaN.
    SamplingRate seconds = rate;
    const bool converted = seconds.IsPresent() && seconds.ConvertToUnit(UnitIds::Seconds);
    sensor->SetSampleRate(converted ? seconds.ToDouble() : std::numeric_limits<double>::quiet_NaN());
}

void ExperimentControlViewModel::AdjustAllSensorsForScope()
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr)
        return;
    // The sensors offer their scope periods only with the flag set; it goes
    // back to what it was.
    Drosk::IFrameMode* frameMode = hardware->GetFrameMode();
    const bool wasScopeMode = frameMode->IsScopeMode();
    if (!wasScopeMode)
        frameMode->SetScopeMode(true);
    for (Drosk::ISensor* sensor : hardware->GetInterfaceSensors()) {
        if (sensor != nullptr && sensor->IsActiveAndTurnedOn())
            AdjustSampleRateForScope(sensor->GetUuid());
    }
    // A flag that was already set on entry stays set, so a call made during scope mode does not
    // end that mode.
    if (!wasScopeMode)
        frameMode->SetScopeMode(false);
}
