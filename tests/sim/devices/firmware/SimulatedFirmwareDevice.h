#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/usb/SimulatedUsbBus.h"

namespace FirmwareSim {

class SimulatedCC26xxBootLoader;

// Bytes of a 32-bit address space kept in 4 KB pages; untouched bytes read
// as the fill value.
class SparseMemory {
public:
    explicit SparseMemory(std::uint8_t fill) : m_fill(fill) {}
    void Read(std::uint32_t address, std::uint8_t* out, int length) const;
    void Write(std::uint32_t address, const std::uint8_t* data, int length);
    // Flash programming: bits only go from 1 to 0.
    void Program(std::uint32_t address, const std::uint8_t* data, int length);
    void Fill(std::uint32_t address, int length, std::uint8_t value);
    void Clear() { m_pages.clear(); }
    QByteArray Bytes(std::uint32_t address, int length) const;

private:
    static constexpr int kPageBytes = 4096;
    using Page = std::array<std::uint8_t, kPageBytes>;
    template <class Apply>
    void ForEachSpan(std::uint32_t address, int length, Apply apply);
    Page& PageAt(std::uint32_t page);

    std::uint8_t m_fill;
    std::map<std::uint32_t, Page> m_pages;
};

// A device of the wired link's families as their boot loaders see it, on the
// simulated USB bus: flash erased to 0xFF in erase blocks and programmed by
// clearing bits, device memory and RAM, the external configuration memory,
// device information by selector, the hardware generation, unique-ID places,
// the Cypress rows of bulk endpoint 3 and the universal interfaces' upgrade
// requests. Every request is recorded.
//
// It keeps a firmware or sits in its boot loader: mode 0 restarts it in the
// boot loader; ending programming there starts the firmware again only when
// the image at 0x3000 carries its stamp (byte-sum complement at 0x40, length
// at 0x44), so an interrupted write leaves it in the boot loader.
//
// The boot commands of the older logger and its code memory (read from
// device memory) are taken, and so are the programmable logic's JTAG
// requests (TDO reads as 0).
//
// Faults: the n-th request from now stalls; a read-back gives one byte
// flipped; the status request stalls while the configuration EEPROM is
// written.
class SimulatedFirmwareDevice final : public Platform::SimulatedUsbDevice {
public:
    static constexpr int kVendorId = 0x0945;
    static constexpr std::uint32_t kBootImageBase = 0x3000;

    enum class Space { Flash, Memory, External };

    struct Request {
        bool in = false;
        std::uint8_t request = 0;
        std::uint16_t value = 0;
        std::uint16_t index = 0;
        // IN: the length asked for; OUT: the data's.
        int length = 0;
        QByteArray data;
        // Bulk endpoint 3 writes are recorded with request 0 and this set.
        bool bulk = false;
    };

    explicit SimulatedFirmwareDevice(int productId, int vendorId = kVendorId);

