// The single-request operations of the sensor-bus driver: identity, channel
// sampling set-up, per-channel sensor transactions, logged-data files,
// memory, flash and the Bluetooth-module pass-through.
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/QuadrinRequestCodes.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// The family of device commands whose sub-command is the index's high byte.

constexpr std::uint16_t kSensorStatusCommand = 0x40;
constexpr std::uint16_t kControllerCpuControl = 0x7F92;
constexpr int kChannelStatusBytes = 16;

// Sub-commands of request 0xFB (the index's high byte).
enum Sub : std::uint16_t {
    // The low byte is zero in each value, which leaves room to add address bits, a block number or
    // a logger sub-command.
    kShowText = 0x0100,
    kExtMemory = 0x0300,
    kReadFlash = 0x0400,
    kProgramFlash = 0x0500,
    kEraseFlash = 0x0600,
    kStatusCode = 0x0A00,
    kEraseAllFlash = 0x0B00,
    kCodeMemory = 0x0C00,
    kTransferWindow = 0x1100,
    kBleReset = 0x1200,
    kPassThrough = 0x1400,
    kLogicTransferWindow = 0x1700,
    kProgrammingControl = 0x1800,
    kStatusWord = 0x1900,
    kLoggerCommand = 0x1A00,
    kPowerManagerTransferWindow = 0x1B00,
    kPowerManagerData = 0x1C00,
    kComponentVersions = 0x1E00,
    kDeviceMode = 0x2100,
    kVersionWord = 0x2200,
    kParameterBlock = 0x2400,
    kBatteryStatus = 0x2500,
    kPassThroughParity = 0x2700,
    kBleBootPin = 0x2800,
};

// Low16 goes into a request's value and High16 or MemoryIndex into its index: address 0x00123456
// splits into 0x3456 and 0x0012.
std::uint16_t Low16(std::uint32_t address)
{
    return std::uint16_t(address & 0xFFFF);
}

std::uint16_t High16(std::uint32_t address)
{
    return std::uint16_t(address >> 16);
}

// A memory sub-command carries address bits 16-23 in the index's low byte.
std::uint16_t MemoryIndex(std::uint16_t sub, std::uint32_t address)
{
    // Reading flash at 0x0002ABCD gives index 0x0402, with 0xABCD as the value. The mask drops
    // address bits 24 and up, which would otherwise change the sub-command.
    return std::uint16_t(sub + ((address >> 16) & 0xFF));
}

}  // namespace

// ---- Identity and status ----

bool QuadrinDriver::GetDeviceInfo(int& major, int& minor, char* text, int textLength, int selector)
{
    // The bytes are signed, so a version byte above 127 comes out negative.
    std::int8_t info[QuadrinRequest::kDeviceInfoBytes] = {};
    int got = 0;
    const bool answered = VendorIn(QuadrinRequest::kDeviceInfo, std::uint16_t(selector), 0, info, QuadrinRequest::kDeviceInfoBytes, &got);
    // Both numbers are written whatever the outcome, so they count only when the method returns
    // true.
    major = info[0];
    minor = info[1];
    // The text starts at the third byte. At most `textLength` bytes are copied and no terminator
    // is added, so the caller must clear the buffer first or know the length.
    if (text && textLength > 0 && got >= 3)
        std::memcpy(text, info + 2, std::size_t(std::min(got - 2, textLength)));
    return answered;
}

int QuadrinDriver::GetHardwareGeneration()
{
    std::uint8_t generation = 0;
    int got = 0;
    // A device that does not answer this request counts as generation 1.
    return VendorIn(QuadrinRequest::kHardwareGeneration, 0, 0, &generation, 1, &got) && got >= 1 ? generation : 1;
}

