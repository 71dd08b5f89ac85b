/*
 * Acts as a USB device whose memories, identity and boot state live in host memory. The three
 * On... entry points take the mutex, let Take record the request and apply the countdown fault,
 * and then pass it to a handler chosen by request code, or to the row collector for bulk data.
 * Returning false stalls the request. The private helpers run with the mutex already held and must
 * not call the public methods, which lock it again. Tests set up state, faults and expectations
 * through those public methods from their own thread.
 */
#include "sim/devices/firmware/SimulatedFirmwareDevice.h"

#include "sim/devices/firmware/SimulatedCC26xxBootLoader.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace FirmwareSim {

namespace {

// The wire codes the device answers.
constexpr std::uint8_t kFirmwareSimEmptyRequest = 0x00;
constexpr std::uint8_t kFirmwareSimMemoryRequest = 0xA0;
constexpr std::uint8_t kFirmwareSimCheckResultRequest = 0xA1;
// IN: the hardware generation; OUT: the universal interface's EEPROM copy.
constexpr std::uint8_t kFirmwareSimGenerationOrCopyRequest = 0xA2;
// IN: the universal interface's buffer allocation; OUT: the memory selector.
constexpr std::uint8_t kFirmwareSimSelectOrAllocateRequest = 0xA3;
constexpr std::uint8_t kFirmwareSimNxRestartRequest = 0xA5;
constexpr std::uint8_t kFirmwareSimNxEraseRequest = 0xA6;
constexpr std::uint8_t kFirmwareSimDeviceInfoRequest = 0xF2;
// The programmable logic's JTAG pins: one clock, a shift out, the bits in.
constexpr std::uint8_t kFirmwareSimJtagClock = 0xF4;
constexpr std::uint8_t kFirmwareSimJtagShiftOut = 0xF5;
constexpr std::uint8_t kFirmwareSimJtagShiftIn = 0xF6;
constexpr std::uint8_t kFirmwareSimCommandRequest = 0xFB;
constexpr int kFirmwareSimDeviceInfoBytes = 63;

// Request 0xFB: the index's high byte.
constexpr int kFirmwareSimShowText = 0x01;
constexpr int kFirmwareSimExtMemory = 0x03;
constexpr int kFirmwareSimBootCommand = 0x0A;
constexpr int kFirmwareSimCodeMemory = 0x0C;
constexpr int kFirmwareSimReadFlash = 0x04;
constexpr int kFirmwareSimProgramFlash = 0x05;
constexpr int kFirmwareSimEraseFlash = 0x06;
constexpr int kFirmwareSimChipErase = 0x0B;
constexpr int kFirmwareSimTransferWindow = 0x11;
constexpr int kFirmwareSimProgrammingControl = 0x18;
constexpr int kFirmwareSimDeviceMode = 0x21;
constexpr int kFirmwareSimParameterBlock = 0x24;
constexpr int kFirmwareSimBleReset = 0x12;
constexpr int kFirmwareSimBlePassThrough = 0x32;
constexpr int kFirmwareSimIdBlock = 0x41;

constexpr std::uint16_t kFirmwareSimControllerCpuControl = 0x7F92;
constexpr std::uint8_t kFirmwareSimBlockEndpoint = 3;
constexpr std::uint32_t kFirmwareSimRowStart = 0xDECACAFE;
constexpr std::uint32_t kFirmwareSimRowEnd = 0x0FACE0FF;
// Also the greatest image length that HoldsStampedImage accepts.
constexpr std::uint32_t kFirmwareSimChipEraseBytes = 0x200000;

// Index 0x0001 with value 0x2000 gives 0x00012000; the whole index counts as address here.
std::uint32_t FirmwareSimWideAddress(const SimulatedFirmwareDevice::Request& request)
{
    return std::uint32_t(request.index) << 16 | request.value;
}

// The index's high byte holds the command, which leaves a 24-bit address: index 0x0C01 with value
// 0x2000 gives 0x012000.
std::uint32_t FirmwareSimCommandAddress(const SimulatedFirmwareDevice::Request& request)
{
    return std::uint32_t(request.index & 0xFF) << 16 | request.value;
}

// `word` counts 32-bit words, not bytes, so word 2 starts at byte 8. The caller makes sure the
// data is long enough.
std::uint32_t FirmwareSimWordAt(const std::uint8_t* data, int word)
{
    return qFromLittleEndian<quint32>(data + 4 * word);
}

}  // namespace

