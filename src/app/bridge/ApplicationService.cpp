/*
 * Answers the page's application requests by looking the method name up in a table and running the
 * matching static function on the request's worker. Those that replace the open workbook check the
 * new main document or archive first, then reset the libraries, change the staging tree and read
 * the main document back in one piece of work on the data-engine thread. Saving runs the other
 * way: the engine thread writes the main document into the staging tree, then the worker archives
 * that tree. The requests that swap, save or reload the tree share one mutex, held by the worker
 * while it waits for the engine thread. A request lacking a required parameter returns with its
 * reply untouched, whereas one that fails later answers false.
 */
#include "app/bridge/ApplicationService.h"

#include "app/bridge/ServiceMethodTable.h"
#include "app/bridge/files/FileAdapter.h"
#include "app/bridge/files/FileManager.h"
#include "app/bridge/workbook/WorkbookLibrarySections.h"
#include "app/bridge/workbook/WorkbookMainDocument.h"
#include "app/bridge/workbook/WorkbookStaging.h"
#include "app/bridge/workbook/WorkbookTreeReplacement.h"
#include "app/engine/DataEngineController.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "core/files/ApplicationFolders.h"
#include "core/events/ZDelegate.h"
#include "core/files/StagingFileResolver.h"
#include "core/text/StringTable.h"
#include "data/repository/export/ZDataExport.h"
#include "data/repository/export/ZExportProgressEventArgs.h"
#include "data/storage/ZSavedStorageFiles.h"
#include "hardware/api/IDrosk.h"
#include "platform/zip/ZipFolderArchiver.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

// Save, open, import, move, openWorkspace, the hardware-state requests and
// the reset each read or replace the staging trees and the extraction
// folders beside them: one at a time, so that an open never removes
// another's extraction nor swaps the tree a save is archiving, and a save
// never archives a main document half rewritten. Taken on the request's
// worker, never on the engine thread.
std::mutex& WorkbookRequestMutex()
{
    // One instance for the whole process, built on first use; the language makes that first use
    // safe from several workers at once. It is not recursive, so the helpers that run under it,
    // such as saveHardware and restoreHardwareState, leave locking to the request function. The
    // engine thread must not take it, because a holder may be waiting for that very thread and
    // both would then wait for ever.
    static std::mutex mutex;
    return mutex;
}

// The value of the key when params is an object holding it with that type.
const JsonValue* FindServiceParam(const JsonValue& params, const char* key, bool (JsonValue::*hasType)() const)
{
    // Params that are no object, a missing key and a value of another type all give null, so
    // callers cannot tell them apart. The pointer found leads into params and is good only as long
    // as params is.
    if (!params.IsObject())
        return nullptr;
    const auto found = params.AsObject().find(key);
    // The type test is passed in as a member function, so one search serves strings and booleans
    // alike; it runs only once the key is known to be there.
    if (found == params.AsObject().end() || !(found->second.*hasType)())
        return nullptr;
    return &found->second;
}

// Leaves value as it was when it returns false. An empty string counts as found, and callers give
// it a meaning of their own, such as the default root name or no sub-folder.
bool FindServiceStringParam(const JsonValue& params, const char* key, QString& value)
{
    const JsonValue* found = FindServiceParam(params, key, &JsonValue::IsString);
    if (found != nullptr)
        value = QString::fromStdString(found->AsString());
    return found != nullptr;
}

// Does nothing while there is no shim.
void RebuildShimChannelMap()
{
    if (QuarvoLibShim* shim = WorkbookLibrarySections::Shim())
        shim->RebuildChannelMap();
}

// Pauses the hardware manager's detection in workbook mode and resumes it
// however the work ends.
class WorkbookDetectionPause {
public:
    // Without hardware there is nothing to pause, and the work goes on all the same.
    WorkbookDetectionPause()
    {
        if (Drosk::IDrosk* hardware = WorkbookLibrarySections::Hardware())
            hardware->PauseDetection(true, true);
    }
    // Asks for the hardware again rather than keeping a pointer from the constructor. Declared
    // after the reset in each engine-thread work, the object resumes detection when that work's
    // scope ends, which is after the main document was read.
    ~WorkbookDetectionPause()
    {
        if (Drosk::IDrosk* hardware = WorkbookLibrarySections::Hardware())
            hardware->ResumeDetection();
    }
    // A copy would resume detection a second time, and too early if it ended first.
    WorkbookDetectionPause(const WorkbookDetectionPause&) = delete;
    WorkbookDetectionPause& operator=(const WorkbookDetectionPause&) = delete;
};

