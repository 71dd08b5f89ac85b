/*
 * Maps the method names of page requests to member functions and runs them on one lasting handler
 * object. OnDispatch makes that object on first use and passes the request to DoWork, which looks
 * up the name, calls the method with the params object and sends the response. The methods share
 * the handler's state, such as the counter for formula rows, so they depend on the same object
 * serving each request.
 */
#include "app/engine/handler/DataEngineHandler.h"

#include <QtCore/QtGlobal>

#include <memory>

namespace {

using Handler = DataEngineHandler;

// Made on the data-engine thread by the first request and kept until the
// process ends, as the page expects one handler for its whole life.
std::unique_ptr<DataEngineHandler> g_dataEngineHandler;

// The names are what requests are matched against, so changing one breaks its callers.
// kMethodCount must equal the number of entries: one more does not compile, and one fewer leaves
// an element without a name, which the constructor would still try to register.
constexpr DataEngineHandler::MethodEntry kMethodEntries[DataEngineHandler::kMethodCount] = {
    {"IsDataEngineStarted", &Handler::IsDataEngineStarted},
    {"StartDataEngine", &Handler::StartDataEngine},
    {"StartPolling", &Handler::StartPolling},
    {"StopPolling", &Handler::StopPolling},
    {"SetDataSetNameFormat", &Handler::SetDataSetNameFormat},
    {"SetCrossRunDataSetNameStrings", &Handler::SetCrossRunDataSetNameStrings},
    {"SetTimeZoneOffset", &Handler::SetTimeZoneOffset},
    {"GetDefaultMeasurements", &Handler::GetDefaultMeasurements},
    {"GetFirstDefaultSensorMeasurement", &Handler::GetFirstDefaultSensorMeasurement},
    {"GetMeasurementItems", &Handler::GetMeasurementItems},
    {"GetCalcMeasurementItems", &Handler::GetCalcMeasurementItems},
    {"GetSensorSummary", &Handler::GetSensorSummary},
    {"GetUEDCalcSummary", &Handler::GetUEDCalcSummary},
    {"GetMeasurementSummary", &Handler::GetMeasurementSummary},
    {"GetMeasurementNameExists", &Handler::GetMeasurementNameExists},
    {"GetMeasurementDisplayRange", &Handler::GetMeasurementDisplayRange},
    {"GetUnitFamilyInfo", &Handler::GetUnitFamilyInfo},
    {"GetUnitFormatInfo", &Handler::GetUnitFormatInfo},
    {"GetUnitFormatInfoList", &Handler::GetUnitFormatInfoList},
    {"SetDefaultUnitsByUnitFormat", &Handler::SetDefaultUnitsByUnitFormat},
    {"GetDataSourceAndUnitNames", &Handler::GetDataSourceAndUnitNames},
    {"GetMeasurementsRunList", &Handler::GetMeasurementsRunList},
    {"RestoreUEDDataSets", &Handler::RestoreUEDDataSets},
    {"GetNonProtectedUEDList", &Handler::GetNonProtectedUEDList},
    {"GetDataEngineInfo", &Handler::GetDataEngineInfo},
    {"GetMeasurementAndUnitName", &Handler::GetMeasurementAndUnitName},
    {"GetMeasurementAndUnitNameList", &Handler::GetMeasurementAndUnitNameList},
    {"GetMeasurementRunList", &Handler::GetMeasurementRunList},
    {"GetMeasurementRun", &Handler::GetMeasurementRun},
    {"GetPeriodicSensorData", &Handler::GetPeriodicSensorData},
    {"GetManualSensorData", &Handler::GetManualSensorData},
    {"SetSensorData", &Handler::SetSensorData},
    {"SetUserEnteredDataValue", &Handler::SetUserEnteredDataValue},
    {"GetMeasurementProperties", &Handler::GetMeasurementProperties},
    {"SetMeasurementProperties", &Handler::SetMeasurementProperties},
    {"GetMeasurementNumberFormatter", &Handler::GetMeasurementNumberFormatter},
    {"GetMeasurementSamplePeriod", &Handler::GetMeasurementSamplePeriod},
    {"CreateUEDMeasurement", &Handler::CreateUEDMeasurement},
    {"GetDefaultUEDMeasurement", &Handler::GetDefaultUEDMeasurement},
    {"CreateNextUEDRun", &Handler::CreateNextUEDRun},
    {"ParseCalculation", &Handler::ParseCalculation},
    {"AppendCalculation", &Handler::AppendCalculation},
    {"RemoveCalculation", &Handler::RemoveCalculation},
    {"SetCalculationUnit", &Handler::SetCalculationUnit},
    {"IdentifyCalculationIndex", &Handler::IdentifyCalculationIndex},
    {"EnumCalculations", &Handler::EnumCalculations},
    {"ChangeCalculationAngleMode", &Handler::ChangeCalculationAngleMode},
    {"HasAnyData", &Handler::HasAnyData},
    {"HasGPSData", &Handler::HasGPSData},
    {"DeleteNonProtectedUEDRuns", &Handler::DeleteNonProtectedUEDRuns},
    {"GetDataSymbolAndRunColor", &Handler::GetDataSymbolAndRunColor},
    {"LocalizeRunNames", &Handler::LocalizeRunNames},
    {"UpdateMeasurementListForSensors", &Handler::UpdateMeasurementListForSensors},
    {"GetGenericMeasurementTypes", &Handler::GetGenericMeasurementTypes},
    {"SetAutoReferenceSensorMeasurements", &Handler::SetAutoReferenceSensorMeasurements},
    {"SetSupportedSensorInterfaceTypes", &Handler::SetSupportedSensorInterfaceTypes},
    {"GetSensorModelFromMeasurementID", &Handler::GetSensorModelFromMeasurementID},
    {"SetCustomColorForRunsMeasurement", &Handler::SetCustomColorForRunsMeasurement},
    {"DoThatThing", &Handler::DoThatThing},
};

}  // namespace

