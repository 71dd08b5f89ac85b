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

// Makes the program run once per data folder: two programs on one data
// folder would share, and clear, one staging tree, whichever session (a
// desktop, an ssh login) started them. The first start holds a lock file in
// that folder and listens on a user-only local socket beside it; a later
// start finds the lock taken and hands its activation to the first as one
// line. Only the lock's holder listens or removes a socket left by a program
// that died, so two starts at once, or a stale socket, never give two
// listeners or none. Nothing is written outside the folder.
class SingleInstance {
public:
    using ActivationHandler = std::function<void(const Activation&)>;

    enum class ClaimResult {
        // This process holds the key: it is the first instance.
        Claimed,
        // Another process holds it.
        HeldElsewhere,
        // The folder cannot be made or written: no instance can be kept.
        FolderUnwritable,
    };

    static constexpr std::chrono::milliseconds kRedirectLimit{5000};

    explicit SingleInstance(const QString& folder, const QString& key = QStringLiteral("Kelvane"));
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The folder the instance is kept in.
    const QString& Folder() const { return m_folder; }
    // "<folder>/.<key>": the socket's full path, hidden from folder listings.
    QString ServerName() const { return m_serverName; }

    // Makes the folder when missing and takes the key. Needs no application
    // object.
    ClaimResult Claim();

    // First instance, on a thread with an event loop: listens for later
    // starts and hands each well-formed activation to the handler there.
    bool Listen(ActivationHandler handler);

    // A later start: sends the activation to the first instance and answers
    // whether it acknowledged it within the limit. Needs no event loop.
    bool Redirect(const Activation& activation, std::chrono::milliseconds limit = kRedirectLimit) const;

private:
    void OnConnection();
    void ReadActivation(QLocalSocket* socket);

    const QString m_folder;
    const QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    ActivationHandler m_handler;
};

}  // namespace Platform