// Engine thread: the libraries back to an empty workbook, the storage
// files of the closing one deleted or kept.
void ResetLibrariesForWorkbook(bool removeStorageFiles)
{
    RebuildShimChannelMap();
    // The flag is global and read while the subsystems close their storage, so it is set just for
    // the reset. After a reset that deletes, it ends as false whatever it was before; after one
    // that keeps the files, it gets its previous value back.
    const bool previous = GetRemoveStorageFilesOnClose();
    SetRemoveStorageFilesOnClose(removeStorageFiles);
    if (DataEngineController* controller = DataEngineController::Instance())
        controller->ResetSubsystems();
    SetRemoveStorageFilesOnClose(removeStorageFiles ? false : previous);
}

// A plain relative path: every part passes the rule for names from outside.
bool IsPlainRelativePath(const QString& path)
{
    // An empty path names no folder below the target. Callers that allow one handle it before they
    // ask here.
    if (path.isEmpty())
        return false;
    // Splitting keeps empty parts, so "a//b" is tested as "a", "" and "b", and a leading slash
    // gives an empty first part. One refused part refuses the whole path.
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (StagingFileResolver::RefusalOfPlainName(part) != nullptr)
            return false;
    }
    return true;
}

// The page sends an empty importRootNode when it has no particular root in mind; the default then
// stands in for both checking and reading.
QString MainDocumentRootOrDefault(const QString& rootName)
{
    return rootName.isEmpty() ? WorkbookMainDocument::DefaultRootName() : rootName;
}

// What replacing the open workbook by an archive takes: the folder the
// archive's tree replaces, the root its main document must have before
// anything is reset (empty: not checked), and the root then read.
struct WorkbookOpenPlan {
    // Used only in log lines, to tell which request failed. The struct is filled by position, so
    // the order of the fields matters to openEpub and importEpub.
    const char* method;
    QString archivePath;
    QString target;
    QString checkedRoot;
    QString readRoot;
    // The EPUB folder rebuilt empty before the tree goes into a folder
    // below it.
    bool rebuildStagingFirst = false;
};

// The archive is checked and extracted beside its target first, so a bad
// archive answers false with the open workbook as it was; only then the
// libraries are reset and the new tree takes the old one's place.
bool ReplaceWorkbookFromArchive(const WorkbookOpenPlan& plan)
{
    // Held until the function returns, so checking, extraction and swap belong to one request and
    // no save can archive the tree in between.
    const std::lock_guard<std::mutex> oneAtATime(WorkbookRequestMutex());
    WorkbookTreeReplacement replacement(plan.target, QString::fromStdString(FileAdapter::getAppDataFolderPath()));
    QString error;
    if (!replacement.Prepare(plan.archivePath, plan.checkedRoot, error)) {
        qDebug("ApplicationService::%s: %s: %s", plan.method, qUtf8Printable(plan.archivePath), qUtf8Printable(error));
        return false;
    }
    bool swapped = false;
    // The work captures locals by reference and the lines after it read swapped and error, so this
    // relies on the call returning only when the work is over.
    const bool ran = DataEngineController::PostWorkOnDataEngineThread([&] {
        // Comes before any change to the tree, so that the closing workbook lets go of its storage
        // files while they are still where it left them.
        ResetLibrariesForWorkbook(true);
        const WorkbookDetectionPause pause;
        // For an import into a sub-folder, the old EPUB content goes and the standard folders are
        // made again, as the swap replaces only the sub-folder and would leave the rest of the old
        // workbook around it.
        if (plan.rebuildStagingFirst) {
            QDir(WorkbookStaging::EpubFolder(WorkbookStaging::WorkbookFolderName())).removeRecursively();
            ApplicationService::createStagingArea(false, WorkbookStaging::WorkbookFolderName());
        }
        // The answer is kept for the reply but does not end the work: the libraries are already
        // empty by now, so the steps below follow either way.
        swapped = replacement.Swap(error);
        // The tree that was just put in place comes from an archive, which need not hold these
        // folders.
        CreateStagingSubfolders();
        ApplicationService::openHardware(plan.readRoot);
    });
    if (!ran || !swapped)
        qDebug("ApplicationService::%s: %s: %s", plan.method, qUtf8Printable(plan.archivePath),
               ran ? qUtf8Printable(error) : "the data engine did not run the work");
    return ran && swapped;
}

}  // namespace

