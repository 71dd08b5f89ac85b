// The common part of the programmer and the writers that go through the
// wired link's own boot loaders and bridges.
#include "updates/programmer/QuadrinProgrammer.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cstring>

#include "core/files/Log.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "core/firmware/FirmwareImage.h"
#include "updates/programmer/FirmwarePause.h"
#include "updates/programmer/ImageStamps.h"

namespace {

constexpr int kWriterMinimumFlashImage = 257;
constexpr int kWriterPage = 256;

constexpr quint32 kWriterBootLoaderBase = 0x3000;
constexpr int kWriterBootLoaderEraseBlock = 0x1000;

constexpr quint32 kWriterBleBridgeBase = 0x6000;
constexpr int kWriterBleBridgeBlock = 1024;

constexpr int kWriterCyacdRowBytes = 288;
constexpr int kWriterCyacdFirstRow = 96;

constexpr int kWriterControllerRamBytes = 8192;
constexpr int kWriterControllerRamChunk = 1008;

// Divides by total, so callers must have a non-empty image. The 64-bit product keeps a large
// offset times the percentage from overflowing int. Halfway through 0x10000 bytes, a 75 percent
// share is 0x8000 * 75 / 0x10000 = 37, and the write loops add 25 for the phase before it.
int WriterProgressShare(qint64 done, int percent, qint64 total)
{
    return int(done * percent / total);
}

// The address is padded with zeros to eight hex digits, so 0xC200 is logged as 0000c200.
QString UsbBridgeAddressText(const char* what, quint32 address)
{
    return QStringLiteral("WriteFirmwareToUsbBridge: %1 at addr=%2")
        .arg(QLatin1String(what))
        .arg(address, 8, 16, QLatin1Char('0'));
}

}  // namespace

// What differs between the two generations of the USB bridge.
struct QuadrinProgrammer::UsbBridgeLayout {
    quint32 base;
    // Also the step of the erase loop, so it has to match what one EraseFlash call clears on that
    // generation.
    int eraseBlock;
    // The checksum goes here and the padded length into the word after it, which makes this offset
    // the effective minimum image size.
    int sumOffset;
    // Generation 2 unlocks with memory selector 2, reads each page after
    // erasing it, and writes pages as memory.
    bool secondGeneration;
};

QuadrinProgrammer::QuadrinProgrammer(FirmwarePause& pause) : m_pause(pause) {}

QuadrinProgrammer::~QuadrinProgrammer() = default;

void QuadrinProgrammer::SetImage(const FirmwareImage& image)
{
    SetImageBytes(image.bytes, image.bankMask);
}

void QuadrinProgrammer::SetImageBytes(const QByteArray& bytes, quint8 bankMask)
{
    // QByteArray shares its data until one side writes, so the later padding and stamping detach
    // m_image and leave the caller's bytes unchanged.
    m_image = bytes;
    m_bankMask = bankMask;
}

bool QuadrinProgrammer::HasLinkAndFlashImage()
{
    if (!m_link)
        return Fail(ProgrammerNoLink);
    // The minimum also rules out an empty image, so the progress divisions in the write operations
    // have a non-zero total.
    if (m_image.size() < kWriterMinimumFlashImage)
        return Fail(ProgrammerBadImage);
    return true;
}

// The range at offset must lie wholly inside the padded image, because neither ImageAt nor
// MatchesImage checks it. Each of the three steps reports its own error code, which tells a
// refused write from a failed read and from wrong contents.
bool QuadrinProgrammer::ProgramAndVerifyFlash(int offset, quint32 address, int length)
{
    if (!m_link->ProgramFlash(ImageAt(offset), address, length))
        return Fail(ProgrammerWriteFailed);
    if (!m_link->ReadFlash(ReadBuffer(length, 0xFF), address, length))
        return Fail(ProgrammerReadFailed);
    if (!MatchesImage(offset, length))
        return Fail(ProgrammerVerifyFailed);
    return true;
}

