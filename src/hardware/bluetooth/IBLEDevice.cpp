/*
 * Keeps what the transports of a BLE peer share: recent signal strengths, the time of the last
 * contact and the one receiver of callbacks. The link operations here are stubs that answer false
 * until a transport overrides them. Two locks split the state: m_rssiMutex guards the sample ring,
 * and m_sinkMutex is held through each forwarded callback, so detaching a receiver waits for a
 * callback running on another thread. The free functions turn UUID bytes into 32-bit ids and an
 * advertised name into a type and flags, without touching a device.
 */
#include "hardware/bluetooth/IBLEDevice.h"

#include <algorithm>
#include <cmath>

#include "core/threads/TickCount.h"

void IBLEDeviceEvents::OnDataReceived(quint32, const quint8*, int) {}
void IBLEDeviceEvents::OnLinkError(int) {}
void IBLEDeviceEvents::OnError(quint32, int) {}
void IBLEDeviceEvents::OnConnected() {}
void IBLEDeviceEvents::OnDisconnected(int) {}

IBLEDevice::IBLEDevice() : lastSeen(NowMs())
{
    ResetRssi();
}

IBLEDevice::~IBLEDevice() = default;

bool IBLEDevice::Connect(int)
{
    return false;
}

bool IBLEDevice::Disconnect()
{
    // Stamped before connected is cleared, so IsStale on another thread cannot meet an unconnected
    // device with an old time. The device then has a full staleTimeout to be heard again.
    lastSeen = NowMs();
    servicesDiscovered = false;
    connected = false;
    claimed = false;
    return false;
}

bool IBLEDevice::IsConnected()
{
    return false;
}

bool IBLEDevice::EnableNotifications(quint32, bool)
{
    return false;
}

bool IBLEDevice::SendData(quint32, const quint8*, int, bool)
{
    return false;
}

bool IBLEDevice::RecvDataReq(quint32, int)
{
    return false;
}

bool IBLEDevice::IsStale(quint32 nowMs) const
{
    // Unsigned subtraction survives the counter's wrap: last seen at 0xFFFFFF00 and now 0x100
    // gives 512 ms. An age equal to the timeout is not yet stale.
    return !connected && nowMs - lastSeen.load() > staleTimeout;
}

int IBLEDevice::GetAverageRssi() const
{
    BLERssiStats stats;
    return GetRssiStats(stats).average;
}

double IBLEDevice::GetDistance() const
{
    // With no samples this -1 meets the average of -64 and the result is 10^(63/20), about 1413; a
    // mean power of -59 with a mean RSSI of -79 gives 10. The lock's block ends before
    // GetAverageRssi is called, because that takes the same non-recursive mutex.
    int meanTxPower = -1;
    {
        std::lock_guard<std::mutex> lock(m_rssiMutex);
        if (!m_rssiSamples.empty()) {
            int sum = 0;
            for (const RssiSample& sample : m_rssiSamples)
                sum += sample.txPower;
            meanTxPower = sum / static_cast<int>(m_rssiSamples.size());
        }
    }
    return std::pow(10.0, (meanTxPower - GetAverageRssi()) / 20.0);
}

void IBLEDevice::AddRssiSample(int rssi, int txPower)
{
    constexpr int RssiNotMeasured = 127;
    if (rssi == RssiNotMeasured)
        return;
    std::lock_guard<std::mutex> lock(m_rssiMutex);
    if (static_cast<int>(m_rssiSamples.size()) < RssiHistorySize)
        m_rssiSamples.push_back({rssi, txPower});
    else
        m_rssiSamples[static_cast<std::size_t>(m_rssiNext)] = {rssi, txPower};
    // While the ring fills, this index equals the sample count. After the fifth sample it is back
    // at 0, the oldest entry, which the next sample replaces.
    m_rssiNext = (m_rssiNext + 1) % RssiHistorySize;
}

