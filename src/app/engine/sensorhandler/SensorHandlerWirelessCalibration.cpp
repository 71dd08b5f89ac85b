// Calibrations of wireless sensors: device commands (CO2, ethanol, air
// quality) and points taken from the current raw reading (colorimeter,
// turbidity, optical dissolved oxygen).
#include "app/engine/sensorhandler/SensorHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/sensorhandler/WirelessDeviceKinds.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <optional>
#include <vector>

using HandlerParams::ParseEuid;

namespace {

// The ids from here to kTurbiditySensorId are matched by FindSensorOfId, so a request that names a
// sensor of another id ends without a calibration.
constexpr int kCo2SensorId = 2035;
constexpr int kEthanolSensorId = 2087;
constexpr int kAirQualitySensorId = 2084;
constexpr int kColorimeterSensorId = 2041;
constexpr int kSecondColorimeterSensorId = 2097;
constexpr int kTurbiditySensorId = 2042;
constexpr int kColorimeterMeasurementType = 21;
constexpr int kTurbidityMeasurementType = 35;
constexpr int kOdoMeasurementId = 1;
// The mode of the standard device-side calibration.
constexpr int kStandardCalibrationMode = 0;

// A measurement of the type whose raw reading can be taken, with its
// calibration; null otherwise.
QuarvoMeasurement* RawCalibratable(QuarvoMeasurement* measurement, int measurementType)
{
    // The primary input is tested here because RawReading dereferences it without a test of its
    // own.
    if (measurement == nullptr || measurement->GetGenericType() != measurementType ||
        measurement->GetPrimaryInputMeasurement() == nullptr)
        return nullptr;
    // A measurement without a calibration passes through the cast as null, so callers need one
    // null test for every reason to skip.
    return dynamic_cast<QuarvoMeasurement*>(measurement->GetCalibration());
}

// Call this only for a measurement that RawCalibratable has accepted. The reading belongs to that
// measurement, not to the calibration it returned.
double RawReading(const QuarvoMeasurement& measurement)
{
    return measurement.GetPrimaryInputMeasurement()->GetCurrentReading();
}

}  // namespace

// Shared path of the device commands. Without a matching sensor the reply is left untouched; with
// a sensor but no interface the result is false; otherwise it is what the command returned.
void SensorHandler::RunDeviceCalibration(const JsonObject& params, JSONRPCResponse& reply, int sensorId,
                                         bool (*command)(Drosk::IInterface&))
{
    const Drosk::ISensor* sensor = FindSensorOfId(params, sensorId);
    if (sensor == nullptr)
        return;
    Drosk::IInterface* interface = sensor->GetInterface();
    reply.result = interface != nullptr && command(*interface);
}

void SensorHandler::CalibrateWirelessCO2(const JsonObject& params, JSONRPCResponse& reply)
{
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // RunDeviceCalibration takes.
    RunDeviceCalibration(params, reply, kCo2SensorId, [](Drosk::IInterface& interface) {
        return interface.CalibrateCo2();
    });
}

void SensorHandler::CalibrateWirelessEthanol(const JsonObject& params, JSONRPCResponse& reply)
{
    RunDeviceCalibration(params, reply, kEthanolSensorId, [](Drosk::IInterface& interface) {
        return interface.CalibrateEthanol(kStandardCalibrationMode);
    });
}

void SensorHandler::CalibrateWirelessAirQuality(const JsonObject& params, JSONRPCResponse& reply)
{
    RunDeviceCalibration(params, reply, kAirQualitySensorId, [](Drosk::IInterface& interface) {
        return interface.CalibrateAirQuality(kStandardCalibrationMode);
    });
}

