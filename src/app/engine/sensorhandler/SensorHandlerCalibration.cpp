// The sensor handler's calibration requests: reading and writing a
// measurement's calibration points, restoring factory values and the
// recommendation of a sensor to calibrate.
#include "app/engine/sensorhandler/SensorHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <optional>
#include <vector>

using HandlerParams::EuidText;
using HandlerParams::ParseEuid;
using HandlerParams::Utf8;

namespace {

// Compared with a measurement's own id, not a sensor's. On a rotary sensor this one measurement is
// calibrated through two settings of the sensor; its other measurements go through calibration
// points.
constexpr int kRotaryMeasurementId = 7;

bool IsRotarySensor(int sensorId)
{
    return sensorId == 1131 || sensorId == 2047 || sensorId == 21131 || sensorId == 23013;
}

// Consulted only when writing: these sensors take a single offset through the shim, while reading
// their settings follows the general path through the calibration object.
bool IsPositionSensor(int sensorId)
{
    return sensorId == 1130 || sensorId == 2048 || sensorId == 21130 || sensorId == 23012;
}

// Usually one calibration point. For the rotary measurement the offset pair carries sensor
// settings instead: x is the distance for a full rotation and y the resolution.
struct CalibrationPoint {
    double x = 0.0;
    double y = 0.0;
};

// Writes the same "x" and "y" keys that ReadPoint looks up, so a point object sent to the page can
// come back unchanged in a calibrate request.
JsonObject PointObject(const CalibrationPoint& point)
{
    return JsonObject{{"x", point.x}, {"y", point.y}};
}

// A point of the page: a missing point or coordinate counts as 0.
CalibrationPoint ReadPoint(const JsonObject& params, std::string_view key)
{
    // The caller cannot tell an omitted value from a real zero: {"x": 2.5} gives (2.5, 0), and a
    // key holding something other than an object gives (0, 0).
    const auto found = params.find(key);
    if (found == params.end() || !found->second.IsObject())
        return {};
    const JsonObject& point = found->second.AsObject();
    return {HandlerParams::Number(point, "x").value_or(0.0), HandlerParams::Number(point, "y").value_or(0.0)};
}

// The calibration in use: that of the measurement, or of its selected input
// when it derives from one (which may have none).
QuarvoMeasurement* CalibrationOf(const QLSMeasurement& record)
{
    Drosk::IMeasurement* measurement = record.measurement;
    // The cast yields null both for a measurement without a calibration and for a calibration of
    // another class, so callers need just one null check.
    auto* calibration = measurement != nullptr ? dynamic_cast<QuarvoMeasurement*>(measurement->GetCalibration()) : nullptr;
    // Once an input calibration is selected it replaces the measurement's own entirely. If it
    // turns out null, null is returned and there is no fall back to the outer calibration.
    if (calibration != nullptr && calibration->HasSelectedInputCalibration())
        return dynamic_cast<QuarvoMeasurement*>(calibration->GetSelectedInputCalibration());
    return calibration;
}

// Both ids must match. A record whose hardware measurement is null is never rotary, so it falls
// through to the other branches.
bool IsRotaryMeasurement(const Drosk::ISensor& sensor, const Drosk::IMeasurement* measurement)
{
    return IsRotarySensor(sensor.GetId()) && measurement != nullptr && measurement->GetId() == kRotaryMeasurementId;
}

}  // namespace