// Static members, so one event and one cancel flag serve all requests. The flag is atomic because
// a cancel sets it on its own worker while the export reads it on another thread.
ZEvent<bool, ZNullTypelist> ApplicationService::AppCloseRequested;
std::atomic<bool> ApplicationService::exportCancelled{false};

namespace {

// The exporter's document texts from the string table; an id the table
// lacks keeps the built-in text rather than leave the documents blank.
void LocaliseExportTexts()
{
    // A reference to the exporter's own texts: the pointers below write straight into them, and
    // the next export uses what they hold.
    ZExportDocumentTexts& texts = ZDataExport::DocumentTexts();
    const std::pair<int, QString*> localised[] = {{31098, &texts.ExportTitle},
                                                  {31099, &texts.PointNameFormat},
                                                  {31100, &texts.DataPointsFolderName},
                                                  {31101, &texts.RouteFolderName},
                                                  {31102, &texts.PathName}};
    for (const auto& [id, text] : localised) {
        const QString found = StringTable::GetString(id);
        if (!found.isEmpty())
            *text = found;
    }
}

}  // namespace

// The keys are the names the page sends and differ from some function names: "open" runs openEpub
// and "createStagingArea" runs createStagingAreaRequest. Several keys may share one function, as
// the crash-report requests do. A new request needs an entry here as well as its function.
const QHash<QString, ApplicationService::Method>& ApplicationService::Methods()
{
    // A function-local static is filled once, also when two first requests
    // arrive together on two workers.
    static const QHash<QString, Method> methods{
        {QStringLiteral("closeApp"), &ApplicationService::closeApp},
        {QStringLiteral("resetSubsystems"), &ApplicationService::resetSubsystems},
        {QStringLiteral("createStagingArea"), &ApplicationService::createStagingAreaRequest},
        {QStringLiteral("cleanStagingArea"), &ApplicationService::cleanStagingArea},
        {QStringLiteral("save"), &ApplicationService::saveEpub},
        {QStringLiteral("open"), &ApplicationService::openEpub},
        {QStringLiteral("import"), &ApplicationService::importEpub},
        {QStringLiteral("move"), &ApplicationService::moveEpub},
        {QStringLiteral("openWorkspace"), &ApplicationService::openWorkspace},
        {QStringLiteral("saveHardwareState"), &ApplicationService::saveHardwareState},
        {QStringLiteral("restoreHardwareState"), &ApplicationService::restoreHardwareStateRequest},
        {QStringLiteral("exportData"), &ApplicationService::exportData},
        {QStringLiteral("cancelExportData"), &ApplicationService::cancelExportData},
        {QStringLiteral("commandLineArguments"), &ApplicationService::commandLineArguments},
        {QStringLiteral("supportsSendEmail"), &ApplicationService::answerFalse},
        {QStringLiteral("hasPendingCrashReport"), &ApplicationService::answerFalse},
        {QStringLiteral("sendPendingCrashReport"), &ApplicationService::answerTrue},
        {QStringLiteral("deletePendingCrashReport"), &ApplicationService::answerTrue},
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
    // Queued under the lock: the engine thread runs its work in order, so
    // the reset comes after any save or open already holding it and before
    // the work of any that takes it next.
    const std::lock_guard<std::mutex> oneAtATime(WorkbookRequestMutex());
    // The lock covers only the queueing, so true means that the reset is on its way, not that it
    // is done.
    DataEngineController::QueueResetSubsystems();
    reply.result = true;
}

bool ApplicationService::createStagingArea(bool clearExisting, const QString& folderName)
{
    const QString root = WorkbookStaging::Root(folderName);
    const std::string rootPath = root.toStdString();
    std::error_code error;
    // The link itself is looked at, not what it points to, so a link whose target is gone still
    // counts as an old tree to remove. Without clearExisting nothing is tested or removed, and
    // cleared is true.
    const bool cleared = !clearExisting || !std::filesystem::exists(std::filesystem::symlink_status(rootPath, error)) ||
                         FileManager::remove(rootPath);
    bool made = true;
    // The call to mkpath stands before "&& made" so that the remaining folders are still tried
    // after one failed. A folder that already exists counts as made, which lets the function run
    // again over an existing tree.
    for (const QString& folder : QStringList{root, root + QStringLiteral("/EPUB/"), root + QStringLiteral("/EPUB/images/"),
                                             root + QStringLiteral("/EPUB/config/")})
        made = QDir().mkpath(folder) && made;
    // Must come before CreateStagingSubfolders, which takes no path and works below the staging
    // path set here.
    SetExperimentStagingPath(QDir(root + QStringLiteral("/EPUB/config/")));
    CreateStagingSubfolders();
    // The subfolders are made without an answer: what is there tells.
    for (const StagingSubfolderKind kind :
         {StagingSubfolderKind::Images, StagingSubfolderKind::Data, StagingSubfolderKind::Videos,
          StagingSubfolderKind::Sprites})
        made = made && GetExperimentStagingSubfolder(kind).exists();
    // If both steps failed, the log names the clearing, as the earlier cause.
    if (!cleared || !made) {
        qWarning("ApplicationService::createStagingArea: %s %s", qUtf8Printable(root),
                 cleared ? "cannot be made" : "cannot be cleared");
        return false;
    }
    return true;
}

void ApplicationService::createStagingAreaRequest(const JsonValue& params, JSONRPCResponse& reply)
{
    // The flag has no default: without a boolean here nothing is made and no result is set.
    const JsonValue* clear = FindServiceParam(params, "clearExistingStaging", &JsonValue::IsBool);
    if (clear == nullptr)
        return;
    reply.result = createStagingArea(clear->AsBool(), WorkbookStaging::WorkbookFolderName());
}

void ApplicationService::cleanStagingArea(const JsonValue&, JSONRPCResponse& reply)
{
    WorkbookStaging::RemoveConfigJsonFiles();
    reply.result = true;
}

// Takes no lock itself; "save" and "saveHardwareState" hold the workbook mutex around it. The
// sections object is built inside the posted work, so the libraries are touched on the engine
// thread only.
bool ApplicationService::saveHardware()
{
    bool written = false;
    const bool ran = DataEngineController::PostWorkOnDataEngineThread([&written] {
        WorkbookLibrarySections sections;
        written = WorkbookMainDocument::Write(sections, WorkbookStaging::MainDocumentPath());
    });
    qDebug("Done Saving Hardware");
    return ran && written;
}

// Posts nothing, because its callers are already inside work on the engine thread.
void ApplicationService::openHardware(const QString& rootName)
{
    WorkbookLibrarySections sections;
    WorkbookMainDocument::Read(sections, WorkbookStaging::MainDocumentPath(), rootName);
}

// Unlike an open, this keeps the tree and the storage files: createStagingArea(false) only fills
// in missing folders and points the staging path at the workbook, and the reset is told to delete
// nothing. The main document is then read with the default root. The caller holds the workbook
// mutex.
bool ApplicationService::restoreHardwareState()
{
    const bool ran = DataEngineController::PostWorkOnDataEngineThread([] {
        createStagingArea(false, WorkbookStaging::WorkbookFolderName());
        ResetLibrariesForWorkbook(false);
        const WorkbookDetectionPause pause;
        openHardware(WorkbookMainDocument::DefaultRootName());
    });
    qDebug("===================================  restoreHardwareState");
    return ran;
}

// Recurses with the same relative path on both sides, so source/images/a.png goes to
// destination/images/a.png. It creates no folders and leaves the emptied source folders behind.
// Symbolic links are skipped, and a source with no entries counts as success. After a failure,
// what was moved so far stays moved.
bool ApplicationService::moveFolderContents(const QString& source, const QString& destination)
{
    const QDir folder(source);
    for (const QFileInfo& child : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks |
                                                       QDir::Hidden, QDir::Name)) {
        if (!moveFolderContents(child.filePath(), destination + QLatin1Char('/') + child.fileName()))
            return false;
    }
    for (const QFileInfo& child : folder.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name)) {
        const QString to = destination + QLatin1Char('/') + child.fileName();
        // Both names are encoded the way the file system expects, so names outside ASCII survive
        // the C call.
        if (std::rename(QFile::encodeName(child.filePath()).constData(), QFile::encodeName(to).constData()) != 0) {
            qDebug("ApplicationService::moveFolderContents: %s cannot be moved to %s", qUtf8Printable(child.filePath()),
                   qUtf8Printable(to));
            return false;
        }
    }
    return true;
}