// All three outputs are set to 0 when the request fails.
bool QuadrinDriver::ReadComponentVersions(int& first, int& second, int& third)
{
    std::uint8_t words[6] = {};
    const bool answered = VendorIn(QuadrinRequest::kCommand, 0, kComponentVersions, words, 6);
    int* outputs[3] = {&first, &second, &third};
    // The second byte of each pair moves up 16 bits, not 8: bytes 5 and 2 give 0x00020005.
    for (int i = 0; i < 3; ++i)
        *outputs[i] = answered ? (words[2 * i + 1] << 16) + words[2 * i] : 0;
    return answered;
}

// `version` is written only after a full two-byte answer; otherwise it keeps the caller's value.
bool QuadrinDriver::ReadVersionWord(int selector, int& version)
{
    std::uint8_t word[2] = {};
    int got = 0;
    if (!VendorIn(QuadrinRequest::kCommand, std::uint16_t(selector), kVersionWord, word, 2, &got) || got != 2)
        return false;
    // This word comes high byte first, unlike the little-endian words elsewhere in the driver:
    // bytes 1 and 7 give 263.
    version = word[0] * 256 + word[1];
    return true;
}

// The outputs change only when all ten bytes came, so a caller's earlier level and flags survive a
// failed read.
bool QuadrinDriver::ReadBatteryStatus(int& level, bool& flag1, bool& flag2)
{
    std::uint8_t record[10] = {};
    int got = 0;
    if (!VendorIn(QuadrinRequest::kCommand, 0, kBatteryStatus, record, 10, &got) || got != 10)
        return false;
    level = qFromLittleEndian<quint16>(record);
    // The flags are the two lowest bits of the word at byte 8: a value of 2 clears flag1 and sets
    // flag2.
    const quint16 flags = qFromLittleEndian<quint16>(record + 8);
    flag1 = (flags & 1) != 0;
    flag2 = (flags & 2) != 0;
    return true;
}

bool QuadrinDriver::SetDeviceMode(int mode)
{
    return VendorOut(QuadrinRequest::kCommand, std::uint16_t(mode), kDeviceMode);
}

// False means either "not done yet" or a failed request, so a loop waiting on this needs a limit
// of its own.
bool QuadrinDriver::ReadTransferDone()
{
    std::uint8_t done = 0;
    return VendorIn(QuadrinRequest::kTransferDone, 0, 0, &done, 1) && done != 0;
}

// ---- Streaming set-up ----

bool QuadrinDriver::ConfigureChannelSampling(int channel, int period, int size, bool flag4, bool flag5,
                                             bool millisecondUnits, int extra)
{
    // A period of 100 in milliseconds with size 2 and the rest off makes the bytes 64 00 02 00 00
    // 00 01 00 (hex). Period and size are cut to 16 bits, so the caller must scale a long period
    // first.
    std::uint8_t record[8];
    qToLittleEndian<quint16>(quint16(period), record);
    qToLittleEndian<quint16>(quint16(size), record + 2);
    record[4] = flag4 ? 1 : 0;
    record[5] = flag5 ? 1 : 0;
    record[6] = millisecondUnits ? 1 : 0;
    record[7] = std::uint8_t(extra);
    return VendorOut(QuadrinRequest::kConfigureSampling, 0, std::uint16_t(channel), record, 8);
}

// ---- Sensor bus ----

bool QuadrinDriver::ReadChannelData(int channel, void* buffer, int length, int* actual)
{
    return VendorIn(QuadrinRequest::kChannelData, 0, std::uint16_t(channel), buffer, length, actual);
}

// Bit n of the mask stands for channel n.
bool QuadrinDriver::ReadSensorPresence(std::uint32_t& mask)
{
    std::uint8_t bytes[4] = {};
    int got = 0;
    const bool answered = VendorIn(QuadrinRequest::kPresence, 0, 0, bytes, 4, &got);
    mask = qFromLittleEndian<quint32>(bytes);
    // A short answer is accepted; the buffer starts at zero, so channels whose byte did not come
    // read as absent.
    return answered && got > 0;
}

