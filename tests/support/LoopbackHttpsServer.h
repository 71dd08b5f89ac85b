#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;

namespace TestSupport {

// A web server on 127.0.0.1 for the tests of downloads and uploads: TLS with
// the certificate and key given (PEM), or plain HTTP without them. Each path
// answers GET and POST alike with its response; an unknown path answers 404.
// Every request is recorded with its headers and body. It serves on the
// test's own event loop, so the client runs on another thread or on that
// loop.
class LoopbackHttpsServer final : public QTcpServer {
public:
    struct Response {
        QByteArray body = QByteArray();
        // -1: the body's length. Another value lets a test cut a download
        // short.
        qint64 declaredLength = -1;
        int status = 200;
        // Sent as the Content-Length value in place of declaredLength;
        // empty leaves the header out.
        std::optional<QByteArray> lengthText = std::nullopt;
        // Further header lines, each ended by "\r\n" ("Location: ...").
        QByteArray extraHeaders = QByteArray();
        // Sends this many bytes of the body, then nothing more while the
        // connection stays open; -1 sends it all.
        qint64 stallAfter = -1;
        // When not empty, the whole answer as sent (status line, headers
        // and body), in place of all of the above.
        QByteArray raw = QByteArray();
    };

    struct ReceivedRequest {
        QByteArray method;
        QByteArray path;
        // Names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    LoopbackHttpsServer(QByteArray certificatePem, QByteArray keyPem);
    // Plain HTTP.
    LoopbackHttpsServer() = default;

    void Serve(const QByteArray& path, Response response) { m_responses.insert(path, std::move(response)); }
    // "https://127.0.0.1:<port>" + path (http for a plain server).
    QString Url(const QString& path) const;
    // Every whole request so far, in arrival order.
    const QList<ReceivedRequest>& Received() const { return m_received; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void ReadRequest(QTcpSocket& socket);
    void Answer(QTcpSocket& socket, const QByteArray& path);

    QByteArray m_certificatePem;
    QByteArray m_keyPem;
    QMap<QByteArray, Response> m_responses;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<ReceivedRequest> m_received;
};

// The bytes of a file under tests/fixtures.
QByteArray ReadFixtureBytes(const QString& relative);

// Runs a client's work on a thread of its own while the calling thread's
// event loop runs and serves the loopback servers made there, and waits for
// the work to end however long it takes; false when it took longer than the
// time.
bool RunBesideEventLoop(const std::function<void()>& work, int timeoutMs = 10000);

}  // namespace TestSupport
