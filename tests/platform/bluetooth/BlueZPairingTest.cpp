// Pairing with a PIN through BlueZ's agent interface, against a BlueZ
// stand-in on a private bus.
#include <gtest/gtest.h>

#include "platform/bluetooth/BlueZStandIn.h"
#include "platform/bluetooth/classic/BlueZPairing.h"
#include "platform/bluetooth/classic/BlueZPinAgent.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <QtDBus/QDBusPendingCallWatcher>

#include <cerrno>

namespace BlueZTest {
namespace {

// The number and the path below name the same device: the address is written with its highest byte
// first, as 00_07_80_0A_1B_2C.
constexpr quint64 kDeviceAddress = 0x0007800A1B2CULL;
const QString kDevicePath = QStringLiteral("/org/bluez/hci0/dev_00_07_80_0A_1B_2C");
const QString kDevicePin = QStringLiteral("8096");

// Gives each test a message bus of its own and one client connection on it. BlueZ is absent until
// a test creates a BlueZStandIn.
class BlueZPairingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.IsRunning()) << "dbus-daemon did not start";
        client = bus.Connect(QStringLiteral("pairing-client"));
        ASSERT_TRUE(client.isConnected());
    }
    // Qt keeps connections by name for the whole process. Without this, the next test's Connect
    // would get the old connection under this name instead of one to its own bus.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("pairing-client")); }

    PrivateBus bus;
    // QDBusConnection has no default constructor, so an unconnected one holds the place until
    // SetUp.
    QDBusConnection client{QString()};
};

TEST_F(BlueZPairingTest, DevicePathNamesTheAddressOnTheAdapter)
{
    // Without an adapter name the path lies under hci0; the second check names hci1.
    EXPECT_EQ(Platform::BlueZPairing(client).DevicePath(kDeviceAddress), kDevicePath);
    EXPECT_EQ(Platform::BlueZPairing(client, QStringLiteral("hci1")).DevicePath(0xA1B2C3D4E5F6ULL),
              QStringLiteral("/org/bluez/hci1/dev_A1_B2_C3_D4_E5_F6"));
}