// ---- SparseMemory ----

template <class Apply>
void SparseMemory::ForEachSpan(std::uint32_t address, int length, Apply apply)
{
    // Splits the range at page borders, since pages are separate arrays. A range that starts 10
    // bytes before a page's end gets a first span of at most 10 bytes, and the next starts at
    // offset 0 of the following page. `done` tells the callback how far into the caller's data it
    // is. A length of 0 calls nothing.
    for (int done = 0; done < length;) {
        const std::uint32_t at = address + std::uint32_t(done);
        const int offset = int(at % kPageBytes);
        const int span = std::min(kPageBytes - offset, length - done);
        apply(PageAt(at / kPageBytes).data() + offset, done, span);
        done += span;
    }
}

SparseMemory::Page& SparseMemory::PageAt(std::uint32_t page)
{
    auto found = m_pages.find(page);
    if (found == m_pages.end()) {
        found = m_pages.emplace(page, Page{}).first;
        // A new page must look as it did to Read before it existed, so it takes the fill byte
        // before a partial write lands on it.
        found->second.fill(m_fill);
    }
    return found->second;
}

// Walks the pages itself instead of using ForEachSpan, which would create the missing ones; here
// they just read as the fill byte and the memory stays unchanged.
void SparseMemory::Read(std::uint32_t address, std::uint8_t* out, int length) const
{
    for (int done = 0; done < length;) {
        const std::uint32_t at = address + std::uint32_t(done);
        const int offset = int(at % kPageBytes);
        const int span = std::min(kPageBytes - offset, length - done);
        const auto found = m_pages.find(at / kPageBytes);
        if (found == m_pages.end())
            std::memset(out + done, m_fill, std::size_t(span));
        else
            std::memcpy(out + done, found->second.data() + offset, std::size_t(span));
        done += span;
    }
}

void SparseMemory::Write(std::uint32_t address, const std::uint8_t* data, int length)
{
    ForEachSpan(address, length,
                [data](std::uint8_t* to, int done, int span) { std::memcpy(to, data + done, std::size_t(span)); });
}

// Flash rule: programming can clear bits but not set them. 0x3C programmed over 0xF0 leaves 0x30,
// so a range has to be erased to 0xFF first to take its data exactly.
void SparseMemory::Program(std::uint32_t address, const std::uint8_t* data, int length)
{
    ForEachSpan(address, length, [data](std::uint8_t* to, int done, int span) {
        for (int i = 0; i < span; ++i)
            to[i] &= data[done + i];
    });
}

void SparseMemory::Fill(std::uint32_t address, int length, std::uint8_t value)
{
    ForEachSpan(address, length, [value](std::uint8_t* to, int, int span) { std::memset(to, value, std::size_t(span)); });
}

QByteArray SparseMemory::Bytes(std::uint32_t address, int length) const
{
    QByteArray bytes(length, '\0');
    Read(address, reinterpret_cast<std::uint8_t*>(bytes.data()), length);
    return bytes;
}

// ---- SimulatedFirmwareDevice ----

SimulatedFirmwareDevice::SimulatedFirmwareDevice(int productId, int vendorId)
    : m_productId(productId), m_vendorId(vendorId)
{
    // Selector 0 has an answer from the start; other selectors stall outside the boot loader until
    // SetDeviceInfo adds them.
    m_info[0] = {1, 0, QByteArrayLiteral("F")};
}

std::array<std::uint8_t, 18> SimulatedFirmwareDevice::Descriptor() const
{
    // Length 18 and type 1 mark a USB device descriptor. The ids go at offsets 8 and 10 in
    // little-endian order, and the remaining fields stay 0.
    std::array<std::uint8_t, 18> descriptor{18, 1};
    qToLittleEndian<quint16>(quint16(m_vendorId), descriptor.data() + 8);
    qToLittleEndian<quint16>(quint16(m_productId), descriptor.data() + 10);
    return descriptor;
}

bool SimulatedFirmwareDevice::OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                          std::uint8_t* buffer, int length, int& actual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    actual = 0;
    const Request sent{true, request, value, index, length, {}, false};
    // Take comes first, so a request that the countdown fails is recorded but has no effect on the
    // device.
    return Take(sent) && AnswerIn(sent, buffer, length, actual);
}

