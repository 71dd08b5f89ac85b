/*
 * Extracts the pulse from a heart rate notification: the bytes 01 2C 01 give 0x012C, 300 beats per
 * minute.
 */
#include "hardware/bluetooth/interfaces/HeartRateMeasurement.h"

quint16 DecodeHeartRateMeasurement(const quint8* bytes, int length)
{
    constexpr quint8 SixteenBitValueFlag = 0x01;
    if (bytes == nullptr || length < 2)
        return 0;
    if ((bytes[0] & SixteenBitValueFlag) == 0)
        return bytes[1];
    if (length < 3)
        return 0;
    return static_cast<quint16>(bytes[1] | bytes[2] << 8);
}
