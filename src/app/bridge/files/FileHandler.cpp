#include "app/bridge/files/FileHandler.h"

#include "app/bridge/files/FileAdapter.h"
#include "app/bridge/files/FileReplacement.h"
#include "app/bridge/files/RequiredParams.h"
#include "app/bridge/files/SettingsFile.h"
#include "app/bridge/workbook/WorkbookStaging.h"
#include "app/engine/handler/HandlerParams.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <filesystem>
#include <span>
#include <system_error>

namespace {

constexpr const char* kFileHandlerName = "FileHandler";

// The destination is the source, or a folder holding it: replacing it would
// delete the source.
bool DestinationHoldsSource(const std::string& source, const std::string& destination)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path resolvedSource = fs::weakly_canonical(source, error);
    if (error)
        return false;
    const fs::path resolvedDestination = fs::weakly_canonical(destination, error);
    if (error)
        return false;
    return std::mismatch(resolvedDestination.begin(), resolvedDestination.end(), resolvedSource.begin(),
                         resolvedSource.end())
               .first
           == resolvedDestination.end();
}

// What a method answers; nothing when its parameters are malformed beyond
// the table's check (the dialogs' "fileExtensions").
using FileMethodOutcome = std::optional<JsonValue>;

struct FileMethodCall {
    FileHandler& handler;
    const JSONRPCRequest& request;
    const JsonObject& params;
};

struct FileHandlerMethod {
    std::string_view name;
    // Answered through the pending reply rather than at once.
    bool pendingReply;
    std::span<const RequiredParam> required;
    FileMethodOutcome (*run)(const FileMethodCall& call);
    // The parameter naming the file or folder the method makes or writes;
    // null when it writes none.
    const char* writtenPath = nullptr;
    // The parameter naming what a copy or move takes there; null for none.
    const char* sourcePath = nullptr;
};

constexpr RequiredParam::Kind kText = RequiredParam::Kind::Text;
constexpr RequiredParam kUserNameParams[] = {{"username", kText}};
constexpr RequiredParam kFolderPathParams[] = {{"folderPath", kText}};
constexpr RequiredParam kFilePathParams[] = {{"filePath", kText}};
constexpr RequiredParam kWriteParams[] = {{"destinationFilePath", kText}, {"contents", kText}};
constexpr RequiredParam kToFilePathParams[] = {{"sourceURI", kText}, {"destinationPath", kText}};
constexpr RequiredParam kToContentUriParams[] = {{"destinationURI", kText}, {"sourcePath", kText}};
constexpr RequiredParam kSaveDialogParams[] = {{"title", kText},
                                                   {"initialLocation", kText},
                                                   {"defaultFileName", kText},
                                                   {"fileExtensions", RequiredParam::Kind::Array}};
constexpr RequiredParam kOpenDialogParams[] = {
    {"title", kText}, {"initialLocation", kText}, {"fileExtensions", RequiredParam::Kind::Array}};
constexpr RequiredParam kScreenshotParams[] = {{"image", kText}, {"filePath", kText}};
constexpr RequiredParam kCopyParams[] = {{"sourceFilePath", kText}, {"destinationFilePath", kText}};
constexpr RequiredParam kEmailParams[] = {{"filePath", kText}, {"type", RequiredParam::Kind::Number}};
constexpr RequiredParam kContentsParams[] = {{"contents", kText}};
constexpr RequiredParam kImagePathParams[] = {{"imagePath", kText}};
constexpr std::span<const RequiredParam> kNoParams;

// The dialogs' results come back through the file manager to the handler.
FileMethodOutcome ShowFileDialog(const FileMethodCall& call, Platform::FileDialogRequest::Kind kind)
{
    std::optional<std::vector<FileExtension>> types =
        FileHandler::parseFileExtensions(call.params.find("fileExtensions")->second);
    if (!types)
        return std::nullopt;
    FileManager& manager = FileManager::Instance();
    manager.setDelegate(&call.handler);
    FileAdapter::setDelegate(&manager);
    const std::string& title = CheckedText(call.params, "title");
    const std::string& location = CheckedText(call.params, "initialLocation");
    if (kind == Platform::FileDialogRequest::Kind::Save)
        FileAdapter::saveFileDialog(title, CheckedText(call.params, "defaultFileName"), location, *types);
    else
        FileAdapter::openFileDialog(title, location, *types);
    return JsonValue();
}

