/*
 * Runs a melt-temperature profile, at most one step per poll. SetText splits the text, Restart
 * arms the first step, and Poll hands out the next step whenever the ready flag is set. Heat,
 * hold, wait and user steps leave that flag clear, so the profile pauses until the apparatus
 * reports done, the wait falls due or Advance is called; snapshot steps set it again at once.
 */
#include "hardware/bluetooth/interface/MeltTempProfile.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Truncated towards zero and kept within 32 bits, so that text like "1e300"
// cannot overflow the conversion.
int TruncatedInt(double value)
{
    // NaN and the infinities give 0; std::clamp would let NaN through to an int conversion with no
    // defined result.
    if (!std::isfinite(value))
        return 0;
    constexpr double Lowest = std::numeric_limits<int>::min();
    constexpr double Highest = std::numeric_limits<int>::max();
    return int(std::trunc(std::clamp(value, Lowest, Highest)));
}

}  // namespace

void MeltTempProfile::SetText(const QString& text)
{
    // Empty parts are dropped, so "2;;4;" holds two steps, and a text without steps goes straight
    // to AllDone once ready.
    m_steps = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_stepIndex = 0;
    m_stepReady = false;
    m_snapshotCount = 0;
    m_waitUntil = 0;
}

void MeltTempProfile::Restart()
{
    m_stepIndex = 0;
    m_stepReady = true;
}

std::optional<MeltTempProfile::Step> MeltTempProfile::Poll(int deviceStatus, quint32 nowMs)
{
    if (deviceStatus == OperationDone) {
        qDebug() << "Melt Temp operation completed";
        m_stepReady = true;
    }
    // The signed difference keeps the wait right across the tick counter's wrap: a due time of
    // 22704 seen at tick 4294960500 gives -29500, so the wait goes on. It holds for waits below
    // 2^31 ms, about 24 days.
    if (m_waitUntil != 0 && qint32(nowMs - m_waitUntil) >= 0) {
        m_stepReady = true;
        m_waitUntil = 0;
    }
    if (!m_stepReady || m_stepIndex < 0)
        return std::nullopt;
    // Past the last step AllDone is answered once; the index then stands beyond the list and later
    // polls return nothing.
    if (m_stepIndex == int(m_steps.size())) {
        ++m_stepIndex;
        return Step{};
    }
    if (m_stepIndex > int(m_steps.size()))
        return std::nullopt;
    const QString text = m_steps[m_stepIndex];
    ++m_stepIndex;
    m_stepReady = false;
    Step step;
    step.index = m_stepIndex - 1;
    if (!Parse(text, nowMs, step))
        return std::nullopt;
    return step;
}

bool MeltTempProfile::Parse(const QString& text, quint32 nowMs, Step& step)
{
    const QString argument = text.mid(2);
    if (text.startsWith(QStringLiteral("0:"))) {
        const int comma = argument.indexOf(QLatin1Char(','));
        if (comma < 0)
            return false;
        const double target = argument.left(comma).toDouble();
        const double rate = argument.mid(comma + 1).toDouble();
        // "0:150,2.5" reports 150 and 2.5 and sends the words 150 and 250, the rate in hundredths.
        step.code = Heat;
        step.value = TruncatedInt(target);
        step.secondValue = rate;
        step.sendsCommand = true;
        step.commandFirst = TruncatedInt(target);
        step.commandSecond = TruncatedInt(rate * 100.0);
        return true;
    }
    if (text.startsWith(QStringLiteral("5:"))) {
        const double target = argument.toDouble();
        step.code = Hold;
        step.value = TruncatedInt(target);
        step.sendsCommand = true;
        step.commandFirst = 1;
        // Here the target goes out in hundredths: "5:150.5" reports 150 but sends 15050.
        step.commandSecond = TruncatedInt(target * 100.0);
        return true;
    }
    if (text.startsWith(QStringLiteral("1:"))) {
        const int seconds = std::max(0, argument.toInt());
        step.code = Wait;
        step.value = seconds;
        // 0 means no wait is pending, so a due time of 0 is moved on by one.
        m_waitUntil = nowMs + quint32(seconds) * 1000u;
        if (m_waitUntil == 0)
            m_waitUntil = 1;
        return true;
    }
    if (text.startsWith(QLatin1Char('2'))) {
        step.code = AwaitUser;
        return true;
    }
    if (text.startsWith(QLatin1Char('3'))) {
        const int colon = text.indexOf(QLatin1Char(':'));
        m_snapshotCount = colon < 0 ? 0 : text.mid(colon + 1).toInt();
        step.code = Snapshots;
        step.value = m_snapshotCount;
        m_stepReady = true;
        return true;
    }
    if (text.startsWith(QLatin1Char('4'))) {
        m_snapshotCount = 0;
        step.code = EndSnapshots;
        m_stepReady = true;
        return true;
    }
    return false;
}
