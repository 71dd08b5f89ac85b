#include "app/bridge/transfers/FileTransferHandler.h"

#include "app/bridge/files/RequiredParams.h"

#include <QtCore/QtGlobal>

namespace {

constexpr const char* kFileTransferHandlerName = "FileTransferHandler";
constexpr RequiredParam::Kind kTransferText = RequiredParam::Kind::Text;
constexpr RequiredParam kDownloadParams[] = {{"url", kTransferText}, {"filePath", kTransferText}};
constexpr RequiredParam kUploadParams[] = {{"filePath", kTransferText}};
constexpr RequiredParam kUploadToParams[] = {
    {"filePath", kTransferText}, {"destinationUrl", kTransferText}, {"useSecure", RequiredParam::Kind::Flag}};

bool IsTransferMethod(const std::string& method)
{
    return method == "download" || method == "upload" || method == "uploadTo";
}

}  // namespace

void FileTransferHandler::OnDispatch(const JSONRPCRequest& request, HandlerCallback out)
{
    getInstance().DoWork(request, out);
}

FileTransferHandler& FileTransferHandler::getInstance()
{
    static FileTransferHandler* const handler = new FileTransferHandler(FileTransferManager::Instance());
    return *handler;
}

FileTransferHandler::FileTransferHandler(FileTransferManager& manager) : m_manager(manager) {}

void FileTransferHandler::DoWork(const JSONRPCRequest& request, HandlerCallback& out)
{
    JSONRPCResponse reply = JSONRPCResponse::For(request);
    const std::string* name = request.MethodName();
    if (name == nullptr) {
        LogMalformedRequest(kFileTransferHandlerName, std::to_string(std::get<std::int32_t>(request.method)),
                            "the method is not a name");
    } else if (IsTransferMethod(*name)) {
        RunTransfer(request, out, *name);
        return;
    } else if (!request.params.IsObject()) {
        LogMalformedRequest(kFileTransferHandlerName, *name, "params is not an object");
    } else if (*name == "getProgress") {
        reply.result = m_manager.Adapter().progress();
    } else if (*name == "getIPAddress") {
        reply.result = FileTransferManager::getIPAddress();
    } else {
        qWarning("FileTransferHandler: Can't find handler %s", name->c_str());
    }
    reply.SendResponse(out);
}

void FileTransferHandler::RunTransfer(const JSONRPCRequest& request, HandlerCallback& out, const std::string& method)
{
    // The one reply is the pending one from here; a transfer that did not
    // complete (a malformed request) is answered null.
    const PendingReplyGate::Scope pending(m_pendingReply, request, out);
    const bool download = method == "download";
    qInfo(download ? "++ Called Download in FileTransferHandler" : "++ Called uploadFile in FileTransferHandler");
    m_manager.setDelegate(this);
    if (!request.params.IsObject()) {
        LogMalformedRequest(kFileTransferHandlerName, method, "params is not an object");
        return;
    }
    const JsonObject& params = request.params.AsObject();
    const std::span<const RequiredParam> required = download            ? std::span<const RequiredParam>(kDownloadParams)
                                                    : method == "upload" ? std::span<const RequiredParam>(kUploadParams)
                                                                         : std::span<const RequiredParam>(kUploadToParams);
    if (const RequiredParam* missing = FirstMissingParam(params, required)) {
        LogMalformedRequest(kFileTransferHandlerName, method,
                            "missing or mistyped parameter \"" + std::string(missing->key) + "\"");
        return;
    }
    const std::string& filePath = CheckedText(params, "filePath");
    if (download) {
        m_manager.Download(CheckedText(params, "url"), filePath);
    } else if (method == "upload") {
        qInfo("upload!");
        m_manager.uploadFile(filePath, std::string(), false);
    } else {
        m_manager.uploadFile(filePath, CheckedText(params, "destinationUrl"), params.at("useSecure").AsBool());
    }
}

void FileTransferHandler::onDownloadCompleted(bool downloaded, const std::string& filePath)
{
    qInfo("isDownloaded = %i", downloaded ? 1 : 0);
    qInfo("filePath = %s", filePath.c_str());
    m_pendingReply.Send(JsonObject{{"filePath", filePath}, {"isDownloaded", downloaded}});
}

void FileTransferHandler::onUploadCompleted(bool uploaded, const std::string& text)
{
    qInfo("++ onUploadCompleted called in FileTransferHandler");
    qInfo("isUploaded = %i", uploaded ? 1 : 0);
    qInfo("filePath = %s", text.c_str());
    m_pendingReply.Send(JsonObject{{"filePath", text}, {"isUploaded", uploaded}});
}
