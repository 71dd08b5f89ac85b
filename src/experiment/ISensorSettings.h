#pragma once

#include "core/events/ZEvent.h"
#include "core/support/ISavable.h"
#include "experiment/ExperimentControlEventArgs.h"

#include <QtCore/QString>
#include <QtCore/QVector>

namespace Drosk {
class ISensor;
}

namespace ExperimentControls {

class IExperimentControl;

// The sampling settings of one sensor within one experiment-settings set:
// the chosen rate, the rates offered for the sensor and the questions the
// set asks the hardware about it. Settings sets subscribe to the events;
// the operations here raise none of them.
class ISensorSettings : public ISavable {
public:
    ZEvent<ISensorSettings&, ZExperimentSensorSettingsEventArgs&> SettingsChanged;
    ZEvent<IExperimentControl&, Conditions::ZSensorSamplingRateEventArgs&> RateChanging;
    ZEvent<IExperimentControl&, Conditions::ZSensorSamplingRateEventArgs&> RateChanged;

    virtual bool IsSensorConnected() const = 0;
    virtual SamplingRate GetSamplingRate() const = 0;
    virtual void SetSamplingRate(SamplingRate rate, bool flag) = 0;
    virtual bool GetZeroOnStart() const = 0;
    virtual bool RunZeroOnStart() = 0;
    virtual QVector<SamplingRate>& GetRateOptions() = 0;
    // Always true.
    virtual bool IsAvailable() const = 0;
    virtual void StepRateFaster() = 0;
    virtual void StepRateSlower() = 0;
    virtual bool CanStepRateFaster() = 0;
    virtual bool CanStepRateSlower() = 0;
    // Brings the rate within the sensor's limits; always true.
    virtual bool ClampToSensorRange(SamplingRate& rate) = 0;
    virtual Drosk::ISensor* GetSensor() const = 0;
    virtual QString ToString() const = 0;
};

}  // namespace ExperimentControls