BLERssiStats& IBLEDevice::GetRssiStats(BLERssiStats& stats) const
{
    std::lock_guard<std::mutex> lock(m_rssiMutex);
    if (m_rssiSamples.empty()) {
        stats = {0, NoRssiAverage, NoRssiAverage, NoRssiAverage};
        return stats;
    }
    int sum = 0;
    stats.count = static_cast<int>(m_rssiSamples.size());
    stats.min = m_rssiSamples.front().rssi;
    stats.max = stats.min;
    for (const RssiSample& sample : m_rssiSamples) {
        sum += sample.rssi;
        stats.min = std::min(stats.min, sample.rssi);
        stats.max = std::max(stats.max, sample.rssi);
    }
    // Truncates toward zero: -61 and -62 average to -61.
    stats.average = sum / stats.count;
    return stats;
}

void IBLEDevice::ResetRssi()
{
    std::lock_guard<std::mutex> lock(m_rssiMutex);
    ResetRssiLocked();
}

// The caller holds m_rssiMutex.
void IBLEDevice::ResetRssiLocked()
{
    const bool hadSample = !m_rssiSamples.empty();
    RssiSample newest;
    if (hadSample) {
        const int count = static_cast<int>(m_rssiSamples.size());
        // Steps back one entry from the next write position: three samples with m_rssiNext 3 give
        // index 2, a full ring with m_rssiNext 0 gives index 4.
        newest = m_rssiSamples[static_cast<std::size_t>((m_rssiNext + count - 1) % count)];
    }
    m_rssiSamples.clear();
    m_rssiSamples.reserve(RssiHistorySize);
    m_rssiNext = 0;
    if (hadSample) {
        m_rssiSamples.push_back(newest);
        m_rssiNext = 1;
    }
}

void IBLEDevice::SetDriver(IBLEDeviceEvents* driver)
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    m_sink = driver;
}

bool IBLEDevice::HasDriver() const
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    return m_sink != nullptr;
}

quint32 IBLEDevice::NowMs()
{
    return static_cast<quint32>(GetTickCountMs());
}

// The receiver runs under the lock, so a callback must not wait for another thread that is calling
// SetDriver or HasDriver on this device.
void IBLEDevice::RaiseDataReceived(quint32 characteristicId, const quint8* bytes, int length)
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    if (m_sink != nullptr)
        m_sink->OnDataReceived(characteristicId, bytes, length);
}

void IBLEDevice::RaiseLinkError(int code)
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    if (m_sink != nullptr)
        m_sink->OnLinkError(code);
}

void IBLEDevice::RaiseError(quint32 characteristicId, int code)
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    if (m_sink != nullptr)
        m_sink->OnError(characteristicId, code);
}

void IBLEDevice::RaiseConnected()
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    if (m_sink != nullptr)
        m_sink->OnConnected();
}

void IBLEDevice::RaiseDisconnected(int code)
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    if (m_sink != nullptr)
        m_sink->OnDisconnected(code);
}

