// Controller code uploaded into the flash of a wireless motor controller.

#include "hardware/bluetooth/interface/BLEInterface.h"

#include "platform/clock/ClockWaits.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <array>

namespace {

constexpr quint32 DrivepodCodeAddress = 0x22000;
// A multiple of the chunk size, and the start address is a multiple of this. Each chunk therefore
// lies within one page.
constexpr int FlashPageBytes = 4096;
constexpr int CodeChunkBytes = 256;
constexpr int FlashArea = 1;
constexpr int CodeEndSignalSpacingMs = 200;
// Block-code statuses of the upload.
constexpr int UploadDone = 0;
constexpr int UploadFailed = 1;
constexpr int UploadEmpty = 2;
// The end signal's values; an image of less than two bytes gives them the
// other way round.
constexpr std::array<int, 3> UploadedSignal = {500, 1000, 0};
constexpr std::array<int, 3> EmptySignal = {1000, 500, 0};

}  // namespace

// Erases the needed pages, copies the image chunk by chunk through burst RAM, then sends the end
// signal. Refused arguments raise no status; a failed erase or write raises UploadFailed.
bool BLEInterface::UploadDrivepodCode(const quint8* image, int size)
{
    if (!m_driver || size < 0 || (size > 0 && !image))
        return false;
    // Rounds up: 4097 bytes need two pages, 4096 need one and an empty image none.
    const int pages = (size + FlashPageBytes - 1) / FlashPageBytes;
    // Flash must be erased before it is written, and erasing works on whole pages, so it is
    // finished before the first chunk.
    for (int page = 0; page < pages; ++page) {
        const quint32 address = DrivepodCodeAddress + quint32(page * FlashPageBytes);
        if (!m_driver->EraseFlash(address, FlashPageBytes, 0)) {
            qDebug("UploadDrivepodCode: Erase failed at addr 0x%08x", address);
            RaiseGlyphetStatus(UploadFailed);
            return false;
        }
    }
    for (int offset = 0; offset < size; offset += CodeChunkBytes) {
        // The last chunk may be short: 600 bytes go as 256, 256 and 88.
        const int count = std::min(size - offset, CodeChunkBytes);
        const quint32 address = DrivepodCodeAddress + quint32(offset);
        if (!m_driver->BurstWrite(image + offset, count)) {
            qDebug("UploadDrivepodCode: Failed to send burst of %d bytes of data to RAM", count);
            RaiseGlyphetStatus(UploadFailed);
            return false;
        }
        if (!m_driver->TransferBurstRam(false, FlashArea, address, count, nullptr)) {
            qDebug("UploadDrivepodCode: Failed to copy burst of %d bytes of data to flash addr 0x%06d", count,
                   int(address));
            RaiseGlyphetStatus(UploadFailed);
            return false;
        }
    }
    // A single byte is written but still reported as empty.
    const bool empty = size < 2;
    const std::array<int, 3>& signal = empty ? EmptySignal : UploadedSignal;
    // The pauses fall between the three words, so the caller is blocked for about 400 ms.
    for (size_t i = 0; i < signal.size(); ++i) {
        if (i > 0)
            Platform::SleepMilliseconds(CodeEndSignalSpacingMs);
        m_driver->CustomSetWord(signal[i]);
    }
    RaiseGlyphetStatus(empty ? UploadEmpty : UploadDone);
    return true;
}
