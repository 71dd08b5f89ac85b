#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "app/bridge/ServiceMethodTable.h"
#include "core/events/ZEvent.h"

#include <QtCore/QHash>
#include <QtCore/QString>

// The handler of the page object "ApplicationService": application-level
// requests, served on pooled workers. Static functions only, and a table
// from method name to function, filled once on first use.
class ApplicationService {
public:
    using Method = ServiceMethod;

    // The entry of the dispatcher's table.
    static void handle(const JSONRPCRequest& request, HandlerCallback completion);

    // Raised by "closeApp" with true, on the worker that serves it.
    static ZEvent<bool, ZNullTypelist> AppCloseRequested;

    // Builds the folder tree DATA/<folderName>/EPUB/{images,config} (the old
    // tree removed first when asked) and makes its config folder, with its
    // four subfolders, the experiment staging folder the data files go to.
    static void createStagingArea(bool clearExisting, const QString& folderName);

private:
    static const QHash<QString, Method>& Methods();

    static void closeApp(const JsonValue& params, JSONRPCResponse& reply);
    static void resetSubsystems(const JsonValue& params, JSONRPCResponse& reply);
    static void createStagingAreaRequest(const JsonValue& params, JSONRPCResponse& reply);
};