TEST_F(BlueZPairingTest, TheAgentAnswersTheDevicesPinRequest)
{
    struct Case {
        const char* name;
        QString pin;
        int result;
        bool paired;
    };
    const Case cases[] = {
        {"the device's PIN", kDevicePin, 0, true},
        {"another PIN", QStringLiteral("1234"), EACCES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlueZStandIn bluez(bus.Address(), kDevicePath, kDevicePin);
        ASSERT_TRUE(bluez.IsServing());
        TestSupport::LogCapture log;
        EXPECT_EQ(Platform::BlueZPairing(client).Pair(kDeviceAddress, c.pin, 10000), c.result);
        // One request in both cases: a wrong PIN is not offered again.
        EXPECT_EQ(bluez.PinRequests(), 1);
        EXPECT_EQ(bluez.Paired(), c.paired);
        EXPECT_EQ(bluez.Capability(), QStringLiteral("KeyboardOnly"));
        EXPECT_EQ(bluez.RegisteredAgents(), 0) << "the agent is unregistered after the pairing";
        EXPECT_FALSE(log.Contains(c.pin)) << "the PIN is never logged";
        EXPECT_TRUE(log.Contains(QStringLiteral("PIN ****")));
    }
}

TEST_F(BlueZPairingTest, FailuresAreReportedByKind)
{
    {
        SCOPED_TRACE("no BlueZ on the bus");
        EXPECT_EQ(Platform::BlueZPairing(client).Pair(kDeviceAddress, kDevicePin, 10000), EHOSTDOWN);
    }
    {
        SCOPED_TRACE("the device never answers");
        BlueZStandIn bluez(bus.Address(), kDevicePath, kDevicePin);
        bluez.silent = true;
        EXPECT_EQ(Platform::BlueZPairing(client).Pair(kDeviceAddress, kDevicePin, 300), ETIMEDOUT);
        EXPECT_FALSE(bluez.Paired());
        EXPECT_EQ(bluez.RegisteredAgents(), 0);
    }
    {
        // An agent of this client is registered already (BlueZ keeps one per
        // client): ours would never be asked, so nothing is paired.
        SCOPED_TRACE("the agent is not taken");
        BlueZStandIn bluez(bus.Address(), kDevicePath, kDevicePin);
        QDBusMessage earlier = QDBusMessage::createMethodCall(
            QStringLiteral("org.bluez"), QStringLiteral("/org/bluez"), QStringLiteral("org.bluez.AgentManager1"),
            QStringLiteral("RegisterAgent"));
        earlier << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/earlier/agent"))) << QStringLiteral("NoInputNoOutput");
        ASSERT_EQ(client.call(earlier).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(Platform::BlueZPairing(client).Pair(kDeviceAddress, kDevicePin, 10000), EIO);
        EXPECT_FALSE(bluez.Paired());
        EXPECT_EQ(bluez.PinRequests(), 0);
    }
    {
        // Pair's own AlreadyExists, and only it, is success.
        SCOPED_TRACE("paired already");
        BlueZStandIn bluez(bus.Address(), kDevicePath, kDevicePin);
        bluez.alreadyPaired = true;
        EXPECT_EQ(Platform::BlueZPairing(client).Pair(kDeviceAddress, kDevicePin, 10000), 0);
        EXPECT_EQ(bluez.PinRequests(), 0);
        EXPECT_EQ(bluez.RegisteredAgents(), 0);
    }
    {
        SCOPED_TRACE("no bus");
        // A name that was never connected yields an unconnected object, which is reported like a
        // missing BlueZ.
        EXPECT_EQ(Platform::BlueZPairing(QDBusConnection(QStringLiteral("never-connected"))).Pair(kDeviceAddress,
                                                                                                  kDevicePin, 1000),
                  EHOSTDOWN);
    }
}

// The agent gives its PIN to the device it pairs and to no other.
TEST_F(BlueZPairingTest, TheAgentRefusesOtherDevicesAndOtherRequests)
{
    Platform::BlueZPinAgent agent(kDevicePath, kDevicePin);
    ASSERT_TRUE(client.registerObject(Platform::BlueZPinAgent::ObjectPath, &agent, QDBusConnection::ExportAllSlots));
    QDBusConnection caller = bus.Connect(QStringLiteral("other-caller"));
    // Sends one call to the agent and returns the reply, be it a value or an error. The agent
    // lives on this thread and answers from its event loop, so a blocking call would keep it from
    // answering; the call is sent asynchronously and events are processed meanwhile. The call's
    // limit of 5000 is below the loop's 10000, so an unanswered call ends as an error reply before
    // the loop gives up.
    const auto ask = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(client.baseService(), Platform::BlueZPinAgent::ObjectPath,
                                                           QStringLiteral("org.bluez.Agent1"), method);
        call.setArguments(arguments);
        QDBusPendingCallWatcher watcher(caller.asyncCall(call, 5000));
        EXPECT_TRUE(TestSupport::ProcessEventsUntil([&] { return watcher.isFinished(); }, 10000));
        return watcher.reply();
    };
    const QDBusMessage own = ask(QStringLiteral("RequestPinCode"), {QVariant::fromValue(QDBusObjectPath(kDevicePath))});
    ASSERT_EQ(own.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(own.arguments().value(0).toString(), kDevicePin);
    // Same method and same adapter, with another device's path: the path alone decides the
    // refusal.
    const QDBusMessage other = ask(QStringLiteral("RequestPinCode"),
                                   {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/bluez/hci0/dev_11_22_33_44_55_66")))});
    EXPECT_EQ(other.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(other.errorName(), QStringLiteral("org.bluez.Error.Rejected"));
    const QDBusMessage passkey = ask(QStringLiteral("RequestPasskey"), {QVariant::fromValue(QDBusObjectPath(kDevicePath))});
    EXPECT_EQ(passkey.errorName(), QStringLiteral("org.bluez.Error.Rejected"));
    // Three calls were made, but the two refused ones do not count as answered.
    EXPECT_EQ(agent.AnsweredRequests(), 1);
    client.unregisterObject(Platform::BlueZPinAgent::ObjectPath);
    QDBusConnection::disconnectFromBus(QStringLiteral("other-caller"));
}

}  // namespace
}  // namespace BlueZTest
