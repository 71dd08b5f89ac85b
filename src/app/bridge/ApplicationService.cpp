#include "app/bridge/ApplicationService.h"

#include "app/engine/DataEngineController.h"

#include <QtCore/QtGlobal>

ZEvent<bool, ZNullTypelist> ApplicationService::AppCloseRequested;

const QHash<QString, ApplicationService::Method>& ApplicationService::Methods()
{
    // A function-local static is filled once, also when two first requests
    // arrive together on two workers.
    static const QHash<QString, Method> methods{
        {QStringLiteral("closeApp"), &ApplicationService::closeApp},
        {QStringLiteral("resetSubsystems"), &ApplicationService::resetSubsystems},
    };
    return methods;
}

void ApplicationService::handle(const JSONRPCRequest& request, HandlerCallback completion)
{
    JSONRPCResponse reply = JSONRPCResponse::For(request);
    const std::string* name = request.MethodName();
    const QString method = name != nullptr ? QString::fromStdString(*name) : QString();
    const Method function = name != nullptr ? Methods().value(method, nullptr) : nullptr;
    if (function != nullptr)
        function(request.params, reply);
    else
        qDebug("ApplicationService::handle: Can't find handler %s", qUtf8Printable(method));
    reply.SendResponse(completion);
}

void ApplicationService::closeApp(const JsonValue&, JSONRPCResponse& reply)
{
    AppCloseRequested.Raise(true);
    reply.result = true;
}

void ApplicationService::resetSubsystems(const JsonValue&, JSONRPCResponse& reply)
{
    DataEngineController::QueueResetSubsystems();
    reply.result = true;
}
