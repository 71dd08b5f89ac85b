#pragma once

#include <cstdint>

#include <QtCore/QString>

// A high-resolution stopwatch and millisecond clock over the process's
// monotonic clock. Times are kept in 64-bit nanoseconds, so nothing wraps.
// Stopped after construction; start and stop may repeat, and elapsed time is
// measured from the last start. No lock.
class ZStopwatch {
public:
    explicit ZStopwatch(const QString& label = QString());
    // With print on destroy set, logs FormatElapsed(false, true) and "\n" at
    // debug level.
    ~ZStopwatch();
    ZStopwatch(const ZStopwatch&) = delete;
    ZStopwatch& operator=(const ZStopwatch&) = delete;

    void SetLabel(const QString& label) { m_label = label; }
    // Elapsed times not above the threshold are reported as "LESS THAN TOI".
    void SetThreshold(double milliseconds) { m_thresholdMilliseconds = milliseconds; }
    void SetPrintOnDestroy(bool print) { m_printOnDestroy = print; }

    void Start();
    void Stop();
    bool IsRunning() const { return m_running; }

    // From the last start to now while running, else to the last stop.
    double ElapsedMilliseconds() const;

    // Milliseconds since an arbitrary origin; drivers take it modulo 2^32 for
    // wrap-around arithmetic.
    static double CurrentMilliseconds();

    // "<timestamp><label> <elapsed>MS" (or "(MS)"), with the timestamp only
    // when asked for and the label not empty; the elapsed text alone when the
    // label is empty.
    QString FormatElapsed(bool withTimestamp, bool parenthesisedUnit) const;

private:
    bool m_printOnDestroy = false;
    QString m_label;
    bool m_running = false;
    double m_thresholdMilliseconds = 0.0;
    std::int64_t m_startNanoseconds = 0;
    std::int64_t m_stopNanoseconds = 0;
};
