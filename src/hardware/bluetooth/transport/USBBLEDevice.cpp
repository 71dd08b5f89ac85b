/*
 * Carries characteristic writes and read requests over the cable's bulk pipes and raises the
 * packets that come back as received data. SetUsbDriver swaps the connection under m_attachMutex
 * and starts a thread that runs ReadPackets until Detach stops it or a read fails. A write loads
 * the atomic driver pointer once and answers false when it is null.
 */
#include "hardware/bluetooth/transport/USBBLEDevice.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "hardware/wired/usb/UsbDriver.h"

namespace {

// The cable connection's own request, sent before the host lets it go.
constexpr std::uint8_t CableRequest = 0xFB;
constexpr std::uint16_t CableDetachIndex = 0x3300;
constexpr quint8 ReadRequestFlag = 0x80;
constexpr quint32 MakerIdBase = 0x4A000000;

quint8 ServiceOf(quint32 characteristicId)
{
    // For 0x4A001234 the service is 0x12 and the characteristic 0x34; the upper 16 bits do not go
    // over the cable.
    return quint8((characteristicId >> 8) & 0xFF);
}

quint8 CharacteristicOf(quint32 characteristicId)
{
    return quint8(characteristicId & 0xFF);
}

}  // namespace

USBBLEDevice::USBBLEDevice() = default;

USBBLEDevice::~USBBLEDevice()
{
    std::lock_guard<std::mutex> locker(m_attachMutex);
    Detach();
}

bool USBBLEDevice::Connect(int)
{
    return true;
}

bool USBBLEDevice::Disconnect()
{
    return true;
}

bool USBBLEDevice::IsConnected()
{
    return m_usbDriver.load() != nullptr;
}

bool USBBLEDevice::EnableNotifications(quint32, bool)
{
    return true;
}

bool USBBLEDevice::SendData(quint32 characteristicId, const quint8* bytes, int length, bool)
{
    std::array<quint8, PacketSize> packet{ServiceOf(characteristicId), CharacteristicOf(characteristicId)};
    // A length over 62 is cut and a negative one counts as 0; null bytes send the two address
    // bytes alone.
    const int payload = bytes == nullptr ? 0 : std::clamp(length, 0, PacketSize - AddressLength);
    if (payload > 0)
        std::memcpy(packet.data() + AddressLength, bytes, size_t(payload));
    return Write(characteristicId, packet.data(), AddressLength + payload);
}

bool USBBLEDevice::RecvDataReq(quint32 characteristicId, int length)
{
    // Asking for 20 bytes of 0x4A001234 sends 92 34 14.
    const std::array<quint8, 3> request{quint8(ReadRequestFlag | ServiceOf(characteristicId)),
                                        CharacteristicOf(characteristicId), quint8(length)};
    return Write(characteristicId, request.data(), int(request.size()));
}

bool USBBLEDevice::Write(quint32 characteristicId, const quint8* packet, int length)
{
    UsbDriver* driver = m_usbDriver.load();
    if (driver == nullptr)
        return false;
    int written = 0;
    if (driver->WritePipe(OutEndpoint, packet, length, &written))
        return true;
    RaiseError(characteristicId, -1);
    return false;
}

void USBBLEDevice::SetUsbDriver(UsbDriver* driver)
{
    std::lock_guard<std::mutex> locker(m_attachMutex);
    Detach();
    if (driver == nullptr)
        return;
    // Detach left the flag set. It must be cleared, and the driver stored, before the reader
    // starts, or ReadPackets would return at once.
    m_stopping = false;
    m_usbDriver = driver;
    typeId = driver->GetProductId();
    driver->ResetPipe(InEndpoint);
    driver->ResetPipe(OutEndpoint);
    m_reader = std::make_unique<Reader>(*this);
    m_reader->start(QThread::InheritPriority);
}

// Called with m_attachMutex held; without a connection it only sets the flag.
void USBBLEDevice::Detach()
{
    // Set before the abort, so the reader takes its failed read for a detach and raises no link
    // error.
    m_stopping = true;
    if (UsbDriver* driver = m_usbDriver.load()) {
        driver->VendorRequestOut(CableRequest, 0, CableDetachIndex, nullptr, 0);
        // The reader blocks in its transfer without a time-out of its own.
        driver->AbortPipe(InEndpoint);
    }
    // A reader that ended by itself after a failed read is still held here and is joined as well.
    if (m_reader) {
        m_reader->Join();
        m_reader.reset();
    }
    m_usbDriver = nullptr;
}

void USBBLEDevice::ReadPackets()
{
    std::array<quint8, PacketSize> packet{};
    while (!m_stopping.load()) {
        UsbDriver* driver = m_usbDriver.load();
        if (driver == nullptr)
            return;
        int received = 0;
        if (!driver->ReadPipe(InEndpoint, packet.data(), PacketSize, &received)) {
            // A read ended by detaching is no link failure.
            if (!m_stopping.load())
                RaiseLinkError(-1);
            return;
        }
        received = std::min(received, PacketSize);
        // Too short to hold an address, so it is dropped and reading goes on.
        if (received < AddressLength)
            continue;
        // The packet 12 34 56 gives id 0x4A001234 and the single payload byte 56.
        const quint32 id = MakerIdBase | quint32(packet[0]) << 8 | packet[1];
        RaiseDataReceived(id, packet.data() + AddressLength, received - AddressLength);
    }
}