bool QuadrinDriver::ReadChannelStatus(int channel, ChannelStatus& status)
{
    std::uint8_t record[kChannelStatusBytes] = {};
    const bool answered = VendorIn(QuadrinRequest::kChannelStatus, 0, std::uint16_t(channel), record, kChannelStatusBytes);
    // Clearing the record after a failure gives each status field a defined value, with the sensor
    // shown as absent.
    if (!answered)
        std::fill(std::begin(record), std::end(record), 0);
    status.state = std::int8_t(record[0]);
    status.flag1 = record[1] != 0;
    status.word2 = qFromLittleEndian<qint16>(record + 2);
    status.word4 = qFromLittleEndian<qint16>(record + 4);
    status.word6 = qFromLittleEndian<qint16>(record + 6);
    status.word8 = qFromLittleEndian<qint16>(record + 8);
    status.present = record[10] != 0;
    status.flag11 = record[11] != 0;
    status.flag12 = record[12] != 0;
    status.flag13 = record[13] != 0;
    status.byte14 = std::int8_t(record[14]);
    return answered;
}

// One status request answers both questions. A failed request reads as absent, with the flag
// false.
bool QuadrinDriver::IsSensorPresent(int channel, bool* flag)
{
    ChannelStatus status;
    const bool answered = ReadChannelStatus(channel, status);
    if (flag)
        *flag = answered && status.flag1;
    return answered && status.present;
}

// Reads at most four bytes, low byte first. A shorter read leaves the upper part zero: 34 12 (hex)
// gives 0x1234.
bool QuadrinDriver::ReadSensorStatus(int channel, int length, std::uint32_t& word)
{
    std::uint8_t bytes[4] = {};
    const bool answered =
        VendorIn(QuadrinRequest::kSensor, kSensorStatusCommand, std::uint16_t(channel), bytes, std::clamp(length, 0, 4));
    word = qFromLittleEndian<quint32>(bytes);
    return answered;
}

// Only the command's low byte is sent, so the value's high byte is zero. ReadSensorStatus uses the
// same request with its own fixed command.
bool QuadrinDriver::SensorCommandIn(int channel, int command, void* buffer, int length)
{
    return VendorIn(QuadrinRequest::kSensor, std::uint16_t(command & 0xFF), std::uint16_t(channel), buffer, length);
}

// A value of 0 marks plain data with no command; WriteSensorData does the same in the other
// direction.
bool QuadrinDriver::ReadSensorData(int channel, void* buffer, int length)
{
    return VendorIn(QuadrinRequest::kSensor, 0, std::uint16_t(channel), buffer, length);
}

// The command goes out with all 16 bits here, while SensorCommandIn and SensorCommandOut cut it to
// its low byte.
bool QuadrinDriver::SendSensorCommand(int channel, int command)
{
    return VendorOut(QuadrinRequest::kSensor, std::uint16_t(command), std::uint16_t(channel));
}

bool QuadrinDriver::SensorCommandOut(int channel, int command, const void* data, int length)
{
    return VendorOut(QuadrinRequest::kSensor, std::uint16_t(command & 0xFF), std::uint16_t(channel), data, length);
}

bool QuadrinDriver::WriteSensorData(int channel, const void* data, int length)
{
    return VendorOut(QuadrinRequest::kSensor, 0, std::uint16_t(channel), data, length);
}

// Packs command and argument into the value: command 9 with argument 2 gives 0x0902.
bool QuadrinDriver::SensorCommandWord(int channel, int command, int argument, const void* data, int length)
{
    return VendorOut(QuadrinRequest::kSensor, std::uint16_t((command & 0xFF) * 256 + (argument & 0xFF)),
                     std::uint16_t(channel), data, length);
}

