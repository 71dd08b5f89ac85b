// The measurement and sensor-capability objects of the hardware-event
// pushes, written piece by piece with every name escaped between its quotes.
#include "app/viewmodels/experiment/ExperimentMeasurementOptions.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "app/viewmodels/experiment/ExperimentControlViewModel.h"
#include "core/text/StringTable.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/IOutput.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <limits>
#include <optional>

namespace {

constexpr int kFirstOutputSensorId = 20000;
// Both ends belong to the range: 20299 still gets the gain items, 20300 does not.
constexpr int kLastOutputSensorId = 20299;
// The output sensors' gain choices: their localized names and the values.
constexpr int kOutputGainStrings[] = {20532, 20533, 20534};
// Values pair with the names above by position, the second name with 10.0 for instance. Nothing
// compares the lengths, so a choice must be added to or removed from both arrays together. The
// same holds for the optical pair below.
constexpr double kOutputGainValues[] = {1.0, 10.0, 100.0};
// The optical configurations: their localized names and the values.
constexpr int kOpticalStrings[] = {20535, 20536, 20537, 20538, 20539};
constexpr double kOpticalValues[] = {0.0798, 0.03, 0.09, 0.15, 0.175};
// Marks items that come from the fixed tables and not from an output. It is still written to the
// page, as "ConfigureID: -1".
constexpr int kNoConfigureId = -1;

// Sensors calibrated through their own "calibrateSensor" dialog, not per
// measurement.
bool IsSensorCalibratedAsAWhole(int sensorId)
{
    // These ids work in two places that must agree: they set calibrateSensor in the capabilities
    // text and clear canCalibrate for each measurement of the sensor, so the page is offered one
    // way to calibrate and not both.
    return sensorId == 2041 || sensorId == 2042 || sensorId == 2097;
}

bool IsIseSensorId(int sensorId)
{
    // This decides the sensor's configureISE flag by id. The IsISEMeasurement flag of a
    // measurement does not come from here but from the measurement itself.
    return sensorId == 2021 || sensorId == 2088;
}

void AppendMeasurementBool(bool value, std::string& out)
{
    out += value ? "true" : "false";
}

// The delimiting quotes are added outside the escaping step, so just the text between them is
// escaped. An empty text gives a pair of quotes, which keeps the surrounding object well formed.
void AppendMeasurementQuoted(const QString& text, std::string& out)
{
    out += '"';
    AppendScriptLiteralText(text.toStdString(), out);
    out += '"';
}

// The configure items of the capability text: names and values as their
// bracketed lists, and the setting they configure.
struct ConfigureItems {
    // Both lists are finished script arrays, brackets included, and are pasted into the
    // capabilities text without further escaping.
    std::string names;
    std::string values;
    int id = kNoConfigureId;
};

// Serves both the fixed string-id tables and the texts an output supplies; nameText turns either
// kind of entry into the text to quote. Names A and B with the separator "," become ["A","B"], and
// empty input gives []. The caller must pass as many values as names, since the two loops run
// independently.
template <class Names, class Values, class NameText>
ConfigureItems MakeConfigureItems(const Names& names, const Values& values, NameText nameText,
                                  const char* separator, int id)
{
    ConfigureItems items;
    items.id = id;
    items.names = "[";
    for (const auto& name : names) {
        // The opening bracket already makes the length 1, so a greater length means that an entry
        // precedes this one and a separator is due.
        items.names += items.names.size() > 1 ? separator : "";
        AppendMeasurementQuoted(nameText(name), items.names);
    }
    items.names += ']';
    items.values = "[";
    for (const double value : values) {
        items.values += items.values.size() > 1 ? separator : "";
        AppendScriptNumber(value, items.values);
    }
    items.values += ']';
    return items;
}

QString LocalizedString(int id)
{
    return StringTable::GetString(id);
}

// The pass-through for output items, whose names are already texts and need no string table.
QString SameText(const QString& text)
{
    return text;
}

// The first match: the first of the sensor's outputs that offers configure
// items, the optical configurations, the output sensors' gains.
std::optional<ConfigureItems> FindConfigureItems(const Drosk::ISensor& sensor)
{
    for (const Drosk::IOutput* output : sensor.GetOutputs()) {
        // The lists are made anew for each output, so anything an output leaves in them while
        // declining does not reach the next one.
        QStringList names;
        QVector<double> values;
        if (output != nullptr && output->GetConfigureItems(names, values))
            return MakeConfigureItems(names, values, SameText, ", ", output->GetConfigureId());
    }
    // The fixed tables are reached when no output offered items, so an output's own items win even
    // for a sensor with an optical configuration.
    if (sensor.HasOpticalConfiguration())
        return MakeConfigureItems(kOpticalStrings, kOpticalValues, LocalizedString, ",", kNoConfigureId);
    if (sensor.GetId() >= kFirstOutputSensorId && sensor.GetId() <= kLastOutputSensorId)
        return MakeConfigureItems(kOutputGainStrings, kOutputGainValues, LocalizedString, ",", kNoConfigureId);
    return std::nullopt;
}

// The unit is written even when the value is absent; Value is then NaN, so the page finds both
// keys in either case.
void AppendMeasurementLimit(const ZPhysicalQuantity& limit, std::string& out)
{
    out += "{Value: ";
    AppendScriptNumber(limit.IsPresent() ? limit.ToDouble() : std::numeric_limits<double>::quiet_NaN(), out);
    out += ", Units: " + std::to_string(limit.GetUnit()) + "}";
}

// The source is set on every path, to null when the repository is missing or has no such column,
// so the caller may test it whatever the result is.
Drosk::IMeasurement* FindHardwareMeasurement(const QUuid& id, ZData::IDataSource*& source)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    source = repository != nullptr ? repository->GetDataSource(id) : nullptr;
    if (source != nullptr && source->GetDataSourceType() == ZDataSourceType::SensorMeasurement) {
        // A sensor column's answer is final, even when it is null. The hardware manager is asked
        // when there is no such column, for instance for a measurement that has no data column
        // yet.
        if (auto* column = dynamic_cast<ZData::ISensorMeasurement*>(source))
            return column->GetHardwareMeasurement();
    }
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    return hardware != nullptr ? hardware->FindMeasurementByUuid(id) : nullptr;
}

}  // namespace

