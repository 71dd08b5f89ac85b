#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusObjectPath>

namespace Platform {

// BlueZ's pairing agent for one device that asks for a PIN: exported on a
// bus as org.bluez.Agent1, it answers RequestPinCode for that device with
// its PIN and refuses every other request (and every other device), so a
// pairing it serves never goes ahead on a guess.
class BlueZPinAgent final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Agent1")

public:
    // Where the agent is exported on the bus.
    static const QString ObjectPath;

    BlueZPinAgent(const QString& devicePath, const QString& pin);

    // The number of PIN requests it answered.
    int AnsweredRequests() const { return m_answered; }

public Q_SLOTS:
    void Release();
    QString RequestPinCode(const QDBusObjectPath& device);
    void DisplayPinCode(const QDBusObjectPath& device, const QString& pincode);
    uint RequestPasskey(const QDBusObjectPath& device);
    void DisplayPasskey(const QDBusObjectPath& device, uint passkey, ushort entered);
    void RequestConfirmation(const QDBusObjectPath& device, uint passkey);
    void RequestAuthorization(const QDBusObjectPath& device);
    void AuthorizeService(const QDBusObjectPath& device, const QString& uuid);
    void Cancel();

private:
    void Reject(const char* request);

    QString m_devicePath;
    QString m_pin;
    int m_answered = 0;
};

}  // namespace Platform