// With two arguments the command moves to the index's high byte: channel 3, command 9, a = 2 and b
// = 1 give value 0x0201 and index 0x0903. The channel is not masked, so it must stay below 256 or
// it would alter the command.
bool QuadrinDriver::SensorCommandWordEx(int channel, int command, int a, int b, const void* data, int length)
{
    return VendorOut(QuadrinRequest::kSensor, std::uint16_t((a & 0xFF) * 256 + (b & 0xFF)),
                     std::uint16_t((command & 0xFF) * 256 + channel), data, length);
}

bool QuadrinDriver::ReadSensorMemory(int channel, int region, void* buffer, int length, int* actual)
{
    return buffer && VendorIn(QuadrinRequest::kSensorMemory, std::uint16_t(region), std::uint16_t(channel), buffer, length,
                              actual);
}

bool QuadrinDriver::WriteSensorMemory(int channel, int region, const void* data, int length)
{
    return VendorOut(QuadrinRequest::kSensorMemory, std::uint16_t(region), std::uint16_t(channel), data, length);
}

// ---- Logged-data files and the logger ----

bool QuadrinDriver::ReadLoggedFileCounts(std::uint16_t* buffer, int words)
{
    // The length is asked for in bytes, two per word. The words stay in the byte order the device
    // sent, with no conversion here.
    return VendorIn(QuadrinRequest::kLoggedFileCounts, 0, 0, buffer, words * 2);
}

// `size` is overwritten even when the request fails, so check the result before using it.
bool QuadrinDriver::GetLoggedFileSize(int file, std::uint32_t& size)
{
    std::uint8_t bytes[4] = {};
    const bool answered = VendorIn(QuadrinRequest::kLoggedFileSize, std::uint16_t(file), 0, bytes, 4);
    size = qFromLittleEndian<quint32>(bytes);
    return answered;
}

// The position travels as four data bytes, low byte first, because the value and index are taken
// by the file and `index`.
bool QuadrinDriver::SetLoggedFilePosition(int file, std::uint32_t position, int index)
{
    std::uint8_t bytes[4];
    qToLittleEndian<quint32>(position, bytes);
    return VendorOut(QuadrinRequest::kLoggedFilePosition, std::uint16_t(file), std::uint16_t(index), bytes, 4);
}

bool QuadrinDriver::ReadLoggedFile(int file, void* buffer, int length, int* actual)
{
    return VendorIn(QuadrinRequest::kLoggedFile, std::uint16_t(file), 0, buffer, length, actual);
}

// The mode is carried by the request's value alone; it goes as an inbound request with no data.
bool QuadrinDriver::SetLoggerMode(bool on)
{
    return VendorIn(QuadrinRequest::kLoggerMode, on ? 1 : 0, 0, nullptr, 0);
}

// The mask keeps `sub` inside the index's low byte: sub 5 gives 0x1A05.
bool QuadrinDriver::SendLoggerCommand(int value, int sub, const void* data, int length)
{
    return VendorOut(QuadrinRequest::kCommand, std::uint16_t(value), std::uint16_t(kLoggerCommand + (sub & 0xFF)), data,
                     length);
}

// Works in two steps with the same sub-command: value 0 fetches a six-byte head, and value 1 then
// fetches the data.
bool QuadrinDriver::ReadPowerManagerData(int* word, void* buffer, int length, int* actual)
{
    std::uint8_t head[6] = {};
    int got = 0;
    // A zero first word in the head ends the call with false, just as a short head does, and the
    // data request is not sent.
    if (!VendorIn(QuadrinRequest::kCommand, 0, kPowerManagerData, head, 6, &got) || got != 6 ||
        qFromLittleEndian<quint16>(head) == 0)
        return false;
    // The word is handed over before the data is read, so it may have changed although the method
    // returns false.
    if (word)
        *word = qFromLittleEndian<quint16>(head + 2);
    return VendorIn(QuadrinRequest::kCommand, 1, kPowerManagerData, buffer, length, actual);
}

// ---- Memory and programming ----