void ApplicationService::saveEpub(const JsonValue& params, JSONRPCResponse& reply)
{
    QString target;
    // Despite its key, this parameter is the path of the archive to write.
    if (!FindServiceStringParam(params, "sourceFilePath", target))
        return;
    reply.result = false;
    const std::lock_guard<std::mutex> oneAtATime(WorkbookRequestMutex());
    // Begin and Take enclose the write of the main document, so the map holds the storage files
    // recorded during this save. The mutex keeps another save from mixing its files in.
    ZSavedStorageFiles::Begin();
    const bool documented = saveHardware();
    // Taken before the result is looked at, so a failed save does not leave its records for the
    // next one.
    const QHash<QString, quint64> savedCacheFiles = ZSavedStorageFiles::Take();
    // Archiving now would pair the data files with a main document that is missing or out of date,
    // so the target is left untouched.
    if (!documented) {
        qDebug("ApplicationService::saveEpub: %s: the main document was not written, nothing is archived",
               qUtf8Printable(target));
        return;
    }
    QString error;
    // Runs on the worker, still under the mutex, so the engine thread is free while the tree is
    // zipped. For each file the archiver asks about, the callback consults the map recorded above.
    const bool written = Platform::ZipFolderArchiver::Write(
        WorkbookStaging::Root(WorkbookStaging::WorkbookFolderName()), target, error,
        [&savedCacheFiles](const QString& name, const QString& path) {
            return WorkbookStaging::ArchivedExtent(name, path, savedCacheFiles);
        },
        {}, WorkbookStaging::ArchiveNameCheck());
    if (!written)
        qDebug("ApplicationService::saveEpub: %s: %s", qUtf8Printable(target), qUtf8Printable(error));
    reply.result = written;
}

