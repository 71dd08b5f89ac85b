#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "app/bridge/JsonValue.h"
#include "app/engine/handler/MethodNameHash.h"

#include <QtCore/QString>

#include <string_view>
#include <unordered_map>

class QuarvoLibShim;
class ZDatasheetDatabase;
class QLSMeasurement;
struct QLSSensor;

namespace Drosk {
class ICalibration;
class IDrosk;
class IInterface;
class IMeasurement;
class ISensor;
struct DeviceRecord;
}  // namespace Drosk

// The handler of the page object "SensorHandler": one process-wide instance,
// made by the first request, on the data-engine thread. It checks and
// decodes a request's parameters, finds the shim's record or the hardware
// object concerned, calls the library shim or the hardware library and sends
// exactly one reply. While the hardware library does not run, or without a
// library shim, every method answers null.
//
// Parameters the methods read unchecked (the page always sends them) are all
// read before the first change, so a request missing one fails as a whole:
// its reply is null and nothing was applied.
class SensorHandler {
public:
    using Method = void (SensorHandler::*)(const JsonObject& params, JSONRPCResponse& reply);
    using MethodTable = std::unordered_map<MethodName, Method, MethodNameHash, MethodNameEqual>;

    struct MethodEntry {
        std::string_view name;
        Method method;
    };
    static constexpr int kMethodCount = 67;
    static const MethodEntry (&MethodEntries())[kMethodCount];

    // The dispatcher's entry: makes the instance on first use and answers.
    static void dohandle(const JSONRPCRequest& request, HandlerCallback out);
    // Null before the first request.
    static SensorHandler* Instance();

    SensorHandler();
    SensorHandler(const SensorHandler&) = delete;
    SensorHandler& operator=(const SensorHandler&) = delete;

    void DoWork(const JSONRPCRequest& request, HandlerCallback& out);

    // Set by "startWirelessDiscovery", cleared by a "stopWirelessDiscovery"
    // that stopped it.
    bool IsDiscoveryStarted() const { return discoveryStarted; }

    // ---- Device information objects (SensorHandlerDeviceInfo.cpp) ----
    // The object of a connected interface (the device id number is the
    // unsigned number of ParseDeviceIdNumber); asks the interface for its
    // firmware, update, battery and log state every time.
    static JsonObject makeInterfaceInfo(double deviceIdNumber, Drosk::IInterface& interface);
    // The object of a device seen advertising; whether its type logs comes
    // from the datasheets given (the process's when null).
    static JsonObject makeDiscoveredDeviceInfo(const Drosk::DeviceRecord& device,
                                               const ZDatasheetDatabase* datasheets = nullptr);

    // ---- Sensor lists, configuration, zeroing, sign and gain ----
    void CheckHardwareChannels(const JsonObject& params, JSONRPCResponse& reply);
    void HasSensors(const JsonObject& params, JSONRPCResponse& reply);
    void GetSensorAndChannelList(const JsonObject& params, JSONRPCResponse& reply);
    void GetAssociatedSensorList(const JsonObject& params, JSONRPCResponse& reply);
    void GetSensorConfigInfo(const JsonObject& params, JSONRPCResponse& reply);
    void SetSensorConfigInfo(const JsonObject& params, JSONRPCResponse& reply);
    void InitializeSensors(const JsonObject& params, JSONRPCResponse& reply);
    void ZeroAllSensors(const JsonObject& params, JSONRPCResponse& reply);
    void ZeroSensor(const JsonObject& params, JSONRPCResponse& reply);
    void SetZeroEnabledStatus(const JsonObject& params, JSONRPCResponse& reply);
    void ToggleChangeSign(const JsonObject& params, JSONRPCResponse& reply);
    void SetChangeSign(const JsonObject& params, JSONRPCResponse& reply);
    void SetAnalogSensorGain(const JsonObject& params, JSONRPCResponse& reply);

    // Both raise their page event with the flag the sensor reports after the
    // change; false without a record holding a sensor.
    bool setChangeSign(QLSSensor* record, bool flag);
    bool setZeroOnStart(QLSSensor* record, bool flag);
    // Validated whole before any element is applied.
    bool applyMeasurementProperties(QLSSensor* record, const JsonArray& properties);

    // ---- Wireless devices and remote logging (SensorHandlerWireless.cpp) ----
    void HasWirelessDongle(const JsonObject& params, JSONRPCResponse& reply);
    void StartWirelessDiscovery(const JsonObject& params, JSONRPCResponse& reply);
    void StopWirelessDiscovery(const JsonObject& params, JSONRPCResponse& reply);
    void IsBLEOnAndAuthorized(const JsonObject& params, JSONRPCResponse& reply);
    void GetDeviceList(const JsonObject& params, JSONRPCResponse& reply);
    void Connect(const JsonObject& params, JSONRPCResponse& reply);
    void GetConnectedWirelessDeviceInfo(const JsonObject& params, JSONRPCResponse& reply);
    void Disconnect(const JsonObject& params, JSONRPCResponse& reply);
    void IsZpxInterfaceConnected(const JsonObject& params, JSONRPCResponse& reply);
    void StartRemoteDataLogging(const JsonObject& params, JSONRPCResponse& reply);
    void GetLoggedDataTimeStamp(const JsonObject& params, JSONRPCResponse& reply);
    void GetLoggingDuration(const JsonObject& params, JSONRPCResponse& reply);
    void EraseLoggedData(const JsonObject& params, JSONRPCResponse& reply);
    void GetSensorEUIDs(const JsonObject& params, JSONRPCResponse& reply);