// The transfer goes beside the destination and replaces it at the end, so
// that a failed request changes nothing (FileReplacement).
JsonValue CopyOrMove(const FileMethodCall& call, const char* method, FileReplacement::Transfer transfer,
                     bool movesSource)
{
    const std::string& source = CheckedText(call.params, "sourceFilePath");
    const std::string& destination = CheckedText(call.params, "destinationFilePath");
    if (DestinationHoldsSource(source, destination)) {
        qWarning("FileHandler::%s: %s holds the source %s", method, destination.c_str(), source.c_str());
        return false;
    }
    return FileReplacement(method, transfer, movesSource).Run(source, destination);
}

// Compared in this order.
const FileHandlerMethod kFileHandlerMethods[] = {
    {"getApplicationDocumentsPathForUser", false, kUserNameParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::getApplicationDocumentsPathForUser(CheckedText(c.params, "username"));
     }},
    {"getApplicationPaths", false, kNoParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         JsonObject paths = FileManager::getApplicationPaths(c.request.sessionId);
         FileManager::removeOldOstrelleExperiments();
         return paths;
     }},
    {"getFolderContents", false, kFolderPathParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::getFolderContents(CheckedText(c.params, "folderPath"));
     }},
    {"readTextFile", false, kNoParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         const std::string* path = HandlerParams::Text(c.params, "filePath");
         return JsonObject{{"text", path != nullptr ? FileManager::readTextFile(*path) : std::string()}};
     }},
    {"readBase64", false, kFilePathParams, [](const FileMethodCall&) -> FileMethodOutcome { return ""; }},
    {"writeBase64", false, kWriteParams, [](const FileMethodCall&) -> FileMethodOutcome { return true; }},
    // Content URIs do not exist on the desktop: both fail at once.
    {"copyContentURIToFilePath", true, kToFilePathParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         c.handler.onCopyToFilePathCompleted(std::string(), 1);
         return JsonValue();
     }},
    {"copyFilePathToContentURI", true, kToContentUriParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         c.handler.onCopyToContentURICompleted(1);
         return JsonValue();
     }},
    {"saveFileDialog", true, kSaveDialogParams,
     [](const FileMethodCall& c) { return ShowFileDialog(c, Platform::FileDialogRequest::Kind::Save); }},
    {"openFileDialog", true, kOpenDialogParams,
     [](const FileMethodCall& c) { return ShowFileDialog(c, Platform::FileDialogRequest::Kind::Open); }},
    {"saveScreenshotToDisk", false, kScreenshotParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::saveScreenshotToDisk(CheckedText(c.params, "image"), CheckedText(c.params, "filePath"));
     },
     "filePath"},
    {"copy", false, kCopyParams,
     [](const FileMethodCall& c) -> FileMethodOutcome { return CopyOrMove(c, "copy", &FileManager::copy, false); },
     "destinationFilePath", "sourceFilePath"},
    {"move", false, kCopyParams,
     [](const FileMethodCall& c) -> FileMethodOutcome { return CopyOrMove(c, "move", &FileManager::move, true); },
     "destinationFilePath", "sourceFilePath"},
    {"writeTextFile", false, kWriteParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::writeTextFile(CheckedText(c.params, "destinationFilePath"),
                                           CheckedText(c.params, "contents"));
     },
     "destinationFilePath"},
    {"append", false, kWriteParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::append(CheckedText(c.params, "destinationFilePath"), CheckedText(c.params, "contents"));
     },
     "destinationFilePath"},
    {"appendBase64", false, kWriteParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::appendBase64(CheckedText(c.params, "destinationFilePath"),
                                          CheckedText(c.params, "contents"));
     },
     "destinationFilePath"},
    {"remove", false, kFilePathParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::remove(CheckedText(c.params, "filePath"));
     }},
    {"exists", false, kFilePathParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::exists(CheckedText(c.params, "filePath"));
     }},
    {"createDirectory", false, kFilePathParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         const std::string& path = CheckedText(c.params, "filePath");
         if (FileManager::exists(path))
             FileManager::remove(path);
         return FileManager::createDirectory(path);
     },
     "filePath"},
    {"emailAttachment", false, kEmailParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::emailAttachment(CheckedText(c.params, "filePath"));
     }},
    {"printDocument", false, kContentsParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::printDocument(CheckedText(c.params, "contents"));
     }},
    {"checkExternalFilePath", false, kNoParams,
     [](const FileMethodCall&) -> FileMethodOutcome { return FileManager::checkExternalFilePath(); }},
    {"clearExternalFilePath", false, kNoParams,
     [](const FileMethodCall&) -> FileMethodOutcome { return FileManager::clearExternalFilePath(); }},
    {"readImageDataBase64", false, kImagePathParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileAdapter::readImageDataBase64(CheckedText(c.params, "imagePath"));
     }},
    // "isGlobalScope" must be a flag but selects nothing: there is one file.
    {"getPropertyInSettingsFile", false, kNoParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         const std::string* name = HandlerParams::Text(c.params, "propertyName");
         if (!HandlerParams::Flag(c.params, "isGlobalScope").has_value() || name == nullptr)
             return JsonObject{{"success", false}};
         return FileHandler::getPropertyInSettingsFile(*name);
     }},
    {"setPropertyInSettingsFile", false, kNoParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         const std::string* name = HandlerParams::Text(c.params, "propertyName");
         const auto value = c.params.find("propertyValue");
         if (!HandlerParams::Flag(c.params, "isGlobalScope").has_value() || name == nullptr || value == c.params.end())
             return false;
         return FileHandler::setPropertyInSettingsFile(*name, value->second);
     }},
    {"openUrl", false, kNoParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         if (const std::string* url = HandlerParams::Text(c.params, "Url"))
             FileManager::openUrl(*url);
         return true;
     }},
    {"extractFileFromArchiveAsText", false, kNoParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         const std::string* entry = HandlerParams::Text(c.params, "fileName");
         const std::string* archive = HandlerParams::Text(c.params, "archiveName");
         if (entry == nullptr || archive == nullptr)
             return JsonValue();
         std::string text;
         const bool read = FileManager::extractFileFromArchiveAsText(*archive, *entry, text);
         return JsonObject{{"error", !read || text.empty()}, {"fileContents", std::move(text)}};
     }},
};

