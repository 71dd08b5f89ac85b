#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

// What the blocks of one Trevaxo log file tell, in file order. Times are
// seconds; values and times arrive limited to the finite range of a double.
class ITrevaxoLogSink {
public:
    virtual ~ITrevaxoLogSink() = default;
    // The file's first time stamp: its run's start and end in seconds since
    // the logger's epoch (2000-01-01 00:00:00 local time).
    virtual void OnRunStart(double startSeconds, double endSeconds) = 0;
    // Answers whether a logged sensor with that id is now the current one;
    // values, calibrations and samples come only while one is.
    virtual bool OnSensorSelect(int sensorId) = 0;
    // A single value of the current sensor, `time` seconds after the run's
    // start (0 before the first time stamp).
    virtual void OnValue(int measurementId, double time, double value) = 0;
    virtual void OnCalibration(int measurementId, const double* values, int count) = 0;
    // Raw samples of the current sensor in its own sample format, sampled
    // every `period` seconds.
    virtual void OnRawSamples(double period, const std::uint8_t* payload, int length) = 0;
};

// Reads a Trevaxo log file: blocks of a kind (u16; bit 15 set gives a u32
// length, else a u16 one) and a payload, all little-endian. Every read stays
// inside the file and inside its block: a length beyond the file is cut to
// it (and logged), a field beyond its block reads 0, the next block always
// starts behind the current one, and a single byte left where a block would
// start ends the file.
class TrevaxoLogParser {
public:
    static constexpr int kMaxCalibrationValues = 16;
    // A later end stamp further than this from the start is not believed.
    static constexpr double kMaxRunSeconds = 1'000'000.0;

    // Answers the run's name (empty without a name block).
    static QString Parse(const std::uint8_t* data, std::size_t size, ITrevaxoLogSink& sink);
    static QString Parse(const QByteArray& file, ITrevaxoLogSink& sink);
};
