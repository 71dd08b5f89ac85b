// Sensor identification and datasheet transfer on a bus channel.
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/QuadrinRequestCodes.h"

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>
#include <QtXml/QDomElement>

#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/wired/sensorbus/SensorDatasheetHeader.h"

namespace {

constexpr int kMaxIdReadings = 10;
// The fourth equal reading (the third match) settles the id.
constexpr int kMatchesToSettle = 3;
constexpr int kFailuresToGiveUp = 4;
constexpr int kWaitAfterReadingMs = 50;
constexpr int kShortFailureWaitMs = 100;
constexpr int kLongFailureWaitMs = 1000;
constexpr int kDatasheetAttempts = 5;

}  // namespace

// Takes up to ten tries, failed ones included. Readings 7, 5, 5, 5, 5 settle on 5 at the fifth,
// since a different value restarts the count. Returns 0 when no id settles.
int QuadrinDriver::ReadSensorId(int channel)
{
    // No 16-bit reading equals -1, so the first one always becomes the reference.
    int reference = -1;
    int matches = 0;
    int failures = 0;
    for (int reading = 0; reading < kMaxIdReadings; ++reading) {
        std::uint8_t word[2] = {};
        int got = 0;
        if (VendorIn(QuadrinRequest::kSensorId, 0, std::uint16_t(channel), word, 2, &got) && got == 2) {
            const int value = qFromLittleEndian<quint16>(word);
            if (value == reference) {
                if (++matches == kMatchesToSettle)
                    return value;
            } else {
                reference = value;
                matches = 0;
            }
            Wait(kWaitAfterReadingMs);
            continue;
        }
        // Good readings do not reset this count. The first two failures wait 100 ms, the third
        // 1000 ms, and the fourth gives up.
        if (++failures == kFailuresToGiveUp)
            return 0;
        Wait(failures < 3 ? kShortFailureWaitMs : kLongFailureWaitMs);
    }
    return 0;
}

// First reads just the header to learn the total size, then the whole datasheet. Both use the
// request that also gives the sensor id; only the length asked for differs.
bool QuadrinDriver::ReadSensorDatasheet(int channel, const ZDatasheetDatabase& datasheets, QDomElement& element)
{
    int total = 0;
    // A header that does not parse or gives size 0 leads to another attempt.
    for (int attempt = 0; attempt < kDatasheetAttempts && total == 0; ++attempt) {
        std::uint8_t bytes[SensorDatasheetHeader::kBytes] = {};
        int got = 0;
        if (!VendorIn(QuadrinRequest::kSensorId, 0, std::uint16_t(channel), bytes, SensorDatasheetHeader::kBytes, &got))
            continue;
        if (const auto header = SensorDatasheetHeader::Parse(bytes, got))
            total = header->TotalSize();
    }
    if (total == 0)
        return false;
    for (int attempt = 0; attempt < kDatasheetAttempts; ++attempt) {
        QByteArray raw(total, '\0');
        int got = 0;
        if (!VendorIn(QuadrinRequest::kSensorId, 0, std::uint16_t(channel), raw.data(), total, &got))
            continue;
        // Only the bytes that came are the sensor's.
        raw.truncate(got);
        // An import that fails is treated like a failed read: the datasheet is fetched again.
        if (datasheets.ImportRawDatasheet(QString(), raw, element))
            return true;
    }
    return false;
}
