// A web server's answer from outside: the bytes as the whole answer of the
// loopback server to a download and to an upload. Each transfer completes
// exactly once, the progress stays within [0, 1], and nothing but the
// download's own file is written.
#include "app/bridge/transfers/FileTransferAdapter.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "support/LoopbackHttpsServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>

#include <cstdlib>

namespace {

// Both callbacks feed one counter and ignore the outcome, so a failed transfer counts as a
// completion just like a successful one.
class CountingTransferDelegate final : public FileTransferAdapterDelegate {
public:
    void onDownloadCompleted(bool, const std::string&) override { ++completions; }
    void onUploadCompleted(bool, const std::string&) override { ++completions; }
    int completions = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    TestSupport::LoopbackHttpsServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    TestSupport::LoopbackHttpsServer::Response answer;
    answer.raw = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size));
    server.Serve("/answer", answer);

    QTemporaryDir folder;
    // The upload's source file stays outside this subfolder, so the listing at the end shows only
    // what the download left behind.
    const QString downloads = folder.path() + QStringLiteral("/downloads");
    const std::string target = QString(downloads + QStringLiteral("/lab.vrlab")).toStdString();
    const std::string upload = QString(folder.path() + QStringLiteral("/upload.bin")).toStdString();
    QFile body(QString::fromStdString(upload));
    if (!body.open(QIODevice::WriteOnly) || body.write(QByteArray(250, 'u')) != 250)
        std::abort();
    // Closing flushes the 250 buffered bytes to disk before the adapter opens the file by its
    // path.
    body.close();

    CountingTransferDelegate delegate;
    FileTransferAdapter adapter;
    adapter.setDelegate(&delegate);
    adapter.setStallLimit(std::chrono::milliseconds(500));
    bool downloaded = false;
    // The lambda writes to locals by reference, and the checks below read them without a lock, so
    // both transfers must be over when this call returns.
    TestSupport::RunBesideEventLoop([&] {
        downloaded = adapter.downloadFile(server.Url(QStringLiteral("/answer")).toStdString(), target);
        adapter.uploadFile(upload, "127.0.0.1:" + std::to_string(server.serverPort()) + "/answer", false);
    });
    // One download plus one upload makes 2, whether or not the answer was usable.
    if (delegate.completions != 2 || adapter.progress() < 0.0 || adapter.progress() > 1.0)
        std::abort();
    // Hidden and system entries are listed too, so a leftover partial file under a dot name is
    // also caught. A folder that was never created lists as empty, which fits a failed download.
    const QStringList written = QDir(downloads).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (written != (downloaded ? QStringList{QStringLiteral("lab.vrlab")} : QStringList()))
        std::abort();
    return 0;
}
