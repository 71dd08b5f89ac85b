#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <atomic>
#include <mutex>
#include <vector>

// What a BLE device tells the driver that took it. Every operation does
// nothing by default, so a receiver overrides only what it needs. Calls
// arrive on the transport's own thread: a receiver stores or forwards, it
// raises no library event there.
class IBLEDeviceEvents {
public:
    virtual ~IBLEDeviceEvents() = default;

    // A notification or a read result.
    virtual void OnDataReceived(quint32 characteristicId, const quint8* bytes, int length);
    // The transport failed below the GATT level (a dongle procedure's
    // result code, or -1 when the USB form's pipe read failed).
    virtual void OnLinkError(int code);
    // A write or read request did not go out.
    virtual void OnError(quint32 characteristicId, int code);
    virtual void OnConnected();
    // 0 for a requested disconnection, -1 for a lost link, otherwise the
    // transport's reason.
    virtual void OnDisconnected(int code);
};

// The signal-strength summary of a device's recent advertisements.
struct BLERssiStats {
    int count = 0;
    int average = 0;
    int min = 0;
    int max = 0;
};

// One Bluetooth LE peer a scanner has seen (or the USB cable form of a
// wireless sensor). The scanner that created it owns it; drivers borrow it
// between finding it by name and releasing it, and talk to the peer only
// through this class, addressing characteristics by id
// (CharacteristicIdFromUuid).
class IBLEDevice {
public:
    // Milliseconds without an advertisement after which an unconnected
    // device counts as gone, unless its scanner sets its own.
    static constexpr quint32 DefaultStaleTimeoutMs = 2000;
    // The average answered while no advertisement was heard.
    static constexpr int NoRssiAverage = -64;

    IBLEDevice();
    virtual ~IBLEDevice();
    IBLEDevice(const IBLEDevice&) = delete;
    IBLEDevice& operator=(const IBLEDevice&) = delete;

    // Blocks up to timeoutMs for the GATT connection.
    virtual bool Connect(int timeoutMs);
    // The base forgets the connection (and the claim) and answers false;
    // transports close the link first.
    virtual bool Disconnect();
    virtual bool IsConnected();
    // Turns the notifications of one characteristic on or off.
    virtual bool EnableNotifications(quint32 characteristicId, bool enable);
    // Writes the bytes to the characteristic. reserved is passed false by
    // every caller and read by no transport.
    virtual bool SendData(quint32 characteristicId, const quint8* bytes, int length, bool reserved = false);
    // Asks the peer to read a characteristic; the value arrives through
    // OnDataReceived.
    virtual bool RecvDataReq(quint32 characteristicId, int length);

    // The rest is the same for every transport.

    // Not connected and not heard for longer than staleTimeout; nowMs is
    // the 32-bit tick count, so the difference wraps as the count does.
    bool IsStale(quint32 nowMs) const;
    // Mean of the recent RSSI values (integer division).
    int GetAverageRssi() const;
    // Path-loss estimate from the mean Tx power and the mean RSSI.
    double GetDistance() const;
    // One advertisement's RSSI and Tx power (dBm); an RSSI of 127 means
    // none was measured and is ignored. The last five are kept.
    void AddRssiSample(int rssi, int txPower);
    BLERssiStats& GetRssiStats(BLERssiStats& stats) const;
    // Keeps only the newest sample, so a fresh scan starts from it.
    void ResetRssi();

    // The receiver of this device's callbacks; null detaches. Once it
    // returns no callback runs into the previous receiver, so a driver may
    // be destroyed right after detaching. Do not call it while holding a
    // lock that your callbacks take.
    void SetDriver(IBLEDeviceEvents* driver);
    bool HasDriver() const;

    // The current 32-bit tick count in milliseconds (the platform clock).
    static quint32 NowMs();

    QString name;
    // Interface type decoded from the advertised name; 0 when it gives none.
    int typeId = 0;
    int subKind = 0;
    // Tick count (ms) when the device was last heard.
    std::atomic<quint32> lastSeen;
    quint32 staleTimeout = DefaultStaleTimeoutMs;
    // The transport has discovered the GATT services (dongle transport).
    std::atomic<bool> servicesDiscovered{false};
    std::atomic<bool> connected{false};
    // A driver has taken the device by name.
    std::atomic<bool> claimed{false};
    // The advertised name says the device holds logged data.
    std::atomic<bool> logFlag{false};
    // The advertised name's second flag, kept uninterpreted.
    std::atomic<bool> nameFlagB{false};

protected:
    // Forward to the receiver, if any, under the receiver lock.
    void RaiseDataReceived(quint32 characteristicId, const quint8* bytes, int length);
    void RaiseLinkError(int code);
    void RaiseError(quint32 characteristicId, int code);
    void RaiseConnected();
    void RaiseDisconnected(int code);

private:
    struct RssiSample {
        int rssi = 0;
        int txPower = 0;
    };
    static constexpr int RssiHistorySize = 5;

    void ResetRssiLocked();

    // The scanner thread adds samples while others read them.
    mutable std::mutex m_rssiMutex;
    int m_rssiNext = 0;
    std::vector<RssiSample> m_rssiSamples;

    // Recursive: a receiver may detach itself from inside a callback.
    mutable std::recursive_mutex m_sinkMutex;
    IBLEDeviceEvents* m_sink = nullptr;
};

// The 32-bit id of a GATT service or characteristic, from its UUID bytes in
// the order of the textual form (16, or 2 for a short UUID): the maker's
// own as 0x4A000000 | service << 8 | characteristic, a standard one as its
// 16-bit number with the bytes swapped, any other as a checksum of its
// words. 0 when the bytes are too few for the form.
quint32 CharacteristicIdFromUuid(const quint8* bytes, int count);

// One character of a wireless sensor's name code: 0..63, or -1 outside the
// alphabet.
int DecodeNameCharacter(QChar c);

// What an advertised name tells of its device.
struct AdvertisedName {
    QString displayName;
    int typeId = 0;
    int subKind = 0;
    bool logFlag = false;
    bool nameFlagB = false;
};

// Decodes an advertised name; false when the name is not one of the
// system's devices and the advertisement is to be ignored.
bool DecodeAdvertisedName(const QString& name, AdvertisedName& decoded);
