// The "SamplingOptions" texts the pushes carry: members of a script object
// literal written piece by piece, names and qualifiers escaped where they
// stand between quotes.
#include "app/viewmodels/experiment/ExperimentControlViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "data/repository/IRepository.h"
#include "data/values/UnitIds.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ISensorSettings.h"
#include "experiment/SensorSettingsCollection.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/conditions/ICondition.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The sensor kind whose entries the options list leaves out.
constexpr int kUnlistedSensorId = 23008;

void AppendBool(bool value, std::string& out)
{
    out += value ? "true" : "false";
}

// Writes no quotes: the caller puts one before the EUID and starts its next piece with the closing
// one.
void AppendEuid(const QUuid& id, std::string& out)
{
    out += HandlerParams::EuidText(id);
}

// Writes the closing quote but not the opening one. The text passed in must already end with a
// quote, and the piece that follows must start with a comma, not with another quote.
void AppendQuotedText(const QString& text, std::string& out)
{
    AppendScriptLiteralText(text.toStdString(), out);
    out += '"';
}

// Keeps an absent quantity distinct from a real zero in the text.
double NumberOrNaN(const ZPhysicalQuantity& quantity)
{
    return quantity.IsPresent() ? quantity.ToDouble() : std::numeric_limits<double>::quiet_NaN();
}

// Applies the same rule as the record builder: a period that is not finite becomes NaN in seconds.
SamplingRate SecondsRate(double period)
{
    return SamplingRate(std::isfinite(period) ? period : std::numeric_limits<double>::quiet_NaN(), UnitIds::Seconds);
}

// One photogate timer that is active, turned on and has a measurement not marked internal is
// enough. Null sensors and null measurements are passed over.
bool HasTimerMeasurements(const Drosk::IDrosk& hardware)
{
    for (Drosk::ISensor* sensor : hardware.GetSensors()) {
        if (sensor == nullptr || !sensor->IsPhotogateTimer() || !sensor->IsActiveAndTurnedOn())
            continue;
        const std::vector<Drosk::IMeasurement*> measurements = sensor->GetMeasurements();
        if (std::any_of(measurements.begin(), measurements.end(),
                        [](const Drosk::IMeasurement* m) { return m != nullptr && !m->IsInternal(); }))
            return true;
    }
    return false;
}

}  // namespace

void AppendRateText(const SamplingRate& rate, std::string& out)
{
    out += "{Value: ";
    // The value can be NaN, which std::to_string would spell in a form that is not the script's
    // NaN, so it goes through AppendScriptNumber; the unit is a plain integer.
    AppendScriptNumber(NumberOrNaN(rate), out);
    out += ", UnitType: ";
    out += std::to_string(rate.GetUnit());
    out += '}';
}

// No conversion takes place here. In a record from MakeSensorSamplingOptions the three hardware
// rates are in seconds, while the current rate has whatever unit the caller chose, so a reader
// must take UnitType from each rate.
std::string SensorSamplingOptions::ToText() const
{
    std::string text = "{ SensorEUID: \"";
    AppendEuid(sensor, text);
    text += "\",Name: \"";
    AppendQuotedText(name, text);
    text += ",Qualifier: \"";
    AppendQuotedText(qualifier, text);
    text += ",SlowestSampleRate: ";
    AppendRateText(slowestRate, text);
    text += ",FastestSampleRate: ";
    AppendRateText(fastestRate, text);
    text += ",DefaultSampleRate: ";
    AppendRateText(defaultRate, text);
    text += ",CurrentRate: ";
    AppendRateText(currentRate, text);
    text += ",IsOnboard: ";
    AppendBool(isOnboard, text);
    text += ",IsConnected: ";
    AppendBool(isConnected, text);
    text += ",CanChangeSampleRate: ";
    AppendBool(canChangeSampleRate, text);
    text += ",Enabled:";
    AppendBool(enabled, text);
    text += '}';
    return text;
}

std::string ScopeSamplingOptions::ToText() const
{
    std::string text = "{ Enabled: ";
    AppendBool(enabled, text);
    text += ",SensorEUID: \"";
    AppendEuid(sensor, text);
    text += "\",MeasurementEUID: \"";
    AppendEuid(measurement, text);
    text += "\",SampleRate: ";
    AppendRateText(sampleRate, text);
    text += '}';
    return text;
}