void ApplicationService::openEpub(const JsonValue& params, JSONRPCResponse& reply)
{
    // Checked and read with the same default root, so an archive whose main document has another
    // root is refused before the open workbook is reset.
    WorkbookOpenPlan plan{"openEpub", {}, WorkbookStaging::Root(WorkbookStaging::WorkbookFolderName()),
                          WorkbookMainDocument::DefaultRootName(), WorkbookMainDocument::DefaultRootName()};
    if (!FindServiceStringParam(params, "sourceFilePath", plan.archivePath))
        return;
    reply.result = ReplaceWorkbookFromArchive(plan);
}

// Works in two ways. With an empty subStagePath it replaces the whole workbook like "open", but
// with the root the page names. With "part/one" it extracts into part/one below the EPUB folder,
// does not check the root first, and has the EPUB folder rebuilt before the swap.
void ApplicationService::importEpub(const JsonValue& params, JSONRPCResponse& reply)
{
    QString subStagePath;
    QString rootName;
    WorkbookOpenPlan plan{"importEpub", {}, {}, {}, {}};
    if (!FindServiceStringParam(params, "sourceFilePath", plan.archivePath) ||
        !FindServiceStringParam(params, "subStagePath", subStagePath) ||
        !FindServiceStringParam(params, "importRootNode", rootName))
        return;
    plan.readRoot = MainDocumentRootOrDefault(rootName);
    if (subStagePath.isEmpty()) {
        plan.target = WorkbookStaging::Root(WorkbookStaging::WorkbookFolderName());
        // Only set for a whole workbook; in the sub-folder case it stays empty, which skips the
        // root check.
        plan.checkedRoot = plan.readRoot;
    } else if (IsPlainRelativePath(subStagePath)) {
        plan.target = WorkbookStaging::EpubFolder(WorkbookStaging::WorkbookFolderName()) + QLatin1Char('/') + subStagePath;
        plan.rebuildStagingFirst = true;
    } else {
        // Refused before the mutex is taken or anything is extracted, so the open workbook is not
        // affected.
        qDebug("ApplicationService::importEpub: the sub-stage path %s is not a plain relative path",
               qUtf8Printable(subStagePath));
        reply.result = false;
        return;
    }
    reply.result = ReplaceWorkbookFromArchive(plan);
}

