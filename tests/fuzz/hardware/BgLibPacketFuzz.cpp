// What the BLE dongle sends: a stream of BGLib packets (responses and
// events, scan responses with their advertising data, GATT events for a
// connected device). The scanner and its device must read only what each
// packet holds, whatever the lengths say.
//
// Input: packets back to back, each a 4-byte header and its payload (a
// last one cut short is taken as it is). A belt is made known first, under
// connection 0, so the connection events find a device.
#include <cstdlib>

#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/transport/BLEDDevice.h"
#include "hardware/bluetooth/transport/BLEDScanner.h"
#include "sim/devices/radio/BgLibDongle.h"

namespace {

const BgLib::BdAddress kFuzzedDongleBelt = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};

// Packets of the dongle, delivered as its receive and event threads would,
// to a scanner whose line is closed (its commands go nowhere).
class FuzzedDongleStream : public IBLEDeviceEvents {
public:
    FuzzedDongleStream()
    {
        const QByteArray name = SimDevices::BgLibDongle::AdvertisingData({{0x09, QByteArray("Polar H7 1")}});
        Dispatch(Event(6, 0, BgLib::PayloadWriter()
                                 .U8(0xC4)
                                 .U8(0)
                                 .Bytes(kFuzzedDongleBelt.data(), 6)
                                 .U8(0)
                                 .U8(0xFF)
                                 .LengthPrefixed(name)
                                 .Bytes()));
        Dispatch(Event(3, 0, BgLib::PayloadWriter().U8(0).U8(5).Bytes(kFuzzedDongleBelt.data(), 6).Bytes()));
        if (IBLEDevice* belt = scanner.FindDevice(QStringLiteral("Polar H7 1")))
            belt->SetDriver(this);
    }

    void Dispatch(const QByteArray& packet)
    {
        const BgLib::Header header = BgLib::ParseHeader(reinterpret_cast<const quint8*>(packet.constData()));
        if (header.event)
            scanner.DispatchEvent(packet);
        else
            scanner.HandlePacket(reinterpret_cast<const quint8*>(packet.constData()), packet.size());
    }

    void OnDataReceived(quint32, const quint8* bytes, int length) override
    {
        // A copy of exactly that length, so a read past it shows.
        volatile quint8 sum = 0;
        for (int i = 0; i < length; ++i)
            sum = static_cast<quint8>(sum + bytes[i]);
        (void)sum;
    }

    static QByteArray Event(quint8 classId, quint8 messageId, const QByteArray& payload)
    {
        QByteArray packet;
        packet.append(static_cast<char>(0x80));
        packet.append(static_cast<char>(payload.size()));
        packet.append(static_cast<char>(classId));
        packet.append(static_cast<char>(messageId));
        return packet + payload;
    }

    BLEDScanner scanner{BLEDScanner::DongleLine{}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return 0;
    FuzzSupport::EnsureEnvironment();
    static FuzzedDongleStream* stream = new FuzzedDongleStream;
    std::size_t at = 0;
    while (size - at >= static_cast<std::size_t>(BgLib::HeaderSize)) {
        const BgLib::Header header = BgLib::ParseHeader(data + at);
        const std::size_t length =
            std::min<std::size_t>(BgLib::HeaderSize + static_cast<std::size_t>(header.payloadLength), size - at);
        stream->Dispatch(QByteArray(reinterpret_cast<const char*>(data + at), static_cast<int>(length)));
        at += length;
    }
    // The list stays bounded and readable whatever the packets made of it.
    QVector<BLEDeviceSummary> list;
    stream->scanner.GetDeviceList(list);
    for (const BLEDeviceSummary& summary : list)
        if (summary.name.isEmpty())
            std::abort();
    return 0;
}
