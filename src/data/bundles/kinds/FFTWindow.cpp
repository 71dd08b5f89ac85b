/*
 * Decides when enough new rows have arrived for another spectrum and picks the transform size N.
 * Advance counts rows and answers Spectrum; FinishSpectrum then raises the threshold or begins a
 * new block. Resizing calls come in between, and Advance acts on the new N and restart flag at the
 * next change. Restored values lean on each other: maximum first, then size, then threshold and
 * position.
 */
#include "data/bundles/kinds/FFTWindow.h"

#include "data/bundles/base/ZBundleEventArgs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

FFTWindow::Action FFTWindow::Advance(unsigned last, int reason, bool restart)
{
    using Args = ZData::ZBundleDataChangedEventArgs;
    if (reason == Args::RowsDropped) {
        m_lastRow = 0;
        m_position = 0;
        return Action::Clear;
    }
    if (restart)
        m_lastRow = 0;
    if (last < m_lastRow && reason != Args::PassedThrough) {
        m_position = 0;
        m_lastRow = last;
        return Action::None;
    }
    // Adds the rows since the last change: position 10 with last row 100 and now 130 gives 40.
    m_position = m_position - m_lastRow + last;
    // The test against N matters when N was halved below the threshold.
    const bool due = m_position > m_size || m_position > m_threshold ||
                     (m_restartPending && last > m_minimumSize) || m_updateMode == EveryChangeMode;
    if (!due) {
        m_lastRow = last;
        return Action::None;
    }
    // These cases take the newest rows up to N, not the rows counted; a restart in mode 0 keeps
    // its count.
    if ((m_restartPending && m_updateMode != 0) || m_updateMode == EveryChangeMode)
        m_position = std::min(last, m_size);
    // A restored threshold of 400 under N 512 doubles to 800 and is cut to 512 here.
    m_threshold = std::min(m_threshold, m_size);
    m_lastRow = last;
    return Action::Spectrum;
}

// With N 512 the threshold climbs 16, 32 and so on to 512, so early spectra use short windows.
// Until this call the restart flag stays set, and each change past the minimum size is due.
void FFTWindow::FinishSpectrum()
{
    if (m_position >= m_threshold) {
        if (m_size > m_threshold) {
            m_threshold *= 2;
        } else {
            m_position = 0;
            m_buildingUp = false;
        }
    }
    m_restartPending = false;
}

bool FFTWindow::TargetSize(double fs, double span, unsigned& target)
{
    if (!std::isfinite(fs) || fs <= 0.0)
        return false;
    // fs 1000 and span 500 give 440; a zero span gives infinity and is refused.
    const double size = fs / (span / BinsPerSpan);
    if (!std::isfinite(size) || size < 0.0)
        return false;
    constexpr double Largest = std::numeric_limits<std::uint32_t>::max();
    // Capped first, since casting a double beyond the unsigned range is undefined.
    target = size >= Largest ? std::numeric_limits<std::uint32_t>::max() : static_cast<unsigned>(size);
    return true;
}

bool FFTWindow::IsFarFrom(unsigned target) const
{
    // Signed 64-bit values keep the difference from wrapping when the target is below N.
    const long long distance = std::llabs(static_cast<long long>(target) - static_cast<long long>(m_size));
    return distance > static_cast<long long>((m_size - m_size / 2) / 2) && m_size / 2 > m_minimumSize;
}

// From N 512, target 700 doubles to 1024, is 324 away (over 256) and returns to 512.
bool FFTWindow::ChooseSize(unsigned target, bool force)
{
    const unsigned old = m_size;
    if (force || target > m_size) {
        while (m_size < m_maximumSize && m_size < target)
            m_size *= 2;
        if (m_size < m_maximumSize && IsFarFrom(target))
            m_size /= 2;
    }
    if (target == m_size && !force)
        return false;
    // Growth can land here too: target 800 halves 1024 to 512, is 288 away (over 128) and doubles
    // back.
    if (target < m_size) {
        while (m_size > m_minimumSize && m_size > target)
            m_size /= 2;
        if (m_size > m_minimumSize && IsFarFrom(target))
            m_size *= 2;
    }
    MarkResized(old);
    return true;
}