    // ---- Display queries and sensor-specific settings (SensorHandlerDisplays.cpp) ----
    void QuerySensorDisplayAllowed(const JsonObject& params, JSONRPCResponse& reply);
    void GetOdoSalinity(const JsonObject& params, JSONRPCResponse& reply);
    void SetOdoSalinity(const JsonObject& params, JSONRPCResponse& reply);
    void GetDeclination(const JsonObject& params, JSONRPCResponse& reply);
    void SetOdoCapCoefficient(const JsonObject& params, JSONRPCResponse& reply);
    void SetOzoneSensitivity(const JsonObject& params, JSONRPCResponse& reply);
    void SetGMCounterBeepsEnabled(const JsonObject& params, JSONRPCResponse& reply);
    void GetSensorPropertyStrings(const JsonObject& params, JSONRPCResponse& reply);
    void IsWritingDataToFile(const JsonObject& params, JSONRPCResponse& reply);
    void SyncHWSensorAdded(const JsonObject& params, JSONRPCResponse& reply);

    // ---- Quick-start labs (SensorHandlerQuickStart.cpp) ----
    // The list file is read anew each time; labs whose device and sensor
    // conditions hold and whose file exists, in file order.
    void getDeviceQuickStartList(const JsonObject& params, JSONRPCResponse& reply);

    // ---- Calibration (SensorHandlerCalibration.cpp) ----
    void GetCalibrationSettingsForSensorMeasurement(const JsonObject& params, JSONRPCResponse& reply);
    void GetCalibrationSettingsForSensorMeasurementEUID(const JsonObject& params, JSONRPCResponse& reply);
    void TestForRecommendCalibration(const JsonObject& params, JSONRPCResponse& reply);
    void CalibrationRecommended(const JsonObject& params, JSONRPCResponse& reply);
    void CalibrateSensorMeasurement(const JsonObject& params, JSONRPCResponse& reply);
    void CalibrateSensorMeasurementWithEUIDs(const JsonObject& params, JSONRPCResponse& reply);
    void RestoreFactoryConstantForSensor(const JsonObject& params, JSONRPCResponse& reply);
    void RestoreFactoryCalibrationForSensor(const JsonObject& params, JSONRPCResponse& reply);

    JsonValue getCalibrationSettings(const QLSSensor* record, const QLSMeasurement* measurement) const;
    bool calibrateMeasurement(const QLSSensor* record, const QLSMeasurement* measurement, const JsonObject& params);

    // ---- Wireless sensor calibrations (SensorHandlerWirelessCalibration.cpp) ----
    void CalibrateWirelessCO2(const JsonObject& params, JSONRPCResponse& reply);
    void CalibrateWirelessEthanol(const JsonObject& params, JSONRPCResponse& reply);
    void CalibrateWirelessColorimeter(const JsonObject& params, JSONRPCResponse& reply);
    void CalibrateWirelessAirQuality(const JsonObject& params, JSONRPCResponse& reply);
    void CalibrateWirelessTurbidityPoint(const JsonObject& params, JSONRPCResponse& reply);
    void CalibrateOdoSingle(const JsonObject& params, JSONRPCResponse& reply);
    void CalibrateOdoDualPt1(const JsonObject& params, JSONRPCResponse& reply);
    void CalibrateOdoDualPt2(const JsonObject& params, JSONRPCResponse& reply);

    bool calibrateOdo(const JsonObject& params, bool firstOfTwo);

    // ---- Samples, constants, adapters, channels, ISE sensors and timers
    // (SensorHandlerSamples.cpp) ----
    void GetOneSample(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementSamples(const JsonObject& params, JSONRPCResponse& reply);
    void SeLockSensors(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementConstantValue(const JsonObject& params, JSONRPCResponse& reply);
    void SetMeasurementConstantValue(const JsonObject& params, JSONRPCResponse& reply);
    void ConfigureAdapterAsSensor(const JsonObject& params, JSONRPCResponse& reply);
    void ConfigureChannelAsSensor(const JsonObject& params, JSONRPCResponse& reply);
    void DismissAdapterSensor(const JsonObject& params, JSONRPCResponse& reply);
    void EnumerateISEMeasurements(const JsonObject& params, JSONRPCResponse& reply);
    void ConfigureISEMeasurement(const JsonObject& params, JSONRPCResponse& reply);
    void GetTimerProperties(const JsonObject& params, JSONRPCResponse& reply);
    void SetTimerProperties(const JsonObject& params, JSONRPCResponse& reply);
    void ResetAdapters(const JsonObject& params, JSONRPCResponse& reply);

private:
    // The libraries of the request being answered.
    QuarvoLibShim& Shim() const { return *m_shim; }
    Drosk::IDrosk& Hardware() const { return *m_hardware; }

    // The record of the "sensorEUID" text, when it holds a hardware sensor;
    // null for a missing text too.
    QLSSensor* FindSensor(const JsonObject& params) const;
    // The record of the "sensorEUID" text, with or without its sensor.
    QLSSensor* FindRecord(const JsonObject& params) const;
    // The interface of the "interfaceEUID" text; null for a missing text.
    Drosk::IInterface* FindInterface(const JsonObject& params) const;
    // The sensor of the "sensorEUID" text when its id is the one given.
    Drosk::ISensor* FindSensorOfId(const JsonObject& params, int sensorId) const;
    // Answers "result" of the device command on the sensor's interface,
    // false without one; null when the sensor is not of that id.
    void RunDeviceCalibration(const JsonObject& params, JSONRPCResponse& reply, int sensorId,
                              bool (*command)(Drosk::IInterface&));

    MethodTable m_methods;
    QuarvoLibShim* m_shim = nullptr;
    Drosk::IDrosk* m_hardware = nullptr;
    bool discoveryStarted = false;
};