// Takes a folder already unpacked on disk instead of an archive, so there is no extraction to swap
// in; the files are renamed into a freshly made tree.
void ApplicationService::moveEpub(const JsonValue& params, JSONRPCResponse& reply)
{
    QString source;
    QString rootName;
    if (!FindServiceStringParam(params, "sourcePubPath", source) ||
        !FindServiceStringParam(params, "importRootNode", rootName))
        return;
    const QString readRoot = MainDocumentRootOrDefault(rootName);
    const std::lock_guard<std::mutex> oneAtATime(WorkbookRequestMutex());
    QString error;
    // Without a readable main document the open workbook stays.
    if (!WorkbookMainDocument::Check(WorkbookStaging::MainDocumentPathIn(source), readRoot, error)) {
        qDebug("ApplicationService::moveEpub: %s", qUtf8Printable(error));
        reply.result = false;
        return;
    }
    reply.result = DataEngineController::PostWorkOnDataEngineThread([&] {
        // The order matters: the reset closes the old workbook, then createStagingArea(true)
        // removes its tree and makes the folders the renames need, and only then can the main
        // document be read from its new place.
        ResetLibrariesForWorkbook(true);
        const WorkbookDetectionPause pause;
        createStagingArea(true, WorkbookStaging::WorkbookFolderName());
        moveFolderContents(source, WorkbookStaging::EpubFolder(WorkbookStaging::WorkbookFolderName()));
        openHardware(readRoot);
    });
}

// Fills the workspace tree, which is separate from the workbook's. The libraries are therefore
// neither reset nor loaded, and detection is not paused.
void ApplicationService::openWorkspace(const JsonValue& params, JSONRPCResponse& reply)
{
    QString archivePath;
    QString subStagePath;
    QString rootName;
    if (!FindServiceStringParam(params, "sourceFilePath", archivePath) ||
        !FindServiceStringParam(params, "subStagePath", subStagePath) ||
        !FindServiceStringParam(params, "importRootNode", rootName))
        return;
    // Set once all parameters are there, so each early return below answers false.
    reply.result = false;
    const QString& workspace = WorkbookStaging::WorkspaceFolderName();
    QString target = WorkbookStaging::Root(workspace);
    if (!subStagePath.isEmpty()) {
        if (!IsPlainRelativePath(subStagePath)) {
            qDebug("ApplicationService::openWorkspace: the sub-stage path %s is not a plain relative path",
                   qUtf8Printable(subStagePath));
            return;
        }
        target = WorkbookStaging::EpubFolder(workspace) + QLatin1Char('/') + subStagePath;
    }
    const std::lock_guard<std::mutex> oneAtATime(WorkbookRequestMutex());
    // Checked and extracted here, as for "open"; the staging path and the
    // tree change on the data-engine thread, which reads them.
    WorkbookTreeReplacement replacement(target, QString::fromStdString(FileAdapter::getAppDataFolderPath()));
    QString error;
    // The empty root name means that the main document's root is not checked; nothing here reads
    // that document.
    if (!replacement.Prepare(archivePath, QString(), error)) {
        qDebug("ApplicationService::openWorkspace: %s: %s", qUtf8Printable(archivePath), qUtf8Printable(error));
        return;
    }
    bool swapped = false;
    const bool ran = DataEngineController::PostWorkOnDataEngineThread([&] {
        // With a sub-folder, the workspace is emptied and its standard folders are made around it,
        // which also points the experiment staging path there. Without one, the swap replaces the
        // whole workspace tree, so there is nothing to prepare.
        if (!subStagePath.isEmpty())
            createStagingArea(true, workspace);
        swapped = replacement.Swap(error);
    });
    if (!ran || !swapped)
        qDebug("ApplicationService::openWorkspace: %s: %s", qUtf8Printable(archivePath),
               ran ? qUtf8Printable(error) : "the data engine did not run the work");
    reply.result = ran && swapped;
}

