#include "updates/application/HttpsUpdateDownloader.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDebug>
#include <QtCore/QObject>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

namespace {
constexpr int StalledTransferMs = 30000;
}  // namespace

// One download at a time over a network manager of the owner's thread.
class HttpsUpdateDownloader::Transfer final : public QObject {
public:
    Transfer(HttpsUpdateDownloader& owner, const QList<QByteArray>& extraTrusted) : m_owner(owner)
    {
        m_tls = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> authorities = m_tls.caCertificates();
        for (const QByteArray& pem : extraTrusted)
            authorities += QSslCertificate::fromData(pem, QSsl::Pem);
        m_tls.setCaCertificates(authorities);
        m_tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    }

    void Start(const QUrl& source, const QString& localPath, qint64 maxBytes)
    {
        // The download this one replaces ends without a word: its completion
        // would reach whoever waits for this one.
        Drop();
        ++m_generation;
        QUrl secure = source;
        if (secure.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
            secure.setScheme(QStringLiteral("https"));
        if (secure.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || !secure.isValid()) {
            qWarning().noquote() << "HttpsUpdateDownloader::Download: refused address" << source.toDisplayString();
            FinishLater(false);
            return;
        }
        m_file = std::make_unique<QSaveFile>(localPath);
        if (!m_file->open(QIODevice::WriteOnly)) {
            qWarning().noquote() << "HttpsUpdateDownloader::Download: cannot write" << localPath;
            m_file.reset();
            FinishLater(false);
            return;
        }
        m_hash.reset();
        m_received = 0;
        m_maxBytes = maxBytes;
        m_failed = false;
        QNetworkRequest request(secure);
        request.setSslConfiguration(m_tls);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // A server that stops sending ends the download instead of holding it.
        request.setTransferTimeout(StalledTransferMs);
        m_reply = m_network.get(request);
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { Consume(*m_reply); });
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            m_owner.Progress.Raise(DownloadProgressEventArgs(received, total));
        });
        connect(m_reply, &QNetworkReply::finished, this, &Transfer::Finished);
    }

    void Abort()
    {
        if (!m_reply)
            return;
        m_failed = true;
        m_reply->abort();
    }

private:
    void Drop()
    {
        if (!m_reply)
            return;
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
        if (m_file)
            m_file->cancelWriting();
        m_file.reset();
    }

    // Writes and hashes what arrived; more than the limit, or a failed
    // write, ends the download as failed.
    void Consume(QNetworkReply& reply)
    {
        if (m_failed)
            return;
        const QByteArray bytes = reply.readAll();
        m_received += bytes.size();
        if (m_received > m_maxBytes) {
            qWarning() << "HttpsUpdateDownloader: download larger than" << m_maxBytes << "bytes";
            m_failed = true;
            reply.abort();
            return;
        }
        m_hash.addData(bytes);
        if (m_file->write(bytes) != bytes.size()) {
            m_failed = true;
            reply.abort();
        }
    }

    void Finished()
    {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError)
            Consume(*reply);
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        const bool whole = !declared.isValid() || declared.toLongLong() == m_received;
        const bool success = !m_failed && reply->error() == QNetworkReply::NoError && whole && m_file->commit();
        if (!success) {
            if (reply->error() != QNetworkReply::NoError)
                qWarning().noquote() << "HttpsUpdateDownloader: download failed:" << reply->errorString();
            else if (!whole)
                qWarning() << "HttpsUpdateDownloader: download ended after" << m_received << "bytes";
            m_file->cancelWriting();
        }
        m_file.reset();
        const QString md5 = success ? QString::fromLatin1(m_hash.result().toHex()) : QString();
        m_owner.Complete.Raise(DownloadCompleteEventArgs(success, md5));
    }

    // Completion always arrives from the event loop, as a real one does.
    void FinishLater(bool success)
    {
        const quint64 generation = m_generation;
        QTimer::singleShot(0, this, [this, success, generation] {
            if (generation == m_generation)
                m_owner.Complete.Raise(DownloadCompleteEventArgs(success, {}));
        });
    }

    HttpsUpdateDownloader& m_owner;
    QNetworkAccessManager m_network;
    QSslConfiguration m_tls;
    QNetworkReply* m_reply = nullptr;
    std::unique_ptr<QSaveFile> m_file;
    QCryptographicHash m_hash{QCryptographicHash::Md5};
    qint64 m_received = 0;
    qint64 m_maxBytes = NoSizeLimit;
    bool m_failed = false;
    // Counts the starts: a completion put off to the loop belongs to one.
    quint64 m_generation = 0;
};

HttpsUpdateDownloader::HttpsUpdateDownloader(const QList<QByteArray>& extraTrustedCertificates)
    : m_transfer(std::make_unique<Transfer>(*this, extraTrustedCertificates))
{
}

HttpsUpdateDownloader::~HttpsUpdateDownloader() = default;

void HttpsUpdateDownloader::Download(const QUrl& source, const QString& localPath, qint64 maxBytes)
{
    m_transfer->Start(source, localPath, maxBytes);
}

void HttpsUpdateDownloader::Cancel()
{
    m_transfer->Abort();
}