bool SimulatedFirmwareDevice::OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                           const std::uint8_t* data, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Request sent{false, request, value, index, length, {}, false};
    // The record gets its own copy of the bytes, as the caller's buffer is only lent for the call.
    // TakeOut works from the caller's pointer, so it does not depend on recording.
    if (m_recording && data && length > 0)
        sent.data = QByteArray(reinterpret_cast<const char*>(data), length);
    return Take(sent) && TakeOut(sent, data);
}

bool SimulatedFirmwareDevice::OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    actual = 0;
    // Transfers to other endpoints are turned away before Take, so they are neither recorded nor
    // counted towards the fault.
    if (endpoint != kFirmwareSimBlockEndpoint)
        return false;
    // The bulk flag is what sets this entry apart from a control request with code 0.
    Request sent{false, 0, 0, 0, length, {}, true};
    if (m_recording)
        sent.data = QByteArray(reinterpret_cast<const char*>(buffer), length);
    if (!Take(sent))
        return false;
    actual = length;
    return TakeBulk(buffer, length);
}

// Records the request and answers whether the countdown fault lets it pass.
bool SimulatedFirmwareDevice::Take(const Request& request)
{
    if (m_recording)
        m_requests.push_back(request);
    // With a countdown of 3, two requests pass and the third fails. The count then rests at 0,
    // which turns the fault off, so later requests pass again.
    if (m_failCountdown > 0 && --m_failCountdown == 0)
        return false;
    return true;
}

