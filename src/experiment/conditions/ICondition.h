#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "core/support/ISavable.h"
#include "data/values/SamplingRate.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZDuration.h"
#include "data/values/ZPhysicalQuantity.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace ExperimentControls {
class IExperimentControl;
}

namespace ZData {
class IDataBundle;
}

namespace Conditions {

// The records of the trigger manager's events; the trigger manager defines
// them.
class ZSensorSamplingRateEventArgs;
class ZTriggerFrameModeEventArgs;
class ZTriggerBehaviorEventArgs;
class ZTriggerBuffersEventArgs;

class ZConditionChangingEventArgs : public ZEventArgs {};
class ZConditionEventArgs : public ZEventArgs {};

// The value given to Fire: the time of the sample that met the condition.
class ZConditionTriggeredEventArgs : public ZEventArgs {
public:
    ZDataValue value;
};

}  // namespace Conditions

// The lengths of the data kept before and taken after a firing.
struct ZConditionDataLengths {
    ZDuration preDataLength;
    ZDuration postDataLength;
};

namespace Conditions {

// A test on the values of one measurement column that fires when a value
// meets it. The settings sets listen to Changed; the controller, the trigger
// manager and the frame control to Triggered. Operations answering int give
// the experiment controller's result codes.
class ICondition : public ISavable {
public:
    ~ICondition() override = default;

    // Raised by no operation of the system.
    ZEvent<ICondition&, ZConditionChangingEventArgs&> Changing;
    ZEvent<ICondition&, ZConditionEventArgs&> Changed;
    ZEvent<ICondition&, ZConditionTriggeredEventArgs&> Triggered;
    // Raised by the trigger manager.
    ZEvent<ExperimentControls::IExperimentControl&, ZSensorSamplingRateEventArgs&> FirstSamplingRateEvent;
    ZEvent<ExperimentControls::IExperimentControl&, ZSensorSamplingRateEventArgs&> SecondSamplingRateEvent;
    ZEvent<ExperimentControls::IExperimentControl&, ZTriggerFrameModeEventArgs&> BurstModeEvent;
    ZEvent<ExperimentControls::IExperimentControl&, ZTriggerBehaviorEventArgs&> BehaviorEvent;
    ZEvent<ExperimentControls::IExperimentControl&, ZTriggerBuffersEventArgs&> DataLengthsEvent;

    virtual bool IsValid() const = 0;
    virtual int SuspendSampling() = 0;
    virtual int ResumeSampling() = 0;
    virtual bool IsActive() const = 0;
    virtual int SetActive(bool active) = 0;
    virtual int SetOneShot(bool oneShot) = 0;
    virtual bool IsOneShot() const = 0;
    virtual int SetBurstMode(int mode) = 0;
    virtual int GetBurstMode() const = 0;
    virtual ZPhysicalQuantity GetThreshold() const = 0;
    virtual int SetThreshold(const ZPhysicalQuantity& threshold) = 0;
    virtual ZPhysicalQuantity GetOffset() const = 0;
    virtual int SetOffset(const ZPhysicalQuantity& offset) = 0;
    virtual int GetBehavior() const = 0;
    virtual int SetBehavior(int behavior) = 0;
    virtual QUuid GetDataSourceId() const = 0;
    virtual int SetDataSource(const QUuid& id) = 0;
    virtual int AddDataBundle(ZData::IDataBundle* bundle) = 0;
    virtual int RemoveDataBundle(ZData::IDataBundle* bundle) = 0;
    virtual int SetDataBundle(ZData::IDataBundle* bundle, int input) = 0;
    virtual QList<ZData::IDataBundle*> GetDataBundles() const = 0;
    virtual int GetDataBundle(ZData::IDataBundle*& bundle, int& input) const = 0;
    virtual int SetSamplingRate(const SamplingRate& rate) = 0;
    virtual SamplingRate GetSamplingRate() const = 0;
    virtual bool Test(const ZDataValue& value) = 0;
    // The index of the first of the values that can be compared (not
    // excluded, a valid real number) and passes, as Test would answer each
    // in turn; -1 when none does. One call for a block of new samples.
    virtual int FindFirstPassing(const ZDataValue* values, int count) = 0;
    virtual bool GetKeepPreData() const = 0;
    virtual int SetKeepPreData(bool keep) = 0;
    virtual int SetDataLengths(const ZConditionDataLengths& lengths) = 0;
    virtual ZConditionDataLengths GetDataLengths() const = 0;
    virtual bool GetUseHardwareTriggering() const = 0;
    virtual bool SetUseHardwareTriggering(bool use) = 0;
    // Raises Triggered with the value as a real number (NaN stays NaN).
    virtual void Fire(double value) = 0;
    virtual QString ToString() const = 0;
};

}  // namespace Conditions
