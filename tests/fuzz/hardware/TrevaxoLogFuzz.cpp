// A Trevaxo logger's log file is outside input. The parser must stay inside
// the bytes: every raw-samples payload it hands on lies within them, a
// calibration carries at most sixteen values, and no value or time is
// infinite.
//
// Input: the bytes of one log file.
#include "hardware/wired/sensorbus/logger/TrevaxoLogParser.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <cmath>
#include <cstdlib>

namespace {

class CheckingTrevaxoSink final : public ITrevaxoLogSink {
public:
    CheckingTrevaxoSink(const std::uint8_t* data, std::size_t size) : m_begin(data), m_end(data + size) {}

    void OnRunStart(double, double) override {}
    // Every other sensor is known, so both paths are worked.
    bool OnSensorSelect(int sensorId) override { return sensorId % 2 == 0; }
    void OnValue(int, double time, double value) override
    {
        if (std::isinf(time) || std::isinf(value))
            std::abort();
    }
    void OnCalibration(int, const double* values, int count) override
    {
        if (count < 0 || count > TrevaxoLogParser::kMaxCalibrationValues)
            std::abort();
        for (int i = 0; i < count; ++i)
            if (!std::isfinite(values[i]))
                std::abort();
    }
    void OnRawSamples(double, const std::uint8_t* payload, int length) override
    {
        if (length < 0 || payload < m_begin || payload + length > m_end)
            std::abort();
    }

private:
    const std::uint8_t* m_begin;
    const std::uint8_t* m_end;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    CheckingTrevaxoSink sink(data, size);
    TrevaxoLogParser::Parse(data, size, sink);
    return 0;
}
