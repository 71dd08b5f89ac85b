// The writers of the universal interfaces, through their protocol object.
#include "updates/programmer/QuadrinProgrammer.h"

#include <algorithm>
#include <array>

#include "hardware/wired/universal/Nx630Driver.h"
#include "updates/programmer/FirmwarePause.h"
#include "updates/programmer/ImageStamps.h"

namespace {

constexpr quint32 kRk40Base = 0x9D000000;
constexpr int kRk40EraseBlock = 0x4000;
constexpr int kRk40Block = 2048;
constexpr int kRk40Reads = 3;
constexpr int kRk40UpgradeMode = 2;

constexpr int kNxBufferSlack = 100;
constexpr int kNxChunk = 4096;
constexpr int kNxChunkAttempts = 5;
constexpr int kNxStatusPolls = 20;
constexpr int kNxWaitMs = 1000;

QString Rk40AddressText(const char* text, quint32 address)
{
    return QStringLiteral("%1 at addr 0x%2").arg(QLatin1String(text)).arg(address, 8, 16, QLatin1Char('0'));
}

}  // namespace

bool QuadrinProgrammer::WriteRk40Gen2Firmware()
{
    if (!m_nxDriver)
        return Fail(ProgrammerNoLink);
    LogLine(QStringLiteral("Start Rk40 Gen2 upgrade"));
    if (!StampRk40Image(m_image))
        return Fail(ProgrammerBadImage);
    RaiseProgress(0);
    if (!m_nxDriver->SendRequestA3(kRk40UpgradeMode))
        return Fail(ProgrammerCommandFailed);
    const int length = m_image.size();
    for (int offset = 0; offset < length; offset += kRk40EraseBlock) {
        const quint32 address = kRk40Base + quint32(offset);
        if (!m_nxDriver->EraseBlock(address, kRk40EraseBlock)) {
            LogLine(Rk40AddressText("Failed to erase firmware", address));
            return Fail(ProgrammerCommandFailed);
        }
    }
    for (int offset = 0; offset < length; offset += kRk40Block) {
        const quint32 address = kRk40Base + quint32(offset);
        if (!m_nxDriver->WriteMemory(address, ImageAt(offset), kRk40Block)) {
            LogLine(Rk40AddressText("Failed to write firmware", address));
            return Fail(ProgrammerWriteFailed);
        }
        RaiseProgress(int(qint64(offset) * 50 / length));
    }
    for (int offset = 0; offset < length; offset += kRk40Block) {
        if (!VerifyRk40Block(kRk40Base + quint32(offset), offset, kRk40Block))
            return false;
        RaiseProgress(50 + int(qint64(offset) * 50 / length));
    }
    LogLine(QStringLiteral("Finish Rk40 Gen2 upgrade"));
    m_nxDriver->SendRequestA5(0);
    return Succeed();
}

bool QuadrinProgrammer::VerifyRk40Block(quint32 address, int offset, int length)
{
    for (int read = 0; read < kRk40Reads; ++read) {
        if (!m_nxDriver->ReadMemory(address, ReadBuffer(length, 0xFF), length)) {
            LogLine(Rk40AddressText("Failed to read firmware", address));
            return Fail(ProgrammerReadFailed);
        }
        if (MatchesImage(offset, length))
            return true;
    }
    LogLine(Rk40AddressText("Failed to verify firmware", address));
    return Fail(ProgrammerVerifyFailed);
}

bool QuadrinProgrammer::CopyNxFirmwareToEeprom()
{
    if (!m_nxDriver)
        return Fail(ProgrammerNoLink);
    if (m_image.isEmpty())
        return Fail(ProgrammerBadImage);
    PadImage(m_image, 4, '\0');
    const quint32 sum = ImageWordSum(m_image);
    const int length = m_image.size();
    const quint32 address = m_nxDriver->QueryA3(quint32(length + kNxBufferSlack));
    if (address == 0)
        return Fail(ProgrammerNoBuffer);
    LogLine(QStringLiteral("Copying new firmware to the 630/460"));
    for (int offset = 0; offset < length; offset += kNxChunk) {
        if (!WriteNxChunk(address + quint32(offset), offset, std::min(kNxChunk, length - offset)))
            return Fail(ProgrammerLoadFailed);
        RaiseProgress(int(qint64(offset) * 80 / length));
    }
    m_pause.Pause(kNxWaitMs);
    // The interface may stop answering as soon as it starts the copy, so a
    // failed request does not prove the copy refused; the status poll below
    // tells when it is done.
    if (!m_nxDriver->SendRequestA2({address, 0, quint32(length), ~sum}))
        LogLine(QStringLiteral("Failed to copy Nx460/Nx630 firmware data to EEPROM"));
    if (!WaitForNxEeprom())
        return false;
    RaiseProgress(100);
    m_nxDriver->SendRequestA5(0);
    return true;
}

bool QuadrinProgrammer::WriteNxChunk(quint32 address, int offset, int length)
{
    for (int attempt = 0; attempt < kNxChunkAttempts; ++attempt)
        if (m_nxDriver->WriteMemory(address, ImageAt(offset), length))
            return true;
    return false;
}

bool QuadrinProgrammer::WaitForNxEeprom()
{
    // The status answer is the one the firmware version request gives; the
    // interface answers it only once it has finished writing.
    for (int poll = 0; poll < kNxStatusPolls; ++poll) {
        int major = 0;
        int minor = 0;
        int build = 0;
        if (m_nxDriver->GetFirmwareVersion(major, minor, build))
            return true;
        LogLine(QStringLiteral("Waiting for Nx460/Nx630 to finish writing main firmware to config EEPROM"));
        m_pause.Pause(kNxWaitMs);
    }
    LogLine(QStringLiteral("Nx460/Nx630 timed out while waiting for main firmware to finish writing"));
    return false;
}
