#pragma once

#include <QtCore/QString>

namespace ExperimentControls {

// The results of the controller's operations.
enum ExperimentControlResult : int {
    Ok = 0,
    NotImplemented = 1,
    NotSupported = 2,
    InvalidParameterValue = 3,
    ItemDoesNotExist = 4,
    Ignored = 5,
    ValidInManualRecordingModeOnly = 6,
    InvalidCondition = 7,
    InvalidInCurrentMode = 8,
    StateTransitionIsInvalid = 9,
    CanChangeModeWhenIdleOnly = 10,
    CannotSwitchRunWhileRecording = 11,
    HasDisconnectedSensors = 12,
    HardwareError = 13,
    NoRunsExits = 14,
    NoCurrentRun = 15,
    SettingsIdAlreadyExists = 16,
    SettingsIdDoenNotExist = 17,
    BadStartCondition = 18,
    BadStopCondition = 19,
    TriggerDoesNotExist = 20,
};

// The hardware error code of data that could not be kept: the device's
// buffer overflowed, or a recording's storage could not grow.
constexpr int DataOverflowHardwareError = 3;
// The hardware error code of a start that cannot sample.
constexpr int FailedToStartSamplingHardwareError = 5;

// The text the system prints for a result and for a hardware manager's error
// code; "***Bad value***" for any value outside the table.
QString ExperimentControlResultName(int code);
QString HardwareErrorName(int code);

// The text the tables give for a value they do not hold.
QString BadValueName();

// Writes the one debug line of a failed operation:
// Experiment control error:  "<result text>"  in  <file> , line  <line>
void ReportExperimentControlError(int code, const char* file, int line);

}  // namespace ExperimentControls

// Reports the code with the reporting source's file and line.
#define REPORT_EXPERIMENT_CONTROL_ERROR(code) \
    ::ExperimentControls::ReportExperimentControlError((code), __FILE__, __LINE__)
