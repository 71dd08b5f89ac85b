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
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <limits>

namespace {

constexpr int kFirstOutputSensorId = 20000;
constexpr int kLastOutputSensorId = 20299;
// The output sensors' gain choices: their localized names and the values.
constexpr int kOutputGainStrings[] = {20532, 20533, 20534};
constexpr double kOutputGainValues[] = {1.0, 10.0, 100.0};

// Sensors calibrated through their own "calibrateSensor" dialog, not per
// measurement.
bool IsSensorCalibratedAsAWhole(int sensorId)
{
    return sensorId == 2041 || sensorId == 2042 || sensorId == 2097;
}

bool IsIseSensorId(int sensorId)
{
    return sensorId == 2021 || sensorId == 2088;
}

void AppendMeasurementBool(bool value, std::string& out)
{
    out += value ? "true" : "false";
}

void AppendMeasurementQuoted(const QString& text, std::string& out)
{
    out += '"';
    AppendScriptLiteralText(text.toStdString(), out);
    out += '"';
}

void AppendMeasurementLimit(const ZPhysicalQuantity& limit, std::string& out)
{
    out += "{Value: ";
    AppendScriptNumber(limit.IsPresent() ? limit.ToDouble() : std::numeric_limits<double>::quiet_NaN(), out);
    out += ", Units: " + std::to_string(limit.GetUnit()) + "}";
}

Drosk::IMeasurement* FindHardwareMeasurement(const QUuid& id, ZData::IDataSource*& source)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    source = repository != nullptr ? repository->GetDataSource(id) : nullptr;
    if (source != nullptr && source->GetDataSourceType() == ZDataSourceType::SensorMeasurement) {
        if (auto* column = dynamic_cast<ZData::ISensorMeasurement*>(source))
            return column->GetHardwareMeasurement();
    }
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    return hardware != nullptr ? hardware->FindMeasurementByUuid(id) : nullptr;
}

}  // namespace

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
    if (measurement == nullptr)
        return options;
    const Drosk::ISensor* sensor = measurement->GetSensor();
    const auto* calibrated = dynamic_cast<const QuarvoMeasurement*>(measurement);
    options.canCalibrate = calibrated != nullptr && calibrated->IsUserCalibratable() &&
                           (sensor == nullptr || !IsSensorCalibratedAsAWhole(sensor->GetId()));
    options.measurementId = measurement->GetId();
    options.name = source != nullptr ? GetDataSourceDisplayName(*source, false) : measurement->GetName();
    if (IsRightToLeftLanguage())
        options.name = MarkParenthesesRightToLeft(options.name);
    options.shortName = measurement->GetShortName();
    options.sensor = sensor != nullptr ? sensor->GetUuid() : QUuid();
    options.defaultUnit = measurement->GetDefaultUnit();
    options.dataUnit = measurement->GetUnitType();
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
    // The hardware faces report no output configure items and no optical
    // configuration, so the output sensors' gains are the only items.
    const bool hasItems = id >= kFirstOutputSensorId && id <= kLastOutputSensorId;
    std::string text = "{calibrateSensor: ";
    AppendMeasurementBool(IsSensorCalibratedAsAWhole(id), text);
    text += ", configureSensor: ";
    AppendMeasurementBool(QuarvoLibShim::IsConfigurableSensor(sensor), text);
    text += ", configureISE: ";
    AppendMeasurementBool(IsIseSensorId(id), text);
    text += ", zeroSensor: ";
    AppendMeasurementBool(sensor.SupportsZeroOnStart(), text);
    text += ", hasChangeSign: ";
    AppendMeasurementBool(sensor.CanChangeSign(), text);
    text += ", changeSign: ";
    AppendMeasurementBool(sensor.IsSignChanged(), text);
    text += ", hasConfigureItems: ";
    AppendMeasurementBool(hasItems, text);
    text += ", mustZeroOnStart: ";
    AppendMeasurementBool(sensor.GetZeroOnStart(), text);
    if (hasItems) {
        text += ", ConfigureID: -1, ConfigureItems: [";
        for (std::size_t i = 0; i < std::size(kOutputGainStrings); ++i) {
            text += i > 0 ? "," : "";
            AppendMeasurementQuoted(StringTable::GetString(kOutputGainStrings[i]), text);
        }
        text += "], ConfigureValues: [";
        for (std::size_t i = 0; i < std::size(kOutputGainValues); ++i) {
            text += i > 0 ? "," : "";
            AppendScriptNumber(kOutputGainValues[i], text);
        }
        text += ']';
    }
    text += '}';
    return text;
}