// Returns a reference to the whole array rather than a pointer, so callers keep its length and can
// use a range-based loop.
const DataEngineHandler::MethodEntry (&DataEngineHandler::MethodEntries())[kMethodCount]
{
    return kMethodEntries;
}

// Builds the lookup from the table once, so a request costs one search instead of a walk through
// the entries. If a name occurred twice, emplace would keep the first entry.
DataEngineHandler::DataEngineHandler()
{
    m_methods.reserve(kMethodCount);
    for (const MethodEntry& entry : kMethodEntries)
        m_methods.emplace(MethodName(entry.name), entry.method);
}

// Does not create the handler: the result is null until the first request has been dispatched.
DataEngineHandler* DataEngineHandler::Instance()
{
    return g_dataEngineHandler.get();
}

// The callback is held by value here and lent to DoWork by reference, so it lives until the
// response has been sent.
void DataEngineHandler::OnDispatch(const JSONRPCRequest& request, HandlerCallback out)
{
    // Only the data-engine thread makes it, so no second one can race.
    if (!g_dataEngineHandler)
        g_dataEngineHandler = std::make_unique<DataEngineHandler>();
    g_dataEngineHandler->DoWork(request, out);
}

// Each path that returns normally sends one response, also for a malformed request or an unknown
// method, so the caller is not left waiting. A method that rejects its parameters simply returns,
// and the response goes out with the result it had at the start.
void DataEngineHandler::DoWork(const JSONRPCRequest& request, HandlerCallback& out)
{
    JSONRPCResponse reply = JSONRPCResponse::For(request);
    const std::string* name = request.MethodName();
    // Checked before the lookup because the name is dereferenced there and AsObject needs params
    // that are an object.
    if (name == nullptr || !request.params.IsObject()) {
        qWarning("DataEngineHandler::DoWork: request %s has no method name or no params object",
                 request.requestId.c_str());
        reply.SendResponse(out);
        return;
    }
    const auto found = m_methods.find(std::string_view(*name));
    if (found == m_methods.end() || found->second == nullptr)
        qDebug("DataEngineHandler::dowork: Can't find handler %s", name->c_str());
    else
        (this->*(found->second))(request.params.AsObject(), reply);
    reply.SendResponse(out);
}