// One request does one of two things. With applyCal false, each fitting measurement's raw reading
// becomes its second calibration point, so a raw 0.8 is paired with 100.0. With applyCal true, no
// reading is taken and the calibration as it stands is saved to the sensor.
void SensorHandler::CalibrateWirelessColorimeter(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> applyCal = HandlerParams::Flag(params, "applyCal");
    Drosk::ISensor* sensor = nullptr;
    // This asks whether the flag was given, not whether it is true; its value is used in the loop
    // below. Without the flag no sensor is looked up and the reply stays untouched.
    if (applyCal) {
        sensor = FindSensorOfId(params, kColorimeterSensorId);
        if (sensor == nullptr)
            sensor = FindSensorOfId(params, kSecondColorimeterSensorId);
    }
    if (sensor == nullptr)
        return;
    bool acted = false;
    for (QuarvoMeasurement* measurement : WirelessDeviceKinds::VisibleMeasurements(*sensor)) {
        // Measurements of other types are passed over, so a sensor that also measures something
        // else has only its matching channels changed.
        QuarvoMeasurement* calibration = RawCalibratable(measurement, kColorimeterMeasurementType);
        if (calibration == nullptr)
            continue;
        if (*applyCal)
            calibration->SaveCalibrationToSensor();
        else
            calibration->SetCalibrationPoint2(RawReading(*measurement), 100.0);
        acted = true;
    }
    // Reports whether any measurement was calibrated, not merely that the
    // sensor was of the kind.
    reply.result = JsonObject{{"result", acted}};
}

// Point 1 pairs the current raw reading with 0.0 and point 2 pairs it with 100.0, while point 0
// takes no reading. So whichPoint 0 with applyCal true only saves, and whichPoint 2 with applyCal
// true sets the upper point and saves it in one request.
void SensorHandler::CalibrateWirelessTurbidityPoint(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> whichPoint = HandlerParams::Integer(params, "whichPoint");
    const std::optional<bool> applyCal = HandlerParams::Flag(params, "applyCal");
    // Both parameters must be present before the sensor is looked up, which is what makes the
    // dereferences further down valid.
    Drosk::ISensor* sensor = whichPoint && applyCal ? FindSensorOfId(params, kTurbiditySensorId) : nullptr;
    if (sensor == nullptr)
        return;
    bool result = false;
    // Only the first visible measurement is considered, unlike the colorimeter, where all of them
    // are visited.
    const std::vector<QuarvoMeasurement*> measurements = WirelessDeviceKinds::VisibleMeasurements(*sensor);
    QuarvoMeasurement* first = measurements.empty() ? nullptr : measurements.front();
    QuarvoMeasurement* calibration = RawCalibratable(first, kTurbidityMeasurementType);
    // A point outside 0 to 2, or a first measurement that does not fit, changes nothing and
    // answers false.
    if (*whichPoint >= 0 && *whichPoint <= 2 && calibration != nullptr) {
        if (*whichPoint == 1)
            calibration->SetCalibrationPoint1(RawReading(*first), 0.0);
        else if (*whichPoint == 2)
            calibration->SetCalibrationPoint2(RawReading(*first), 100.0);
        // The save follows the point so that a point set by this same request is part of what is
        // saved.
        if (*applyCal)
            calibration->SaveCalibrationToSensor();
        result = true;
    }
    reply.result = JsonObject{{"result", result}};
}

// Finds the measurement by the sensor's EUID instead of a sensor id. Both numbers of each point
// are constants here: 0.0 and 0.0 for the first of two, 100.0 and 100.0 otherwise.
bool SensorHandler::calibrateOdo(const JsonObject& params, bool firstOfTwo)
{
    const std::string* euid = HandlerParams::Text(params, "sensorEUID");
    const QLSMeasurement* record =
        euid != nullptr ? Shim().FindMeasurementRecordById(ParseEuid(*euid), kOdoMeasurementId) : nullptr;
    // The record, its measurement and its calibration may each be absent; all three cases end as a
    // null calibration and a false answer.
    auto* calibration = record != nullptr && record->measurement != nullptr
                            ? dynamic_cast<QuarvoMeasurement*>(record->measurement->GetCalibration())
                            : nullptr;
    if (calibration == nullptr)
        return false;
    return firstOfTwo ? calibration->SetCalibrationPoint1(0.0, 0.0) : calibration->SetCalibrationPoint2(100.0, 100.0);
}

// A single-point calibration sets the upper point, the same call as the second step of the dual
// one. On failure the result is not written.
void SensorHandler::CalibrateOdoSingle(const JsonObject& params, JSONRPCResponse& reply)
{
    if (calibrateOdo(params, false))
        reply.result = true;
}

void SensorHandler::CalibrateOdoDualPt1(const JsonObject& params, JSONRPCResponse& reply)
{
    if (calibrateOdo(params, true))
        reply.result = true;
}

void SensorHandler::CalibrateOdoDualPt2(const JsonObject& params, JSONRPCResponse& reply)
{
    if (calibrateOdo(params, false))
        reply.result = true;
}
