#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <vector>

#include "core/events/ZEvent.h"
#include "updates/programmer/ProgrammerError.h"

class CC26xxBootloader;
class FirmwarePause;
class Nx630Driver;
class QuarvoBLEDriver;
class QuadrinDriver;
struct FirmwareImage;

// Writes one firmware image into a device through its boot loader: an update
// flow makes one on its stack, hooks Progress, gives it the link the
// operation needs and the image, calls one write operation and reads
// GetError on failure. The operations erase, write and read back the
// device's memory block by block; each blocks its thread until it ends,
// answers whether the image is written, and raises Progress (0 to 100)
// synchronously. The image is padded and stamped in place, so a flow that
// retries gives the image again. Link, image length and room for the
// stamped words are checked before the first request that changes the
// device.
class QuadrinProgrammer {
public:
    // The pause must outlive the programmer.
    explicit QuadrinProgrammer(FirmwarePause& pause);
    virtual ~QuadrinProgrammer();
    QuadrinProgrammer(const QuadrinProgrammer&) = delete;
    QuadrinProgrammer& operator=(const QuadrinProgrammer&) = delete;

    ZEvent<int, ZNullTypelist> Progress;

    // Links are not owned.
    void SetLink(QuadrinDriver* link) { m_link = link; }
    void SetNxDriver(Nx630Driver* driver) { m_nxDriver = driver; }
    // The memory selector that WriteBleBridgeDeviceFirmware puts into force.
    void SetMemorySelect(quint32 selector) { m_memorySelect = selector; }
    void SetImage(const FirmwareImage& image);
    void SetImageBytes(const QByteArray& bytes, quint8 bankMask = 0);

    int GetError() const { return m_error; }
    // The image as padded and stamped by the last operation.
    const QByteArray& GetImage() const { return m_image; }

    // The device's own boot loader: 4 KB erase blocks and 256-byte pages
    // from 0x3000.
    bool WriteByBootLoader();
    // The USB-bridge chip, generation 2: unlocked by memory selector 2,
    // 512-byte erase pages and 256-byte pages from 0xC000.
    bool WriteFirmwareToUsbBridge();
    // The USB-bridge chip, generation 1: 4 KB erase blocks and 256-byte pages
    // from 0x2000.
    bool WriteFirmwareToUsbBridgeGen1();
    // The main processor of a device with a BLE bridge: 1 KB blocks from
    // 0x6000, no erase; `keepAlive` sends an empty request around each write.
    bool WriteBleBridgeDeviceFirmware(bool keepAlive);
    // A Cypress boot loader: the 288-byte rows of a .cyacd image from flash
    // row 96, then the device's own check.
    bool WriteCyacdRows();
    // The power link's configuration memory: the image from 0x18000 on, then
    // the device copies it to 0x100000.
    bool WriteAmpbayConfigEeprom();
    // The older handheld logger: chip erase, the configuration area cleared,
    // then the banks of the bank mask, with texts on its display.
    bool WriteTrevaxoFirmware();
    // A program into the USB controller's RAM, the CPU held in reset; raises
    // no progress.
    bool LoadControllerRam();
    // Generation-2 universal interfaces: 16 KB erase blocks and 2048-byte
    // writes from 0x9D000000, each read back up to three times.
    bool WriteRk40Gen2Firmware();
    // Universal interfaces Nx630 and Nx460: the image into a RAM buffer of
    // the interface, which copies it to its configuration EEPROM.
    bool CopyNxFirmwareToEeprom();

    // The BLE chip behind the device's USB bridge, through its ROM boot
    // loader: the chip's id (0 on failure; the chip is reset afterwards).
    quint32 GetCC26xxChipId();
    // Writes an image of at most 0x21000 bytes, or the chip's full 0xB0000
    // bytes (then only up to its last used page and the last flash page).
    // `bootMode` chooses device mode 1, else 2, to reach the boot loader.
    // Reports through its result and the log; the error code stays.
    bool WriteCC26xxFirmware(bool bootMode);

    // ---- A wireless module over Bluetooth LE ----
    // Not owned.
    void SetBleDriver(QuarvoBLEDriver* driver) { m_bleDriver = driver; }
    // Erases the module's flash, writes a 16-byte header (image kind by
    // variant, the padded length, ~word sum) and the image padded to 4 in
    // bursts, then starts the new firmware; Progress runs on to 100 a second
    // a step while the module restarts.
    bool WriteFirmwareToBleModule(bool variant);

    // The handheld logger's extended boot loader (at most 16 MB) into the
    // logger's RAM at 0x20000000, then started there; raises no progress.
    bool RunQvxExtendedBootLoader();
    // Staged copies of the handheld logger: the image into its RAM stage at
    // 0x20040000, then the logger copies it to its place while the
    // programmer follows the copy's status word once a second.
    bool WriteQvxFpgaConfig();
    bool WriteQvxPowerManager();
    // `verify` reads back the stage and the destination.
    bool WriteQvxMainFirmware(bool verify);

private:
    QuarvoBLEDriver* m_bleDriver = nullptr;

    struct UsbBridgeLayout;
    struct StagedCopyPlan;

    bool WriteUsbBridge(const UsbBridgeLayout& layout);
    bool FailUsbBridge(const UsbBridgeLayout& layout, const char* what, quint32 address, int code);
    bool FailBleBridge(int code);
    bool WaitForChipErase();
    bool ClearTrevaxoConfigArea();
    bool WriteTrevaxoBlock(int position, int length);
    bool VerifyRk40Block(quint32 address, int offset, int length);
    bool WriteNxChunk(quint32 address, int offset, int length);
    bool WaitForNxEeprom();
    bool WriteCC26xxRegion(CC26xxBootloader& loader, quint32 address, int length, bool reportProgress);
    bool RunStagedCopy(const StagedCopyPlan& plan);
    bool WriteStage(const StagedCopyPlan& plan);
    bool ReadBackStaged(const StagedCopyPlan& plan, quint32 base, int progressBase);
    bool WaitForCopyStart(const StagedCopyPlan& plan, qint32& status);
    bool WaitForCopyEnd(const StagedCopyPlan& plan, qint32 status);

    // Link given and an image over 256 bytes, else the failure.
    bool HasLinkAndFlashImage();
    // Programs `length` image bytes at `offset` into flash at `address`,
    // reads them back and compares.
    bool ProgramAndVerifyFlash(int offset, quint32 address, int length);
    // Fills the read-back buffer with `fill` and gives it `length` bytes.
    quint8* ReadBuffer(int length, quint8 fill);
    bool MatchesImage(int offset, int length) const;
    const quint8* ImageAt(int offset) const;
    void RaiseProgress(int percent);
    static void LogLine(const QString& text);
    // Logs "QuadrinProgrammer error #code", keeps the code, answers false.
    bool Fail(int code);
    bool Succeed();

    FirmwarePause& m_pause;
    int m_error = ProgrammerNoError;
    QByteArray m_image;
    quint8 m_bankMask = 0;
    quint32 m_memorySelect = 0;
    QuadrinDriver* m_link = nullptr;
    Nx630Driver* m_nxDriver = nullptr;
    // One buffer for every read-back, so pages are compared without a copy.
    std::vector<quint8> m_readBack;
};
