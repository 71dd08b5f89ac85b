#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <QtCore/QVariant>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

namespace Platform {

// Pairs a classic Bluetooth device through BlueZ over D-Bus, giving it a
// PIN: a PIN agent (BlueZPinAgent) is exported and registered with
// org.bluez.AgentManager1, org.bluez.Device1.Pair is called and the agent
// answers the device's RequestPinCode; the agent is unregistered after.
// Runs a local event loop while it waits, so call it on a Qt thread.
class BlueZPairing {
public:
    // The system bus for the machine's BlueZ; a test passes its own bus.
    explicit BlueZPairing(QDBusConnection bus, QString adapter = QStringLiteral("hci0"));

    // BlueZ's object path of the device on the adapter:
    // "/org/bluez/hci0/dev_00_11_22_33_44_55".
    QString DevicePath(quint64 address) const;

    // 0 when paired (or already paired); EACCES when the device or BlueZ
    // refused (a wrong PIN among them), ETIMEDOUT when no answer came within
    // the time, EHOSTDOWN without BlueZ on the bus, EIO otherwise.
    int Pair(quint64 address, const QString& pin, int timeoutMs);

private:
    QDBusMessage CallAgentManager(const QString& method, const QVariantList& arguments);

    QDBusConnection m_bus;
    QString m_adapter;
};

}  // namespace Platform