// Each key after the first brings its own leading comma, so a new one can be inserted anywhere
// after MeasurementEUID. Names go through the quoting helper because they may hold quotes; the ids
// are set between plain single quotes.
std::string MeasurementOptions::ToText() const
{
    std::string text = "{ MeasurementEUID: '" + HandlerParams::EuidText(measurement) + "'";
    text += ",MeasurementID: " + std::to_string(measurementId);
    text += ",SensorEUID: '" + HandlerParams::EuidText(sensor) + "'";
    text += ",Name: ";
    AppendMeasurementQuoted(name, text);
    text += ",ShortName: ";
    AppendMeasurementQuoted(shortName, text);
    text += ",DefaultUnit: " + std::to_string(defaultUnit);
    text += ",DataUnit: " + std::to_string(dataUnit);
    text += ",DefaultUnitName: ";
    AppendMeasurementQuoted(defaultUnitName, text);
    text += ",UnitName: ";
    AppendMeasurementQuoted(unitName, text);
    text += ",CalibrationName: ";
    AppendMeasurementQuoted(calibrationName, text);
    text += ",MinValue: ";
    AppendMeasurementLimit(minValue, text);
    text += ",MaxValue: ";
    AppendMeasurementLimit(maxValue, text);
    text += ",CanCalibrateMeasurement: ";
    AppendMeasurementBool(canCalibrate, text);
    text += ",IsEnabled: ";
    AppendMeasurementBool(isEnabled, text);
    text += ",IsISEMeasurement: ";
    AppendMeasurementBool(isISE, text);
    text += '}';
    return text;
}

