#pragma once

#include "platform/appinstance/ActivationMessage.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace Platform {

// The per-user folder of the instance's socket and lock: $KELVANE_HOME/run
// when KELVANE_HOME is set (so runs with their own home never meet), else the
// user's runtime folder. Made, owner-only, when missing.
QString InstanceRuntimeFolder();

// Makes the program run once per user. The first start holds a lock file and
// listens on a user-only local socket beside it; a later start finds the lock
// taken and hands its activation to the first as one line. Only the lock's
// holder listens or removes a socket left by a program that died, so two
// starts at once, or a stale socket, never give two listeners or none.
class SingleInstance {
public:
    using ActivationHandler = std::function<void(const Activation&)>;

    static constexpr std::chrono::milliseconds kRedirectLimit{5000};

    explicit SingleInstance(const QString& key = QStringLiteral("Kelvane"));
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // "<runtime folder>/<key>": the socket's full path.
    QString ServerName() const { return m_serverName; }

    // True when this process now holds the key: it is the first instance.
    // Needs no application object.
    bool Claim();

    // First instance, on a thread with an event loop: listens for later
    // starts and hands each well-formed activation to the handler there.
    bool Listen(ActivationHandler handler);

    // A later start: sends the activation to the first instance and answers
    // whether it acknowledged it within the limit. Needs no event loop.
    bool Redirect(const Activation& activation, std::chrono::milliseconds limit = kRedirectLimit) const;

private:
    void OnConnection();
    void ReadActivation(QLocalSocket* socket);

    const QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    ActivationHandler m_handler;
};

}  // namespace Platform
