#include "app/bridge/transfers/FileTransferAdapter.h"

#include "app/bridge/files/FileAdapter.h"
#include "app/bridge/transfers/TransferAddress.h"
#include "app/bridge/transfers/UploadFileBody.h"

#include <QtCore/QEventLoop>
#include <QtCore/QSaveFile>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QtGlobal>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>
#include <optional>

namespace {

constexpr const char* kDownloadAgent = "WinHTTP Example/1.0";
constexpr const char* kUploadAgent = "Kelvane File Upload/1.0";
constexpr int kHttpOk = 200;

QUrl TransferUrl(const TransferAddress& address)
{
    QUrl url;
    url.setScheme(address.secure ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QString::fromStdString(address.host), QUrl::StrictMode);
    if (address.port != 0)
        url.setPort(address.port);
    const QString path = QString::fromStdString(address.path);
    const int query = path.indexOf(QLatin1Char('?'));
    url.setPath(query < 0 ? path : path.left(query), QUrl::TolerantMode);
    if (query >= 0)
        url.setQuery(path.mid(query + 1), QUrl::TolerantMode);
    return url;
}

int HttpStatus(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The announced length; 0 when absent or unusable, so that no division is
// made by it.
qint64 AnnouncedLength(const QNetworkReply& reply)
{
    bool number = false;
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&number);
    return number && length > 0 ? length : 0;
}

// Runs the calling thread's events until the reply has finished. Not a
// nested QEventLoop: one returns at once, leaving the transfer unrun, on a
// thread whose own loop has been asked to quit meanwhile.
void WaitForReply(QNetworkReply& reply)
{
    // Made first, since it gives a thread without events of its own some.
    QEventLoop events;
    while (!reply.isFinished())
        events.processEvents(QEventLoop::WaitForMoreEvents);
}

// The answer text as the page can take it: up to a first zero byte, bytes
// that are not UTF-8 replaced.
std::string AnswerText(const QByteArray& body)
{
    const int zero = body.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? body : body.left(zero)).toStdString();
}

}  // namespace

FileTransferAdapter& FileTransferAdapter::Instance()
{
    static FileTransferAdapter* const adapter = new FileTransferAdapter();
    return *adapter;
}

bool FileTransferAdapter::downloadFile(const std::string& url, const std::string& filePath)
{
    m_progress = 0.0;
    createDirectoryForFilePath(filePath);
    qInfo("downloading file: %s", url.c_str());
    const bool downloaded = Download(url, filePath);
    if (FileTransferAdapterDelegate* delegate = m_delegate.load())
        delegate->onDownloadCompleted(downloaded, filePath);
    return downloaded;
}

bool FileTransferAdapter::Download(const std::string& url, const std::string& filePath)
{
    const std::optional<TransferAddress> address = SplitDownloadUrl(url);
    const QUrl target = address ? TransferUrl(*address) : QUrl();
    if (!target.isValid() || target.host().isEmpty()) {
        qWarning("FileTransferAdapter::downloadFile: not an address: %s", url.c_str());
        return false;
    }
    QSaveFile file(QString::fromStdString(filePath));
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("FileTransferAdapter error opening to file %s", filePath.c_str());
        return false;
    }
    QNetworkAccessManager network;
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kDownloadAgent));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_stallLimitMs.load());
    const std::unique_ptr<QNetworkReply> reply(network.get(request));
    qint64 received = 0;
    bool writeFailed = false;
    // Only the body of the answer asked for goes to the file: a redirect's
    // or an error page's never does.
    auto consume = [&] {
        const QByteArray bytes = reply->isOpen() ? reply->readAll() : QByteArray();
        if (bytes.isEmpty() || writeFailed || HttpStatus(*reply) != kHttpOk)
            return;
        if (file.write(bytes) != bytes.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        received += bytes.size();
        if (const qint64 total = AnnouncedLength(*reply); total > 0)
            m_progress = static_cast<double>(received) / static_cast<double>(total);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, consume);
    WaitForReply(*reply);
    consume();

    const int status = HttpStatus(*reply);
    const qint64 total = AnnouncedLength(*reply);
    const bool whole = total == 0 || received == total;
    if (reply->error() != QNetworkReply::NoError || status != kHttpOk || !whole || writeFailed) {
        qWarning("FileTransferAdapter::downloadFile: failed with status %d, error %d, %lld of %lld bytes", status,
                 static_cast<int>(reply->error()), static_cast<long long>(received), static_cast<long long>(total));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qWarning("FileTransferAdapter error opening to file %s", filePath.c_str());
        return false;
    }
    m_progress = 1.0;
    return true;
}

bool FileTransferAdapter::uploadFile(const std::string& filePath, const std::string& destinationUrl, bool secure)
{
    std::string answer;
    const bool uploaded = Upload(filePath, destinationUrl, secure, answer);
    if (FileTransferAdapterDelegate* delegate = m_delegate.load())
        delegate->onUploadCompleted(uploaded, uploaded ? answer : std::string());
    return true;
}

bool FileTransferAdapter::Upload(const std::string& filePath, const std::string& destinationUrl, bool secure,
                                 std::string& answer)
{
    const std::optional<TransferAddress> address =
        destinationUrl.empty() ? CloudStoreAddress() : SplitUploadDestination(destinationUrl, secure);
    if (!address) {
        if (destinationUrl.empty())
            qWarning("FileTransferAdapter::uploadFile: no cloud store is set");
        else
            qWarning("FileTransferAdapter::uploadFile: not an address: %s", destinationUrl.c_str());
        return false;
    }
    const QUrl target = TransferUrl(*address);
    if (!target.isValid() || filePath.size() > MaximumUploadFilePathBytes ||
        address->path.size() > MaximumUploadRequestPathBytes) {
        qWarning("FileTransferAdapter::uploadFile: the file path or the destination is too long or malformed");
        return false;
    }
    UploadFileBody body(QString::fromStdString(filePath));
    if (!body.OpenFile()) {
        qWarning("can not open file:%s", filePath.c_str());
        return false;
    }
    if (body.size() > INT32_MAX) {
        qWarning("FileTransferAdapter::uploadFile: %s is 2 GiB or larger", filePath.c_str());
        return false;
    }
    QNetworkAccessManager network;
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUploadAgent));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setTransferTimeout(m_stallLimitMs.load());
    const std::unique_ptr<QNetworkReply> reply(network.post(request, &body));
    QByteArray received;
    bool tooLong = false;
    auto consume = [&] {
        if (reply->isOpen())
            received += reply->readAll();
        if (received.size() > MaximumAnswerBytes && !tooLong) {
            tooLong = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, consume);
    WaitForReply(*reply);
    consume();
    // The cloud store's path holds its key: the log names no address.
    const int status = HttpStatus(*reply);
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 || tooLong) {
        qWarning("FileTransferAdapter::uploadFile: failed with status %d, error %d%s", status,
                 static_cast<int>(reply->error()), tooLong ? ", the answer is too long" : "");
        return false;
    }
    answer = AnswerText(received);
    return true;
}
