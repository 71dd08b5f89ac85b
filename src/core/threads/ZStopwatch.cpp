#include "core/threads/ZStopwatch.h"

#include <QtCore/QDebug>

#include "platform/clock/IMonotonicClock.h"

namespace {

std::int64_t NowNanoseconds()
{
    return Platform::CurrentClock().Nanoseconds();
}

double ToMilliseconds(std::int64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

}  // namespace

ZStopwatch::ZStopwatch(const QString& label) : m_label(label) {}

ZStopwatch::~ZStopwatch()
{
    if (m_printOnDestroy)
        qDebug().noquote() << FormatElapsed(false, true) + QLatin1Char('\n');
}

void ZStopwatch::Start()
{
    m_startNanoseconds = NowNanoseconds();
    m_running = true;
}

void ZStopwatch::Stop()
{
    m_stopNanoseconds = NowNanoseconds();
    m_running = false;
}

double ZStopwatch::ElapsedMilliseconds() const
{
    const std::int64_t end = m_running ? NowNanoseconds() : m_stopNanoseconds;
    return ToMilliseconds(end - m_startNanoseconds);
}

double ZStopwatch::CurrentMilliseconds()
{
    return ToMilliseconds(NowNanoseconds());
}

QString ZStopwatch::FormatElapsed(bool withTimestamp, bool parenthesisedUnit) const
{
    // Formatting a double as text, never converting it to an integer, keeps a
    // non-finite threshold harmless.
    const double elapsed = ElapsedMilliseconds();
    const bool aboveThreshold = elapsed > m_thresholdMilliseconds;
    QString format;
    if (aboveThreshold)
        format = parenthesisedUnit ? QStringLiteral("%1(MS)") : QStringLiteral("%1MS");
    else
        format = parenthesisedUnit ? QStringLiteral("LESS THAN TOI: %1(MS)") : QStringLiteral("LESS THAN TOI: %1MS");
    const QString text = format.arg(aboveThreshold ? elapsed : m_thresholdMilliseconds, 0, 'f', 0);

    if (m_label.isEmpty())
        return text;
    const QString prefix = withTimestamp ? QStringLiteral("%1").arg(CurrentMilliseconds(), 0, 'f', 1) : QString();
    return prefix + m_label + QLatin1Char(' ') + text;
}
