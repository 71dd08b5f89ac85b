#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>
#include <vector>

// Writers of firmware-file records with their checksums, for generated test
// and benchmark images. The tests check them against records worked out
// offline first, so the readers are never checked against themselves.
namespace ImageRecords {

inline QByteArray HexBytes(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()))
        .toHex()
        .toUpper();
}

// Two's complement of the byte sum, as HEX and .cyacd records carry it.
inline std::uint8_t TwosComplement(const std::vector<std::uint8_t>& bytes)
{
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    return static_cast<std::uint8_t>(-sum);
}

// One Intel HEX line without its line end.
inline QByteArray HexRecord(std::uint16_t address, std::uint8_t type, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                                    static_cast<std::uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(TwosComplement(bytes));
    return ':' + HexBytes(bytes);
}

// One S1, S2 or S3 line: the ones' complement of the sum of count, address
// and data.
inline QByteArray SRecord(int type, std::uint32_t address, const std::vector<std::uint8_t>& data)
{
    const int addressBytes = type + 1;
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(addressBytes + data.size() + 1)};
    for (int i = addressBytes - 1; i >= 0; --i)
        bytes.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(TwosComplement(bytes) - 1)));
    return 'S' + QByteArray::number(type) + HexBytes(bytes);
}

// One .cyacd row: array, row number, length, the bytes and their checksum.
inline QByteArray CyacdRow(std::uint8_t array, std::uint16_t row, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> bytes{array, static_cast<std::uint8_t>(row >> 8), static_cast<std::uint8_t>(row),
                                    static_cast<std::uint8_t>(data.size() >> 8),
                                    static_cast<std::uint8_t>(data.size())};
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(TwosComplement(bytes));
    return ':' + HexBytes(bytes);
}

// A whole Intel HEX file of the bytes from the address: 16-byte data
// records, an extended linear address record wherever the upper half of the
// address changes, and the end record.
inline QList<QByteArray> HexFileLines(std::uint32_t address, const QByteArray& bytes)
{
    QList<QByteArray> lines;
    std::uint32_t upper = 0xFFFFFFFF;
    for (int offset = 0; offset < bytes.size(); offset += 16) {
        const std::uint32_t at = address + std::uint32_t(offset);
        if (at >> 16 != upper) {
            upper = at >> 16;
            lines << HexRecord(0, 4, {std::uint8_t(upper >> 8), std::uint8_t(upper)});
        }
        const QByteArray piece = bytes.mid(offset, 16);
        lines << HexRecord(std::uint16_t(at), 0, std::vector<std::uint8_t>(piece.begin(), piece.end()));
    }
    lines << HexRecord(0, 1, {});
    return lines;
}

}  // namespace ImageRecords
