#pragma once

#include "updates/application/UpdateDownloader.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <memory>

// Downloads over HTTPS with the system's certificate checks: an http address
// is taken as https, any other scheme fails, and a redirect may not lower
// the security. The MD5 digest is taken while the file streams to disk. It
// works on the event loop of the thread that made it.
class HttpsUpdateDownloader final : public UpdateDownloader {
public:
    // Certificates (PEM) trusted besides the system's, for a private server.
    explicit HttpsUpdateDownloader(const QList<QByteArray>& extraTrustedCertificates = {});
    ~HttpsUpdateDownloader() override;

    void Download(const QUrl& source, const QString& localPath, qint64 maxBytes = NoSizeLimit) override;
    void Cancel() override;

private:
    class Transfer;
    std::unique_ptr<Transfer> m_transfer;
};