bool QuadrinProgrammer::WriteByBootLoader()
{
    if (!HasLinkAndFlashImage())
        return false;
    RaiseProgress(0);
    // The stamped words end at 0x47 and the check above demands at least 257 bytes, so the image
    // has room for them here.
    StampBootLoaderImage(m_image);
    // Taken after stamping, since padding changes the size. An image of 5000 bytes becomes 5120,
    // so 8192 bytes are erased in two blocks and 20 full pages are written.
    const int length = m_image.size();
    const int erased = RoundedUpLength(length, kWriterBootLoaderEraseBlock);
    for (int offset = 0; offset < erased; offset += kWriterBootLoaderEraseBlock) {
        if (!m_link->EraseFlash(kWriterBootLoaderBase + quint32(offset)))
            return Fail(ProgrammerCommandFailed);
        // The offset is that of the block just erased, so the value stays below 25; for two blocks
        // it is 0, then 12.
        RaiseProgress(WriterProgressShare(offset, 25, erased));
    }
    for (int offset = 0; offset < length; offset += kWriterPage) {
        if (!ProgramAndVerifyFlash(offset, kWriterBootLoaderBase + quint32(offset), kWriterPage))
            return false;
        RaiseProgress(25 + WriterProgressShare(offset, 75, length));
    }
    // Reached only after every page has verified; the failure returns above leave before it.
    m_link->SetProgrammingControl(0);
    return Succeed();
}

bool QuadrinProgrammer::WriteFirmwareToUsbBridge()
{
    return WriteUsbBridge({0xC000, 512, kUsbBridgeGen2SumOffset, true});
}

bool QuadrinProgrammer::WriteFirmwareToUsbBridgeGen1()
{
    return WriteUsbBridge({0x2000, 0x1000, kUsbBridgeGen1SumOffset, false});
}

bool QuadrinProgrammer::WriteUsbBridge(const UsbBridgeLayout& layout)
{
    if (!m_link) {
        LogLine(QStringLiteral("WriteFirmwareToUsbBridge: No driver specified"));
        return Fail(ProgrammerNoLink);
    }
    if (m_image.isEmpty()) {
        LogLine(QStringLiteral("WriteFirmwareToUsbBridge: No firmware specified"));
        return Fail(ProgrammerBadImage);
    }
    // There is no fixed minimum length on this path; the stamp itself refuses an image that cannot
    // hold its words. Generation 2 needs bytes up to 0x1F87, generation 1 up to 0xC7. This runs
    // before the first request to the device.
    if (!StampUsbBridgeImage(m_image, layout.sumOffset)) {
        LogLine(QStringLiteral("WriteFirmwareToUsbBridge: Firmware too short for its header"));
        return Fail(ProgrammerBadImage);
    }
    RaiseProgress(0);
    // Generation 1 never sends the selector, because the condition stops at the flag. If the
    // unlock fails, selector 0 is requested before leaving, as on the later failure paths.
    if (layout.secondGeneration && !m_link->SetMemorySelect(2)) {
        m_link->SetMemorySelect(0);
        LogLine(QStringLiteral("WriteFirmwareToUsbBridge: Failed to unlock for generation %1 firmware").arg(2));
        return Fail(ProgrammerCommandFailed);
    }
    const int length = m_image.size();
    const int erased = RoundedUpLength(length, layout.eraseBlock);
    for (int offset = 0; offset < erased; offset += layout.eraseBlock) {
        const quint32 address = layout.base + quint32(offset);
        if (!m_link->EraseFlash(address))
            return FailUsbBridge(layout, "Erase failed", address, ProgrammerCommandFailed);
        // What counts here is that the read succeeds; its bytes are not compared with anything.
        if (layout.secondGeneration && !m_link->ReadMemoryAt(ReadBuffer(kWriterPage, 0xFF), address, kWriterPage))
            return FailUsbBridge(layout, "Read after Erase failed", address, ProgrammerReadFailed);
        RaiseProgress(WriterProgressShare(offset, 25, erased));
    }
    for (int offset = 0; offset < length; offset += kWriterPage) {
        const quint32 address = layout.base + quint32(offset);
        const bool written = layout.secondGeneration ? m_link->WriteMemoryAt(ImageAt(offset), address, kWriterPage)
                                                     : m_link->ProgramFlash(ImageAt(offset), address, kWriterPage);
        if (!written)
            return FailUsbBridge(layout, "Program failed", address, ProgrammerWriteFailed);
        // The pointer belongs to m_readBack and lasts until the next ReadBuffer call. MatchesImage
        // compares that same buffer, and the hex dump below still finds the page in it.
        quint8* page = ReadBuffer(kWriterPage, 0xFF);
        const bool read = layout.secondGeneration ? m_link->ReadMemoryAt(page, address, kWriterPage)
                                                  : m_link->ReadMemory(kWriterPage, address, page);
        if (!read)
            return FailUsbBridge(layout, "Read failed", address, ProgrammerReadFailed);
        if (!MatchesImage(offset, kWriterPage)) {
            LogLine(UsbBridgeAddressText("Verify failed", address));
            LogHexDump(ImageAt(offset), kWriterPage);
            LogHexDump(page, kWriterPage);
            // The failure text is already logged above the two dumps, so a null text keeps it from
            // being logged twice.
            return FailUsbBridge(layout, nullptr, address, ProgrammerVerifyFailed);
        }
        RaiseProgress(25 + WriterProgressShare(offset, 75, length));
    }
    // Selector 0 comes back on success here and on failure in FailUsbBridge, so a new exit after
    // the unlock has to do the same.
    if (layout.secondGeneration)
        m_link->SetMemorySelect(0);
    m_link->SetProgrammingControl(0);
    return Succeed();
}

