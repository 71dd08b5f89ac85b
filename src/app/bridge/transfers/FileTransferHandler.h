#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "app/bridge/files/PendingReplyGate.h"
#include "app/bridge/transfers/FileTransferManager.h"

#include <string>

// The handler of the page object "FileTransferHandler": downloads a URL into
// a file, tells the download's progress, uploads a file to the cloud store
// or to a given address, and tells this computer's IPv4 address. A transfer
// runs on its request's pooled worker and is answered through the pending
// reply when it completes; transfers therefore run one at a time (the
// gate), while "getProgress" is answered at once on another worker.
//
// Every request gets exactly one reply. A method that is not a name, params
// that are not an object and a required parameter missing or of another
// kind are logged ("Exception caught: FileTransferHandler <method>: ...")
// and answered null, with the gate let go.
class FileTransferHandler final : public FileTransferManagerDelegate {
public:
    // The dispatcher's entry: the process-wide handler over the process's
    // manager, made by the first request.
    static void OnDispatch(const JSONRPCRequest& request, HandlerCallback out);
    static FileTransferHandler& getInstance();

    explicit FileTransferHandler(FileTransferManager& manager);

    void DoWork(const JSONRPCRequest& request, HandlerCallback& out);

    // {"filePath", "isDownloaded"} to the pending request.
    void onDownloadCompleted(bool downloaded, const std::string& filePath) override;
    // {"filePath": the server's answer, "isUploaded"} to the pending request.
    void onUploadCompleted(bool uploaded, const std::string& text) override;

private:
    void RunTransfer(const JSONRPCRequest& request, HandlerCallback& out, const std::string& method);

    FileTransferManager& m_manager;
    PendingReplyGate m_pendingReply;
};