// Building this text also changes state, which is why the method is not const: the common rate is
// stored back into the active settings. Without an experiment control the result is an empty
// object literal; without a hardware manager the text is still complete, with an empty
// SoundSampleRates list and no timer measurements.
std::string ExperimentControlViewModel::BuildSamplingOptionsText()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (control == nullptr)
        return "{}";
    ExperimentControls::IExperimentSettings& settings = control->GetActiveExperimentSettings();
    const ExperimentControls::SensorSettingsCollection collection = settings.GetSensorSettingsCollection();
    const SamplingRate common = InPreferredUnit(settings.GetCommonSamplingRate());
    // Stores the rate in its display unit, so the settings and the text below hold the same number
    // and unit. The period itself does not change.
    settings.SetCommonSamplingRate(common);
    QVector<int> soundRates;
    if (hardware != nullptr)
        hardware->GetBuiltInSensorIds(soundRates);

    const QUuid target = settings.GetTargetSensor();
    std::string text = "{  CanStartRecording: ";
    AppendBool(control->CanStartRecording(), text);
    text += ", RecordingMode: " + std::to_string(settings.GetRecordingMode());
    text += ", TargetSensor: \"";
    AppendEuid(target, text);
    text += "\", HasTimerMeasurements: ";
    AppendBool(hardware != nullptr && HasTimerMeasurements(*hardware), text);
    text += ", UseCommonSampleRate: ";
    // True only when no target sensor is set and the settings allow a common rate; a target sensor
    // therefore turns this off while CanUseCommonSampleRate can still be true.
    AppendBool(target.isNull() && settings.CanUseCommonSamplingRate(), text);
    text += ", CanUseCommonSampleRate: ";
    AppendBool(settings.CanUseCommonSamplingRate(), text);
    text += ", SlowestCommonSampleRate: ";
    AppendRateText(settings.getSlowestCommonSamplingRate(), text);
    text += ", FastestCommonSampleRate: ";
    AppendRateText(settings.getFastestCommonSamplingRate(), text);
    text += ", CommonSampleRate: ";
    AppendRateText(common, text);
    text += ", StartCondition: " + BuildConditionText(settings.GetStartCondition(), true);
    text += ", StopCondition: " + BuildConditionText(settings.GetStopCondition(), false);
    text += ", SoundSampleRates: [";
    for (int i = 0; i < soundRates.size(); ++i)
        text += (i > 0 ? "," : "") + std::to_string(soundRates.at(i));
    text += "], SensorsSamplingOptions: [";
    bool first = true;
    for (auto entry = collection.cbegin(); entry != collection.cend(); ++entry) {
        // An entry can lack settings or a sensor. Its sensor id cannot then be compared with the
        // unlisted one, so it stays in the list under its map key.
        const Drosk::ISensor* sensor = entry.value() != nullptr ? entry.value()->GetSensor() : nullptr;
        if (sensor != nullptr && sensor->GetId() == kUnlistedSensorId)
            continue;
        const SamplingRate rate = entry.value() != nullptr ? entry.value()->GetSamplingRate() : SamplingRate();
        // The separator depends on what has been written, not on the position in the collection:
        // if the first entry is skipped, a position test would put a stray comma at the start of
        // the array.
        text += first ? "" : ",";
        text += MakeSensorSamplingOptions(entry.key(), InPreferredUnit(rate)).ToText();
        first = false;
    }
    text += "]}";
    return text;
}