// A file the page puts into the workbook's staging tree must be one a saved
// workbook carries and opens again, and so must every file of a folder it
// copies or moves there. The path refused goes to refusedPath as a log text.
const char* RefusalOfWrittenPath(const FileHandlerMethod& method, const JsonObject& params, QString& refusedPath)
{
    if (method.writtenPath == nullptr)
        return nullptr;
    const std::string source = method.sourcePath != nullptr ? CheckedText(params, method.sourcePath) : std::string();
    return WorkbookStaging::RefusalOfStagedTransfer(source, CheckedText(params, method.writtenPath), refusedPath);
}

const FileHandlerMethod* FindFileHandlerMethod(const std::string& name)
{
    const auto found = std::find_if(std::begin(kFileHandlerMethods), std::end(kFileHandlerMethods),
                                    [&name](const FileHandlerMethod& method) { return method.name == name; });
    return found != std::end(kFileHandlerMethods) ? found : nullptr;
}

}  // namespace

void FileHandler::OnDispatch(const JSONRPCRequest& request, HandlerCallback out)
{
    Instance().DoWork(request, out);
}

FileHandler& FileHandler::Instance()
{
    static FileHandler* const handler = new FileHandler();
    return *handler;
}

void FileHandler::DoWork(const JSONRPCRequest& request, HandlerCallback& out)
{
    JSONRPCResponse reply = JSONRPCResponse::For(request);
    const std::string* name = request.MethodName();
    if (name == nullptr) {
        LogMalformedRequest(kFileHandlerName, std::to_string(std::get<std::int32_t>(request.method)),
                            "the method is not a name");
        reply.SendResponse(out);
        return;
    }
    const FileHandlerMethod* method = FindFileHandlerMethod(*name);
    if (method == nullptr) {
        qWarning("FileHandler: Can't find handler %s", name->c_str());
        reply.SendResponse(out);
        return;
    }

    // From here a pending method's one reply is the pending one, answered
    // null if the method's completion did not send it.
    std::optional<PendingReplyGate::Scope> pending;
    if (method->pendingReply)
        pending.emplace(m_pendingReply, request, out);

    FileMethodOutcome result;
    QString refusedPath;
    if (!request.params.IsObject()) {
        LogMalformedRequest(kFileHandlerName, *name, "params is not an object");
    } else {
        const JsonObject& params = request.params.AsObject();
        if (const RequiredParam* missing = FirstMissingParam(params, method->required)) {
            LogMalformedRequest(kFileHandlerName, *name,
                                "missing or mistyped parameter \"" + std::string(missing->key) + "\"");
        } else if (const char* refusal = RefusalOfWrittenPath(*method, params, refusedPath)) {
            qWarning("FileHandler::%s: %s is refused: %s", name->c_str(), qUtf8Printable(refusedPath), refusal);
            result = false;
        } else {
            result = method->run(FileMethodCall{*this, request, params});
            if (!result)
                LogMalformedRequest(kFileHandlerName, *name, "malformed \"fileExtensions\"");
        }
    }
    if (!method->pendingReply) {
        reply.result = result ? std::move(*result) : JsonValue();
        reply.SendResponse(out);
    }
}