bool QuadrinProgrammer::FailUsbBridge(const UsbBridgeLayout& layout, const char* what, quint32 address, int code)
{
    if (layout.secondGeneration)
        m_link->SetMemorySelect(0);
    if (what)
        LogLine(UsbBridgeAddressText(what, address));
    return Fail(code);
}

bool QuadrinProgrammer::WriteBleBridgeDeviceFirmware(bool keepAlive)
{
    if (!HasLinkAndFlashImage())
        return false;
    // The 257-byte minimum is not enough here: the stamped words reach up to 0x40B, so the stamp's
    // own answer must be checked.
    if (!StampBleBridgeImage(m_image))
        return Fail(ProgrammerBadImage);
    RaiseProgress(0);
    m_link->SetMemorySelect(int(m_memorySelect));
    // Stamping pads to a multiple of 1024, so each pass has a full block of image to send and
    // compare.
    const int length = m_image.size();
    for (int offset = 0; offset < length; offset += kWriterBleBridgeBlock) {
        const quint32 address = kWriterBleBridgeBase + quint32(offset);
        if (keepAlive)
            m_link->SendEmptyRequest();
        if (!m_link->WriteMemoryAt(ImageAt(offset), address, kWriterBleBridgeBlock))
            return FailBleBridge(ProgrammerWriteFailed);
        if (keepAlive)
            m_link->SendEmptyRequest();
        if (!m_link->ReadMemoryAt(ReadBuffer(kWriterBleBridgeBlock, 0xFF), address, kWriterBleBridgeBlock))
            return FailBleBridge(ProgrammerReadFailed);
        if (!MatchesImage(offset, kWriterBleBridgeBlock))
            return FailBleBridge(ProgrammerVerifyFailed);
        // Starts at 25 although nothing is erased first, keeping the same scale as the other
        // writers.
        RaiseProgress(25 + WriterProgressShare(offset, 75, length));
    }
    m_link->SendEmptyRequest();
    m_link->SetMemorySelect(0);
    m_link->SetProgrammingControl(0);
    return Succeed();
}

