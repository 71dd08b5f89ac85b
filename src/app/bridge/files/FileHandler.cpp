#include "app/bridge/files/FileHandler.h"

#include "app/bridge/files/FileAdapter.h"
#include "app/bridge/files/SettingsFile.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <filesystem>
#include <span>
#include <system_error>

namespace {

enum class FileParamKind { Text, Number, Array };

struct FileRequiredParam {
    std::string_view key;
    FileParamKind kind;
};

bool HasFileParamOfKind(const JsonObject& params, const FileRequiredParam& required)
{
    const auto found = params.find(required.key);
    if (found == params.end())
        return false;
    switch (required.kind) {
    case FileParamKind::Text:
        return found->second.IsString();
    case FileParamKind::Number:
        return found->second.IsNumber();
    case FileParamKind::Array:
        return found->second.IsArray();
    }
    return false;
}

// A parameter the method's check found present with its kind.
const std::string& CheckedText(const JsonObject& params, std::string_view key)
{
    return params.find(key)->second.AsString();
}

const std::string* OptionalText(const JsonObject& params, std::string_view key)
{
    const auto found = params.find(key);
    return found != params.end() && found->second.IsString() ? &found->second.AsString() : nullptr;
}

bool HasFlag(const JsonObject& params, std::string_view key)
{
    const auto found = params.find(key);
    return found != params.end() && found->second.IsBool();
}

void LogMalformedFileRequest(std::string_view method, std::string_view reason)
{
    qWarning("Exception caught: FileHandler %.*s: %.*s", static_cast<int>(method.size()), method.data(),
             static_cast<int>(reason.size()), reason.data());
}

// The destination is the source, or a folder holding it: making room for a
// copy or move there would delete the source first.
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

// Makes room for a copy or move: an existing destination goes, a missing
// parent folder is made. False, with nothing touched, when that would delete
// the source.
bool PrepareFileDestination(const char* method, const std::string& source, const std::string& destination)
{
    if (DestinationHoldsSource(source, destination)) {
        qWarning("FileHandler::%s: %s holds the source %s", method, destination.c_str(), source.c_str());
        return false;
    }
    const std::string parent = FileAdapter::getParentFolder(destination);
    if (!FileManager::exists(parent))
        FileManager::createDirectory(parent);
    else if (FileManager::exists(destination))
        FileManager::remove(destination);
    return true;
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
    std::span<const FileRequiredParam> required;
    FileMethodOutcome (*run)(const FileMethodCall& call);
};

constexpr FileParamKind kText = FileParamKind::Text;
constexpr FileRequiredParam kUserNameParams[] = {{"username", kText}};
constexpr FileRequiredParam kFolderPathParams[] = {{"folderPath", kText}};
constexpr FileRequiredParam kFilePathParams[] = {{"filePath", kText}};
constexpr FileRequiredParam kWriteParams[] = {{"destinationFilePath", kText}, {"contents", kText}};
constexpr FileRequiredParam kToFilePathParams[] = {{"sourceURI", kText}, {"destinationPath", kText}};
constexpr FileRequiredParam kToContentUriParams[] = {{"destinationURI", kText}, {"sourcePath", kText}};
constexpr FileRequiredParam kSaveDialogParams[] = {{"title", kText},
                                                   {"initialLocation", kText},
                                                   {"defaultFileName", kText},
                                                   {"fileExtensions", FileParamKind::Array}};
constexpr FileRequiredParam kOpenDialogParams[] = {
    {"title", kText}, {"initialLocation", kText}, {"fileExtensions", FileParamKind::Array}};
constexpr FileRequiredParam kScreenshotParams[] = {{"image", kText}, {"filePath", kText}};
constexpr FileRequiredParam kCopyParams[] = {{"sourceFilePath", kText}, {"destinationFilePath", kText}};
constexpr FileRequiredParam kEmailParams[] = {{"filePath", kText}, {"type", FileParamKind::Number}};
constexpr FileRequiredParam kContentsParams[] = {{"contents", kText}};
constexpr FileRequiredParam kImagePathParams[] = {{"imagePath", kText}};
constexpr std::span<const FileRequiredParam> kNoParams;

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

JsonValue CopyOrMove(const FileMethodCall& call, const char* method,
                     bool (*transfer)(const std::string&, const std::string&))
{
    const std::string& source = CheckedText(call.params, "sourceFilePath");
    const std::string& destination = CheckedText(call.params, "destinationFilePath");
    return PrepareFileDestination(method, source, destination) && transfer(source, destination);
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
         const std::string* path = OptionalText(c.params, "filePath");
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
     }},
    {"copy", false, kCopyParams,
     [](const FileMethodCall& c) -> FileMethodOutcome { return CopyOrMove(c, "copy", &FileManager::copy); }},
    {"move", false, kCopyParams,
     [](const FileMethodCall& c) -> FileMethodOutcome { return CopyOrMove(c, "move", &FileManager::move); }},
    {"writeTextFile", false, kWriteParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::writeTextFile(CheckedText(c.params, "destinationFilePath"),
                                           CheckedText(c.params, "contents"));
     }},
    {"append", false, kWriteParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::append(CheckedText(c.params, "destinationFilePath"), CheckedText(c.params, "contents"));
     }},
    {"appendBase64", false, kWriteParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         return FileManager::appendBase64(CheckedText(c.params, "destinationFilePath"),
                                          CheckedText(c.params, "contents"));
     }},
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
     }},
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
         const std::string* name = OptionalText(c.params, "propertyName");
         if (!HasFlag(c.params, "isGlobalScope") || name == nullptr)
             return JsonObject{{"success", false}};
         return FileHandler::getPropertyInSettingsFile(*name);
     }},
    {"setPropertyInSettingsFile", false, kNoParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         const std::string* name = OptionalText(c.params, "propertyName");
         const auto value = c.params.find("propertyValue");
         if (!HasFlag(c.params, "isGlobalScope") || name == nullptr || value == c.params.end())
             return false;
         return FileHandler::setPropertyInSettingsFile(*name, value->second);
     }},
    {"openUrl", false, kNoParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         if (const std::string* url = OptionalText(c.params, "Url"))
             FileManager::openUrl(*url);
         return true;
     }},
    {"extractFileFromArchiveAsText", false, kNoParams,
     [](const FileMethodCall& c) -> FileMethodOutcome {
         const std::string* entry = OptionalText(c.params, "fileName");
         const std::string* archive = OptionalText(c.params, "archiveName");
         if (entry == nullptr || archive == nullptr)
             return JsonValue();
         std::string text;
         const bool read = FileManager::extractFileFromArchiveAsText(*archive, *entry, text);
         return JsonObject{{"error", !read || text.empty()}, {"fileContents", std::move(text)}};
     }},
};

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
        LogMalformedFileRequest(std::to_string(std::get<std::int32_t>(request.method)), "the method is not a name");
        reply.SendResponse(out);
        return;
    }
    const FileHandlerMethod* method = FindFileHandlerMethod(*name);
    if (method == nullptr) {
        qWarning("FileHandler: Can't find handler %s", name->c_str());
        reply.SendResponse(out);
        return;
    }

    // From here a pending method's one reply is the pending one: whatever
    // ends this call, an unanswered pending request is answered null and the
    // gate let go.
    struct PendingRequestEnd {
        FileHandler* handler = nullptr;
        ~PendingRequestEnd()
        {
            if (handler != nullptr)
                handler->sendPendingReply(JsonValue());
        }
    } pendingEnd;
    if (method->pendingReply) {
        beginPendingReply(request, out);
        pendingEnd.handler = this;
    }

    FileMethodOutcome result;
    if (!request.params.IsObject()) {
        LogMalformedFileRequest(*name, "params is not an object");
    } else {
        const JsonObject& params = request.params.AsObject();
        const auto missing = std::find_if(method->required.begin(), method->required.end(),
                                          [&params](const FileRequiredParam& required) {
                                              return !HasFileParamOfKind(params, required);
                                          });
        if (missing != method->required.end()) {
            LogMalformedFileRequest(*name, "missing or mistyped parameter \"" + std::string(missing->key) + "\"");
        } else {
            result = method->run(FileMethodCall{*this, request, params});
            if (!result)
                LogMalformedFileRequest(*name, "malformed \"fileExtensions\"");
        }
    }
    if (!method->pendingReply) {
        reply.result = result ? std::move(*result) : JsonValue();
        reply.SendResponse(out);
    }
}

void FileHandler::beginPendingReply(const JSONRPCRequest& request, HandlerCallback& out)
{
    m_gate.lock();
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pendingReply = std::move(out);
    m_pendingRequestId = request.requestId;
    m_pending = true;
}

void FileHandler::sendPendingReply(JsonValue result)
{
    JSONRPCResponse reply;
    reply.result = std::move(result);
    HandlerCallback callback;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        if (!m_pending)
            return;
        callback = std::move(m_pendingReply);
        reply.responseId = std::move(m_pendingRequestId);
        m_pendingRequestId.clear();
        m_pending = false;
    }
    reply.SendResponse(callback);
    m_gate.unlock();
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
        const std::string* pattern = OptionalText(type, "fileExtension");
        const std::string* description = OptionalText(type, "description");
        const std::string* mimeType = OptionalText(type, "mimeType");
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
