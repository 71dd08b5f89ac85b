#include "app/bridge/ApplicationService.h"

#include "app/engine/DataEngineController.h"
#include "core/files/ApplicationFolders.h"
#include "platform/folders/StandardFolders.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

namespace {

// The back end's data folder, shared by all users.
QString ApplicationDataFolder()
{
    return Platform::CommonAppDataFolder() + QStringLiteral("/QUARVO Scientific/Kelvane");
}

}  // namespace

ZEvent<bool, ZNullTypelist> ApplicationService::AppCloseRequested;

const QHash<QString, ApplicationService::Method>& ApplicationService::Methods()
{
    // A function-local static is filled once, also when two first requests
    // arrive together on two workers.
    static const QHash<QString, Method> methods{
        {QStringLiteral("closeApp"), &ApplicationService::closeApp},
        {QStringLiteral("resetSubsystems"), &ApplicationService::resetSubsystems},
        {QStringLiteral("createStagingArea"), &ApplicationService::createStagingAreaRequest},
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

void ApplicationService::createStagingArea(bool clearExisting, const QString& folderName)
{
    const QString root = ApplicationDataFolder() + QLatin1Char('/') + folderName;
    if (clearExisting && QDir(root).exists())
        QDir(root).removeRecursively();
    for (const QString& folder : QStringList{root, root + QStringLiteral("/EPUB/"), root + QStringLiteral("/EPUB/images/"),
                                             root + QStringLiteral("/EPUB/config/")})
        QDir().mkpath(folder);
    SetExperimentStagingPath(QDir(root + QStringLiteral("/EPUB/config/")));
    CreateStagingSubfolders();
}

void ApplicationService::createStagingAreaRequest(const JsonValue& params, JSONRPCResponse& reply)
{
    const JsonValue* clear = nullptr;
    if (params.IsObject()) {
        const auto found = params.AsObject().find("clearExistingStaging");
        if (found != params.AsObject().end() && found->second.IsBool())
            clear = &found->second;
    }
    if (clear == nullptr)
        return;
    createStagingArea(clear->AsBool(), QStringLiteral("workbook"));
    reply.result = true;
}