MeasurementOptions MakeMeasurementOptions(const QUuid& id)
{
    MeasurementOptions options;
    options.measurement = id;
    ZData::IDataSource* source = nullptr;
    Drosk::IMeasurement* measurement = FindHardwareMeasurement(id, source);
    // For an unknown id the result carries that id and otherwise the defaults of the structure, so
    // ToText still gives a complete object.
    if (measurement == nullptr)
        return options;
    const Drosk::ISensor* sensor = measurement->GetSensor();
    const auto* calibrated = dynamic_cast<const QuarvoMeasurement*>(measurement);
    // A measurement without a sensor can still be calibrated. One that is not a QuarvoMeasurement
    // cannot, and the null test must stay first because the next call goes through that pointer.
    options.canCalibrate = calibrated != nullptr && calibrated->IsUserCalibratable() &&
                           (sensor == nullptr || !IsSensorCalibratedAsAWhole(sensor->GetId()));
    options.measurementId = measurement->GetId();
    // The column's display name is preferred, and the hardware name stands in when the repository
    // has no column. The right-to-left marking below changes this name but not the short name.
    options.name = source != nullptr ? GetDataSourceDisplayName(*source, false) : measurement->GetName();
    if (IsRightToLeftLanguage())
        options.name = MarkParenthesesRightToLeft(options.name);
    options.shortName = measurement->GetShortName();
    options.sensor = sensor != nullptr ? sensor->GetUuid() : QUuid();
    options.defaultUnit = measurement->GetDefaultUnit();
    options.dataUnit = measurement->GetUnitType();
    // Both limits are built in the data unit, not the default unit, so dataUnit has to be assigned
    // before them.
    options.minValue = ZPhysicalQuantity(measurement->GetMinimum(), options.dataUnit);
    options.maxValue = ZPhysicalQuantity(measurement->GetMaximum(), options.dataUnit);
    options.isISE = measurement->IsISE();
    options.isEnabled = measurement->IsEnabled();
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    options.defaultUnitName = resources.GetUnitName(options.defaultUnit);
    options.unitName = resources.GetUnitName(options.dataUnit);
    return options;
}

std::string ExperimentControlViewModel::BuildSensorCapabilitiesText(const Drosk::ISensor& sensor)
{
    const int id = sensor.GetId();
    // The items are looked up once, so that hasConfigureItems and the three Configure keys at the
    // end agree: with the flag false, those keys are left out altogether.
    const std::optional<ConfigureItems> items = FindConfigureItems(sensor);
    std::string text = "{calibrateSensor: ";
    AppendMeasurementBool(IsSensorCalibratedAsAWhole(id), text);
    text += ", configureSensor: ";
    AppendMeasurementBool(QuarvoLibShim::IsConfigurableSensor(sensor), text);
    text += ", configureISE: ";
    AppendMeasurementBool(IsIseSensorId(id), text);
    text += ", zeroSensor: ";
    // This tells whether the sensor can be zeroed on start; mustZeroOnStart further down tells
    // whether that is switched on. hasChangeSign and changeSign are paired in the same way.
    AppendMeasurementBool(sensor.SupportsZeroOnStart(), text);
    text += ", hasChangeSign: ";
    AppendMeasurementBool(sensor.CanChangeSign(), text);
    text += ", changeSign: ";
    AppendMeasurementBool(sensor.IsSignChanged(), text);
    text += ", hasConfigureItems: ";
    AppendMeasurementBool(items.has_value(), text);
    text += ", mustZeroOnStart: ";
    AppendMeasurementBool(sensor.GetZeroOnStart(), text);
    if (items) {
        text += ", ConfigureID: " + std::to_string(items->id);
        text += ", ConfigureItems: " + items->names;
        text += ", ConfigureValues: " + items->values;
    }
    text += '}';
    return text;
}
