/*
 * Answers HTTP requests on a listening port from a table of prepared bodies, over TLS when a
 * certificate was given and in the clear otherwise. Each accepted connection gets its own socket,
 * whose readyRead leads to one answering routine shared by both kinds. That routine writes one
 * response and closes, and the disconnection deletes the socket. Listening has to start before an
 * address is built, because the port is read from the server.
 */
#include "updates/application/LoopbackHttpsServer.h"

#include "support/Fixtures.h"

#include <QtCore/QFile>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>

namespace UpdateTestSupport {

LoopbackHttpsServer::LoopbackHttpsServer(QByteArray certificatePem, QByteArray keyPem)
    : m_certificatePem(std::move(certificatePem)), m_keyPem(std::move(keyPem))
{
}

QString LoopbackHttpsServer::Url(const QString& path) const
{
    const QString scheme = m_certificatePem.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    // The path goes in last, so an escape in it such as "%2F" is not taken for a place marker by a
    // later arg().
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(serverPort()).arg(path);
}

void LoopbackHttpsServer::incomingConnection(qintptr descriptor)
{
    if (m_certificatePem.isEmpty()) {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(*socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        return;
    }
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(QSslCertificate(m_certificatePem, QSsl::Pem));
    socket->setPrivateKey(QSslKey(m_keyPem, QSsl::Rsa, QSsl::Pem));
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(socket, &QSslSocket::readyRead, socket, [this, socket] { Answer(*socket); });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // A client refusing the certificate ends the handshake with an error.
    connect(socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), socket,
            [socket](const QList<QSslError>&) { socket->ignoreSslErrors(); });
    // Certificate, key and verify mode have to be set before the handshake starts. After it,
    // readyRead delivers decrypted bytes, so Answer reads the same text as from a plain socket.
    socket->startServerEncryption();
}

void LoopbackHttpsServer::Answer(QTcpSocket& socket)
{
    // Peeking leaves the bytes buffered, so a request that arrives in pieces is seen whole at a
    // later readyRead. Fewer than four bytes, such as "GE", cannot be judged yet and wait for
    // more.
    const QByteArray request = socket.peek(64 * 1024);
    // Anything but a request (a TLS hello at a plain server) is refused at
    // once, as a web server does.
    if (!request.startsWith("GET ") && request.size() >= 4) {
        socket.write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket.disconnectFromHost();
        return;
    }
    if (!request.contains("\r\n\r\n"))
        return;
    socket.readAll();
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray path = requestLine.size() > 1 ? requestLine[1] : QByteArray();
    const auto found = m_responses.constFind(path);
    if (found == m_responses.constEnd()) {
        socket.write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket.disconnectFromHost();
        return;
    }
    const qint64 length = found->declaredLength < 0 ? found->body.size() : found->declaredLength;
    socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(length) + "\r\n\r\n");
    socket.write(found->body);
    // Bytes still waiting are written before the connection closes, so closing here does not cut
    // the body.
    socket.disconnectFromHost();
}

QByteArray ReadUpdateFixture(const QString& name)
{
    QFile file(TestSupport::FixturePath(QStringLiteral("updates/") + name));
    // A file that cannot be opened gives an empty array, just as an empty file does; as a
    // certificate, that would make a plain HTTP server.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace UpdateTestSupport
