/*
 * Pairs one device through BlueZ while answering BlueZ's questions on the same connection. Pair
 * exports a BlueZPinAgent, registers it with the agent manager, then calls the device's Pair
 * method without blocking; while the local event loop runs, BlueZ can call back for the PIN. The
 * reply, or the lack of one, becomes an errno-style code. The agent lives on Pair's stack, so
 * every way out after the export has to take it off the bus first.
 */
#include "platform/bluetooth/classic/BlueZPairing.h"

#include "platform/bluetooth/classic/BlueZPinAgent.h"
#include "platform/bluetooth/classic/ClassicRadio.h"

#include <QtCore/QDebug>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusReply>

#include <cerrno>

namespace Platform {

namespace {

const QString BlueZService = QStringLiteral("org.bluez");
const QString AgentManagerPath = QStringLiteral("/org/bluez");
const QString AgentManagerInterface = QStringLiteral("org.bluez.AgentManager1");
const QString DeviceInterface = QStringLiteral("org.bluez.Device1");
// The agent can only be told a PIN: it has no display and no keyboard.
const QString AgentCapability = QStringLiteral("KeyboardOnly");

// The error of a call to BlueZ as the header's codes. Only Pair's
// AlreadyExists means success (the device is paired already), so the caller
// of Pair tells that apart: from RegisterAgent it means no agent of ours is
// there to give the PIN.
int ErrorCodeOf(const QDBusError& error)
{
    const QString name = error.name();
    if (name == QLatin1String("org.bluez.Error.AuthenticationFailed") ||
        name == QLatin1String("org.bluez.Error.AuthenticationRejected") ||
        name == QLatin1String("org.bluez.Error.AuthenticationCanceled") ||
        name == QLatin1String("org.bluez.Error.Rejected"))
        return EACCES;
    // A missing reply shows in the error's type, BlueZ's own time-out only in its name, so both
    // are looked at.
    if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout ||
        name == QLatin1String("org.bluez.Error.AuthenticationTimeout"))
        return ETIMEDOUT;
    if (error.type() == QDBusError::ServiceUnknown)
        return EHOSTDOWN;
    // All other errors end here, AlreadyExists from RegisterAgent among them.
    return EIO;
}

}  // namespace

BlueZPairing::BlueZPairing(QDBusConnection bus, QString adapter) : m_bus(std::move(bus)), m_adapter(std::move(adapter))
{
}

QString BlueZPairing::DevicePath(quint64 address) const
{
    QString path = QStringLiteral("/org/bluez/%1/dev").arg(m_adapter);
    // Most significant byte first, each as two upper-case hex digits: for 0x00112233440A, shift 40
    // appends _00 and shift 0 appends _0A. Only the appended piece is upper-cased, so the
    // adapter's name keeps its case.
    for (int shift = 40; shift >= 0; shift -= 8)
        path += QStringLiteral("_%1").arg(uint((address >> shift) & 0xFF), 2, 16, QLatin1Char('0')).toUpper();
    return path;
}

// Blocks without handling events until the reply is there. A failure comes back as an error
// message, which the caller has to inspect.
QDBusMessage BlueZPairing::CallAgentManager(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(BlueZService, AgentManagerPath, AgentManagerInterface, method);
    call.setArguments(arguments);
    return m_bus.call(call);
}

int BlueZPairing::Pair(quint64 address, const QString& pin, int timeoutMs)
{
    if (!m_bus.isConnected()) {
        qDebug("BlueZPairing::Pair: no bus to reach BlueZ on");
        return EHOSTDOWN;
    }
    const QString devicePath = DevicePath(address);
    BlueZPinAgent agent(devicePath, pin);
    // The object path is the same for every pairing, so on one connection a second Pair started
    // while another is running fails here with EIO.
    if (!m_bus.registerObject(BlueZPinAgent::ObjectPath, &agent, QDBusConnection::ExportAllSlots)) {
        qDebug("BlueZPairing::Pair: the PIN agent could not be exported");
        return EIO;
    }
    const QDBusReply<void> registered =
        CallAgentManager(QStringLiteral("RegisterAgent"),
                         {QVariant::fromValue(QDBusObjectPath(BlueZPinAgent::ObjectPath)), AgentCapability});
    if (!registered.isValid()) {
        qDebug().noquote() << QStringLiteral("BlueZPairing::Pair: RegisterAgent failed: %1")
                                  .arg(registered.error().message());
        m_bus.unregisterObject(BlueZPinAgent::ObjectPath);
        return ErrorCodeOf(registered.error());
    }
    qDebug().noquote() << QStringLiteral("BlueZPairing::Pair: pairing %1 with PIN %2").arg(devicePath, MaskedPin(pin));

    QDBusMessage pair = QDBusMessage::createMethodCall(BlueZService, devicePath, DeviceInterface, QStringLiteral("Pair"));
    // Asynchronous because BlueZ asks the agent for the PIN before it answers this call, and the
    // agent's slots run from this thread's event loop; a blocking call would hold both up.
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(pair, timeoutMs));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // The bus times the call out; the loop's own limit only guards a bus
    // that never answers at all.
    QTimer::singleShot(timeoutMs + 1000, &loop, &QEventLoop::quit);
    if (!watcher.isFinished())
        loop.exec();
    // Stands when the loop's own limit ended the wait: with a timeoutMs of 60000 that is after
    // 61000 ms.
    int result = ETIMEDOUT;
    if (watcher.isFinished()) {
        const QDBusPendingReply<> reply = watcher;
        const bool alreadyPaired =
            reply.isError() && reply.error().name() == QLatin1String("org.bluez.Error.AlreadyExists");
        result = reply.isError() && !alreadyPaired ? ErrorCodeOf(reply.error()) : 0;
        if (reply.isError())
            qDebug().noquote() << QStringLiteral("BlueZPairing::Pair: %1: %2")
                                      .arg(reply.error().name(), reply.error().message());
    }
    // Reached on success and failure alike. BlueZ is told to drop the agent before its object
    // leaves the bus; the reply is ignored, as the result is already settled.
    CallAgentManager(QStringLiteral("UnregisterAgent"), {QVariant::fromValue(QDBusObjectPath(BlueZPinAgent::ObjectPath))});
    m_bus.unregisterObject(BlueZPinAgent::ObjectPath);
    return result;
}

}  // namespace Platform
