/*
 * Serves prepared HTTP answers on the loopback address, with or without TLS, on the event loop of
 * the server's thread. A new connection becomes a socket whose bytes gather in m_pending until the
 * headers and the declared body are in; the request is then recorded and answered with what was
 * stored for its path. RunBesideEventLoop keeps that loop turning while a blocking client works on
 * another thread.
 */
#include "support/LoopbackHttpsServer.h"

#include "support/Fixtures.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>

#include <atomic>
#include <thread>

namespace TestSupport {

namespace {

// Whether the bytes so far can still become a request of this method.
bool CouldBeRequestOf(const QByteArray& bytes, const QByteArray& method)
{
    // Both directions count: "GE" may still grow into "GET ", and "GET /a" already has it. A first
    // byte such as 0x16 fits neither.
    return bytes.startsWith(method) || method.startsWith(bytes);
}

QByteArray StatusLine(int status)
{
    switch (status) {
    case 200:
        return "HTTP/1.1 200 OK";
    case 404:
        return "HTTP/1.1 404 Not Found";
    default:
        return "HTTP/1.1 " + QByteArray::number(status) + " Status";
    }
}

}  // namespace

LoopbackHttpsServer::LoopbackHttpsServer(QByteArray certificatePem, QByteArray keyPem)
    : m_certificatePem(std::move(certificatePem)), m_keyPem(std::move(keyPem))
{
}

QString LoopbackHttpsServer::Url(const QString& path) const
{
    const QString scheme = m_certificatePem.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    // The port is known only once the server listens. The path goes in last, so a "%2" inside it
    // is not taken for a place marker.
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(serverPort()).arg(path);
}

void LoopbackHttpsServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket* socket = nullptr;
    if (m_certificatePem.isEmpty()) {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    } else {
        auto* secure = new QSslSocket(this);
        secure->setSocketDescriptor(descriptor);
        secure->setLocalCertificate(QSslCertificate(m_certificatePem, QSsl::Pem));
        secure->setPrivateKey(QSslKey(m_keyPem, QSsl::Rsa, QSsl::Pem));
        secure->setPeerVerifyMode(QSslSocket::VerifyNone);
        // A client refusing the certificate ends the handshake with an error.
        connect(secure, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), secure,
                [secure](const QList<QSslError>&) { secure->ignoreSslErrors(); });
        // The certificate and key must be set before this call, which starts the server's side of
        // the handshake.
        secure->startServerEncryption();
        socket = secure;
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ReadRequest(*socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // The buffer is keyed by the socket's address, so it goes before the socket does; a later
        // socket at the same address would otherwise inherit its bytes. The socket is deleted
        // later because this runs inside its own signal.
        m_pending.remove(socket);
        socket->deleteLater();
    });
}

void LoopbackHttpsServer::ReadRequest(QTcpSocket& socket)
{
    // A request may arrive in several reads; the first one creates an empty buffer.
    QByteArray& bytes = m_pending[&socket];
    bytes += socket.readAll();
    // Anything but a request (a TLS hello at a plain server) is refused at
    // once, as a web server does.
    if (!CouldBeRequestOf(bytes, "GET ") && !CouldBeRequestOf(bytes, "POST ")) {
        socket.write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket.disconnectFromHost();
        return;
    }
    const int headerEnd = bytes.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    ReceivedRequest request;
    const QList<QByteArray> lines = bytes.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (int index = 1; index < lines.size(); ++index) {
        const int colon = lines[index].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[index].left(colon).trimmed().toLower(), lines[index].mid(colon + 1).trimmed());
    }
    const qint64 bodyLength = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the length of the blank-line marker. With headerEnd 50 and a Content-Length of 10,
    // the request is whole from 64 bytes on.
    if (bytes.size() - headerEnd - 4 < bodyLength)
        return;
    request.body = bytes.mid(headerEnd + 4, bodyLength);
    // This refers into m_pending, and Answer may close the socket and so remove the entry; it is
    // emptied first and not used afterwards.
    bytes.clear();
    m_received.append(request);
    Answer(socket, request.path);
}

void LoopbackHttpsServer::Answer(QTcpSocket& socket, const QByteArray& path)
{
    const auto found = m_responses.constFind(path);
    if (found == m_responses.constEnd()) {
        socket.write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket.disconnectFromHost();
        return;
    }
    const Response& response = *found;
    if (!response.raw.isEmpty()) {
        socket.write(response.raw);
        socket.disconnectFromHost();
        return;
    }
    QByteArray head = StatusLine(response.status) +
                      "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n" + response.extraHeaders;
    // lengthText wins when set, even if empty; then a declaredLength of 0 or more; then the body's
    // size. A 1000-byte body declared as 5000 announces 5000 and ends after 1000.
    const QByteArray length = response.lengthText.value_or(
        QByteArray::number(response.declaredLength < 0 ? response.body.size() : response.declaredLength));
    if (!length.isEmpty())
        head += "Content-Length: " + length + "\r\n";
    socket.write(head + "\r\n");
    // 0 stalls right after the headers. The socket is left open on purpose here.
    if (response.stallAfter >= 0) {
        socket.write(response.body.left(response.stallAfter));
        return;
    }
    socket.write(response.body);
    // Closes only after the bytes written above have gone out.
    socket.disconnectFromHost();
}

QByteArray ReadFixtureBytes(const QString& relative)
{
    QFile file(FixturePath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool RunBesideEventLoop(const std::function<void()>& work, int timeoutMs)
{
    std::atomic<bool> done{false};
    std::thread worker([&work, &done] {
        work();
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // The worker holds references to this function's locals, so the loop runs until it has
    // finished; the timeout affects only the result.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    return timer.elapsed() < timeoutMs;
}

}  // namespace TestSupport
