#include "hardware/wired/older/Kv300FirmwareFile.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstdint>

namespace Kv300FirmwareFile {
namespace {

constexpr int kLongestLine = 999;

int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

// The bytes of the hexadecimal pairs from position at; false on any other
// character.
bool HexBytes(const QByteArray& line, int at, int count, QByteArray& bytes)
{
    bytes.resize(count);
    for (int i = 0; i < count; ++i) {
        const int high = HexValue(line.at(at + 2 * i));
        const int low = HexValue(line.at(at + 2 * i + 1));
        if (high < 0 || low < 0)
            return false;
        bytes[i] = char(high << 4 | low);
    }
    return true;
}

// One S1, S2 or S3 record into the image; false when it is malformed.
bool StoreDataRecord(const QByteArray& line, int addressBytes, int base, int capacity, QByteArray& image, int& end)
{
    QByteArray head;
    if (line.size() < 4 + 2 * addressBytes || !HexBytes(line, 2, 1 + addressBytes, head))
        return false;
    const int count = std::uint8_t(head.at(0));
    const int length = count - addressBytes - 1;
    std::int64_t address = 0;
    for (int i = 0; i < addressBytes; ++i)
        address = address << 8 | std::uint8_t(head.at(1 + i));
    const int dataAt = 4 + 2 * addressBytes;
    QByteArray data;
    if (length < 0 || 2 * length > line.size() - dataAt || !HexBytes(line, dataAt, length, data))
        return false;
    for (int i = 0; i < length; ++i) {
        const std::int64_t offset = address + i - base;
        if (offset < 0 || offset >= capacity)
            continue;
        image[int(offset)] = data.at(i);
        end = std::max(end, int(offset) + 1);
    }
    return true;
}

}  // namespace

bool Read(const QString& path, int base, int capacity, QByteArray& image, int& error)
{
    error = kNone;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = kCannotOpen;
        return false;
    }
    image = QByteArray(capacity, '\0');
    int end = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(kLongestLine + 1).trimmed();
        if (line.isEmpty())
            break;
        if (line.at(0) != 'S' || line.size() < 2 || HexValue(line.at(1)) < 0 || HexValue(line.at(1)) > 9) {
            error = kBadRecord;
            return false;
        }
        const int kind = line.at(1) - '0';
        if (kind < 1 || kind > 3)
            continue;
        if (!StoreDataRecord(line, kind + 1, base, capacity, image, end)) {
            error = kBadRecord;
            return false;
        }
    }
    image.truncate(end);
    return true;
}

}  // namespace Kv300FirmwareFile
