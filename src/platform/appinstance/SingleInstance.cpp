#include "platform/appinstance/SingleInstance.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QLockFile>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QtGlobal>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace Platform {

namespace {

const QByteArray kAcknowledgement = QByteArrayLiteral("ok\n");
// A start that connects and then says nothing does not hold the socket.
constexpr int kSilentConnectionLimitMs = 5000;

}  // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& key)
    : m_folder(folder), m_serverName(folder + QStringLiteral("/.") + key)
{
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so a start that takes the lock next
    // finds no listener of ours.
    m_server.reset();
    m_lock.reset();
}

SingleInstance::ClaimResult SingleInstance::Claim()
{
    if (m_lock)
        return ClaimResult::Claimed;
    if (!QDir().mkpath(m_folder)) {
        qWarning("SingleInstance::Claim: the folder %s cannot be made", qPrintable(m_folder));
        return ClaimResult::FolderUnwritable;
    }
    auto lock = std::make_unique<QLockFile>(m_serverName + QStringLiteral(".lock"));
    // A live holder keeps its lock however long it runs; a dead one's lock is
    // taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return ClaimResult::HeldElsewhere;
        qWarning("SingleInstance::Claim: cannot write the lock file in %s", qPrintable(m_folder));
        return ClaimResult::FolderUnwritable;
    }
    m_lock = std::move(lock);
    return ClaimResult::Claimed;
}

bool SingleInstance::Listen(ActivationHandler handler)
{
    if (!m_lock) {
        qWarning("SingleInstance::Listen: the instance key is not held");
        return false;
    }
    m_handler = std::move(handler);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Left by an instance that died: only the lock's holder gets here.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        qWarning("SingleInstance::Listen: %s", qPrintable(m_server->errorString()));
        m_server.reset();
        return false;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, [this] { OnConnection(); });
    return true;
}

void SingleInstance::OnConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { ReadActivation(socket); });
        QTimer::singleShot(kSilentConnectionLimitMs, socket, [socket] { socket->abort(); });
        ReadActivation(socket);
    }
}

void SingleInstance::ReadActivation(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaximumActivationLineLength) {
            qWarning("SingleInstance::ReadActivation: activation dropped: line too long");
            socket->abort();
        }
        return;
    }
    QByteArray line = socket->readLine(kMaximumActivationLineLength + 2);
    if (!line.endsWith('\n')) {
        qWarning("SingleInstance::ReadActivation: activation dropped: line too long");
        socket->abort();
        return;
    }
    line.chop(1);
    const std::optional<Activation> activation = ParseActivationLine(line);
    QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
    if (!activation) {
        socket->abort();
        return;
    }
    socket->write(kAcknowledgement);
    socket->disconnectFromServer();
    if (m_handler)
        m_handler(*activation);
}

bool SingleInstance::Redirect(const Activation& activation, std::chrono::milliseconds limit) const
{
    const QDeadlineTimer deadline(limit);
    QLocalSocket socket;
    // The holder of the lock may not listen yet: it started a moment ago.
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    socket.write(FormatActivationLine(activation));
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
            socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        answer += socket.readAll();
    }
    return answer.startsWith(kAcknowledgement);
}

}  // namespace Platform