// Works out the type from the condition's data source, since the text has to name it: 0 for time
// and 1 for a measurement, the same codes ParseConditionOptions reads back.
std::string ExperimentControlViewModel::BuildConditionText(const Conditions::ICondition& condition,
                                                           bool isStart) const
{
    constexpr int kLowestTriggerMode = 2;
    constexpr int kHighestTriggerMode = 5;
    const ZPhysicalQuantity threshold = condition.GetThreshold();
    QUuid measurement = condition.GetDataSourceId();
    // Keeps the mode within 2 to 5 whatever the condition holds: a behavior of 0 is written as 2,
    // and one of 9 as 5.
    const int triggerMode = std::clamp(condition.GetBehavior(), kLowestTriggerMode, kHighestTriggerMode);
    const QUuid masterTime = MasterTimeMeasurementId();
    int type = 0;
    if (measurement == masterTime) {
        type = 0;
    } else if (ZData::IRepository* repository = ZData::IRepository::Instance();
               !isStart && repository != nullptr && !measurement.isNull() &&
               measurement == repository->GetMasterTimeToken().GetEUID()) {
        // A stop condition may refer to time by the repository's own token. It is rewritten to the
        // id used for master time here, and the type stays 0. The null test above keeps an unset
        // source from matching a null token.
        measurement = masterTime;
    } else {
        // A condition with no data source counts as a time condition and is written with the null
        // EUID.
        type = measurement.isNull() ? 0 : 1;
    }
    std::string text = "{  Enabled: ";
    AppendBool(condition.IsActive(), text);
    text += ", Type: " + std::to_string(type);
    text += ", MeasurementEUID: \"";
    AppendEuid(measurement, text);
    text += "\", TriggerMode: " + std::to_string(triggerMode);
    text += ", Threshold: { Value: ";
    AppendScriptNumber(NumberOrNaN(threshold), text);
    text += ", UnitType: " + std::to_string(threshold.GetUnit()) + "}";
    // These two keys go out for the start condition alone, matching the parser, which reads them
    // only there.
    if (isStart) {
        // Zero means that no earlier data is kept. When it is kept but its length is absent, the
        // value is NaN. The number is written without a unit.
        text += ", PreRecordTime: ";
        AppendScriptNumber(condition.GetKeepPreData() ? NumberOrNaN(condition.GetDataLengths().preDataLength) : 0.0,
                           text);
        text += ", TriggerOnSensor: ";
        AppendBool(condition.GetUseHardwareTriggering(), text);
    }
    text += '}';
    return text;
}

// Describes one sensor mostly from the object passed in. The keys are not those of
// SensorSamplingOptions::ToText: SensorID is added, and the user's on/off state is called
// IsTurnedOn instead of Enabled.
std::string ExperimentControlViewModel::BuildSensorSamplingOptionsText(const Drosk::ISensor& sensor) const
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    ExperimentControls::ISensorSettings* entry =
        control != nullptr
            ? control->GetActiveExperimentSettings().GetSensorSettingsCollection().value(sensor.GetUuid(), nullptr)
            : nullptr;
    // Needed just for the qualifier, whose twin check lives in that function, so an empty rate
    // will do as the current one. If the manager does not know the sensor, the qualifier is empty
    // and the other values still come from the sensor.
    const SensorSamplingOptions options = MakeSensorSamplingOptions(sensor.GetUuid(), SamplingRate());
    // A sensor without settings in the active experiment shows its default rate: a default period
    // of 0.1 s is written as 10 Hz.
    const SamplingRate current =
        InPreferredUnit(entry != nullptr ? entry->GetSamplingRate() : SecondsRate(sensor.GetDefaultSampleRate()));
    std::string text = "{  SensorEUID: \"";
    AppendEuid(sensor.GetUuid(), text);
    text += "\", SensorID: " + std::to_string(sensor.GetId());
    text += ", Name: \"";
    AppendQuotedText(sensor.GetName(), text);
    text += ", Qualifier: \"";
    AppendQuotedText(options.qualifier, text);
    text += ", IsConnected: ";
    AppendBool(sensor.IsConnected(), text);
    text += ", IsTurnedOn: ";
    AppendBool(sensor.IsUserTurnedOn(), text);
    text += ", IsOnboard:   ";
    AppendBool(sensor.IsInSensorGroup22(), text);
    text += ", SlowestSampleRate: ";
    AppendRateText(SecondsRate(sensor.GetMinSampleRate()), text);
    text += ", FastestSampleRate: ";
    AppendRateText(InPreferredUnit(SecondsRate(sensor.GetMaxSampleRate(true, false))), text);
    text += ", DefaultSampleRate: ";
    AppendRateText(InPreferredUnit(SecondsRate(sensor.GetDefaultSampleRate())), text);
    text += ", CurrentRate: ";
    AppendRateText(current, text);
    text += ", CanChangeSampleRate: ";
    AppendBool(sensor.HasSettableSampleRate(), text);
    text += '}';
    return text;
}
