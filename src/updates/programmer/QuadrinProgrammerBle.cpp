// The writers of the BLE chip behind a device's USB bridge, through the
// chip's ROM boot loader.
#include "updates/programmer/QuadrinProgrammer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "updates/programmer/FirmwarePause.h"
#include "updates/protocols/CC26xxBootloader.h"

namespace {

constexpr int kBleSingleRegionLimit = 0x21000;
// This is 176 pages of 4096 bytes; the last of them begins at kBleLastPage.
constexpr int kBleFullImage = 0xB0000;
constexpr quint32 kBleLastPage = 0xAF000;
constexpr int kBleFlashPage = 4096;
constexpr int kBlePiece = 128;
constexpr int kBleBootModeBlank = 1;
constexpr int kBleBootModeRunning = 2;
constexpr int kBleResetPauseMs = 500;
constexpr int kBleFinishPauseMs = 200;

// The width is a minimum: 0x2f at width 8 gives 0000002f, while a longer number is kept whole.
QString HexText(quint32 value, int width)
{
    return QString::number(value, 16).rightJustified(width, QLatin1Char('0'));
}

// (address, length) of what is written: the whole of a small image; of the
// full image the pages up to its last used byte, then the last page.
std::vector<std::pair<quint32, int>> BleRegions(const QByteArray& image)
{
    // The code below indexes up to 0xAEFFF, so a larger image must be the full 0xB0000 bytes;
    // WriteCC26xxFirmware checks this before calling.
    if (image.size() <= kBleSingleRegionLimit)
        return {{0, int(image.size())}};
    int last = int(kBleLastPage) - 1;
    // Walks back over 0xFF, the value of erased flash, which the bank erase has already put there.
    // It stops at 0, so a blank image still yields one page.
    while (last > 0 && quint8(image[last]) == 0xFF)
        --last;
    // The first region is rounded up to whole pages: a last used byte at 0x12345 gives 0x13 pages,
    // or 0x13000 bytes. At most it reaches 0xAF000, where the second begins, so the two never
    // overlap.
    return {{0, (last / kBleFlashPage + 1) * kBleFlashPage}, {kBleLastPage, kBleFlashPage}};
}

}  // namespace

// Each step needs the one before it: the device mode gives access to the boot loader, AutoBaud
// sets up its serial speed, and Ping confirms that it answers before the id is requested.
quint32 QuadrinProgrammer::GetCC26xxChipId()
{
    if (!m_link)
        return 0;
    if (!m_link->SetDeviceMode(kBleBootModeRunning)) {
        LogLine(QStringLiteral("Failed to reset BLE module"));
        return 0;
    }
    CC26xxBootloader loader(m_link->GetUsbDriver());
    if (!loader.AutoBaud()) {
        LogLine(QStringLiteral("Failed to auto-set baud rate"));
        return 0;
    }
    if (!loader.Ping()) {
        LogLine(QStringLiteral("Warning: Failed to ping device after force boot mode"));
        return 0;
    }
    const quint32 id = loader.GetChipId();
    LogLine(QStringLiteral("CC26XX Chip ID: 0x%1").arg(HexText(id, 8)));
    // The id is given up if this reset fails, so a result of 0 can also follow a successful read.
    if (!m_link->ResetBleModule()) {
        LogLine(QStringLiteral("Failed to reset the BLE module"));
        return 0;
    }
    return id;
}

bool QuadrinProgrammer::WriteCC26xxFirmware(bool bootMode)
{
    RaiseProgress(0);
    if (!m_link)
        return false;
    // Between the two forms there is no image the chip's layout explains.
    if (m_image.isEmpty() || (m_image.size() > kBleSingleRegionLimit && m_image.size() != kBleFullImage)) {
        LogLine(QStringLiteral("WriteCC26xxFirmware: Firmware image size is incorrect: %1").arg(m_image.size()));
        return false;
    }
    // Worked out before the first device request, from an image whose size has just been accepted.
    const auto regions = BleRegions(m_image);
    if (!m_link->SetDeviceMode(bootMode ? kBleBootModeBlank : kBleBootModeRunning)) {
        LogLine(QStringLiteral("Failed to reset BLE module"));
        return false;
    }
    m_pause.Pause(kBleResetPauseMs);
    CC26xxBootloader loader(m_link->GetUsbDriver());
    if (!loader.AutoBaud()) {
        // One more attempt follows a module reset and the same pause; a second failure ends the
        // write with the flash still untouched.
        LogLine(QStringLiteral("Warning: could not auto-set baud rate after blank device reset"));
        if (!m_link->ResetBleModule()) {
            LogLine(QStringLiteral("Failed to reset BLE module"));
            return false;
        }
        m_pause.Pause(kBleResetPauseMs);
        if (!loader.AutoBaud()) {
            LogLine(QStringLiteral("Failed to auto-set baud rate"));
            return false;
        }
    }
    if (!loader.Ping()) {
        LogLine(QStringLiteral("Warning: Failed to ping device after force boot mode"));
        return false;
    }
    // Has to precede the regions, since the pages that BleRegions leaves out rely on being erased.
    // From here on a failure leaves the chip without its former firmware.
    if (!loader.BankErase()) {
        LogLine(QStringLiteral("Failed to erase device flash"));
        return false;
    }
    // Only the first region reports progress; the last page would otherwise send the percentage
    // back to 0.
    for (std::size_t i = 0; i < regions.size(); ++i)
        if (!WriteCC26xxRegion(loader, regions[i].first, regions[i].second, i == 0))
            return false;
    if (!m_link->ResetBleModule()) {
        LogLine(QStringLiteral("Failed to reset the BLE module"));
        return false;
    }
    m_pause.Pause(kBleFinishPauseMs);
    RaiseProgress(100);
    return true;
}

bool QuadrinProgrammer::WriteCC26xxRegion(CC26xxBootloader& loader, quint32 address, int length, bool reportProgress)
{
    LogLine(QStringLiteral("Writing 0x%1 bytes of firmware to addr 0x%2")
                   .arg(QString::number(length, 16))
                   .arg(HexText(address, 5)));
    // Announces the address and total length once; the pieces sent below carry no address and must
    // follow in order.
    if (!loader.Download(address, quint32(length))) {
        LogLine(QStringLiteral("Failed to prep for download"));
        return false;
    }
    // An accepted Download call is not enough: the boot loader's own status must also be success
    // before data is sent.
    const quint32 status = loader.GetStatus();
    if (status != CC26xxBootloader::kStatusSuccess) {
        LogLine(QStringLiteral("Status 0x%1 from prep for download").arg(HexText(status, 2)));
        return false;
    }
    for (int offset = 0; offset < length; offset += kBlePiece) {
        // The final piece may be shorter: 300 bytes go out as 128, 128 and 44.
        const int piece = std::min(kBlePiece, length - offset);
        const quint32 at = address + quint32(offset);
        // The flash address doubles as the offset into the image, so the second region reads from
        // 0xAF000 of m_image, not from its start.
        if (!loader.SendData(ImageAt(int(at)), piece)) {
            LogLine(QStringLiteral("Failed to send %1 bytes of data to addr 0x%2").arg(piece).arg(HexText(at, 8)));
            return false;
        }
        // Uses the offset before this piece, so it stays under 100; the caller raises 100 after
        // the final reset and pause.
        if (reportProgress)
            RaiseProgress(int(qint64(offset) * 100 / length));
    }
    return true;
}
