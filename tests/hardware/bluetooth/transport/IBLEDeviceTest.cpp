/*
 * Checks the parts of IBLEDevice that need no radio: turning UUIDs into ids, decoding advertised
 * names, and the record a scanner keeps of a device. The first two are plain functions tested with
 * tables of input and result. The record tests cover signal samples, staleness and connection
 * flags, with a simulated clock behind the time stamps. The last test raises transport callbacks
 * by hand and follows them to the attached driver, which detaches itself on the way.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "hardware/bluetooth/IBLEDevice.h"
#include "platform/clock/SimulatedClock.h"

namespace {

struct UuidToIdCase {
    const char* label;
    std::vector<quint8> bytes;
    quint32 id;
};

// The array parameter fixes the size at 16 bytes: more do not compile, and fewer would be filled
// up with zeros.
std::vector<quint8> UuidFromArray(std::array<quint8, 16> bytes)
{
    return {bytes.begin(), bytes.end()};
}

TEST(CharacteristicIdFromUuid, MapsEachUuidFormToItsId)
{
    // The id takes byte 0 as its top byte, byte 3 (the service) as its third and byte 5 (the
    // characteristic) as its lowest: 4A, 02 and 04 give 0x4A000204. Hence six bytes suffice and
    // five give 0.
    const std::vector<quint8> makers =
        UuidFromArray({0x4A, 0x11, 0x22, 0x02, 0x33, 0x04, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE});
    // 0000180D-0000-1000-8000-00805F9B34FB
    const std::vector<quint8> heartRate =
        UuidFromArray({0x00, 0x00, 0x18, 0x0D, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB});
    // Read as little-endian words these are 1, 2, 3 and 4; their sum is 10, and the id is its
    // complement, 0xFFFFFFF5.
    const std::vector<quint8> other =
        UuidFromArray({0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00});
    const std::vector<UuidToIdCase> cases = {
        {"maker's service 2, characteristic 4", makers, 0x4A000204},
        {"maker's UUID too short for its characteristic", {makers.begin(), makers.begin() + 5}, 0},
        {"maker's UUID of exactly six bytes", {makers.begin(), makers.begin() + 6}, 0x4A000204},
        {"standard UUID on the Bluetooth base", heartRate, 0x0D18},
        {"two-byte short UUID", {0x18, 0x0D}, 0x0D18},
        {"heart-rate measurement short UUID", {0x2A, 0x37}, 0x372A},
        {"other UUID: complement of the word sum", other, ~quint32{10}},
        {"one byte is not a short UUID", {0x18}, 0},
        {"no bytes", {}, 0},
    };
    for (const UuidToIdCase& c : cases)
        EXPECT_EQ(CharacteristicIdFromUuid(c.bytes.data(), static_cast<int>(c.bytes.size())), c.id) << c.label;
}

// The order is 0-9, K-Z, A-J, a-z, then * and #, which gives the values 0 to 63. The table tests
// both ends of each run, where a wrong offset would show; other characters give -1.
TEST(DecodeNameCharacter, CoversTheAlphabetInItsOrder)
{
    const std::vector<std::pair<char, int>> cases = {
        {'0', 0}, {'9', 9}, {'K', 10}, {'Z', 25}, {'A', 26}, {'J', 35},
        {'a', 36}, {'z', 61}, {'*', 62}, {'#', 63}, {'-', -1}, {' ', -1},
    };
    for (const auto& [c, value] : cases)
        EXPECT_EQ(DecodeNameCharacter(QLatin1Char(c)), value) << c;
    // Unicode counts this character as a digit, so a general digit test would let it through.
    EXPECT_EQ(DecodeNameCharacter(QChar(0x0660)), -1) << "an Arabic-Indic digit is not a code character";
}

struct AdvertisedNameCase {
    const char* name;
    bool accepted;
    const char* displayName;
    int typeId;
    int subKind;
    bool logFlag;
    bool nameFlagB;
};

// The character after '>' gives the type as 1024 plus its value: K is 10, hence 1034, and '-' is
// -1, hence 1023. An optional second character holds bits: 1 sets logFlag, 2 sets nameFlagB, Q
// (16) adds 64 to the type and G (32) adds 128. K9, with value 9, is expected to set neither flag.
// For type 1029 the value 4 or no second character gives subKind 2, and 0 gives 1. Names without a
// code are accepted from a fixed set.
TEST(DecodeAdvertisedName, DecodesTypeFlagsAndDisplayName)
{
    const std::vector<AdvertisedNameCase> cases = {
        {"Temp 123-456>K", true, "Temp 123-456", 1034, 0, false, false},
        {"Temp 123-456>K1", true, "Temp 123-456", 1034, 0, true, false},
        {"Temp 123-456>K9", true, "Temp 123-456", 1034, 0, false, false},
        {"Temp 123-456>K2", true, "Temp 123-456", 1034, 0, false, true},
        {"Temp 123-456>KG", true, "Temp 123-456", 1162, 0, false, false},
        {"Temp 123-456>KQ", true, "Temp 123-456", 1098, 0, false, false},
        {"Force 123-456>-", true, "Force 123-456", 1023, 0, false, false},
        {"pH 123-456>5", true, "pH 123-456", 1029, 2, false, false},
        {"pH 123-456>50", true, "pH 123-456", 1029, 1, false, false},
        {"pH 123-456>54", true, "pH 123-456", 1029, 2, false, false},
        {"Polar H10 1234", true, "Polar H10 1234", 24, 0, false, false},
        {"Spectrometer 7", true, "Spectrometer 7", 20, 0, false, false},
        {"460 Interface", true, "460 Interface", 22, 0, false, false},
        {"OHBT_Scout", true, "OHBT_Scout", 18, 0, false, false},
        {"Polar Spectrometer", true, "Polar Spectrometer", 20, 0, false, false},
        {"Polarimeter", false, "", 0, 0, false, false},
        {"AB-123>K", false, "", 0, 0, false, false},
        {"Temp 123-456", false, "", 0, 0, false, false},
        {"Temp 123-456>", false, "", 0, 0, false, false},
        {"Temp 123-45>K", false, "", 0, 0, false, false},
        {"Temp x23-456>K", false, "", 0, 0, false, false},
        {"Temp 123-45x>K", false, "", 0, 0, false, false},
        {"", false, "", 0, 0, false, false},
    };
    for (const AdvertisedNameCase& c : cases) {
        AdvertisedName decoded;
        const bool accepted = DecodeAdvertisedName(QString::fromLatin1(c.name), decoded);
        EXPECT_EQ(accepted, c.accepted) << c.name;
        // After a refusal there is nothing to compare, and a wrong answer has already been
        // reported above.
        if (!accepted || !c.accepted)
            continue;
        EXPECT_EQ(decoded.displayName, QString::fromLatin1(c.displayName)) << c.name;
        EXPECT_EQ(decoded.typeId, c.typeId) << c.name;
        EXPECT_EQ(decoded.subKind, c.subKind) << c.name;
        EXPECT_EQ(decoded.logFlag, c.logFlag) << c.name;
        EXPECT_EQ(decoded.nameFlagB, c.nameFlagB) << c.name;
    }
}

TEST(DecodeAdvertisedName, NamedDevicesClearWhatAnEarlierDecodeLeft)
{
    AdvertisedName decoded;
    // The second code character is 3, bits 1 and 2 together, so there are flags for the next
    // decode to clear.
    ASSERT_TRUE(DecodeAdvertisedName(QStringLiteral("pH 123-456>53"), decoded));
    ASSERT_TRUE(decoded.logFlag);
    ASSERT_TRUE(DecodeAdvertisedName(QStringLiteral("Polar"), decoded));
    EXPECT_FALSE(decoded.logFlag);
    EXPECT_FALSE(decoded.nameFlagB);
    EXPECT_EQ(decoded.subKind, 0);
}

// The base device, as a scanner's list holds it.
class BLEDeviceRecord : public ::testing::Test {
protected:
    // Has to come before the device, which takes its first lastSeen from this clock: 5,000,000,000
    // ns are 5000 ms.
    Platform::SimulatedClock clock{5'000'000'000};
    IBLEDevice device;
};

// The sixth sample pushes out the first, -90. The other five add up to -300, so the average is -60
// and the minimum -80, not -90.
TEST_F(BLEDeviceRecord, KeepsTheLastFiveSamples)
{
    for (int rssi : {-90, -50, -60, -70, -80, -40})
        device.AddRssiSample(rssi, 0);
    BLERssiStats stats;
    device.GetRssiStats(stats);
    EXPECT_EQ(stats.count, 5);
    EXPECT_EQ(stats.average, -60);
    EXPECT_EQ(stats.min, -80);
    EXPECT_EQ(stats.max, -40);
    EXPECT_EQ(device.GetAverageRssi(), -60);
}

// 127 is the Bluetooth value for an RSSI that is not available. Taken as a sample, it would pull
// the average far up.
TEST_F(BLEDeviceRecord, IgnoresAMissingRssi)
{
    device.AddRssiSample(-70, 0);
    device.AddRssiSample(127, 0);
    BLERssiStats stats;
    EXPECT_EQ(device.GetRssiStats(stats).count, 1);
    EXPECT_EQ(stats.average, -70);
}

// The sum -141 halved is -70.5; integer division cuts towards zero and gives -70, where rounding
// down would give -71.
TEST_F(BLEDeviceRecord, AveragesByIntegerDivision)
{
    device.AddRssiSample(-70, 0);
    device.AddRssiSample(-71, 0);
    EXPECT_EQ(device.GetAverageRssi(), -70);
}

TEST_F(BLEDeviceRecord, AnswersDefaultsWhileNothingWasHeard)
{
    // Filled with 9s, so that a field the call leaves untouched shows.
    BLERssiStats stats{9, 9, 9, 9};
    device.GetRssiStats(stats);
    EXPECT_EQ(stats.count, 0);
    EXPECT_EQ(stats.average, -64);
    EXPECT_EQ(stats.min, -64);
    EXPECT_EQ(stats.max, -64);
    EXPECT_EQ(device.GetAverageRssi(), -64);
    // With no samples the exponent is 63 / 20, not 64 / 20 as the RSSI default of -64 alone would
    // give. The 20.0 keeps the division from dropping the fraction.
    EXPECT_DOUBLE_EQ(device.GetDistance(), std::pow(10.0, 63 / 20.0));
}

// Both samples lose 40 dB between sender and receiver, so the averages do too: 40 / 20 = 2, and 10
// squared is 100.
TEST_F(BLEDeviceRecord, EstimatesDistanceFromTxPowerAndRssi)
{
    device.AddRssiSample(-60, -20);
    device.AddRssiSample(-80, -40);
    EXPECT_DOUBLE_EQ(device.GetDistance(), 100.0);
}

TEST_F(BLEDeviceRecord, ResetKeepsOnlyTheNewestSample)
{
    // Wrapped once, so the newest sample sits before the overwrite slot.
    for (int rssi : {-91, -92, -93, -94, -95, -96, -97})
        device.AddRssiSample(rssi, 0);
    device.ResetRssi();
    BLERssiStats stats;
    device.GetRssiStats(stats);
    EXPECT_EQ(stats.count, 1);
    EXPECT_EQ(stats.average, -97);
    // The new sample has to join the kept one; were it stored over it, the count would stay 1.
    device.AddRssiSample(-50, 0);
    EXPECT_EQ(device.GetRssiStats(stats).count, 2);

    // Resetting with nothing heard must not invent a sample.
    IBLEDevice silent;
    silent.ResetRssi();
    EXPECT_EQ(silent.GetRssiStats(stats).count, 0);
}

TEST_F(BLEDeviceRecord, GoesStaleAfterItsTimeoutUnlessConnected)
{
    const quint32 seen = device.lastSeen;
    EXPECT_EQ(seen, 5000u);
    EXPECT_EQ(device.staleTimeout, 2000u);
    // The limit itself is still fresh; a device is stale only when more than 2000 ms have passed.
    EXPECT_FALSE(device.IsStale(seen + 2000));
    EXPECT_TRUE(device.IsStale(seen + 2001));
    device.connected = true;
    EXPECT_FALSE(device.IsStale(seen + 2001));
    // A time before lastSeen wraps to a huge unsigned age, which the connected flag has to
    // overrule.
    EXPECT_FALSE(device.IsStale(seen - 1)) << "connected devices never go stale";
}

// The age is an unsigned difference, so it stays right when the tick count wraps: 0x100 -
// 0xFFFFFF00 is 0x200, or 512 ms, and 0x800 gives 0x900, or 2304 ms, which is past the limit of
// 2000.
TEST_F(BLEDeviceRecord, StalenessSurvivesTheTickCountWrapping)
{
    device.lastSeen = 0xFFFFFF00u;
    EXPECT_FALSE(device.IsStale(0x00000100u)) << "0x200 ms after, across the wrap";
    EXPECT_TRUE(device.IsStale(0x00000800u));
}

// The base has no link to end and answers false, yet it clears the three flags and sets lastSeen
// to 5000 + 750. The device's time-out thus starts anew at the disconnection.
TEST_F(BLEDeviceRecord, BaseDisconnectForgetsTheConnectionAndClaim)
{
    device.connected = true;
    device.claimed = true;
    device.servicesDiscovered = true;
    clock.AdvanceMilliseconds(750);
    EXPECT_FALSE(device.Disconnect());
    EXPECT_FALSE(device.connected);
    EXPECT_FALSE(device.claimed);
    EXPECT_FALSE(device.servicesDiscovered);
    EXPECT_EQ(device.lastSeen.load(), 5750u);
}

TEST_F(BLEDeviceRecord, BaseTransportRefusesEveryOperation)
{
    const quint8 byte = 1;
    EXPECT_FALSE(device.Connect(1000));
    EXPECT_FALSE(device.IsConnected());
    EXPECT_FALSE(device.EnableNotifications(0x4A000003, true));
    EXPECT_FALSE(device.SendData(0x4A000003, &byte, 1));
    EXPECT_FALSE(device.RecvDataReq(0x4A000003, 1));
}

// A transport that raises its callbacks on request.
class CallbackRaisingDevice final : public IBLEDevice {
public:
    using IBLEDevice::RaiseConnected;
    using IBLEDevice::RaiseDataReceived;
    using IBLEDevice::RaiseDisconnected;
};

// Records the last data callback and takes itself off the device when the link ends. It keeps a
// reference to the device, which must therefore outlive it.
class DetachingCountingDriver final : public IBLEDeviceEvents {
public:
    explicit DetachingCountingDriver(IBLEDevice& device) : m_device(device) {}
    void OnDataReceived(quint32 characteristicId, const quint8*, int length) override
    {
        lastId = characteristicId;
        lastLength = length;
        ++received;
    }
    // Detaching from inside a callback must not deadlock.
    void OnDisconnected(int code) override
    {
        lastDisconnect = code;
        m_device.SetDriver(nullptr);
    }

    quint32 lastId = 0;
    int lastLength = 0;
    int received = 0;
    // Starts at a value the test never raises, so a callback that did not come cannot pass for
    // one.
    int lastDisconnect = 99;

private:
    IBLEDevice& m_device;
};

TEST(BLEDeviceCallbacks, ReachOnlyTheAttachedDriver)
{
    CallbackRaisingDevice device;
    DetachingCountingDriver driver(device);
    const quint8 bytes[3] = {1, 2, 3};
    // No driver is attached yet; the call has to return quietly and not keep the data for a later
    // driver.
    device.RaiseDataReceived(0x4A000003, bytes, 3);
    EXPECT_EQ(driver.received, 0);

    device.SetDriver(&driver);
    device.RaiseConnected();
    device.RaiseDataReceived(0x4A000003, bytes, 3);
    EXPECT_EQ(driver.received, 1);
    EXPECT_EQ(driver.lastId, 0x4A000003u);
    EXPECT_EQ(driver.lastLength, 3);

    // The driver calls SetDriver(nullptr) from inside this call, so the device has to cope with
    // losing its driver in the middle of a callback.
    device.RaiseDisconnected(-1);
    EXPECT_EQ(driver.lastDisconnect, -1);
    device.RaiseDataReceived(0x4A000003, bytes, 3);
    EXPECT_EQ(driver.received, 1) << "the driver detached itself";
}

}  // namespace
