#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

// Receives the outcome of each transfer, exactly once per transfer, before
// the transfer call returns.
class FileTransferAdapterDelegate {
public:
    virtual ~FileTransferAdapterDelegate() = default;
    // The flag and the local file path.
    virtual void onDownloadCompleted(bool downloaded, const std::string& filePath) = 0;
    // The flag and the server's answer text, empty on failure.
    virtual void onUploadCompleted(bool uploaded, const std::string& text) = 0;
};

// Downloads and uploads over HTTP(S) with Qt Network, synchronously on the
// calling thread (a network manager and an event loop of its own there).
// TLS checks the server's certificate. A transfer that receives nothing for
// the stall limit fails. The messages go to the log: standard output carries
// the page scripts of the headless host.
class FileTransferAdapter {
public:
    static constexpr std::chrono::milliseconds DefaultStallLimit{30000};
    static constexpr std::int64_t MaximumAnswerBytes = 16 * 1024 * 1024;
    static constexpr std::size_t MaximumUploadFilePathBytes = 2047;
    static constexpr std::size_t MaximumUploadRequestPathBytes = 1023;

    // The process's adapter, made on first use and never destroyed.
    static FileTransferAdapter& Instance();
    FileTransferAdapter() = default;

    void setDelegate(FileTransferAdapterDelegate* delegate) { m_delegate = delegate; }

    // GETs the URL (split by SplitDownloadUrl) into the file, making its
    // folders. The bytes go to a temporary file beside it that replaces the
    // file only when the server answered 200 with the whole announced
    // length; otherwise the file stays as it was. The progress starts at 0,
    // is received/announced after each read and stays after the end: 1 after
    // a complete download (also when no length was announced), the fraction
    // reached after a failed one. Answers and delivers the downloaded flag.
    bool downloadFile(const std::string& url, const std::string& filePath);

    // POSTs the file as "application/octet-stream", its body read at most
    // 100 bytes at a time, to the destination (split by
    // SplitUploadDestination), or, for an empty one, to the cloud store
    // (CloudStoreAddress; without its settings nothing is sent). Uploaded
    // on a 2xx answer, whose text (up to a first zero byte, at most
    // MaximumAnswerBytes) is delivered. Always answers true: the outcome goes
    // to the delegate.
    bool uploadFile(const std::string& filePath, const std::string& destinationUrl, bool secure);

    // The fraction of the current or last download; any thread may read it.
    double progress() const { return m_progress.load(); }

    // How long a transfer may receive nothing; tests shorten it.
    void setStallLimit(std::chrono::milliseconds limit) { m_stallLimitMs = static_cast<int>(limit.count()); }

private:
    bool Download(const std::string& url, const std::string& filePath);
    bool Upload(const std::string& filePath, const std::string& destinationUrl, bool secure, std::string& answer);

    std::atomic<double> m_progress{0.0};
    std::atomic<FileTransferAdapterDelegate*> m_delegate{nullptr};
    std::atomic<int> m_stallLimitMs{static_cast<int>(DefaultStallLimit.count())};
};
