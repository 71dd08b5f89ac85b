#include "app/bridge/ApplicationService.h"

#include "app/bridge/ServiceMethodTable.h"
#include "app/bridge/files/FileAdapter.h"
#include "app/engine/DataEngineController.h"
#include "core/files/ApplicationFolders.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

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
    AnswerFromMethodTable(request, completion, Methods(), "ApplicationService::handle");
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
    const QString root = QString::fromStdString(FileAdapter::getAppDataFolderPath()) + QLatin1Char('/') + folderName;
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
