// The writers of the older handheld logger and of the power link's
// configuration memory.
#include "updates/programmer/QuadrinProgrammer.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>

#include <algorithm>

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "updates/programmer/FirmwarePause.h"

namespace {

constexpr int kLoggerChunk = 4096;

constexpr int kLoggerConfigStart = 0x18000;
constexpr int kLoggerConfigLimit = 0x2FFFF;
constexpr quint32 kLoggerConfigCopyDestination = 0x100000;

constexpr int kLoggerErasePolls = 40;
constexpr int kLoggerErasePollMs = 500;
constexpr int kLoggerBank = 0x4000;
constexpr int kLoggerMaskedBanks = 8;
constexpr quint32 kLoggerConfigAreas[] = {0x1C000, 0x1D000, 0x1E000, 0x1F000};
constexpr int kLoggerTextPosition = 0;
constexpr int kLoggerPercentPosition = 16;

QByteArray LoggerPercentText(qint64 percent)
{
    return QByteArray::number(percent) + "%  ";
}

}  // namespace

bool QuadrinProgrammer::WriteAmpbayConfigEeprom()
{
    if (!m_link)
        return Fail(ProgrammerNoLink);
    // An image that ends before the configuration part would have the
    // device copy whatever its memory holds over its configuration.
    if (m_image.size() <= kLoggerConfigStart || m_image.size() > kLoggerConfigLimit)
        return Fail(ProgrammerBadImage);
    const int length = m_image.size();
    int percent = 0;
    for (int position = kLoggerConfigStart; position < length;) {
        RaiseProgress(percent);
        const int count = std::min(kLoggerChunk, length - position);
        if (!m_link->WriteExtMemory(ImageAt(position), quint32(position), count))
            return Fail(ProgrammerWriteFailed);
        if (!m_link->ReadExtMemory(ReadBuffer(count, 0x00), quint32(position), count))
            return Fail(ProgrammerReadFailed);
        if (!MatchesImage(position, count))
            return Fail(ProgrammerVerifyFailed);
        position += count;
        percent = int(qint64(position - kLoggerConfigStart) * 95 / (length - kLoggerConfigStart));
    }
    if (!m_link->SetTransferWindow(kLoggerConfigCopyDestination, kLoggerConfigStart, kLoggerConfigStart))
        return Fail(ProgrammerCommandFailed);
    return Succeed();
}

bool QuadrinProgrammer::WriteTrevaxoFirmware()
{
    if (!m_link)
        return Fail(ProgrammerNoLink);
    if (m_image.isEmpty())
        return Fail(ProgrammerBadImage);
    // The bank mask reaches eight banks: bytes past them would never be
    // written into the erased flash, so such an image is refused first.
    if (m_image.size() > kLoggerMaskedBanks * kLoggerBank) {
        qWarning() << "QuadrinProgrammer::WriteTrevaxoFirmware: the image of" << m_image.size()
                   << "bytes reaches past the banks it can write";
        return Fail(ProgrammerBadImage);
    }
    RaiseProgress(0);
    RaiseProgress(5);
    m_link->ShowText(kLoggerTextPosition, "Erasing");
    if (!m_link->EraseAllFlash())
        return Fail(ProgrammerCommandFailed);
    if (!WaitForChipErase())
        return Fail(ProgrammerTimedOut);
    if (!ClearTrevaxoConfigArea())
        return Fail(ProgrammerConfigClearFailed);
    m_error = ProgrammerNoError;
    RaiseProgress(25);
    m_link->ShowText(kLoggerTextPosition, "Program");
    const int length = m_image.size();
    for (int position = 0; position < length;) {
        const int bank = position / kLoggerBank;
        if (!(m_bankMask & (1 << bank))) {
            position += kLoggerBank;
            continue;
        }
        m_link->ShowText(kLoggerPercentPosition, LoggerPercentText(qint64(position) * 100 / length).constData());
        const int count = std::min(kLoggerChunk, length - position);
        if (!WriteTrevaxoBlock(position, count))
            return false;
        RaiseProgress(25 + int(qint64(position) * 75 / length));
        position += count;
    }
    RaiseProgress(100);
    m_link->ShowText(kLoggerTextPosition, "Success!");
    m_link->ShowText(kLoggerPercentPosition, "     ");
    m_error = ProgrammerNoError;
    return true;
}

bool QuadrinProgrammer::WaitForChipErase()
{
    for (int poll = 0; poll < kLoggerErasePolls; ++poll) {
        m_link->ShowText(kLoggerPercentPosition, LoggerPercentText(poll * 100 / 14).constData());
        quint8 first = 0;
        quint8 second = 0;
        if (m_link->ReadFlash(&first, 0, 1) && m_link->ReadFlash(&second, 0, 1) && first == 0xFF && second == 0xFF)
            return true;
        m_pause.Pause(kLoggerErasePollMs);
        RaiseProgress(poll + 5);
    }
    return false;
}

bool QuadrinProgrammer::ClearTrevaxoConfigArea()
{
    const QByteArray zeros(kLoggerChunk, '\0');
    for (quint32 address : kLoggerConfigAreas)
        if (!m_link->WriteExtMemory(zeros.constData(), address, kLoggerChunk))
            return Fail(ProgrammerLoadFailed);
    return true;
}

bool QuadrinProgrammer::WriteTrevaxoBlock(int position, int length)
{
    const quint32 address = quint32(position);
    int got = 0;
    // A short answer cannot prove the block blank.
    quint8* blank = ReadBuffer(length, 0xFF);
    if (!m_link->ReadFlash(blank, address, length, &got) || got != length)
        return Fail(ProgrammerReadFailed);
    if (std::any_of(blank, blank + length, [](quint8 byte) { return byte != 0xFF; }))
        return Fail(ProgrammerNotBlank);
    return ProgramAndVerifyFlash(position, address, length);
}
