#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "app/bridge/ServiceMethodTable.h"
#include "core/events/ZEvent.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <atomic>

namespace ZData {
struct ZExportProgressEventArgs;
}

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
    // False, logged, when the old tree stayed or the new one is not all there
    // (a data folder that cannot be written).
    static bool createStagingArea(bool clearExisting, const QString& folderName);

    // Writes the workbook's main document on the data-engine thread and
    // waits; false when it did not run there or the file was not written.
    static bool saveHardware();
    // Data-engine thread: reads the main document with that root element
    // into the libraries (which the caller has just reset).
    static void openHardware(const QString& rootName);
    // Reloads the main document into reset libraries, keeping the data
    // files; false when the work did not run on the data-engine thread.
    static bool restoreHardwareState();

    // Moves the files of the source tree into the destination's existing
    // folders with plain renames, folders first; the first failure stops.
    static bool moveFolderContents(const QString& source, const QString& destination);

    // Set by "cancelExportData", cleared when an export starts, so a cancel
    // never stops a later export.
    static std::atomic<bool> exportCancelled;
    // The exporter's progress handler: cancels while the flag is set.
    static void OnExportProgress(ZData::ZExportProgressEventArgs& args);

private:
    static const QHash<QString, Method>& Methods();

    static void closeApp(const JsonValue& params, JSONRPCResponse& reply);
    static void resetSubsystems(const JsonValue& params, JSONRPCResponse& reply);
    static void createStagingAreaRequest(const JsonValue& params, JSONRPCResponse& reply);
    static void cleanStagingArea(const JsonValue& params, JSONRPCResponse& reply);
    static void saveEpub(const JsonValue& params, JSONRPCResponse& reply);
    static void openEpub(const JsonValue& params, JSONRPCResponse& reply);
    static void importEpub(const JsonValue& params, JSONRPCResponse& reply);
    static void moveEpub(const JsonValue& params, JSONRPCResponse& reply);
    static void openWorkspace(const JsonValue& params, JSONRPCResponse& reply);
    static void saveHardwareState(const JsonValue& params, JSONRPCResponse& reply);
    static void restoreHardwareStateRequest(const JsonValue& params, JSONRPCResponse& reply);
    static void exportData(const JsonValue& params, JSONRPCResponse& reply);
    static void cancelExportData(const JsonValue& params, JSONRPCResponse& reply);
    // The answers of features this build does not have.
    static void commandLineArguments(const JsonValue& params, JSONRPCResponse& reply);
    static void answerFalse(const JsonValue& params, JSONRPCResponse& reply);
    static void answerTrue(const JsonValue& params, JSONRPCResponse& reply);
};