// Ends the session in the same order as the successful path, an empty request and then selector 0,
// before recording the error. The link must be set, which holds for its callers.
bool QuadrinProgrammer::FailBleBridge(int code)
{
    m_link->SendEmptyRequest();
    m_link->SetMemorySelect(0);
    return Fail(code);
}

bool QuadrinProgrammer::WriteCyacdRows()
{
    if (!HasLinkAndFlashImage())
        return false;
    RaiseProgress(0);
    const int length = m_image.size();
    const int rows = length / kWriterCyacdRowBytes;
    for (int row = 0; row < rows; ++row) {
        // The flash row is split into a high part and a row within 256. Image row 0 goes to (0,
        // 96), and image row 160 is flash row 256, sent as (1, 0).
        const int flashRow = kWriterCyacdFirstRow + row;
        if (!m_link->WriteDfuBlock(flashRow / 256, flashRow % 256, kWriterCyacdRowBytes, ImageAt(row * kWriterCyacdRowBytes)))
            return Fail(ProgrammerWriteFailed);
        RaiseProgress(25 + WriterProgressShare(qint64(row) * kWriterCyacdRowBytes, 75, length));
    }
    // Rows are not read back one by one; this single answer from the device decides whether the
    // write is reported as verified.
    if (!m_link->ReadTransferDone())
        return Fail(ProgrammerVerifyFailed);
    m_link->SetProgrammingControl(0);
    return Succeed();
}

bool QuadrinProgrammer::LoadControllerRam()
{
    if (!m_link)
        return Fail(ProgrammerNoLink);
    if (m_image.isEmpty() || m_image.size() > kWriterControllerRamBytes)
        return Fail(ProgrammerBadImage);
    if (!m_link->SetControllerReset(true))
        return Fail(ProgrammerLoadFailed);
    for (int offset = 0; offset < m_image.size(); offset += kWriterControllerRamChunk) {
        // The last chunk is shortened to what remains: a full 8192-byte image goes out as eight
        // chunks of 1008 and one of 128.
        const int length = std::min(kWriterControllerRamChunk, int(m_image.size()) - offset);
        if (!m_link->WriteMemory(length, quint32(offset), ImageAt(offset)))
            return Fail(ProgrammerLoadFailed);
    }
    // Reset is released only after the last chunk, so the CPU does not start on a partly loaded
    // program.
    m_link->SetControllerReset(false);
    // Set directly instead of through Succeed, which would also raise progress to 100.
    m_error = ProgrammerNoError;
    return true;
}

// Refills the buffer on each call, so bytes from an earlier page cannot pass for the present one.
// The call may move the storage, which ends the use of earlier pointers.
quint8* QuadrinProgrammer::ReadBuffer(int length, quint8 fill)
{
    m_readBack.assign(std::size_t(length), fill);
    return m_readBack.data();
}

bool QuadrinProgrammer::MatchesImage(int offset, int length) const
{
    // The size test keeps memcmp inside the read-back buffer; the image range is the caller's
    // duty.
    return int(m_readBack.size()) >= length && std::memcmp(ImageAt(offset), m_readBack.data(), std::size_t(length)) == 0;
}

// The pointer is valid until m_image is next replaced, padded or stamped, so take it after
// stamping.
const quint8* QuadrinProgrammer::ImageAt(int offset) const
{
    return reinterpret_cast<const quint8*>(m_image.constData()) + offset;
}

void QuadrinProgrammer::LogLine(const QString& text)
{
    qDebug().noquote() << text;
}

void QuadrinProgrammer::RaiseProgress(int percent)
{
    Progress.Raise(percent);
}

// Answers false so that a caller can log, record and leave in one return statement.
bool QuadrinProgrammer::Fail(int code)
{
    LogLine(QStringLiteral("QuadrinProgrammer error #%1").arg(code));
    m_error = code;
    return false;
}

bool QuadrinProgrammer::Succeed()
{
    m_error = ProgrammerNoError;
    RaiseProgress(100);
    return true;
}
