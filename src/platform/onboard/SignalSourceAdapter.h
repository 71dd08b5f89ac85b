#pragma once

#include "platform/onboard/OnBoardDeviceAdapter.h"

#include <cstdint>

namespace Platform {

// An on-board adapter without a device: a signal source whose records are
// numbers computed from the sample time. Started with period T at platform
// time s, record k (k = 0, 1, …) has sample time k·T and is handed out once
// the platform clock reaches s + (k + 1)·T. A late reader gets the backlog,
// at most MaxRecordsPerRead records a call, so no record is lost and the
// sample times stay exact.
class SignalSourceAdapter : public OnBoardDeviceAdapter {
public:
    // Fills the valueCount numbers of the record at sample time t (seconds).
    using SignalFunction = void (*)(double t, double* values);
    static constexpr int MaxRecordsPerRead = 65536;

    SignalSourceAdapter(int valueCount, SignalFunction signal);

    int RecordSize() const override { return m_valueCount * static_cast<int>(sizeof(double)); }
    // A period that is not a positive finite number of at least a
    // nanosecond starts nothing.
    void Start(double samplePeriodSeconds) override;
    void Stop() override { m_running = false; }
    bool ReadSamples(std::vector<quint8>& records) override;
    void Close() override { Stop(); }

private:
    int m_valueCount;
    SignalFunction m_signal;
    bool m_running = false;
    double m_periodSeconds = 0.0;
    std::int64_t m_periodNanoseconds = 0;
    std::int64_t m_startNanoseconds = 0;
    std::int64_t m_handedOut = 0;
};

// The sound input's source: closed while the sound sensor is off, reopened
// when it is turned on; always available to reopen.
class SoundSignalSource final : public SignalSourceAdapter {
public:
    using SignalSourceAdapter::SignalSourceAdapter;

    bool ReadSamples(std::vector<quint8>& records) override;
    void Close() override;
    void Reopen() override { m_closed = false; }
    bool IsOpen() const override { return true; }

private:
    bool m_closed = false;
};

}  // namespace Platform
