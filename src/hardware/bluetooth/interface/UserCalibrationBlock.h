#pragma once

#include <QtCore/QtGlobal>

#include <array>
#include <vector>

// The user calibrations of one channel as a wireless device stores them: a
// sequence of records, each [kind][measurement id][fields], little-endian
// floats. Kind 1 holds the two calibration points (raw → calibrated), kind
// 2 the zero offset, kind 3 the probe the kind-1 record was made with.
class UserCalibrationBlock {
public:
    static constexpr int MaxBytes = 234;
    enum Kind { Points = 1, Offset = 2, Probe = 3 };

    struct Record {
        int kind = 0;
        int measurementId = 0;
        // x1, y1, x2, y2.
        std::array<float, 4> points{};
        float offset = 0.0f;
        int probeId = 0;
    };

    // How reading a block ended.
    enum class End {
        Complete,
        // A kind without a layout: the records after it cannot be found.
        UnknownKind,
        // The last record is shorter than its kind's fields; it was skipped.
        CutShort,
    };
    struct Parsed {
        std::vector<Record> records;
        End end = End::Complete;
        // The kind of the record the reading stopped at.
        int stoppedKind = 0;
        int stoppedOffset = 0;
    };

    // The record's bytes, or 0 for a kind without a layout.
    static int RecordBytes(int kind);
    // Appends the record unless the block would grow past MaxBytes.
    bool Append(const Record& record);
    const std::vector<quint8>& Bytes() const { return m_bytes; }
    bool IsEmpty() const { return m_bytes.empty(); }

    // Reads every whole record; never past length.
    static Parsed Parse(const quint8* bytes, int length);

private:
    std::vector<quint8> m_bytes;
};
