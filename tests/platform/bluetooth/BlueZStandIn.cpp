#include "platform/bluetooth/BlueZStandIn.h"

#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

namespace BlueZTest {

PrivateBus::PrivateBus()
{
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    // With --nofork the daemon stays our child process, so the destructor can end it. The address
    // goes to descriptor 1, standard output, where it is read below.
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // Keeps the daemon's error output out of the line that is read as the address.
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start();
    if (!m_daemon.waitForStarted())
        return;
    // The daemon prints its address once it listens.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    // The line ends with a newline, which must not become part of the address. If nothing was
    // printed the address stays empty.
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

// Asks the daemon to end and kills it if it has not done so within ten seconds. The last wait
// collects the process after a kill and has nothing left to do otherwise.
PrivateBus::~PrivateBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

// The connection stays registered in Qt under this name until the caller disconnects it by the
// same name.
QDBusConnection PrivateBus::Connect(const QString& name) const
{
    return QDBusConnection::connectToBus(m_address, name);
}

// The stand-in's objects and connection, made and ended on its thread.
class BlueZStandIn::Services final : public QObject {
public:
    Services(BlueZStandIn& owner, QString busAddress, QString devicePath, QString devicePin)
        : m_owner(owner),
          m_busAddress(std::move(busAddress)),
          m_devicePath(std::move(devicePath)),
          m_devicePin(std::move(devicePin))
    {
    }

    void Start()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("bluez-stand-in"));
        m_manager = std::make_unique<StandInAgentManager>(m_owner);
        m_device = std::make_unique<StandInDevice>(m_owner, bus, m_devicePath, m_devicePin);
        // The steps stop at the first that fails, so m_serving is true only when the connection,
        // the name and both objects are in place.
        m_owner.m_serving = bus.isConnected() && bus.registerService(QStringLiteral("org.bluez")) &&
                            bus.registerObject(QStringLiteral("/org/bluez"), m_manager.get(),
                                               QDBusConnection::ExportAllSlots) &&
                            bus.registerObject(m_devicePath, m_device.get(), QDBusConnection::ExportAllSlots);
    }
    // Disconnects first, so no further call can arrive for the objects that are then deleted.
    void Stop()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("bluez-stand-in"));
        m_device.reset();
        m_manager.reset();
    }

private:
    BlueZStandIn& m_owner;
    QString m_busAddress;
    QString m_devicePath;
    QString m_devicePin;
    std::unique_ptr<StandInAgentManager> m_manager;
    std::unique_ptr<StandInDevice> m_device;
};

BlueZStandIn::BlueZStandIn(const QString& busAddress, const QString& devicePath, const QString& devicePin)
{
    // Made without a parent, because Qt does not move an object that has one to another thread.
    m_services = new Services(*this, busAddress, devicePath, devicePin);
    m_services->moveToThread(&m_thread);
    m_thread.start();
    // Waits until Start has run on the other thread, so the outcome is settled when the
    // constructor returns.
    QMetaObject::invokeMethod(m_services, [this] { m_services->Start(); }, Qt::BlockingQueuedConnection);
}

BlueZStandIn::~BlueZStandIn()
{
    // The services are taken down on their own thread while its event loop still runs. The object
    // itself is deleted once the thread has ended and can no longer use it.
    QMetaObject::invokeMethod(m_services, [this] { m_services->Stop(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_services;
}

QString BlueZStandIn::Capability() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_capability;
}

void StandInAgentManager::RegisterAgent(const QDBusObjectPath& agent, const QString& capability)
{
    // Held for the whole call, so the check and the change of the agent's details are one step to
    // other threads. A second agent from the same client gets an error and the count stays at 1.
    std::lock_guard<std::mutex> lock(m_owner.m_mutex);
    // BlueZ keeps one agent per client.
    if (m_owner.m_registeredAgents > 0 && message().service() == m_owner.m_agentOwner) {
        sendErrorReply(QStringLiteral("org.bluez.Error.AlreadyExists"), QStringLiteral("Already Exists"));
        return;
    }
    m_owner.m_agentOwner = message().service();
    m_owner.m_agentPath = agent.path();
    m_owner.m_capability = capability;
    ++m_owner.m_registeredAgents;
}

void StandInAgentManager::UnregisterAgent(const QDBusObjectPath& agent)
{
    std::lock_guard<std::mutex> lock(m_owner.m_mutex);
    // Both the path and the calling client must match what was registered; otherwise the record
    // stays as it is.
    if (agent.path() != m_owner.m_agentPath || message().service() != m_owner.m_agentOwner) {
        sendErrorReply(QStringLiteral("org.bluez.Error.DoesNotExist"), QStringLiteral("no such agent"));
        return;
    }
    m_owner.m_agentOwner.clear();
    m_owner.m_agentPath.clear();
    --m_owner.m_registeredAgents;
}

StandInDevice::StandInDevice(BlueZStandIn& owner, QDBusConnection bus, QString path, QString pin)
    : m_owner(owner), m_bus(std::move(bus)), m_path(std::move(path)), m_pin(std::move(pin))
{
}

void StandInDevice::Pair()
{
    if (m_owner.silent) {
        // Tells Qt not to reply when the slot returns. No reply is ever sent on this path, so the
        // caller waits until its own limit.
        setDelayedReply(true);
        return;
    }
    if (m_owner.alreadyPaired) {
        sendErrorReply(QStringLiteral("org.bluez.Error.AlreadyExists"), QStringLiteral("Already Exists"));
        return;
    }
    QString agentOwner;
    QString agentPath;
    {
        // Copies the details and lets go of the lock before the agent is asked.
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        agentOwner = m_owner.m_agentOwner;
        agentPath = m_owner.m_agentPath;
    }
    if (agentPath.isEmpty()) {
        sendErrorReply(QStringLiteral("org.bluez.Error.AuthenticationFailed"), QStringLiteral("no agent"));
        return;
    }
    // The reply to Pair has to wait for the agent's answer, so it is sent by hand later.
    setDelayedReply(true);
    // message() is valid only while the slot runs, so the lambda keeps a copy to build the reply
    // from.
    const QDBusMessage request = message();
    QDBusMessage ask = QDBusMessage::createMethodCall(agentOwner, agentPath, QStringLiteral("org.bluez.Agent1"),
                                                      QStringLiteral("RequestPinCode"));
    ask << QVariant::fromValue(QDBusObjectPath(m_path));
    ++m_owner.m_pinRequests;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    // Runs on this object's thread when the agent has answered or the call has failed. An error
    // and a wrong PIN, such as 1234 for 8096, both end as AuthenticationFailed.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<QString> pin = *done;
        // The watcher is still sending its signal, so it is deleted later and not here.
        done->deleteLater();
        if (!pin.isError() && pin.value() == m_pin) {
            m_owner.m_paired = true;
            m_bus.send(request.createReply());
        } else {
            m_bus.send(request.createErrorReply(QStringLiteral("org.bluez.Error.AuthenticationFailed"),
                                                QStringLiteral("wrong PIN")));
        }
    });
}

}  // namespace BlueZTest