void FileHandler::beginPendingReply(const JSONRPCRequest& request, HandlerCallback& out)
{
    m_pendingReply.Begin(request, out);
}

void FileHandler::sendPendingReply(JsonValue result)
{
    m_pendingReply.Send(std::move(result));
}

void FileHandler::onFileDialogCompleted(const std::string& path)
{
    sendPendingReply(JsonObject{{"filePath", path}});
}

void FileHandler::onCopyToContentURICompleted(int code)
{
    sendPendingReply(JsonObject{{"errorCode", code}});
}

void FileHandler::onCopyToFilePathCompleted(const std::string& path, int code)
{
    sendPendingReply(JsonObject{{"errorCode", code}, {"filePath", path}});
}

std::optional<std::vector<FileExtension>> FileHandler::parseFileExtensions(const JsonValue& fileExtensions)
{
    if (!fileExtensions.IsArray())
        return std::nullopt;
    std::vector<FileExtension> types;
    for (const JsonValue& element : fileExtensions.AsArray()) {
        if (!element.IsObject())
            return std::nullopt;
        const JsonObject& type = element.AsObject();
        if (!type.contains("fileExtension") || !type.contains("description"))
            continue;
        const std::string* pattern = HandlerParams::Text(type, "fileExtension");
        const std::string* description = HandlerParams::Text(type, "description");
        const std::string* mimeType = HandlerParams::Text(type, "mimeType");
        if (pattern == nullptr || description == nullptr || mimeType == nullptr)
            return std::nullopt;
        types.push_back(FileExtension{*pattern, *mimeType, *description});
    }
    return types;
}

JsonValue FileHandler::getPropertyInSettingsFile(const std::string& propertyName)
{
    JsonValue value;
    if (!SettingsFile().Get(propertyName, value))
        return JsonObject{{"success", false}};
    return JsonObject{{"propertyValue", std::move(value)}, {"success", true}};
}

bool FileHandler::setPropertyInSettingsFile(const std::string& propertyName, const JsonValue& propertyValue)
{
    return SettingsFile().Set(propertyName, propertyValue);
}