void FFTWindow::MarkResized(unsigned oldSize)
{
    m_buildingUp = true;
    m_restartPending = true;
    if (m_updateMode == 0 && m_size > oldSize)
        m_position = 0;
}

unsigned FFTWindow::FloorPowerOfTwo(unsigned long long n)
{
    unsigned long long power = 1;
    while (power * 2 <= n)
        power *= 2;
    return static_cast<unsigned>(std::min<unsigned long long>(power, std::numeric_limits<std::uint32_t>::max()));
}

bool FFTWindow::SetMaximumSize(unsigned m, unsigned target, bool validTarget)
{
    // 1000 becomes 512, and 0 becomes 16.
    m = std::clamp(FloorPowerOfTwo(m), m_minimumSize, LargestSize);
    if (m == m_maximumSize)
        return false;
    const unsigned old = m_size;
    if (m > m_maximumSize) {
        if (validTarget && m_size < m) {
            while (m_size < m && m_size < target)
                m_size *= 2;
            if (m_size < m && IsFarFrom(target))
                m_size /= 2;
        }
    } else if (m_size > m) {
        m_size = m;
    }
    MarkResized(old);
    m_maximumSize = m;
    return true;
}

bool FFTWindow::SetIdealSize(unsigned request)
{
    if (m_minimumSize > m_maximumSize)
        return false;
    unsigned long long previous = m_minimumSize;
    // Request 700 stops at 1024 and takes the step before, 512. Only N changes, not the restart
    // flag.
    for (unsigned long long s = m_minimumSize;; s *= 2) {
        if (request < s) {
            m_size = static_cast<unsigned>(previous);
            return true;
        }
        if (request == m_maximumSize) {
            m_size = request;
            return true;
        }
        if (s * 2 > m_maximumSize)
            return false;
        previous = s;
    }
}

bool FFTWindow::Increase()
{
    if (m_size >= m_maximumSize)
        return false;
    m_size *= 2;
    return true;
}

bool FFTWindow::Decrease()
{
    if (m_size <= m_minimumSize)
        return false;
    m_size /= 2;
    return true;
}

void FFTWindow::ResetThreshold()
{
    m_threshold = m_minimumSize;
    m_position = 0;
}

void FFTWindow::CycleUpdateMode()
{
    // SetUpdateMode stores any number, so both ends are tested.
    m_updateMode = m_updateMode >= 0 && m_updateMode < EveryChangeMode ? m_updateMode + 1 : 0;
}

void FFTWindow::RestoreMaximumSize(long long m)
{
    // The sign is tested before the cast, which would make a negative huge. Bad values are
    // replaced, not rounded: 1000 gives 8192.
    const bool valid = m > 0 && IsPowerOfTwo(static_cast<unsigned long long>(m)) && m >= m_minimumSize &&
                       m <= LargestSize;
    m_maximumSize = valid ? static_cast<unsigned>(m) : LargestSize;
    if (m_size > m_maximumSize)
        m_size = m_maximumSize;
}

void FFTWindow::RestoreSize(long long n)
{
    const bool valid =
        n > 0 && IsPowerOfTwo(static_cast<unsigned long long>(n)) && n >= m_minimumSize && n <= m_maximumSize;
    m_size = valid ? static_cast<unsigned>(n) : std::min(DefaultSize, m_maximumSize);
    // N may have shrunk, so threshold and position are cut to fit.
    m_threshold = std::clamp(m_threshold, m_minimumSize, m_size);
    m_position = std::min(m_position, m_size);
}

void FFTWindow::RestoreThreshold(long long c)
{
    const bool valid = c >= m_minimumSize && c <= m_size;
    m_threshold = valid ? static_cast<unsigned>(c) : m_minimumSize;
}

void FFTWindow::RestorePosition(long long p)
{
    m_position = static_cast<unsigned>(std::clamp<long long>(p, 0, m_size));
}

void FFTWindow::RestoreLastRow(long long l)
{
    m_lastRow = static_cast<unsigned>(std::clamp<long long>(l, 0, std::numeric_limits<std::int32_t>::max()));
}