namespace {

quint32 UuidLittleEndianWord(const quint8* bytes)
{
    return static_cast<quint32>(bytes[0]) | static_cast<quint32>(bytes[1]) << 8 |
           static_cast<quint32>(bytes[2]) << 16 | static_cast<quint32>(bytes[3]) << 24;
}

bool IsAsciiDigitInName(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The advertised names of devices recognised by a word in them, with their
// interface type.
struct DeviceKindByNameWord {
    const char* word;
    int typeId;
};

}  // namespace

quint32 CharacteristicIdFromUuid(const quint8* bytes, int count)
{
    constexpr quint8 MakerUuidLead = 0x4A;
    constexpr quint32 BluetoothBaseUuidTail = 0xFB349B5F;
    constexpr int FullUuidBytes = 16;
    if (bytes == nullptr || count < 1)
        return 0;
    if (bytes[0] == MakerUuidLead) {
        if (count < 6)
            return 0;
        // Byte 3 is the service and byte 5 the characteristic: 4A 00 00 02 00 05 gives 0x4A000205.
        return 0x4A000000u | static_cast<quint32>(bytes[3]) << 8 | bytes[5];
    }
    if (count < FullUuidBytes) {
        // A short UUID needs both of its bytes.
        if (count < 2)
            return 0;
        return static_cast<quint32>(bytes[1]) << 8 | bytes[0];
    }
    // The last four bytes of the Bluetooth base UUID mark a standard number in bytes 2 and 3.
    // Reading them in the short form's swapped order gives both forms one id, such as 0x192A for
    // 2A 19.
    if (UuidLittleEndianWord(bytes + 12) == BluetoothBaseUuidTail)
        return static_cast<quint32>(bytes[3]) << 8 | bytes[2];
    quint32 sum = 0;
    for (int offset = 0; offset < FullUuidBytes; offset += 4)
        sum += UuidLittleEndianWord(bytes + offset);
    return ~sum;
}

// The alphabet does not follow ASCII order: K to Z are 10 to 25, ahead of A to J at 26 to 35, and
// a to z are 36 to 61.
int DecodeNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'K' && u <= u'Z')
        return 10 + (u - u'K');
    if (u >= u'A' && u <= u'J')
        return 26 + (u - u'A');
    if (u >= u'a' && u <= u'z')
        return 36 + (u - u'a');
    if (u == u'*')
        return 62;
    if (u == u'#')
        return 63;
    return -1;
}

bool DecodeAdvertisedName(const QString& name, AdvertisedName& decoded)
{
    decoded = AdvertisedName{};
    static constexpr DeviceKindByNameWord namedKinds[] = {
        {"Spectrometer", 20},
        {"460 Interface", 22},
        {"OHBT_", 18},
    };
    // A name such as Polarimeter contains both words, so the second test keeps it from being taken
    // for type 24.
    const bool isHeartRateBelt =
        name.contains(QLatin1String("Polar")) && !name.contains(QLatin1String("meter"));
    if (isHeartRateBelt) {
        decoded.displayName = name;
        decoded.typeId = 24;
        return true;
    }
    for (const DeviceKindByNameWord& kind : namedKinds) {
        if (name.contains(QLatin1String(kind.word))) {
            decoded.displayName = name;
            decoded.typeId = kind.typeId;
            return true;
        }
    }

    // A wireless sensor: "<model> ddd-ddd>" and its code characters.
    constexpr int WirelessTypeBase = 1024;
    constexpr int SubKindedType = 1029;
    const int dash = name.indexOf(QLatin1Char('-'));
    const int codeMark = name.indexOf(QLatin1Char('>'));
    // These bounds keep the at() calls below inside the name: three characters on each side of the
    // first dash and at least one code character after the mark.
    if (dash < 3 || codeMark < 0 || name.size() < dash + 4 || name.size() < codeMark + 2)
        return false;
    if (!IsAsciiDigitInName(name.at(dash - 3)) || !IsAsciiDigitInName(name.at(dash + 3)))
        return false;
    const QStringView code = QStringView(name).mid(codeMark + 1);
    decoded.typeId = WirelessTypeBase + DecodeNameCharacter(code.at(0));
    const bool hasFlags = code.size() > 1;
    const int flags = hasFlags ? DecodeNameCharacter(code.at(1)) : 0;
    if (hasFlags) {
        decoded.logFlag = (flags & 9) == 1;
        decoded.nameFlagB = (flags & 2) != 0;
        // Flag bits 4 and 5 extend the type in steps of 64. Code 5A has flags 26, so the type is
        // 1029 + 64 = 1093, nameFlagB is set and logFlag is not, as bit 0 is clear.
        decoded.typeId += (flags & 0x30) * 4;
    }
    // Tested after the extension, so 1093 gets no subKind. Code 51 gives 1; 54 and a lone 5 give
    // 2.
    if (decoded.typeId == SubKindedType)
        decoded.subKind = hasFlags && (flags & 4) == 0 ? 1 : 2;
    decoded.displayName = name.left(codeMark);
    return true;
}
