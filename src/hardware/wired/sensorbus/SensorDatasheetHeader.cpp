#include "hardware/wired/sensorbus/SensorDatasheetHeader.h"

#include <QtCore/QtEndian>

namespace {

constexpr int kMaxSensorId = 0x7000;
constexpr int kMinMaximumSize = 4;
// A shorter extension is no extension.
constexpr int kMinExtendedSize = 4;

}  // namespace

std::optional<SensorDatasheetHeader> SensorDatasheetHeader::Parse(const std::uint8_t* bytes, int count)
{
    if (!bytes || count < kBytes)
        return std::nullopt;
    SensorDatasheetHeader header;
    header.sensorId = qFromLittleEndian<quint16>(bytes);
    header.maximumSize = qFromLittleEndian<quint16>(bytes + 2);
    header.datasheetSize = qFromLittleEndian<quint16>(bytes + 4);
    header.extendedSize = qFromLittleEndian<quint16>(bytes + 6);
    if (header.sensorId < 1 || header.sensorId > kMaxSensorId || header.maximumSize < kMinMaximumSize ||
        header.maximumSize > kMaxSize || header.datasheetSize > kMaxSize || header.extendedSize > kMaxSize)
        return std::nullopt;
    return header;
}

int SensorDatasheetHeader::TotalSize() const
{
    return datasheetSize + (extendedSize >= kMinExtendedSize ? extendedSize : 0);
}
