/*
 * Plays the chip's end of a packet protocol over a byte array that stands for its flash.
 * TakePacket checks a packet and hands it to TakeCommand, which changes the flash or status, or
 * has Answer build a frame that waits for Respond. The order matters: EnterBootLoader or a Reset
 * with erased flash, then auto-baud, then commands, with a download before its data. Nothing here
 * locks, so calls must not overlap.
 */
#include "sim/devices/firmware/SimulatedCC26xxBootLoader.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace FirmwareSim {

namespace {

constexpr std::uint8_t kCC26xxAutoBaud = 0x55;
constexpr std::uint8_t kCC26xxPing = 0x20;
constexpr std::uint8_t kCC26xxDownload = 0x21;
constexpr std::uint8_t kCC26xxStatus = 0x23;
constexpr std::uint8_t kCC26xxSendData = 0x24;
constexpr std::uint8_t kCC26xxChipId = 0x28;
constexpr std::uint8_t kCC26xxBankErase = 0x2C;

// Adds the bytes from `from` up to but not including `to` and keeps the low 8 bits. Callers start
// at 2 to leave out the size and checksum bytes.
std::uint8_t CC26xxSum(const std::uint8_t* bytes, int from, int to)
{
    unsigned sum = 0;
    for (int i = from; i < to; ++i)
        sum += bytes[i];
    return std::uint8_t(sum);
}

}  // namespace

SimulatedCC26xxBootLoader::SimulatedCC26xxBootLoader(std::uint32_t chipId, bool blank)
    : m_chipId(chipId), m_flash(std::size_t(kFlashBytes), blank ? 0xFF : 0x00)
{
}

void SimulatedCC26xxBootLoader::EnterBootLoader()
{
    m_inBootLoader = true;
    // Each entry needs a new auto-baud before other packets are taken.
    m_baudSet = false;
}

void SimulatedCC26xxBootLoader::Reset()
{
    ++m_resets;
    m_baudSet = false;
    m_inBootLoader = std::all_of(m_flash.begin(), m_flash.begin() + 4, [](std::uint8_t byte) { return byte == 0xFF; });
}

void SimulatedCC26xxBootLoader::SetResponseFault(int length, bool badChecksum)
{
    m_responseLength = length;
    m_badChecksum = badChecksum;
}

bool SimulatedCC26xxBootLoader::TakePacket(const std::uint8_t* data, int length)
{
    if (!m_inBootLoader || !data)
        return false;
    // The pair has neither size nor checksum, so it must be recognised before the check below,
    // which would refuse its two bytes.
    if (length == 2 && data[0] == kCC26xxAutoBaud && data[1] == kCC26xxAutoBaud) {
        m_commands.push_back(kCC26xxAutoBaud);
        if (m_autoBaudFailures > 0) {
            --m_autoBaudFailures;
            return false;
        }
        m_baudSet = true;
        return true;
    }
    // A ping is 03 20 20: size 3, the sum of the bytes from index 2 on, then the command.
    if (!m_baudSet || length < 3 || data[0] != length || CC26xxSum(data, 2, length) != data[1])
        return false;
    m_commands.push_back(data[2]);
    return TakeCommand(data[2], data + 3, length - 3);
}

bool SimulatedCC26xxBootLoader::TakeCommand(std::uint8_t command, const std::uint8_t* data, int length)
{
    switch (command) {
    case kCC26xxPing:
        m_status = kStatusSuccess;
        return true;
    case kCC26xxDownload: {
        if (length != 8)
            return false;
        const std::uint32_t address = qFromBigEndian<quint32>(data);
        const std::uint32_t size = qFromBigEndian<quint32>(data + 4);
        m_downloads.emplace_back(address, size);
        // The address is tested first so that the subtraction cannot wrap. At 0xAF000 a size of
        // 0x1000 just fits and 0x1001 does not.
        const bool fits = size > 0 && address < std::uint32_t(kFlashBytes) && size <= kFlashBytes - address;
        m_downloadAddress = address;
        // A refused download leaves no room, so data sent after it is refused too.
        m_downloadLeft = fits ? size : 0;
        m_status = fits ? kStatusSuccess : kStatusInvalidAddress;
        return true;
    }
    case kCC26xxSendData:
        m_pieces.push_back(length);
        // The packet is still acknowledged; the host learns of the refusal from the status
        // command.
        if (std::uint32_t(length) > m_downloadLeft) {
            m_status = kStatusInvalidCommand;
            return true;
        }
        for (int i = 0; i < length; ++i)
            m_flash[m_downloadAddress + std::uint32_t(i)] &= data[i];
        m_downloadAddress += std::uint32_t(length);
        m_downloadLeft -= std::uint32_t(length);
        m_status = kStatusSuccess;
        return true;
    case kCC26xxStatus:
        // Reading the status does not change it, so it can be asked for again.
        Answer(QByteArray(1, char(m_status)));
        return true;
    case kCC26xxChipId: {
        QByteArray id(4, '\0');
        qToBigEndian<quint32>(m_chipId, id.data());
        Answer(id);
        return true;
    }
    case kCC26xxBankErase:
        std::fill(m_flash.begin(), m_flash.end(), std::uint8_t(0xFF));
        m_status = kStatusSuccess;
        return true;
    default:
        return false;
    }
}

void SimulatedCC26xxBootLoader::Answer(const QByteArray& payload)
{
    QByteArray frame(2, '\0');
    frame += payload;
    frame[0] = char(frame.size());
    // The sum is taken over the payload alone. A status of 0x40 is framed as 03 40 40, or 03 41 40
    // with the checksum fault on.
    frame[1] = char(CC26xxSum(reinterpret_cast<const std::uint8_t*>(frame.constData()), 2, frame.size()) +
                    (m_badChecksum ? 1 : 0));
    // Cut after the size byte is set, so a shortened frame still states its full size.
    if (m_responseLength >= 0)
        frame.truncate(m_responseLength);
    m_response = frame;
    m_hasResponse = true;
}

bool SimulatedCC26xxBootLoader::Respond(std::uint8_t* buffer, int length, int& actual)
{
    if (!m_hasResponse)
        return false;
    // A response is given once: bytes that did not fit the buffer are dropped with it.
    m_hasResponse = false;
    actual = std::min(length, int(m_response.size()));
    std::memcpy(buffer, m_response.constData(), std::size_t(actual));
    return true;
}

// The caller must keep address and length within kFlashBytes.
QByteArray SimulatedCC26xxBootLoader::Flash(std::uint32_t address, int length) const
{
    return QByteArray(reinterpret_cast<const char*>(m_flash.data()) + address, length);
}

}  // namespace FirmwareSim