// Answers the plain value false when the record, its sensor or the measurement is missing,
// otherwise an object. All four point keys are present in that object, at (0, 0) where nothing
// supplied a value.
JsonValue SensorHandler::getCalibrationSettings(const QLSSensor* record, const QLSMeasurement* measurement) const
{
    if (record == nullptr || record->sensor == nullptr || measurement == nullptr)
        return false;
    const Drosk::ISensor& sensor = *record->sensor;
    CalibrationPoint offset;
    CalibrationPoint scale;
    CalibrationPoint defaultOffset;
    CalibrationPoint defaultScale;
    // Looked up for the rotary measurement too: its points are not used there, but the calibration
    // type and unit names further down still come from it.
    const QuarvoMeasurement* calibration = CalibrationOf(*measurement);
    const bool rotary = IsRotaryMeasurement(sensor, measurement->measurement);
    if (rotary) {
        // Only the offset pair is filled. calibrateMeasurement reads the two values back from the
        // same places, so both sides must change together.
        offset = {sensor.GetDistanceForFullRotation(), static_cast<double>(sensor.GetSensorResolution())};
    } else if (calibration != nullptr) {
        // A scratch pair, copied only when the getter reports success. Whatever a failing call
        // leaves in it therefore never reaches the reply, and the zeros stay.
        CalibrationPoint point;
        if (calibration->GetCalibrationPoint1(point.x, point.y))
            offset = point;
        if (calibration->GetCalibrationPoint2(point.x, point.y))
            scale = point;
        CalibrationPoint first;
        CalibrationPoint second;
        if (calibration->GetDefaultCalibrationPoints(first.x, first.y, second.x, second.y)) {
            defaultOffset = first;
            defaultScale = second;
        }
    }
    JsonObject settings{{"offsetPoint", PointObject(offset)},
                        {"scalePoint", PointObject(scale)},
                        {"defaultOffsetPoint", PointObject(defaultOffset)},
                        {"defaultScalePoint", PointObject(defaultScale)}};
    // Modes 1, 2 and 3 are sent as 0, 1 and 2. With any other mode "calibrationType" is left out,
    // but the unit names are still set; without a calibration all three keys are absent.
    if (calibration != nullptr) {
        // The page numbers the three kinds from 0; kind 0 has no key.
        if (const int kind = calibration->GetCalibrationMode(); kind >= 1 && kind <= 3)
            settings["calibrationType"] = kind - 1;
        settings["calibrationInputUnitName"] = Utf8(calibration->GetCalibrationUnitName(true));
        settings["calibrationUnitName"] = Utf8(calibration->GetCalibrationUnitName(false));
    }
    return settings;
}

// Picks one of three routes, in this order: sensor settings for the rotary measurement, an offset
// through the shim for a position sensor, calibration points for the rest. Only the last needs a
// calibration object.
bool SensorHandler::calibrateMeasurement(const QLSSensor* record, const QLSMeasurement* measurement,
                                         const JsonObject& params)
{
    if (record == nullptr || record->sensor == nullptr || measurement == nullptr)
        return false;
    Drosk::ISensor& sensor = *record->sensor;
    const CalibrationPoint offset = ReadPoint(params, "offsetPoint");
    const CalibrationPoint scale = ReadPoint(params, "scalePoint");
    if (IsRotaryMeasurement(sensor, measurement->measurement)) {
        // Converted before either setter runs, so a resolution that does not fit an int answers
        // false with the distance still unchanged.
        const std::optional<int> resolution = HandlerParams::TruncateToInt(offset.y);
        if (!resolution)
            return false;
        sensor.SetDistanceForFullRotation(offset.x);
        sensor.SetSensorResolution(*resolution);
        return true;
    }
    // Only the x of "offsetPoint" matters here; its y and the whole "scalePoint" are ignored.
    if (IsPositionSensor(sensor.GetId()))
        return Shim().SetPositionOffset(&sensor, offset.x);
    QuarvoMeasurement* calibration = CalibrationOf(*measurement);
    if (calibration == nullptr)
        return false;
    calibration->SetCalibrationPoint1(offset.x, offset.y);
    const bool result = calibration->SetCalibrationPoint2(scale.x, scale.y);
    // Saving comes after both points are set, so the pair is stored together. A calibration that
    // users may not change is not written to the sensor.
    if (calibration->IsUserCalibratable())
        calibration->SaveCalibrationToSensor();
    return result;
}

void SensorHandler::GetCalibrationSettingsForSensorMeasurement(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euid = HandlerParams::Text(params, "sensorEUID");
    const std::optional<int> measId = HandlerParams::Integer(params, "measId");
    // Set first so that a request lacking either parameter answers false rather than null.
    reply.result = false;
    // FindRecord may return a record without its hardware sensor, or null; getCalibrationSettings
    // checks for both, and for a null measurement.
    if (euid != nullptr && measId)
        reply.result = getCalibrationSettings(FindRecord(params),
                                              Shim().FindMeasurementRecordById(ParseEuid(*euid), *measId));
}

