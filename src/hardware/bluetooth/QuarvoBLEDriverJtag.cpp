// The JTAG pins of a wireless sensor's programmable logic, driven over the
// sensor protocol by the Jam STAPL player.
#include "hardware/bluetooth/QuarvoBLEDriver.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBleJtagPacketBits = 64;
constexpr int kBleJtagStringBytes = kBleJtagPacketBits / 8;
constexpr int kBleJtagWaitMs = 1000;

}  // namespace

bool QuarvoBLEDriver::JtagIo(bool tms, bool tdi, bool& tdo)
{
    Answer answer;
    const quint32 pins = (tms ? 1u : 0u) | (tdi ? 2u : 0u);
    tdo = false;
    if (!Exchange(0, SensorCommand::SendJtagBit, CommandPayload().U8(pins), Wait::Generic, kBleJtagWaitMs, &answer))
        return false;
    tdo = answer.length > 0 && answer.payload[0] != 0;
    return true;
}

bool QuarvoBLEDriver::JtagShift(int count, const quint8* tms, const quint8* tdi, quint8* tdo)
{
    if (count <= 0 || !tms || !tdi)
        return false;
    for (int done = 0; done < count; done += kBleJtagPacketBits) {
        const int bits = std::min(count - done, kBleJtagPacketBits);
        const int bytes = (bits + 7) / 8;
        quint8 tmsBits[kBleJtagStringBytes] = {};
        quint8 tdiBits[kBleJtagStringBytes] = {};
        std::memcpy(tmsBits, tms + done / 8, size_t(bytes));
        std::memcpy(tdiBits, tdi + done / 8, size_t(bytes));
        Answer answer;
        const CommandPayload payload =
            CommandPayload().U8(quint32(bits)).Bytes(tmsBits, kBleJtagStringBytes).Bytes(tdiBits, kBleJtagStringBytes);
        if (!Exchange(0, SensorCommand::SendJtagBits, payload, Wait::Generic, kBleJtagWaitMs, &answer))
            return false;
        // Only as many captured bytes as the answer holds.
        if (tdo) {
            std::memset(tdo + done / 8, 0, size_t(bytes));
            std::memcpy(tdo + done / 8, answer.payload.data(), size_t(std::clamp(answer.length, 0, bytes)));
        }
    }
    return true;
}