bool QuadrinDriver::WriteMemory(int length, std::uint32_t address, const void* data)
{
    return VendorOut(QuadrinRequest::kMemory, Low16(address), High16(address), data, length);
}

bool QuadrinDriver::WriteMemoryAt(const void* data, std::uint32_t address, int length)
{
    return WriteMemory(length, address, data);
}

bool QuadrinDriver::ReadMemory(int length, std::uint32_t address, void* buffer)
{
    return ReadMemoryAt(buffer, address, length, nullptr);
}

// The full 32-bit address fits, as value and index hold 16 bits each. The flash, external and code
// memory calls reach only 24 bits, since their index also holds the sub-command.
bool QuadrinDriver::ReadMemoryAt(void* buffer, std::uint32_t address, int length, int* actual)
{
    return VendorIn(QuadrinRequest::kMemory, Low16(address), High16(address), buffer, length, actual);
}

// Writes one byte at a fixed address through the ordinary memory request: 1 holds the controller,
// 0 lets it run.
bool QuadrinDriver::SetControllerReset(bool hold)
{
    const std::uint8_t state = hold ? 1 : 0;
    return VendorOut(QuadrinRequest::kMemory, kControllerCpuControl, 0, &state, 1);
}

bool QuadrinDriver::SetMemorySelect(int selector)
{
    return VendorOut(QuadrinRequest::kMemorySelect, std::uint16_t(selector), 0);
}

bool QuadrinDriver::EraseFlash(std::uint32_t address)
{
    return VendorOut(QuadrinRequest::kCommand, Low16(address), MemoryIndex(kEraseFlash, address));
}

// Goes as an inbound request with no data, unlike EraseFlash, which sends an outbound one with an
// address.
bool QuadrinDriver::EraseAllFlash()
{
    return VendorIn(QuadrinRequest::kCommand, 0, kEraseAllFlash, nullptr, 0);
}

bool QuadrinDriver::ProgramFlash(const void* data, std::uint32_t address, int length)
{
    return VendorOut(QuadrinRequest::kCommand, Low16(address), MemoryIndex(kProgramFlash, address), data, length);
}

bool QuadrinDriver::ReadFlash(void* buffer, std::uint32_t address, int length, int* actual)
{
    return VendorIn(QuadrinRequest::kCommand, Low16(address), MemoryIndex(kReadFlash, address), buffer, length, actual);
}

bool QuadrinDriver::WriteExtMemory(const void* data, std::uint32_t address, int length)
{
    // Writing and reading external memory share one sub-command; the direction of the request
    // tells them apart.
    return VendorOut(QuadrinRequest::kCommand, Low16(address), MemoryIndex(kExtMemory, address), data, length);
}

bool QuadrinDriver::ReadExtMemory(void* buffer, std::uint32_t address, int length, int* actual)
{
    return VendorIn(QuadrinRequest::kCommand, Low16(address), MemoryIndex(kExtMemory, address), buffer, length, actual);
}

bool QuadrinDriver::ReadCodeMemory(void* buffer, std::uint32_t address, int length, int* actual)
{
    return VendorIn(QuadrinRequest::kCommand, Low16(address), MemoryIndex(kCodeMemory, address), buffer, length, actual);
}

// The three windows differ only in their index. The words are packed low byte first at bytes 0, 4
// and 8.
bool QuadrinDriver::SetTransferWindowAt(std::uint16_t index, std::uint32_t word1, std::uint32_t word2,
                                        std::uint32_t word3)
{
    std::uint8_t words[12];
    qToLittleEndian<quint32>(word1, words);
    qToLittleEndian<quint32>(word2, words + 4);
    qToLittleEndian<quint32>(word3, words + 8);
    return VendorOut(QuadrinRequest::kCommand, 0, index, words, 12);
}

bool QuadrinDriver::SetTransferWindow(std::uint32_t word1, std::uint32_t word2, std::uint32_t word3)
{
    return SetTransferWindowAt(kTransferWindow, word1, word2, word3);
}

