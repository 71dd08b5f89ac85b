#pragma once

#include "core/events/ZEventArgs.h"
#include "data/values/SamplingRate.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZNumberedObjectID.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <memory>
#include <vector>

// The sensors, settings and other experiment objects are told apart by this.
using ExperimentUID = QUuid;

namespace ExperimentControls {

class IExperimentSettings;
class ISensorSettings;

// A state change of the controller. Raisers other than the state machine and
// the recording-mode handler leave both states -1 and both modes 0.
class ZExperimentControlEventArgs : public ZEventArgs {
public:
    ZExperimentControlEventArgs() = default;
    ZExperimentControlEventArgs(const ZNumberedObjectID& run, int oldState, int newState, int oldMode, int newMode,
                                bool conditionInitiated)
        : runId(run),
          oldState(oldState),
          newState(newState),
          oldRecordingMode(oldMode),
          newRecordingMode(newMode),
          conditionInitiated(conditionInitiated)
    {
    }

    ZNumberedObjectID runId;
    int oldState = -1;
    int newState = -1;
    int oldRecordingMode = 0;
    int newRecordingMode = 0;
    // A start or stop condition caused the transition.
    bool conditionInitiated = false;
};

class ZExperimentControlErrorEventArgs : public ZEventArgs {
public:
    int resultCode = 0;
    int hardwareErrorCode = 0;
    QString message;
};

// Run numbers; the second is 0 unless the raiser says otherwise.
class ZRunEventArgs : public ZEventArgs {
public:
    ZRunEventArgs() = default;
    ZRunEventArgs(int run, int secondRun) : runNumber(run), secondRunNumber(secondRun) {}

    int runNumber = 0;
    int secondRunNumber = 0;
};

// A sensor's rate about to change or changed; a handler of the changing
// event refuses the change with veto.
class ZSamplingRateEventArgs : public ZEventArgs {
public:
    // Owned entries; empty when raised.
    std::vector<std::unique_ptr<ZEventArgs>> entries;
    ExperimentUID sensor;
    SamplingRate oldRate;
    SamplingRate newRate;
    void* context = nullptr;
    bool veto = false;
};

class ZVideoSensorEventArgs : public ZEventArgs {};
class ZVideoSensorConnectionEventArgs : public ZEventArgs {};

class ZActiveManualTargetsEventArgs : public ZEventArgs {
public:
    // The new list, and the one it replaced.
    QVector<ZDataToken> targets;
    QVector<ZDataToken> oldTargets;
};

// The slowest and the fastest rate all rate-sharing sensors support.
class ZCommonSamplingRateRangeEventArgs : public ZEventArgs {
public:
    ZCommonSamplingRateRangeEventArgs(const SamplingRate& slowest, const SamplingRate& fastest)
        : slowest(slowest), fastest(fastest)
    {
    }

    SamplingRate slowest;
    SamplingRate fastest;
};

// Raised by a settings set; carries the set's id.
class ZExperimentSettingsEventArgs : public ZEventArgs {
public:
    explicit ZExperimentSettingsEventArgs(int settingsId) : settingsId(settingsId) {}

    int settingsId;
};

class ZExperimentSettingsRecordingModeEventArgs : public ZEventArgs {
public:
    ZExperimentSettingsRecordingModeEventArgs(int settingsId, int previousMode, int newMode)
        : settingsId(settingsId), previousMode(previousMode), newMode(newMode)
    {
    }

    int settingsId;
    int previousMode;
    int newMode;
};

class ZExperimentSensorSettingsEventArgs : public ZEventArgs {
public:
    explicit ZExperimentSensorSettingsEventArgs(ISensorSettings* settings) : settings(settings) {}

    ISensorSettings* settings;
};

}  // namespace ExperimentControls

// Playback position, speed or state (kind 0 playing, 1 paused, 2 time
// updated).
class PlaybackEventArgs : public ZEventArgs {
public:
    int kind = 0;
    double time = 0.0;
    int speed = 0;
    // The replay clock's time at its last update.
    double clockTime = 0.0;
};

namespace Conditions {

// A sensor's rate through the settings sets; every record a settings set
// builds carries one rate in both rate fields. Handlers answer through the
// two flags.
class ZSensorSamplingRateEventArgs : public ZEventArgs {
public:
    ZSensorSamplingRateEventArgs() = default;
    ZSensorSamplingRateEventArgs(const ExperimentUID& sensor, const SamplingRate& rate,
                                 ExperimentControls::IExperimentSettings* settings)
        : sensor(sensor), firstRate(rate), secondRate(rate), settings(settings)
    {
    }

    ExperimentUID sensor;
    SamplingRate firstRate;
    SamplingRate secondRate;
    ExperimentControls::IExperimentSettings* settings = nullptr;
    bool veto = false;
    bool apply = false;
};

}  // namespace Conditions
