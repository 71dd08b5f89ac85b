/*
 * Answers BlueZ's questions during one pairing. BlueZPairing exports the object and BlueZ's calls
 * arrive as slots: the PIN goes out only when the asking device's path equals the one given at
 * construction, and the requests that end in Reject get a D-Bus error. Log lines show the PIN
 * masked.
 */
#include "platform/bluetooth/classic/BlueZPinAgent.h"

#include "platform/bluetooth/classic/ClassicRadio.h"

#include <QtCore/QDebug>
#include <QtDBus/QDBusMessage>

namespace Platform {

namespace {

const QString RejectedError = QStringLiteral("org.bluez.Error.Rejected");

}  // namespace

const QString BlueZPinAgent::ObjectPath = QStringLiteral("/org/kelvane/bluetooth/pin_agent");

BlueZPinAgent::BlueZPinAgent(const QString& devicePath, const QString& pin) : m_devicePath(devicePath), m_pin(pin) {}

void BlueZPinAgent::Release() {}

QString BlueZPinAgent::RequestPinCode(const QDBusObjectPath& device)
{
    // Compared as exact text, adapter and upper-case digits included, so DevicePath has to spell
    // the path as BlueZ does.
    if (device.path() != m_devicePath) {
        qDebug().noquote() << QStringLiteral("BlueZPinAgent::RequestPinCode: refused for %1, pairing %2")
                                  .arg(device.path(), m_devicePath);
        Reject("RequestPinCode");
        return {};
    }
    ++m_answered;
    qDebug().noquote() << QStringLiteral("BlueZPinAgent::RequestPinCode: PIN %1 for %2")
                              .arg(MaskedPin(m_pin), device.path());
    return m_pin;
}

void BlueZPinAgent::DisplayPinCode(const QDBusObjectPath&, const QString&)
{
    Reject("DisplayPinCode");
}

uint BlueZPinAgent::RequestPasskey(const QDBusObjectPath&)
{
    Reject("RequestPasskey");
    return 0;
}

void BlueZPinAgent::DisplayPasskey(const QDBusObjectPath&, uint, ushort) {}

void BlueZPinAgent::RequestConfirmation(const QDBusObjectPath&, uint)
{
    Reject("RequestConfirmation");
}

void BlueZPinAgent::RequestAuthorization(const QDBusObjectPath&)
{
    Reject("RequestAuthorization");
}

void BlueZPinAgent::AuthorizeService(const QDBusObjectPath&, const QString&)
{
    Reject("AuthorizeService");
}

void BlueZPinAgent::Cancel()
{
    qDebug("BlueZPinAgent::Cancel: the pairing was cancelled");
}

// Outside a D-Bus call there is no message to answer. Sending the error also marks the reply as
// handled, so what a slot returns afterwards, such as 0 or an empty string, is not sent.
void BlueZPinAgent::Reject(const char* request)
{
    if (calledFromDBus())
        sendErrorReply(RejectedError, QStringLiteral("%1 is not answered by this agent").arg(QLatin1String(request)));
}

}  // namespace Platform