bool SimulatedFirmwareDevice::AnswerIn(const Request& request, std::uint8_t* buffer, int length, int& actual)
{
    switch (request.request) {
    case kFirmwareSimDeviceInfoRequest: {
        // After an EEPROM copy the device seems busy: this many information requests stall before
        // one is answered.
        if (m_busyPollsLeft > 0) {
            --m_busyPollsLeft;
            return false;
        }
        const auto found = m_info.find(request.value);
        // In the boot loader every selector gets the boot loader's information, so a missing entry
        // matters only outside it. The test also guards the use of `found` below.
        if (!m_inBootLoader && found == m_info.end())
            return false;
        const Info& info = m_inBootLoader ? m_bootInfo : found->second;
        // The rest of the array is zero, which provides the terminator after a text that leaves
        // room for one.
        std::uint8_t answer[kFirmwareSimDeviceInfoBytes] = {std::uint8_t(info.major), std::uint8_t(info.minor)};
        std::memcpy(answer + 2, info.text.constData(), std::size_t(std::min(int(info.text.size()), kFirmwareSimDeviceInfoBytes - 2)));
        // The text "F" makes 4 bytes: two version numbers, the letter and a zero. A text of 61
        // characters or more fills all 63 bytes and goes out without a zero.
        actual = std::min(length, std::min(kFirmwareSimDeviceInfoBytes, 2 + int(info.text.size()) + 1));
        std::memcpy(buffer, answer, std::size_t(actual));
        return true;
    }
    case kFirmwareSimGenerationOrCopyRequest:
        if (length < 1)
            return false;
        buffer[0] = std::uint8_t(m_generation);
        actual = 1;
        return true;
    case kFirmwareSimCheckResultRequest:
        if (length < 1)
            return false;
        buffer[0] = m_checkResult;
        actual = 1;
        return true;
    case kFirmwareSimSelectOrAllocateRequest:
        if (length < 4)
            return false;
        qToLittleEndian<quint32>(m_eepromBuffer, buffer);
        actual = 4;
        return true;
    case kFirmwareSimMemoryRequest:
        // The same request reads flash or plain memory, depending on m_memoryIsFlash; TakeOut
        // makes the same choice for writes.
        return ReadSpace(m_memoryIsFlash ? Space::Flash : Space::Memory, FirmwareSimWideAddress(request), buffer, length,
                         actual);
    // The logic behind the pins is not modelled: the bits read back are all zero.
    case kFirmwareSimJtagClock:
    case kFirmwareSimJtagShiftIn:
        if (length > 0)
            std::memset(buffer, 0, std::size_t(length));
        actual = length;
        return true;
    case kFirmwareSimCommandRequest:
        switch (request.index >> 8) {
        // Acknowledged with no data, as `actual` is still 0 from OnControlIn.
        case kFirmwareSimBootCommand:
            return true;
        case kFirmwareSimCodeMemory:
            return ReadSpace(Space::Memory, FirmwareSimCommandAddress(request), buffer, length, actual);
        case kFirmwareSimReadFlash:
            return ReadSpace(Space::Flash, FirmwareSimCommandAddress(request), buffer, length, actual);
        case kFirmwareSimExtMemory:
            return ReadSpace(Space::External, FirmwareSimCommandAddress(request), buffer, length, actual);
        case kFirmwareSimBlePassThrough:
            // Stalls when no chip is attached and also when the chip has no response waiting.
            return m_bleChip && m_bleChip->Respond(buffer, length, actual);
        // The erase arrives as a read request. It sets the first 0x200000 bytes of flash to 0xFF
        // and returns no data.
        case kFirmwareSimChipErase:
            m_flash.Fill(0, int(kFirmwareSimChipEraseBytes), 0xFF);
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

bool SimulatedFirmwareDevice::ReadSpace(Space space, std::uint32_t address, std::uint8_t* buffer, int length,
                                        int& actual)
{
    MemoryOf(space).Read(address, buffer, length);
    actual = length;
    // Only a read that covers the chosen address uses up one of the flips. Reading 16 bytes at
    // 0x1000 with the flip at 0x1003 changes bit 0 of buffer[3]. The change is made in the answer,
    // not in the stored memory, so a later read can be correct. Bytes() does not pass through here
    // and shows the stored contents.
    if (m_flipReads > 0 && m_flipSpace == space && m_flipAddress >= address &&
        m_flipAddress < address + std::uint32_t(length)) {
        --m_flipReads;
        buffer[m_flipAddress - address] ^= 0x01;
    }
    return true;
}

bool SimulatedFirmwareDevice::TakeOut(const Request& request, const std::uint8_t* data)
{
    switch (request.request) {
    case kFirmwareSimEmptyRequest:
        return true;
    case kFirmwareSimMemoryRequest:
        // A one-byte write to this address is the controller's hold switch and is not stored as
        // memory: non-zero holds it, zero lets it go. Any other length falls through to an
        // ordinary write.
        if (request.value == kFirmwareSimControllerCpuControl && request.index == 0 && request.length == 1)
            m_controllerHeld = data[0] != 0;
        else if (m_memoryIsFlash)
            m_flash.Program(FirmwareSimWideAddress(request), data, request.length);
        else
            m_memory.Write(FirmwareSimWideAddress(request), data, request.length);
        return true;
    case kFirmwareSimSelectOrAllocateRequest:
        m_memorySelect = request.value;
        return true;
    // Accepted without any effect on the simulated state.
    case kFirmwareSimNxRestartRequest:
    case kFirmwareSimJtagShiftOut:
        return true;
    case kFirmwareSimNxEraseRequest:
        if (request.length != 4)
            return false;
        // The four data bytes give the number of bytes to erase, the request's value and index the
        // start. This works on plain memory, not on flash.
        m_memory.Fill(FirmwareSimWideAddress(request), int(FirmwareSimWordAt(data, 0)), 0xFF);
        return true;
    case kFirmwareSimGenerationOrCopyRequest:
        if (request.length != 16)
            return false;
        // Keeps the four words of the copy order for EepromCopy(); the copy itself is not carried
        // out.
        for (int i = 0; i < 4; ++i)
            m_eepromCopy[std::size_t(i)] = FirmwareSimWordAt(data, i);
        // Starts the busy period that the device information requests count down.
        m_busyPollsLeft = m_eepromBusyPolls;
        return true;
    case kFirmwareSimCommandRequest:
        return TakeCommandOut(request, data);
    default:
        return false;
    }
}

bool SimulatedFirmwareDevice::TakeCommandOut(const Request& request, const std::uint8_t* data)
{
    // The high byte selects the command; for commands with an address the low byte holds its bits
    // 16 to 23.
    const int command = request.index >> 8;
    switch (command) {
    case kFirmwareSimShowText:
        m_texts.push_back(QByteArray(reinterpret_cast<const char*>(data), request.length));
        return true;
    case kFirmwareSimExtMemory:
        m_external.Write(FirmwareSimCommandAddress(request), data, request.length);
        return true;
    // Bits can only be cleared here, so the host has to erase the block beforehand.
    case kFirmwareSimProgramFlash:
        m_flash.Program(FirmwareSimCommandAddress(request), data, request.length);
        return true;
    case kFirmwareSimEraseFlash:
        EraseAround(FirmwareSimCommandAddress(request));
        return true;
    case kFirmwareSimTransferWindow: {
        if (request.length != 12)
            return false;
        // The words are destination, source and byte count. The source is copied out whole before
        // the write, so overlapping ranges come out right.
        const QByteArray copied = m_external.Bytes(FirmwareSimWordAt(data, 1), int(FirmwareSimWordAt(data, 2)));
        m_external.Write(FirmwareSimWordAt(data, 0), reinterpret_cast<const std::uint8_t*>(copied.constData()), copied.size());
        return true;
    }
    case kFirmwareSimProgrammingControl:
        if (request.length != 4)
            return false;
        m_programmingControl = FirmwareSimWordAt(data, 0);
        // Writing zero ends programming, the moment at which a new image is judged.
        if (m_programmingControl == 0)
            EndProgramming();
        return true;
    case kFirmwareSimDeviceMode:
        // Value 0 puts this device in its boot loader, 1 or 2 the attached BLE chip. Other values,
        // or no chip, are acknowledged and change nothing.
        if (request.value == 0)
            m_inBootLoader = true;
        else if (m_bleChip && (request.value == 1 || request.value == 2))
            m_bleChip->EnterBootLoader();
        return true;
    case kFirmwareSimBleReset:
        if (m_bleChip)
            m_bleChip->Reset();
        return true;
    case kFirmwareSimBlePassThrough:
        // The chip's refusal of a packet, for a bad checksum say, becomes a stall of this request.
        return m_bleChip && m_bleChip->TakePacket(data, request.length);
    case kFirmwareSimParameterBlock:
        if ((request.index & 0xFF) != kFirmwareSimIdBlock || request.length != 16)
            return false;
        // The block must be 16 bytes long, but its first 4 alone are stored.
        m_memory.Write(m_idBlockAddress, data, 4);
        return true;
    default:
        return false;
    }
}

void SimulatedFirmwareDevice::EraseAround(std::uint32_t address)
{
    const std::uint32_t block = std::uint32_t(m_eraseBlock);
    // Rounds down to the start of the block that holds the address and erases all of it. With a
    // block of 0x1000, address 0x1234 erases 0x1000 to 0x1FFF. The block size must not be 0.
    m_flash.Fill(address / block * block, m_eraseBlock, 0xFF);
}

void SimulatedFirmwareDevice::EndProgramming()
{
    // The device leaves its boot loader only for an image that passes the check; otherwise it
    // stays there and can be programmed again.
    if (m_inBootLoader && HoldsStampedImage())
        m_inBootLoader = false;
}

bool SimulatedFirmwareDevice::HoldsStampedImage() const
{
    // The image carries its stamp at offset 0x40 and its length at 0x44.
    std::uint8_t header[8];
    m_flash.Read(kBootImageBase + 0x40, header, 8);
    const std::uint32_t stamp = FirmwareSimWordAt(header, 0);
    const std::uint32_t length = FirmwareSimWordAt(header, 1);
    // The length must at least reach past these two words, which end at 0x48. The upper limit
    // keeps erased flash, where the length reads as 0xFFFFFFFF, from being taken for an image.
    if (length < 0x48 || length > kFirmwareSimChipEraseBytes)
        return false;
    const QByteArray image = m_flash.Bytes(kBootImageBase, int(length));
    std::uint32_t sum = 0;
    for (int i = 0; i < image.size(); ++i)
        sum += std::uint8_t(image[i]);
    // The stamp lies inside the summed range but cannot be part of its own sum, so its four bytes
    // are taken out again.
    for (int i = 0; i < 4; ++i)
        sum -= std::uint8_t(stamp >> (8 * i));
    // If the other bytes add up to 0x1234, the stamp must be 0xFFFFEDCB.
    return stamp == ~sum;
}

// Rows come as three writes: the start marker, the row, the end marker with
// the row's array and number.
bool SimulatedFirmwareDevice::TakeBulk(const std::uint8_t* data, int length)
{
    // A marker needs both the length of 8 and the right first word, so a row of 8 bytes with other
    // contents is still taken as data.
    if (length == 8 && FirmwareSimWordAt(data, 0) == kFirmwareSimRowStart) {
        m_bulkFrame.clear();
        return true;
    }
    if (length == 8 && FirmwareSimWordAt(data, 0) == kFirmwareSimRowEnd) {
        const std::uint32_t array = qFromLittleEndian<quint16>(data + 4);
        const std::uint32_t row = qFromLittleEndian<quint16>(data + 6);
        // Array 1, row 2 is filed under 0x00010002. A row sent again replaces the earlier one.
        m_rows[array << 16 | row] = m_bulkFrame;
        return true;
    }
    // Data is appended, so a row may also arrive in several writes between its markers.
    m_bulkFrame.append(reinterpret_cast<const char*>(data), length);
    return true;
}

void SimulatedFirmwareDevice::SetDeviceInfo(int selector, int major, int minor, const QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The text is kept as one byte per character, which the length arithmetic in AnswerIn relies
    // on. A second call for a selector replaces its entry.
    m_info[selector] = {major, minor, text.toLatin1()};
}

void SimulatedFirmwareDevice::SetBootLoaderInfo(int major, int minor, const QString& bootText)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bootInfo = {major, minor, bootText.toLatin1()};
}

bool SimulatedFirmwareDevice::IsInBootLoader() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inBootLoader;
}

void SimulatedFirmwareDevice::EnterBootLoader()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inBootLoader = true;
}

