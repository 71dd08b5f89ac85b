// The JTAG pins of a wireless sensor's programmable logic, driven over the
// sensor protocol by the Jam STAPL player.
#include "hardware/bluetooth/QuarvoBLEDriver.h"

namespace {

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
    // Stores the captured bits one by one, so the caller's bits past count
    // in the last byte stay as they were.
    return SendJtagBits(count, tms, tdi, tdo);
}