void SensorHandler::GetCalibrationSettingsForSensorMeasurementEUID(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euid = HandlerParams::Text(params, "sensorEUID");
    const std::string* measurementEuid = HandlerParams::Text(params, "measurementEUID");
    reply.result = false;
    if (euid != nullptr && measurementEuid != nullptr)
        reply.result = getCalibrationSettings(
            FindRecord(params), Shim().FindMeasurementRecord(ParseEuid(*euid), ParseEuid(*measurementEuid)));
}

// The checks run left to right, so neither parameter is dereferenced when missing. The whole
// params object is passed on because calibrateMeasurement reads the two points from it.
void SensorHandler::CalibrateSensorMeasurement(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euid = HandlerParams::Text(params, "sensorEUID");
    const std::optional<int> measId = HandlerParams::Integer(params, "measId");
    reply.result = euid != nullptr && measId &&
                   calibrateMeasurement(FindRecord(params),
                                        Shim().FindMeasurementRecordById(ParseEuid(*euid), *measId), params);
}

void SensorHandler::CalibrateSensorMeasurementWithEUIDs(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euid = HandlerParams::Text(params, "sensorEUID");
    const std::string* measurementEuid = HandlerParams::Text(params, "measurementEUID");
    reply.result =
        euid != nullptr && measurementEuid != nullptr &&
        calibrateMeasurement(FindRecord(params),
                             Shim().FindMeasurementRecord(ParseEuid(*euid), ParseEuid(*measurementEuid)), params);
}

void SensorHandler::RestoreFactoryConstantForSensor(const JsonObject& params, JSONRPCResponse& reply)
{
    // FindSensor returns only records that hold a hardware sensor, which is why record->sensor is
    // used below after a null check of the record alone.
    const QLSSensor* record = FindSensor(params);
    const std::vector<Drosk::IMeasurement*> constants =
        record != nullptr ? record->sensor->GetConstantMeasurements() : std::vector<Drosk::IMeasurement*>{};
    // The empty test must come first, since front() on an empty vector is undefined. Only the
    // first constant is ever reset.
    if (constants.empty() || constants.front() == nullptr) {
        reply.result = JsonObject{{"result", false}};
        return;
    }
    Drosk::IMeasurement& constant = *constants.front();
    constant.ResetToDefaultValue();
    // Read after the reset, so the page receives the value now in force. "constantValue" is
    // present only on success.
    reply.result = JsonObject{{"constantValue", constant.GetCurrentValue()}, {"result", true}};
}

void SensorHandler::RestoreFactoryCalibrationForSensor(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euid = HandlerParams::Text(params, "sensorEUID");
    const std::string* measurementEuid = HandlerParams::Text(params, "measurementEUID");
    // FindSensor serves purely as a condition here: without a connected hardware sensor the
    // measurement is not looked up and the answer is false.
    const QLSMeasurement* measurement =
        euid != nullptr && measurementEuid != nullptr && FindSensor(params) != nullptr
            ? Shim().FindMeasurementRecord(ParseEuid(*euid), ParseEuid(*measurementEuid))
            : nullptr;
    // For a measurement deriving from a selected input, it is that input's calibration which gets
    // restored.
    QuarvoMeasurement* calibration = measurement != nullptr ? CalibrationOf(*measurement) : nullptr;
    reply.result = calibration != nullptr && calibration->RestoreFactoryCalibration();
}

void SensorHandler::TestForRecommendCalibration(const JsonObject&, JSONRPCResponse& reply)
{
    // Both are filled by the shim and go into the reply only when it reports a sensor; otherwise
    // the page gets "promptForCal" alone.
    QUuid sensorId;
    int id = 0;
    if (Shim().FindSensorRecommendedForCalibration(QUuid(), sensorId, id))
        reply.result = JsonObject{{"promptForCal", true}, {"sensorEUID", EuidText(sensorId)}, {"sensorID", id}};
    else
        reply.result = JsonObject{{"promptForCal", false}};
}

void SensorHandler::CalibrationRecommended(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euid = HandlerParams::Text(params, "sensorEUID");
    // A missing "sensorEUID" answers false without calling the shim, so nothing is remembered.
    reply.result = euid != nullptr && Shim().RememberSensorCalibrated(ParseEuid(*euid));
}
