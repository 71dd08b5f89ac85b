// The firmware of a wireless module written over Bluetooth LE itself: the
// running firmware takes bursts into RAM, copies them to flash and starts
// the new image.
#include "updates/programmer/QuadrinProgrammer.h"

#include <QtCore/QtEndian>

#include <algorithm>

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "updates/programmer/FirmwarePause.h"
#include "updates/programmer/ImageStamps.h"

namespace {

constexpr quint32 kBleModuleImageKind = 0x79A32F68;
constexpr quint32 kBleModuleOtherImageKind = 0xA965E24D;
constexpr int kBleModuleHeaderBytes = 16;
constexpr int kBleModuleSector = 4096;
constexpr int kBleModuleFlashArea = 1;
constexpr int kBleModuleFirstRestartPercent = 91;
constexpr int kBleModuleRestartStepMs = 1000;

}  // namespace

// A failed step leaves the driver's event sink as it found it: the wireless
// interface that owns the driver must go on hearing link loss, removal and
// sampling events after a failed write.
bool QuadrinProgrammer::WriteFirmwareToBleModule(bool variant)
{
    RaiseProgress(0);
    if (!m_bleDriver) {
        LogLine(QStringLiteral("WriteFirmwareToBleModule: No driver specified"));
        return Fail(ProgrammerNoLink);
    }
    if (m_image.isEmpty()) {
        LogLine(QStringLiteral("WriteFirmwareToBleModule: No firmware specified"));
        return Fail(ProgrammerBadImage);
    }
    PadImage(m_image, 4, char(0xFF));
    QByteArray data(kBleModuleHeaderBytes, '\0');
    PutImageWord(data, 0, variant ? kBleModuleImageKind : kBleModuleOtherImageKind);
    PutImageWord(data, 4, 0);
    PutImageWord(data, 8, quint32(m_image.size()));
    PutImageWord(data, 12, ~ImageWordSum(m_image));
    data.append(m_image);
    const auto* bytes = reinterpret_cast<const quint8*>(data.constData());
    const int length = int(data.size());

    const int sectors = RoundedUpLength(length, kBleModuleSector) / kBleModuleSector;
    for (int sector = 0; sector < sectors; ++sector) {
        const quint32 address = quint32(sector * kBleModuleSector);
        if (!m_bleDriver->EraseFlash(address, kBleModuleSector, 0)) {
            LogLine(QStringLiteral("WriteFirmwareToBleModule: Erase failed at addr 0x%1")
                        .arg(QString::number(address, 16).rightJustified(8, QLatin1Char('0'))));
            return Fail(ProgrammerCommandFailed);
        }
        RaiseProgress(10 * sector / sectors);
    }
    const int burst = m_bleDriver->GetMaxBurstSize(false);
    for (int offset = 0; offset < length;) {
        const int count = std::min(burst, length - offset);
        if (!m_bleDriver->BurstWrite(bytes + offset, count)) {
            LogLine(QStringLiteral("Failed to send burst of %1 bytes of data to RAM").arg(count));
            return false;
        }
        if (!m_bleDriver->TransferBurstRam(false, kBleModuleFlashArea, quint32(offset), count, nullptr)) {
            LogLine(QStringLiteral("Failed to copy burst of %1 bytes of data to flash addr 0x%2")
                        .arg(count)
                        .arg(QString::number(offset, 16).rightJustified(8, QLatin1Char('0'))));
            return false;
        }
        offset += count;
        RaiseProgress(int(qint64(offset) * 80 / length) + 10);
    }
    m_bleDriver->StartFirmwareUpgrade(0);
    // The module restarts into the new image meanwhile.
    for (int percent = kBleModuleFirstRestartPercent; percent <= 100; ++percent) {
        m_pause.Pause(kBleModuleRestartStepMs);
        RaiseProgress(percent);
    }
    m_error = ProgrammerNoError;
    return true;
}
