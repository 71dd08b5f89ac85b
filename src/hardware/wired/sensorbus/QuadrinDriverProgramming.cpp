// Programmable-logic bit shifting and framed blocks for the Bluetooth
// module's boot loader.
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/QuadrinRequestCodes.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

#include "hardware/wired/usb/UsbDriver.h"

namespace {

// 128 bits are 16 bytes, half a block, so each string has its own half. Being a multiple of 8, the
// size also keeps `done / 8` on a byte boundary for each chunk.
constexpr int kJtagChunkBits = 128;
constexpr int kJtagBlockBytes = 32;
constexpr int kJtagSecondString = 16;

constexpr std::uint8_t kDfuEndpoint = 3;
constexpr std::uint32_t kDfuStartMarker = 0xDECACAFE;
constexpr std::uint32_t kDfuEndMarker = 0x0FACE0FF;
constexpr int kDfuMarkerBytes = 8;

// Bits count from the lowest bit of each byte: bit 10 is bit 2 of byte 1. Target bits outside the
// range keep their values.
void CopyBits(const std::uint8_t* from, int fromBit, std::uint8_t* to, int toBit, int count)
{
    for (int i = 0; i < count; ++i) {
        const bool set = (from[(fromBit + i) / 8] >> ((fromBit + i) % 8)) & 1;
        const int at = toBit + i;
        if (set)
            to[at / 8] = std::uint8_t(to[at / 8] | (1 << (at % 8)));
        else
            to[at / 8] = std::uint8_t(to[at / 8] & ~(1 << (at % 8)));
    }
}

}  // namespace

// Shifts both strings in chunks: 300 bits go as 128, 128 and 44, the last one using 6 bytes of
// each string. The block sent is always 32 bytes, padded with zeros.
bool QuadrinDriver::ShiftJtagBits(int count, const std::uint8_t* bits1, const std::uint8_t* bits2,
                                  std::uint8_t* captured)
{
    if (count <= 0 || !bits1 || !bits2)
        return false;
    bool ok = true;
    for (int done = 0; done < count && ok;) {
        const int chunk = std::min(count - done, kJtagChunkBits);
        const int bytes = (chunk - 1) / 8 + 1;
        std::uint8_t block[kJtagBlockBytes] = {};
        std::memcpy(block, bits1 + done / 8, std::size_t(bytes));
        std::memcpy(block + kJtagSecondString, bits2 + done / 8, std::size_t(bytes));
        ok = VendorOut(QuadrinRequest::kJtagShift, std::uint16_t(chunk), 0, block, kJtagBlockBytes);
        // The captured bits are fetched before the next chunk is shifted, and the same block is
        // reused for them.
        if (ok && captured) {
            std::memset(block, 0, sizeof block);
            ok = VendorIn(QuadrinRequest::kJtagCapture, std::uint16_t(chunk), 0, block, bytes);
            if (ok)
                CopyBits(block, 0, captured, done, chunk);
        }
        done += chunk;
    }
    return ok;
}

// Sends three writes in a fixed order: the start marker padded with zeros to 8 bytes, the data,
// then the end marker with the two words at bytes 4 and 6.
bool QuadrinDriver::WriteDfuBlock(int word1, int word2, int length, const void* data)
{
    // The pointer is loaded once, so all three writes go to the same device even if m_device
    // changes meanwhile.
    UsbDriver* device = m_device.load();
    if (!device)
        return false;
    std::uint8_t start[kDfuMarkerBytes] = {};
    qToLittleEndian<quint32>(kDfuStartMarker, start);
    std::uint8_t end[kDfuMarkerBytes];
    qToLittleEndian<quint32>(kDfuEndMarker, end);
    qToLittleEndian<quint16>(quint16(word1), end + 4);
    qToLittleEndian<quint16>(quint16(word2), end + 6);
    device->WritePipe(kDfuEndpoint, start, kDfuMarkerBytes, nullptr);
    device->WritePipe(kDfuEndpoint, data, length, nullptr);
    return device->WritePipe(kDfuEndpoint, end, kDfuMarkerBytes, nullptr);
}
