/*
 * Computes a byte-wise CRC through a 256-entry table built during compilation, so a checksum costs
 * one table lookup per input byte.
 */
#include "hardware/bluetooth/Crc16Modbus.h"

#include <array>

namespace {

constexpr std::array<quint16, 256> MakeCrc16ModbusTable()
{
    std::array<quint16, 256> table{};
    for (int entry = 0; entry < 256; ++entry) {
        quint16 crc = quint16(entry);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
        table[size_t(entry)] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> Crc16ModbusTable = MakeCrc16ModbusTable();

}  // namespace

// A count of zero or less reads nothing and returns the start value 0xFFFF.
quint16 Crc16Modbus(const quint8* bytes, int count)
{
    quint16 crc = 0xFFFF;
    for (int i = 0; i < count; ++i)
        crc = quint16((crc >> 8) ^ Crc16ModbusTable[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}
