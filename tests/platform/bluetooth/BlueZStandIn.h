#pragma once

#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>

#include <atomic>
#include <memory>
#include <mutex>

namespace BlueZTest {

// A private message bus: a dbus-daemon of its own, started for the test
// and ended with it.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    bool IsRunning() const { return !m_address.isEmpty(); }
    const QString& Address() const { return m_address; }
    // A new connection of this process to the bus.
    QDBusConnection Connect(const QString& name) const;

private:
    QProcess m_daemon;
    QString m_address;
};

class StandInAgentManager;

// BlueZ as a pairing client sees it, on a thread of its own: it owns the
// name org.bluez, takes agents at /org/bluez (AgentManager1) and has one
// device whose Device1.Pair asks the registered agent for the PIN and
// pairs when it is the device's.
class BlueZStandIn {
public:
    BlueZStandIn(const QString& busAddress, const QString& devicePath, const QString& devicePin);
    ~BlueZStandIn();

    bool IsServing() const { return m_serving; }
    int PinRequests() const { return m_pinRequests; }
    bool Paired() const { return m_paired; }
    // Agents registered and not yet unregistered.
    int RegisteredAgents() const { return m_registeredAgents; }
    // The capability the last agent registered with.
    QString Capability() const;
    // The agent is asked for no PIN: Pair fails as a device would that
    // drops the request, after the bus's time-out.
    std::atomic<bool> silent{false};
    // The device is paired already: Pair answers AlreadyExists.
    std::atomic<bool> alreadyPaired{false};

private:
    friend class StandInAgentManager;
    friend class StandInDevice;
    class Services;

    QThread m_thread;
    Services* m_services = nullptr;
    std::atomic<bool> m_serving{false};
    std::atomic<int> m_pinRequests{0};
    std::atomic<bool> m_paired{false};
    std::atomic<int> m_registeredAgents{0};
    mutable std::mutex m_mutex;
    QString m_agentOwner;
    QString m_agentPath;
    QString m_capability;
};

class StandInAgentManager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.AgentManager1")

public:
    explicit StandInAgentManager(BlueZStandIn& owner) : m_owner(owner) {}

public Q_SLOTS:
    void RegisterAgent(const QDBusObjectPath& agent, const QString& capability);
    void UnregisterAgent(const QDBusObjectPath& agent);

private:
    BlueZStandIn& m_owner;
};

class StandInDevice final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Device1")

public:
    StandInDevice(BlueZStandIn& owner, QDBusConnection bus, QString path, QString pin);

public Q_SLOTS:
    void Pair();

private:
    BlueZStandIn& m_owner;
    QDBusConnection m_bus;
    QString m_path;
    QString m_pin;
};

}  // namespace BlueZTest
