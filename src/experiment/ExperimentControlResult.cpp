/*
 * Turns result and hardware error codes into text by indexing two fixed string tables, and builds
 * the debug line for a failed operation from that text. Both name lookups share one range-checked
 * template, so an unknown code can still be logged.
 */
#include "experiment/ExperimentControlResult.h"

#include <QtCore/QDebug>

#include <array>
#include <cstring>
#include <iterator>

namespace ExperimentControls {

namespace {

// The position is the enum value, so the order must follow ExperimentControlResult: entry 13 is
// "HardwareError". Too few strings for the declared size would still compile and leave null
// pointers at the end.
constexpr std::array<const char*, 21> ResultTexts = {
    "Ok",
    "NotImplemented",
    "NotSupported",
    "InvalidParameterValue",
    "ItemDoesNotExist",
    "Ignored",
    "ValidInManualRecordingModeOnly",
    "InvalidCondition",
    "InvalidInCurrentMode",
    "StateTransitionIsInvalid",
    "CanChangeModeWhenIdleOnly",
    "CannotSwitchRunWhileRecording",
    "HasDisconnectedSensors",
    "HardwareError",
    "NoRunsExits",
    "NoCurrentRun",
    "SettingsIdAlreadyExists",
    "SettingsIdDoenNotExist",
    "BadStartCondition",
    "BadStopCondition",
    "TriggerDoesNotExist",
};

// Entries 3 and 5 correspond to DataOverflowHardwareError and FailedToStartSamplingHardwareError
// in the header.
constexpr std::array<const char*, 6> HardwareErrorTexts = {
    "Ok", "GeneralError", "DataReadError", "DataOverflowError", "BadParameterValue", "FailedToStartSampling",
};

template <std::size_t N>
QString TextOfTableEntry(const std::array<const char*, N>& table, int code)
{
    // With the six hardware texts, 5 is the last code accepted; 6 and -1 both get the bad-value
    // text.
    if (code < 0 || static_cast<std::size_t>(code) >= table.size())
        return BadValueName();
    return QString::fromLatin1(table[static_cast<std::size_t>(code)]);
}

}  // namespace

QString BadValueName()
{
    return QStringLiteral("***Bad value***");
}

QString ExperimentControlResultName(int code)
{
    return TextOfTableEntry(ResultTexts, code);
}

QString HardwareErrorName(int code)
{
    return TextOfTableEntry(HardwareErrorTexts, code);
}

void ReportExperimentControlError(int code, const char* file, int line)
{
    // The file's own name: the build machine's folders say nothing to a
    // reader of the log.
    const char* name = file != nullptr ? std::strrchr(file, '/') : nullptr;
    // qDebug puts quotes around a QString but not around a const char*, so only the result text
    // appears quoted. A path without a '/' is printed whole.
    qDebug() << "Experiment control error: " << ExperimentControlResultName(code) << " in "
             << (name != nullptr ? name + 1 : file) << ", line " << line;
}

}  // namespace ExperimentControls
