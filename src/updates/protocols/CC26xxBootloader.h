#pragma once

#include <QtCore/QtGlobal>

#include <array>

class UsbDriver;

// The packets of the CC26xx ROM boot loader's serial protocol, which a
// device's USB bridge passes to its BLE chip through request 0xFB at index
// 0x3200. A packet is its size (bytes 0 and 1 included), a checksum (the
// sum of bytes 2 on, modulo 256) and a command with its data; a response
// has the same frame. Made on the stack of one programmer operation.
class CC26xxBootloader {
public:
    static constexpr int kBufferBytes = 256;
    static constexpr int kMaxDataBytes = 252;
    // The boot loader's COMMAND_RET_SUCCESS.
    static constexpr quint32 kStatusSuccess = 0x40;
    static constexpr quint32 kNoStatus = 0xFFFFFFFF;

    // The device is not owned; null makes every command fail.
    explicit CC26xxBootloader(UsbDriver* device) : m_device(device) {}

    // Sends the first `length` bytes of the buffer as one packet (its
    // checksum written first when it has one) and, with `expectResponse`,
    // reads the response into the buffer and checks its checksum.
    bool DoCmd(int length, bool expectResponse);

    // 0x55 0x55, from which the chip takes its baud rate.
    bool AutoBaud();
    bool Ping();
    // Announces `size` bytes for flash at `address`.
    bool Download(quint32 address, quint32 size);
    // The status byte of the last command, kNoStatus when none came.
    quint32 GetStatus();
    // The chip's id, 0 when it gave none.
    quint32 GetChipId();
    // At most kMaxDataBytes; more fails without sending anything.
    bool SendData(const quint8* data, int length);
    bool BankErase();

    // Bytes of the last response; 0 after a command without one.
    int GetReceived() const { return m_received; }
    const quint8* GetBuffer() const { return m_buffer.data(); }
    quint8* GetBuffer() { return m_buffer.data(); }

private:
    bool SendCommand(quint8 command, int dataLength, bool expectResponse);

    UsbDriver* m_device;
    int m_received = 0;
    std::array<quint8, kBufferBytes> m_buffer{};
};
