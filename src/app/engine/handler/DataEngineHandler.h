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
    void GetFirstDefaultSensorMeasurement(const JsonObject& params, JSONRPCResponse& reply);
    void GetMeasurementItems(const JsonObject& params, JSONRPCResponse& reply);
    void GetSensorSummary(const JsonObject& params, JSONRPCResponse& reply);

    // ---- User-entered measurements and data written by the page ----
    void CreateUEDMeasurement(const JsonObject& params, JSONRPCResponse& reply);
    void SetUserEnteredDataValue(const JsonObject& params, JSONRPCResponse& reply);

private:
    MethodTable m_methods;
};
