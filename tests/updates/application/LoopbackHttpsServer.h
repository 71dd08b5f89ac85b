#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtNetwork/QTcpServer>

namespace UpdateTestSupport {

// A web server on 127.0.0.1 for the downloader's tests: TLS with the
// certificate and key given (PEM), or plain HTTP without them. Each path
// answers its body; a declared length other than the body's lets a test cut
// a download short. It serves on the test's own event loop.
class LoopbackHttpsServer final : public QTcpServer {
public:
    struct Response {
        QByteArray body;
        // -1: the body's length.
        qint64 declaredLength = -1;
    };

    LoopbackHttpsServer(QByteArray certificatePem, QByteArray keyPem);
    // Plain HTTP.
    LoopbackHttpsServer() = default;

    void Serve(const QByteArray& path, Response response) { m_responses.insert(path, std::move(response)); }
    // "https://127.0.0.1:<port>" + path (http for a plain server).
    QString Url(const QString& path) const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void Answer(QTcpSocket& socket);

    QByteArray m_certificatePem;
    QByteArray m_keyPem;
    QMap<QByteArray, Response> m_responses;
};

// A fixture file under tests/fixtures/updates.
QByteArray ReadUpdateFixture(const QString& name);

}  // namespace UpdateTestSupport
