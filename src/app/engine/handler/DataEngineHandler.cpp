#include "app/engine/handler/DataEngineHandler.h"

#include <QtCore/QtGlobal>

#include <memory>

namespace {

using Handler = DataEngineHandler;

// Made on the data-engine thread by the first request and kept until the
// process ends, as the page expects one handler for its whole life.
std::unique_ptr<DataEngineHandler> g_dataEngineHandler;

constexpr DataEngineHandler::MethodEntry kMethodEntries[DataEngineHandler::kMethodCount] = {
    {"IsDataEngineStarted", &Handler::IsDataEngineStarted},
    {"StartDataEngine", &Handler::StartDataEngine},
    {"StartPolling", &Handler::StartPolling},
    {"StopPolling", &Handler::StopPolling},
    {"SetDataSetNameFormat", &Handler::SetDataSetNameFormat},
    {"SetCrossRunDataSetNameStrings", &Handler::SetCrossRunDataSetNameStrings},
    {"SetTimeZoneOffset", &Handler::SetTimeZoneOffset},
    {"GetDefaultMeasurements", nullptr},
    {"GetFirstDefaultSensorMeasurement", &Handler::GetFirstDefaultSensorMeasurement},
    {"GetMeasurementItems", &Handler::GetMeasurementItems},
    {"GetCalcMeasurementItems", nullptr},
    {"GetSensorSummary", &Handler::GetSensorSummary},
    {"GetUEDCalcSummary", nullptr},
    {"GetMeasurementSummary", nullptr},
    {"GetMeasurementNameExists", nullptr},
    {"GetMeasurementDisplayRange", nullptr},
    {"GetUnitFamilyInfo", nullptr},
    {"GetUnitFormatInfo", nullptr},
    {"GetUnitFormatInfoList", nullptr},
    {"SetDefaultUnitsByUnitFormat", nullptr},
    {"GetDataSourceAndUnitNames", nullptr},
    {"GetMeasurementsRunList", nullptr},
    {"RestoreUEDDataSets", nullptr},
    {"GetNonProtectedUEDList", nullptr},
    {"GetDataEngineInfo", nullptr},
    {"GetMeasurementAndUnitName", nullptr},
    {"GetMeasurementAndUnitNameList", nullptr},
    {"GetMeasurementRunList", nullptr},
    {"GetMeasurementRun", nullptr},
    {"GetPeriodicSensorData", nullptr},
    {"GetManualSensorData", nullptr},
    {"SetSensorData", nullptr},
    {"SetUserEnteredDataValue", &Handler::SetUserEnteredDataValue},
    {"GetMeasurementProperties", nullptr},
    {"SetMeasurementProperties", nullptr},
    {"GetMeasurementNumberFormatter", nullptr},
    {"GetMeasurementSamplePeriod", nullptr},
    {"CreateUEDMeasurement", &Handler::CreateUEDMeasurement},
    {"GetDefaultUEDMeasurement", nullptr},
    {"CreateNextUEDRun", nullptr},
    {"ParseCalculation", nullptr},
    {"AppendCalculation", nullptr},
    {"RemoveCalculation", nullptr},
    {"SetCalculationUnit", nullptr},
    {"IdentifyCalculationIndex", nullptr},
    {"EnumCalculations", nullptr},
    {"ChangeCalculationAngleMode", nullptr},
    {"HasAnyData", nullptr},
    {"HasGPSData", nullptr},
    {"DeleteNonProtectedUEDRuns", nullptr},
    {"GetDataSymbolAndRunColor", nullptr},
    {"LocalizeRunNames", nullptr},
    {"UpdateMeasurementListForSensors", nullptr},
    {"GetGenericMeasurementTypes", nullptr},
    {"SetAutoReferenceSensorMeasurements", nullptr},
    {"SetSupportedSensorInterfaceTypes", nullptr},
    {"GetSensorModelFromMeasurementID", nullptr},
    {"SetCustomColorForRunsMeasurement", nullptr},
    {"DoThatThing", nullptr},
};

}  // namespace

const DataEngineHandler::MethodEntry (&DataEngineHandler::MethodEntries())[kMethodCount]
{
    return kMethodEntries;
}

DataEngineHandler::DataEngineHandler()
{
    m_methods.reserve(kMethodCount);
    for (const MethodEntry& entry : kMethodEntries)
        m_methods.emplace(MethodName(entry.name), entry.method);
}

DataEngineHandler* DataEngineHandler::Instance()
{
    return g_dataEngineHandler.get();
}

void DataEngineHandler::OnDispatch(const JSONRPCRequest& request, HandlerCallback out)
{
    // Only the data-engine thread makes it, so no second one can race.
    if (!g_dataEngineHandler)
        g_dataEngineHandler = std::make_unique<DataEngineHandler>();
    g_dataEngineHandler->DoWork(request, out);
}

void DataEngineHandler::DoWork(const JSONRPCRequest& request, HandlerCallback& out)
{
    JSONRPCResponse reply = JSONRPCResponse::For(request);
    const std::string* name = request.MethodName();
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
