#include "hardware/wired/sensorbus/QuadrinSamplingRules.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QuadrinSamplingRules {

namespace {

constexpr double kLongPeriodSeconds = 60.0;
constexpr int kLongPeriodDeviceMs = 10000;
constexpr int kLoggerType = 6;
constexpr int kFastLoggerSensor = 2001;
// Burst periods the triggering sensors run, in units of 100 ns.
constexpr int kBurstPeriods[] = {10,     20,     25,     40,     50,     100,    200,    250,    400,
                                 500,    1000,   2000,   2500,   4000,   5000,   10000,  20000,  25000,
                                 40000,  50000,  100000, 200000, 250000, 400000, 500000, 1000000};
constexpr double kBurstUnitsPerSecond = 10'000'000.0;
constexpr double kBurstFallbackSeconds = 0.1;

}  // namespace

ChannelPeriod EncodePeriod(double seconds)
{
    if (seconds >= kLongPeriodSeconds)
        return {kLongPeriodDeviceMs, true, int(std::trunc(seconds / 10.0 + 0.5))};
    if (seconds >= 0.001)
        return {int(std::trunc(seconds * 1000.0)), true, 0};
    return {int(std::trunc(seconds * 1'000'000.0)), false, 0};
}

double LimitSampleRate(const RateQuery& query)
{
    if (query.burst && query.sensorTriggers) {
        const double units =
            std::trunc(std::max(query.minimumBurstPeriod, query.period) * kBurstUnitsPerSecond + 0.001);
        for (const int entry : kBurstPeriods)
            if (entry >= units)
                return entry / kBurstUnitsPerSecond;
        return kBurstFallbackSeconds;
    }
    if (query.interfaceType == kLoggerType) {
        const double period = std::trunc(query.period * 20000.0 + 0.001) / 20000.0;
        return std::max(period, query.sensorId == kFastLoggerSensor ? 0.00002 : 0.00005);
    }
    return std::max(std::trunc(query.period * 1000.0 + 0.001) / 1000.0, 0.001);
}

std::int16_t StartEntry(std::uint16_t startTime, double timeOffsetSeconds)
{
    if (startTime == kStartNow)
        return std::int16_t(kStartNow);
    return std::int16_t((startTime + int(std::trunc(timeOffsetSeconds * 1000.0))) & 0x7FF);
}

TriggerCounts LimitTriggerCounts(int pre, int post)
{
    if (pre > kTriggerBufferSamples)
        return {kTriggerBufferSamples, 0};
    if (pre + post > kTriggerBufferSamples)
        return {pre, kTriggerBufferSamples - pre};
    return {pre, post};
}

std::array<std::uint8_t, 10> TriggerRecord(int level, int pre, int post, int flags)
{
    std::array<std::uint8_t, 10> record{};
    qToLittleEndian<quint16>(quint16(level), record.data());
    qToLittleEndian<quint16>(quint16(pre), record.data() + 2);
    qToLittleEndian<quint16>(quint16(post), record.data() + 4);
    qToLittleEndian<quint16>(0xFFFF, record.data() + 6);
    qToLittleEndian<quint16>(quint16(flags), record.data() + 8);
    return record;
}

std::vector<double> DecodeFactoryCalibration(const std::uint8_t* bytes, int length, bool oneDouble)
{
    std::vector<double> values;
    if (oneDouble) {
        if (length >= int(sizeof(double))) {
            double value = 0.0;
            std::memcpy(&value, bytes, sizeof value);
            values.push_back(value);
        }
        return values;
    }
    for (int at = 0; at + 4 <= length; at += 4)
        values.push_back(qFromLittleEndian<qint32>(bytes + at) / 65536.0);
    return values;
}

}  // namespace QuadrinSamplingRules