    // ---- Platform::SimulatedUsbDevice ----
    std::array<std::uint8_t, 18> Descriptor() const override;
    bool OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                     int length, int& actual) override;
    bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                      int length) override;
    bool OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) override;

    // ---- Identity ----
    int ProductId() const { return m_productId; }
    // What request 0xF2 answers with that selector while the firmware runs;
    // `bootText` is answered in the boot loader.
    void SetDeviceInfo(int selector, int major, int minor, const QString& text);
    void SetBootLoaderInfo(int major, int minor, const QString& bootText);
    void SetHardwareGeneration(int generation) { m_generation = generation; }
    bool IsInBootLoader() const;
    void EnterBootLoader();
    // The firmware starts again, as a USB bridge's does once its boot loader
    // has written it (the bridge's own image is not checked here).
    void StartFirmware();
    // An ID block write (index 0x2441) puts its first word at this memory
    // address.
    void SetIdBlockAddress(std::uint32_t address) { m_idBlockAddress = address; }

    // The BLE chip behind the bridge: device modes 1 and 2 put it into its
    // boot loader, the module reset takes it out, and index 0x3200 of request
    // 0xFB carries its packets. Not owned; null detaches.
    void AttachBleChip(SimulatedCC26xxBootLoader* chip);

    // ---- Memories ----
    // The USB bridge's memory requests reach its flash: reads read it and
    // writes program it.
    void SetMemoryIsFlash(bool flash) { m_memoryIsFlash = flash; }
    // Erase requests clear this many bytes around their address.
    void SetEraseBlockBytes(int bytes) { m_eraseBlock = bytes; }
    QByteArray Bytes(Space space, std::uint32_t address, int length) const;
    void Put(Space space, std::uint32_t address, const QByteArray& bytes);
    // The rows written on bulk endpoint 3, by (array << 16 | row).
    std::map<std::uint32_t, QByteArray> CyacdRows() const;
    void SetCheckResult(std::uint8_t result) { m_checkResult = result; }
    // The RAM buffer address the universal interface's allocation answers.
    void SetEepromBufferAddress(std::uint32_t address) { m_eepromBuffer = address; }
    // The four words of the last copy-to-EEPROM request.
    std::array<std::uint32_t, 4> EepromCopy() const;
    // After a copy-to-EEPROM request the status request stalls this often.
    void SetEepromBusyPolls(int polls) { m_eepromBusyPolls = polls; }
    bool IsControllerHeld() const { return m_controllerHeld; }
    std::uint32_t ProgrammingControl() const { return m_programmingControl; }
    int MemorySelect() const { return m_memorySelect; }
    std::vector<QByteArray> DisplayTexts() const;

    // ---- Faults ----
    // The n-th request from now (1 = the next) stalls; 0 clears.
    void FailRequestNumber(int n);
    // The next `reads` reads of the space that cover the address answer its
    // byte with its lowest bit flipped.
    void FlipReadBack(Space space, std::uint32_t address, int reads = 1);

    // ---- Log ----
    std::vector<Request> Requests() const;
    // Requests of one code and (for request 0xFB) one index high byte.
    std::vector<Request> RequestsOf(std::uint8_t request, int command = -1) const;
    void ClearRequests();
    // Off: requests are counted but not kept (benchmarks).
    void SetRecording(bool recording) { m_recording = recording; }

private:
    SparseMemory& MemoryOf(Space space);
    const SparseMemory& MemoryOf(Space space) const;
    bool Take(const Request& request);
    bool AnswerIn(const Request& request, std::uint8_t* buffer, int length, int& actual);
    bool TakeOut(const Request& request, const std::uint8_t* data);
    bool TakeCommandOut(const Request& request, const std::uint8_t* data);
    bool ReadSpace(Space space, std::uint32_t address, std::uint8_t* buffer, int length, int& actual);
    void EraseAround(std::uint32_t address);
    void EndProgramming();
    bool HoldsStampedImage() const;
    bool TakeBulk(const std::uint8_t* data, int length);

    const int m_productId;
    const int m_vendorId;
    mutable std::mutex m_mutex;

    struct Info {
        int major = 0;
        int minor = 0;
        QByteArray text;
    };
    std::map<int, Info> m_info;
    Info m_bootInfo{1, 0, QByteArrayLiteral("B")};
    bool m_inBootLoader = false;
    int m_generation = 1;
    std::uint32_t m_idBlockAddress = 0x40008010;

    SparseMemory m_flash{0xFF};
    SparseMemory m_memory{0x00};
    SparseMemory m_external{0xFF};
    int m_eraseBlock = 0x1000;
    bool m_memoryIsFlash = false;
    std::map<std::uint32_t, QByteArray> m_rows;
    QByteArray m_bulkFrame;
    std::uint8_t m_checkResult = 1;
    std::uint32_t m_eepromBuffer = 0x20010000;
    std::array<std::uint32_t, 4> m_eepromCopy{};
    int m_eepromBusyPolls = 0;
    int m_busyPollsLeft = 0;
    bool m_controllerHeld = false;
    std::uint32_t m_programmingControl = 0xFFFFFFFF;
    int m_memorySelect = 0;
    std::vector<QByteArray> m_texts;
    SimulatedCC26xxBootLoader* m_bleChip = nullptr;

    int m_failCountdown = 0;
    Space m_flipSpace = Space::Flash;
    std::uint32_t m_flipAddress = 0;
    int m_flipReads = 0;

    bool m_recording = true;
    std::vector<Request> m_requests;
};

}  // namespace FirmwareSim
