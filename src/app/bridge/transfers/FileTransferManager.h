#pragma once

#include "app/bridge/transfers/FileTransferAdapter.h"

#include <atomic>
#include <string>

// Receives the outcome of each transfer from the manager.
class FileTransferManagerDelegate {
public:
    virtual ~FileTransferManagerDelegate() = default;
    virtual void onDownloadCompleted(bool downloaded, const std::string& filePath) = 0;
    virtual void onUploadCompleted(bool uploaded, const std::string& text) = 0;
};

// The step between the transfer handler and the adapter: starts transfers
// with itself as the adapter's delegate and passes their outcome on to its
// own delegate unchanged.
class FileTransferManager final : public FileTransferAdapterDelegate {
public:
    // The process's manager over the process's adapter, made on first use.
    static FileTransferManager& Instance();
    explicit FileTransferManager(FileTransferAdapter& adapter);

    void setDelegate(FileTransferManagerDelegate* delegate) { m_delegate = delegate; }
    FileTransferAdapter& Adapter() { return m_adapter; }

    bool Download(const std::string& url, const std::string& filePath);
    bool uploadFile(const std::string& filePath, const std::string& destinationUrl, bool secure);

    void onDownloadCompleted(bool downloaded, const std::string& filePath) override;
    void onUploadCompleted(bool uploaded, const std::string& text) override;

    // The first IPv4 address of this computer's host name, dotted; the host
    // name itself when it does not resolve to one; "none" when there is no
    // host name.
    static std::string getIPAddress();

private:
    FileTransferAdapter& m_adapter;
    std::atomic<FileTransferManagerDelegate*> m_delegate{nullptr};
};
