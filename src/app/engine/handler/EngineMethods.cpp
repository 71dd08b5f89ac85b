// The engine, polling, naming and time-zone methods of the data-engine
// handler.
#include "app/engine/handler/DataEngineHandler.h"

#include "app/engine/DataEngineController.h"
#include "app/engine/handler/HandlerParams.h"
#include "core/text/DateTimeFormats.h"
#include "data/repository/IRepository.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "hardware/api/IDrosk.h"

#include <QtCore/QtGlobal>

#include <cstdint>

// No controller and a controller whose engine has not started both answer false, so the page gets
// a bool in either case.
void DataEngineHandler::IsDataEngineStarted(const JsonObject&, JSONRPCResponse& reply)
{
    const DataEngineController* controller = DataEngineController::Instance();
    reply.result = controller != nullptr && controller->IsEngineStarted();
}

void DataEngineHandler::StartDataEngine(const JsonObject&, JSONRPCResponse& reply)
{
    // Both the controller and the data-engine thread must exist before the start is called; when
    // either is missing the request is logged and answered false.
    DataEngineController* controller = DataEngineController::Instance();
    if (controller == nullptr || DataEngineController::GetDataEngineThread() == nullptr) {
        qDebug("DataEngineHandler: Failed to do deferred data engine start");
        reply.result = false;
        return;
    }
    // The request already runs on the data-engine thread.
    controller->StartDataEngine();
    // True says only that the start was called; its outcome is not looked at here.
    // IsDataEngineStarted is the method that reports the state.
    reply.result = true;
}

void DataEngineHandler::StartPolling(const JsonObject&, JSONRPCResponse& reply)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr) {
        reply.result = false;
        return;
    }
    // The check makes a repeated request harmless: timers that already run are not started a
    // second time, and the reply is true all the same.
    if (!hardware->AreCollectionTimersActive())
        hardware->StartCollectionTimers();
    reply.result = true;
}

void DataEngineHandler::StopPolling(const JsonObject&, JSONRPCResponse& reply)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr) {
        reply.result = false;
        return;
    }
    // The mirror of StartPolling: with no timers active there is nothing to stop, and the reply is
    // still true.
    if (hardware->AreCollectionTimersActive())
        hardware->StopCollectionTimers();
    reply.result = true;
}

void DataEngineHandler::SetDataSetNameFormat(const JsonObject& params, JSONRPCResponse&)
{
    // Both texts are read before either is used, so a request with only one of them changes
    // neither template.
    const std::optional<QString> runFormat = HandlerParams::QText(params, "RunNameFormat");
    const std::optional<QString> setFormat = HandlerParams::QText(params, "SetNameFormat");
    if (!runFormat || !setFormat)
        return;
    // The cast gives null both when no factory is set and when the factory is of another class;
    // the templates then stay as they are.
    auto* factory = dynamic_cast<QuarvoSuiteNameFactory*>(Namespaces::ZNamespaceFactory::Instance());
    if (factory == nullptr)
        return;
    factory->ReplaceNameTemplate(QStringLiteral("Run"), *runFormat);
    factory->ReplaceNameTemplate(QStringLiteral("Set"), *setFormat);
}

void DataEngineHandler::SetCrossRunDataSetNameStrings(const JsonObject& params, JSONRPCResponse&)
{
    const std::optional<QString> averageName = HandlerParams::QText(params, "CrossRunAverageName");
    const std::optional<QString> deviationName = HandlerParams::QText(params, "CrossRunStdDevName");
    // As with the name formats, the two names are set together or not at all, and this method
    // writes no result of its own.
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!averageName || !deviationName || repository == nullptr)
        return;
    repository->SetCrossRunName(*averageName);
    repository->SetCrossRunStandardDeviationName(*deviationName);
}

void DataEngineHandler::SetTimeZoneOffset(const JsonObject& params, JSONRPCResponse& reply)
{
    // A fraction is cut toward zero, so 3600.9 becomes 3600 and -0.5 becomes 0; a missing,
    // non-numeric or out-of-range offset answers false and leaves the time zone unchanged.
    const std::optional<int> seconds = HandlerParams::Integer(params, "TZOffsetSeconds");
    if (!seconds) {
        reply.result = false;
        return;
    }
    SetDateTimeTimeZone(static_cast<std::int32_t>(*seconds));
    reply.result = true;
}