bool QuadrinDriver::SetLogicTransferWindow(std::uint32_t word1, std::uint32_t word2, std::uint32_t word3)
{
    return SetTransferWindowAt(kLogicTransferWindow, word1, word2, word3);
}

bool QuadrinDriver::SetPowerManagerTransferWindow(std::uint32_t word1, std::uint32_t word2, std::uint32_t word3)
{
    return SetTransferWindowAt(kPowerManagerTransferWindow, word1, word2, word3);
}

// `word` is written even when the request fails; only a true result makes it meaningful.
bool QuadrinDriver::ReadStatusWord(std::int32_t& word)
{
    std::uint8_t bytes[4] = {};
    const bool answered = VendorIn(QuadrinRequest::kCommand, 0, kStatusWord, bytes, 4);
    word = qFromLittleEndian<qint32>(bytes);
    return answered;
}

bool QuadrinDriver::SetProgrammingControl(std::uint32_t word)
{
    std::uint8_t bytes[4];
    qToLittleEndian<quint32>(word, bytes);
    return VendorOut(QuadrinRequest::kCommand, 0, kProgrammingControl, bytes, 4);
}

// The block number is added without a mask: block 2 gives index 0x2402, while 256 or more would
// turn it into another sub-command.
bool QuadrinDriver::WriteParameterBlock(int block, int value, int length, const void* data)
{
    return VendorOut(QuadrinRequest::kCommand, std::uint16_t(value), std::uint16_t(kParameterBlock + block), data, length);
}

bool QuadrinDriver::ShowText(int position, const char* text, int length)
{
    if (!text)
        return false;
    // A positive length is taken as given, so such a text needs no terminator. With 0 or less the
    // text must have one, as its length is measured.
    const int sent = length > 0 ? length : int(std::strlen(text));
    return VendorOut(QuadrinRequest::kCommand, std::uint16_t(position), kShowText, text, sent);
}

// The code's low byte is the request's value; nothing is read back.
bool QuadrinDriver::SendStatusCode(int code)
{
    return VendorIn(QuadrinRequest::kCommand, std::uint16_t(code & 0xFF), kStatusCode, nullptr, 0);
}

bool QuadrinDriver::SendEmptyRequest()
{
    return VendorOut(0, 0, 0);
}

// ---- Bluetooth-module pass-through ----

bool QuadrinDriver::WritePassThrough(const void* data, int length)
{
    // Both pass-through directions use the same sub-command, and the request's direction decides
    // which way the bytes go.
    return VendorOut(QuadrinRequest::kCommand, 0, kPassThrough, data, length);
}

bool QuadrinDriver::ReadPassThrough(void* buffer, int length, int* actual)
{
    return VendorIn(QuadrinRequest::kCommand, 0, kPassThrough, buffer, length, actual);
}

bool QuadrinDriver::ResetBleModule()
{
    return VendorOut(QuadrinRequest::kCommand, 0, kBleReset);
}

bool QuadrinDriver::SetPassThroughParity(int mode)
{
    return VendorOut(QuadrinRequest::kCommand, std::uint16_t(mode), kPassThroughParity);
}

bool QuadrinDriver::SetBleBootPin(int level)
{
    return VendorOut(QuadrinRequest::kCommand, std::uint16_t(level & 0xFF), kBleBootPin);
}

bool QuadrinDriver::SetJtagControl(bool flag1, bool flag2, bool* answer)
{
    std::uint8_t byte = 0;
    // flag1 is bit 0 and flag2 bit 8 of the value, so both together send 0x0101.
    const bool answered =
        VendorIn(QuadrinRequest::kJtagControl, std::uint16_t((flag2 ? 0x100 : 0) + (flag1 ? 1 : 0)), 0, &byte, 1);
    if (answer)
        *answer = byte != 0;
    return answered;
}