void SimulatedFirmwareDevice::StartFirmware()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Leaves the boot loader without looking at the flash, unlike the end of programming, which
    // demands a stamped image.
    m_inBootLoader = false;
}

void SimulatedFirmwareDevice::AttachBleChip(SimulatedCC26xxBootLoader* chip)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The chip is not owned and must outlive its use here. Null detaches it, after which
    // pass-through requests stall.
    m_bleChip = chip;
}

// Picks the memory without locking; callers hold the mutex.
SparseMemory& SimulatedFirmwareDevice::MemoryOf(Space space)
{
    return space == Space::Flash ? m_flash : space == Space::Memory ? m_memory : m_external;
}

const SparseMemory& SimulatedFirmwareDevice::MemoryOf(Space space) const
{
    return space == Space::Flash ? m_flash : space == Space::Memory ? m_memory : m_external;
}

QByteArray SimulatedFirmwareDevice::Bytes(Space space, std::uint32_t address, int length) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return MemoryOf(space).Bytes(address, length);
}

void SimulatedFirmwareDevice::Put(Space space, std::uint32_t address, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Overwrites the bytes, flash included, so a test can place contents without the erase that
    // the device's own programming needs.
    MemoryOf(space).Write(address, reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
}

std::map<std::uint32_t, QByteArray> SimulatedFirmwareDevice::CyacdRows() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy made under the lock, so the caller can go through it while the device takes
    // more rows.
    return m_rows;
}

std::array<std::uint32_t, 4> SimulatedFirmwareDevice::EepromCopy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eepromCopy;
}

std::vector<QByteArray> SimulatedFirmwareDevice::DisplayTexts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_texts;
}

void SimulatedFirmwareDevice::FailRequestNumber(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts from the next request: 1 fails that one, and 0 cancels a pending fault.
    m_failCountdown = n;
}

void SimulatedFirmwareDevice::FlipReadBack(Space space, std::uint32_t address, int reads)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flipSpace = space;
    m_flipAddress = address;
    // There is one such fault at a time; a new call replaces the last, and 0 reads switches it
    // off.
    m_flipReads = reads;
}

std::vector<SimulatedFirmwareDevice::Request> SimulatedFirmwareDevice::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<SimulatedFirmwareDevice::Request> SimulatedFirmwareDevice::RequestsOf(std::uint8_t request,
                                                                                   int command) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Request> found;
    for (const Request& sent : m_requests)
        if (!sent.bulk && sent.request == request && (command < 0 || sent.index >> 8 == command))
            found.push_back(sent);
    return found;
}

void SimulatedFirmwareDevice::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Empties the record alone; pending faults and the device's memories stay as they are.
    m_requests.clear();
}

}  // namespace FirmwareSim
