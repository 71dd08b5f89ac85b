/*
 * Converts device readings into a distance, a running position and interval totals. The nodes keep
 * state between samples, so they depend on samples arriving in order and on Reset before a new
 * run.
 */
#include "hardware/sensors/equations/MacroDeviceNodes.h"

#include "hardware/sensors/equations/MacroIntegerConversion.h"

#include <QtCore/QDebug>

bool QuarvoMacroOpUSound::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(2, samplePeriod))
        return false;
    const double time = ArgTime(0);
    const double echo = Arg(0) / 1000000.0;
    const double speed = Arg(1);
    if (samplePeriod >= 0.5) {
        SetResult(time, speed * echo / 2);
        return true;
    }
    const bool hadPrevious = m_hasPrevious;
    if (hadPrevious) {
        // The factor equals 2T / (2T + change), with T the sample period. With T = 0.1, an echo
        // going from 0.010 to 0.012 and speed 340, it is 0.2 / 0.202, and 2.04 becomes about 2.02.
        // The result carries the previous sample's time, so the first sample yields none.
        const double change = echo - m_previousEcho;
        SetResult(m_previousTime, (1 - change / (2 * samplePeriod + change)) * (echo / 2 * speed));
    }
    m_hasPrevious = true;
    m_previousTime = time;
    m_previousEcho = echo;
    return hadPrevious;
}

void QuarvoMacroOpBitpodPos::Reset()
{
    m_position = 0.0;
    m_elapsed = 0.0;
    m_pendingTicks = 0;
    m_pendingSteps = 0;
}

bool QuarvoMacroOpBitpodPos::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(3, samplePeriod))
        return false;
    int word = 0;
    // 0xFFFF also has the top bit set, so it must be dropped before the test for a high word.
    if (!TruncateToInt(Arg(0), word) || word == 0xFFFF)
        return false;
    // A high word holds the upper bits and waits for the low word. 0x9001 gives 2048 ticks and 8
    // steps; 0x1805 then makes them 2053 and, with its sign bit, -9.
    if (word & 0x8000) {
        m_pendingTicks = (word & 0xFFF) << 11;
        m_pendingSteps = (word >> 9) & 0x38;
        return false;
    }
    m_pendingTicks |= word & 0x7FF;
    m_pendingSteps |= (word >> 12) & 7;
    if (word & 0x800)
        m_pendingSteps = -m_pendingSteps;
    m_elapsed += m_pendingTicks * Arg(1);
    m_position += m_pendingSteps * Arg(2);
    m_pendingTicks = 0;
    m_pendingSteps = 0;
    SetResult(m_elapsed, m_position);
    return true;
}

void QuarvoMacroOpGMIntervalCount::Reset()
{
    m_total = 0.0;
    m_counter = 0;
    m_samplesPerInterval = 0;
}

bool QuarvoMacroOpGMIntervalCount::Evaluate(double samplePeriod)
{
    if (m_samplesPerInterval == 0 && (!TruncateToInt(m_interval / samplePeriod, m_samplesPerInterval) ||
                                      m_samplesPerInterval < 0))
        m_samplesPerInterval = 0;
    if (!EvaluateChildren(1, samplePeriod))
        return false;
    if (m_samplesPerInterval == 1) {
        SetResult(ArgTime(0), Arg(0));
        return true;
    }
    // Clearing at the start of an interval lets the closing sample still count: with three samples
    // per interval, 4, 5 and 6 give 4, 9 and 15.
    if (m_counter == 0)
        m_total = 0.0;
    if (++m_counter >= m_samplesPerInterval) {
        m_counter = 0;
        // Without an interval every sample closes one: not worth a line each.
        if (m_samplesPerInterval > 0)
            qDebug().noquote() << QStringLiteral(" ==> mCounter reset to 0, return true");
    }
    m_total += Arg(0);
    SetResult(ArgTime(0), m_total);
    return true;
}