// Writes just the main document into the staging tree; no archive is made.
void ApplicationService::saveHardwareState(const JsonValue&, JSONRPCResponse& reply)
{
    const std::lock_guard<std::mutex> oneAtATime(WorkbookRequestMutex());
    reply.result = saveHardware();
}

void ApplicationService::restoreHardwareStateRequest(const JsonValue&, JSONRPCResponse& reply)
{
    const std::lock_guard<std::mutex> oneAtATime(WorkbookRequestMutex());
    reply.result = restoreHardwareState();
}

// The flag is looked at when the exporter reports progress, so a cancel takes effect at the next
// report. Cancel is only ever set here, never cleared, which leaves alone a cancel made by another
// handler.
void ApplicationService::OnExportProgress(ZData::ZExportProgressEventArgs& args)
{
    if (exportCancelled.load())
        args.Cancel = true;
}

void ApplicationService::exportData(const JsonValue& params, JSONRPCResponse& reply)
{
    QString path;
    if (!FindServiceStringParam(params, "sourceFilePath", path))
        return;
    reply.result = false;
    // An empty path answers false, while a missing one leaves the reply without a result.
    if (path.isEmpty())
        return;
    qDebug("ApplicationService: Exporting data : File = %s", qUtf8Printable(path));
    bool exported = false;
    const bool ran = DataEngineController::PostWorkOnDataEngineThread([&path, &exported] {
        exportCancelled.exchange(false);
        ZDataExport exporter(false, true);
        // Each run's block starts with its time; the master date-time column
        // stays out.
        exporter.IncludeDateTime = false;
        // Done before each export, so the documents follow the string table as it is at that
        // moment.
        LocaliseExportTexts();
        // The same delegate is used to add and to remove the handler, so that the removal finds
        // it.
        const ZOneArgStaticDelegate<ZData::ZExportProgressEventArgs&> progress(&OnExportProgress);
        exporter.ExportProgress.AddHandler(progress);
        exported = exporter.ExportData(path, 2);
        exporter.ExportProgress.RemoveHandler(progress);
    });
    reply.result = ran && exported;
}

// Handled on its own worker and not posted to the engine thread, where it would queue behind the
// export it is meant to stop. It answers true whether or not an export is running.
void ApplicationService::cancelExportData(const JsonValue&, JSONRPCResponse& reply)
{
    exportCancelled.exchange(true);
    reply.result = true;
}

void ApplicationService::commandLineArguments(const JsonValue&, JSONRPCResponse& reply)
{
    // Sets a default-constructed value, so the request is answered rather than left without a
    // result.
    reply.result = JsonValue();
}

// Shared by the requests that ask whether something is available, so the page is told there is no
// e-mail support and no crash report pending.
void ApplicationService::answerFalse(const JsonValue&, JSONRPCResponse& reply)
{
    reply.result = false;
}

// Shared by sending and deleting a crash report. As none is ever reported pending, there is
// nothing to do and the answer is plain success.
void ApplicationService::answerTrue(const JsonValue&, JSONRPCResponse& reply)
{
    reply.result = true;
}
