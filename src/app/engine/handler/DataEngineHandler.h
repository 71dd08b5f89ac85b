#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "app/engine/handler/MethodNameHash.h"
#include "core/events/ZEventHandlerHost.h"

#include <string>
#include <string_view>
#include <unordered_map>

class ZDataSummary;

// The handler of the page object "DataEngineHandler": one process-wide
// instance, made by the first request, on the data-engine thread. It looks
// the request's method up in a table filled once, in table order, with the
// 59 method names, runs the method on the libraries and sends exactly one
// reply, also for an unknown method or a request it cannot read. Methods
// whose libraries do not exist (no engine started) answer null or false.
class DataEngineHandler : public ZEventHandlerHost {
public:
    using Method = void (DataEngineHandler::*)(const JsonObject& params, JSONRPCResponse& reply);
    using MethodTable = std::unordered_map<MethodName, Method, MethodNameHash, MethodNameEqual>;

    // One name of the table with its operation; null while the method is
    // not part of this program, which answers it as an unknown one.
    struct MethodEntry {
        std::string_view name;
        Method method;
    };
    static constexpr int kMethodCount = 59;
    // The table in registration order.
    static const MethodEntry (&MethodEntries())[kMethodCount];

    // The dispatcher's entry: makes the instance on first use and answers.
    static void OnDispatch(const JSONRPCRequest& request, HandlerCallback out);
    // The instance, null before the first request.
    static DataEngineHandler* Instance();

    DataEngineHandler();
    DataEngineHandler(const DataEngineHandler&) = delete;
    DataEngineHandler& operator=(const DataEngineHandler&) = delete;

    void DoWork(const JSONRPCRequest& request, HandlerCallback& out);

    const MethodTable& Methods() const { return m_methods; }

    // ---- Engine, polling, naming and time zone ----
    void IsDataEngineStarted(const JsonObject& params, JSONRPCResponse& reply);
    void StartDataEngine(const JsonObject& params, JSONRPCResponse& reply);
    void StartPolling(const JsonObject& params, JSONRPCResponse& reply);
    void StopPolling(const JsonObject& params, JSONRPCResponse& reply);
    void SetDataSetNameFormat(const JsonObject& params, JSONRPCResponse& reply);
    void SetCrossRunDataSetNameStrings(const JsonObject& params, JSONRPCResponse& reply);
    void SetTimeZoneOffset(const JsonObject& params, JSONRPCResponse& reply);

    // ---- Default measurements, measurement items and summaries ----
    void GetDefaultMeasurements(const JsonObject& params, JSONRPCResponse& reply);
    void GetFirstDefaultSensorMeasurement(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementItems(const JsonObject& params, JSONRPCResponse& reply);
    void GetCalcMeasurementItems(const JsonObject& params, JSONRPCResponse& reply);
    void GetSensorSummary(const JsonObject& params, JSONRPCResponse& reply);
    void GetUEDCalcSummary(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementSummary(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementNameExists(const JsonObject& params, JSONRPCResponse& reply);

    // ---- Units, display ranges and column names ----
    void GetMeasurementDisplayRange(const JsonObject& params, JSONRPCResponse& reply);
    void GetUnitFamilyInfo(const JsonObject& params, JSONRPCResponse& reply);
    void GetUnitFormatInfo(const JsonObject& params, JSONRPCResponse& reply);
    void GetUnitFormatInfoList(const JsonObject& params, JSONRPCResponse& reply);
    void SetDefaultUnitsByUnitFormat(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementAndUnitName(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementAndUnitNameList(const JsonObject& params, JSONRPCResponse& reply);

    // ---- Runs, user-entered data sets and sensor data ----
    void GetDataSourceAndUnitNames(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementsRunList(const JsonObject& params, JSONRPCResponse& reply);
    void RestoreUEDDataSets(const JsonObject& params, JSONRPCResponse& reply);
    void GetNonProtectedUEDList(const JsonObject& params, JSONRPCResponse& reply);
    void GetDataEngineInfo(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementRunList(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementRun(const JsonObject& params, JSONRPCResponse& reply);
    void GetPeriodicSensorData(const JsonObject& params, JSONRPCResponse& reply);
    void GetManualSensorData(const JsonObject& params, JSONRPCResponse& reply);

    // ---- Calculations ----
    void ParseCalculation(const JsonObject& params, JSONRPCResponse& reply);
    void AppendCalculation(const JsonObject& params, JSONRPCResponse& reply);
    void RemoveCalculation(const JsonObject& params, JSONRPCResponse& reply);
    void SetCalculationUnit(const JsonObject& params, JSONRPCResponse& reply);
    void IdentifyCalculationIndex(const JsonObject& params, JSONRPCResponse& reply);
    void EnumCalculations(const JsonObject& params, JSONRPCResponse& reply);
    void ChangeCalculationAngleMode(const JsonObject& params, JSONRPCResponse& reply);

    // ---- User-entered measurements and data written by the page ----
    void CreateUEDMeasurement(const JsonObject& params, JSONRPCResponse& reply);
    void GetDefaultUEDMeasurement(const JsonObject& params, JSONRPCResponse& reply);
    void CreateNextUEDRun(const JsonObject& params, JSONRPCResponse& reply);
    void DeleteNonProtectedUEDRuns(const JsonObject& params, JSONRPCResponse& reply);
    void SetUserEnteredDataValue(const JsonObject& params, JSONRPCResponse& reply);
    void SetSensorData(const JsonObject& params, JSONRPCResponse& reply);

    // ---- Measurement properties ----
    void GetMeasurementProperties(const JsonObject& params, JSONRPCResponse& reply);
    void SetMeasurementProperties(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementNumberFormatter(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementSamplePeriod(const JsonObject& params, JSONRPCResponse& reply);

    // ---- Run symbols, colours, names and data presence ----
    void GetDataSymbolAndRunColor(const JsonObject& params, JSONRPCResponse& reply);
    void SetCustomColorForRunsMeasurement(const JsonObject& params, JSONRPCResponse& reply);
    void LocalizeRunNames(const JsonObject& params, JSONRPCResponse& reply);
    void HasAnyData(const JsonObject& params, JSONRPCResponse& reply);
    void HasGPSData(const JsonObject& params, JSONRPCResponse& reply);

    // ---- Sensor measurement lists, generic types and engine settings ----
    void UpdateMeasurementListForSensors(const JsonObject& params, JSONRPCResponse& reply);
    void GetGenericMeasurementTypes(const JsonObject& params, JSONRPCResponse& reply);
    void GetSensorModelFromMeasurementID(const JsonObject& params, JSONRPCResponse& reply);
    void SetAutoReferenceSensorMeasurements(const JsonObject& params, JSONRPCResponse& reply);
    void SetSupportedSensorInterfaceTypes(const JsonObject& params, JSONRPCResponse& reply);
    void DoThatThing(const JsonObject& params, JSONRPCResponse& reply);

private:
    MethodTable m_methods;
    // Formula rows the handler inserts get -1, -2, ... from this counter,
    // never reset while the handler lives.
    int m_calculationPropertiesCounter = 0;
};
