#include "updates/protocols/CC26xxBootloader.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

#include "hardware/wired/usb/UsbDriver.h"

namespace {

constexpr quint8 kPassThroughRequest = 0xFB;
constexpr quint16 kPassThroughIndex = 0x3200;
constexpr quint8 kAutoBaudByte = 0x55;

constexpr quint8 kPingCommand = 0x20;
constexpr quint8 kDownloadCommand = 0x21;
constexpr quint8 kStatusCommand = 0x23;
constexpr quint8 kSendDataCommand = 0x24;
constexpr quint8 kChipIdCommand = 0x28;
constexpr quint8 kBankEraseCommand = 0x2C;
constexpr int kFrameBytes = 3;

quint8 FrameChecksum(const quint8* bytes, int from, int to)
{
    quint32 sum = 0;
    for (int i = from; i < to; ++i)
        sum += bytes[i];
    return quint8(sum & 0xFF);
}

void LogBootloader(const char* text)
{
    qDebug().noquote() << QLatin1String(text);
}

}  // namespace

bool CC26xxBootloader::DoCmd(int length, bool expectResponse)
{
    if (!m_device) {
        LogBootloader("CC26xxBootloader::DoCmd: No driver specified");
        return false;
    }
    if (length < 0 || length > kBufferBytes)
        return false;
    if (length > 2)
        m_buffer[1] = FrameChecksum(m_buffer.data(), 2, length);
    if (!m_device->VendorRequestOut(kPassThroughRequest, expectResponse ? 1 : 0, kPassThroughIndex, m_buffer.data(),
                                    length)) {
        LogBootloader("CC26xxBootloader::DoCmd: Failed to send request");
        return false;
    }
    m_received = 0;
    if (!expectResponse)
        return true;
    // The response replaces the packet; what did not arrive is no answer.
    m_buffer.fill(0);
    int received = 0;
    if (!m_device->VendorRequestIn(kPassThroughRequest, 0, kPassThroughIndex, m_buffer.data(), kBufferBytes,
                                   &received)) {
        LogBootloader("CC26xxBootloader::DoCmd: Failed to read response");
        return false;
    }
    m_received = std::clamp(received, 0, kBufferBytes);
    if (m_received >= kFrameBytes) {
        const quint8 sum = FrameChecksum(m_buffer.data(), 2, m_received);
        if (sum != m_buffer[1]) {
            qDebug().noquote() << QStringLiteral("CC26xxBootloader::DoCmd: Checksum failed: %1/%2")
                                      .arg(sum, 4, 16, QLatin1Char('0'))
                                      .arg(m_buffer[1], 4, 16, QLatin1Char('0'));
            return false;
        }
    }
    return true;
}

bool CC26xxBootloader::SendCommand(quint8 command, int dataLength, bool expectResponse)
{
    m_buffer[0] = quint8(kFrameBytes + dataLength);
    m_buffer[2] = command;
    return DoCmd(kFrameBytes + dataLength, expectResponse);
}

bool CC26xxBootloader::AutoBaud()
{
    m_buffer[0] = kAutoBaudByte;
    m_buffer[1] = kAutoBaudByte;
    return DoCmd(2, false);
}

bool CC26xxBootloader::Ping()
{
    return SendCommand(kPingCommand, 0, false);
}

bool CC26xxBootloader::Download(quint32 address, quint32 size)
{
    qToBigEndian<quint32>(address, m_buffer.data() + 3);
    qToBigEndian<quint32>(size, m_buffer.data() + 7);
    return SendCommand(kDownloadCommand, 8, false);
}

quint32 CC26xxBootloader::GetStatus()
{
    if (!SendCommand(kStatusCommand, 0, true) || m_received < kFrameBytes)
        return kNoStatus;
    return m_buffer[2];
}

quint32 CC26xxBootloader::GetChipId()
{
    if (!SendCommand(kChipIdCommand, 0, true) || m_received < kFrameBytes + 3)
        return 0;
    return qFromBigEndian<quint32>(m_buffer.data() + 2);
}

bool CC26xxBootloader::SendData(const quint8* data, int length)
{
    if (!data || length < 0 || length > kMaxDataBytes)
        return false;
    std::memcpy(m_buffer.data() + 3, data, std::size_t(length));
    return SendCommand(kSendDataCommand, length, false);
}

bool CC26xxBootloader::BankErase()
{
    return SendCommand(kBankEraseCommand, 0, false);
}
