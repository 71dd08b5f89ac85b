/*
 * Turns a cuff-pressure trace into pulse peaks, a pulse rate and blood pressures, one sample at a
 * time. AddSample passes each sample through two rings, one for the baseline and one for the
 * smoothed oscillation, and produces nothing further until both are full. Once deflation is
 * detected, TrackPulse collects peaks and TryPressures looks up the baseline at their times. Setup
 * must run before the first sample because it sizes the rings.
 */
#include "hardware/sensors/equations/PulseDetector.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <cmath>
#include <numeric>

namespace {

constexpr double DetectorStep = 0.01;
constexpr int DeflationLag = 50;
constexpr int DeflationSamples = 200;
constexpr double DeflatedPressure = 70.0;
constexpr int PressureTrySpacing = 100;
constexpr double SystolicRatio = 0.65;
constexpr double DiastolicRatio = 0.6;
// Samples the baseline reserves at a reset: two minutes, longer than a cuff
// run, so a measurement grows its history only when it runs on.
constexpr std::size_t ReservedBaseline = 12000;

// Sums the whole ring afresh, so no rounding error builds up over a long trace. The ring must not
// be empty, which Setup ensures by raising lengths below 1 to 1.
double MeanOf(const std::vector<double>& ring)
{
    return std::accumulate(ring.begin(), ring.end(), 0.0) / static_cast<double>(ring.size());
}

}  // namespace

void PulseDetector::Setup(int firstWindow, int secondWindow)
{
    m_firstWindow = firstWindow < 1 ? 1 : firstWindow;
    m_secondWindow = secondWindow < 1 ? 1 : secondWindow;
    m_delay = (m_firstWindow + m_secondWindow) * DetectorStep * 0.5;
    m_firstRing.assign(m_firstWindow, 0.0);
    m_secondRing.assign(m_secondWindow, 0.0);
    m_rawCount = m_oscillationCount = m_smoothedCount = 0;
    m_newestSmoothed = m_previousSmoothed = 0.0;
    // Clearing keeps the capacity, so a repeated Setup reuses the memory.
    m_baseline.clear();
    if (m_firstWindow > 1)
        m_baseline.reserve(ReservedBaseline);
    m_peaks.clear();
    m_currentTime = 0.0;
    m_candidateAmplitude = m_candidateTime = 0.0;
    m_inPulse = m_deflating = false;
    m_fallingCount = 0.0;
    m_meanArterialPressure = m_meanArterialTime = 0.0;
    m_systolic = m_systolicTime = 0.0;
    m_diastolic = m_diastolicTime = 0.0;
    m_pulseRate = 0.0;
}

void PulseDetector::AddSample(double pressure)
{
    const long long a = m_rawCount++;
    m_currentTime = a * DetectorStep;
    m_firstRing[a % m_firstWindow] = pressure;
    if (a < m_firstWindow - 1)
        return;

    const double mean = MeanOf(m_firstRing);
    m_baseline.push_back(mean);
    const long long d = m_oscillationCount++;
    // d numbers the oldest sample still in the ring, so d + N / 2 is the middle one. With N = 5
    // and a = 6, the ring holds samples 2 to 6, d is 2 and sample 4 is read.
    const double oscillation = m_firstRing[(d + m_firstWindow / 2) % m_firstWindow] - mean;
    m_secondRing[d % m_secondWindow] = oscillation;
    if (d < m_secondWindow - 1)
        return;

    m_previousSmoothed = m_newestSmoothed;
    m_newestSmoothed = MeanOf(m_secondRing);
    ++m_smoothedCount;

    if (d >= DeflationLag) {
        // m_baseline gains one entry per step of d, so index d is the mean just pushed. A single
        // level or rising comparison restarts the count, but m_deflating stays set until the next
        // Setup.
        if (m_baseline[d] - m_baseline[d - DeflationLag] >= 0) {
            m_fallingCount = 0;
        } else if (++m_fallingCount >= DeflationSamples) {
            m_deflating = true;
        }
    }
    if (!m_deflating)
        return;
    const long long k = m_smoothedCount - 1;
    if (k < 2)
        return;
    TrackPulse(k);
    TryPressures(k);
}

void PulseDetector::TrackPulse(long long k)
{
    const double o = m_newestSmoothed;
    const double p = m_previousSmoothed;
    const double u = k * DetectorStep;
    if (!m_inPulse) {
        // A pulse opens only on an upward crossing, so tracking that starts in the middle of a
        // positive swing waits for the next one.
        if (o > 0 && p <= 0) {
            m_inPulse = true;
            m_candidateAmplitude = o;
            m_candidateTime = u + m_delay;
        }
    } else if (o < 0 && p >= 0) {
        const double lastPeakTime = m_peaks.empty() ? 0.0 : m_peaks.back().time;
        m_inPulse = false;
        // A rejected candidate still closes the pulse but leaves the peaks and the rate as they
        // were.
        if (m_candidateAmplitude > 0.1 && m_candidateAmplitude < 1.0 && u > lastPeakTime + 0.2) {
            m_peaks.push_back({m_candidateTime, m_candidateAmplitude});
            if (m_peaks.size() >= 2) {
                // Peaks 0.8 s apart give 75 per minute. The gap is never zero, as k grows with
                // each sample and every pulse has its own peak sample.
                m_pulseRate = 60 / (m_peaks.back().time - m_peaks[m_peaks.size() - 2].time);
                qDebug().noquote() << QString::asprintf("PulseRate %.1f @ %.2f", m_pulseRate, u);
            }
        }
    } else if (o > m_candidateAmplitude) {
        m_candidateAmplitude = o;
        m_candidateTime = u + m_delay;
    }
}

void PulseDetector::TryPressures(long long k)
{
    if (m_systolic != 0 && m_diastolic != 0)
        return;
    if (m_baseline.back() > DeflatedPressure || k % PressureTrySpacing != 0)
        return;
    // Each try starts from zero, so a failed one leaves no pressures behind and is repeated 100
    // samples later with the peaks gathered since.
    m_meanArterialPressure = m_systolic = m_diastolic = m_pulseRate = 0.0;
    int largest = -1;
    double largestAmplitude = 0.0;
    for (int i = 0; i < static_cast<int>(m_peaks.size()); ++i) {
        if (m_peaks[i].amplitude > largestAmplitude) {
            largestAmplitude = m_peaks[i].amplitude;
            largest = i;
        }
    }
    // The largest peak must have a neighbour on either side.
    if (largest < 1 || largest >= static_cast<int>(m_peaks.size()) - 1)
        return;
    if (PressureAt(m_peaks[largest].time, m_meanArterialPressure))
        m_meanArterialTime = m_peaks[largest].time;
    // Pressure falls during deflation, so the systolic point lies before the largest peak and the
    // diastolic one after it. With a largest amplitude of 0.8, the nearest earlier peak below 0.52
    // and the nearest later one below 0.48 are taken.
    for (int i = largest - 1; i >= 0; --i) {
        if (m_peaks[i].amplitude < SystolicRatio * largestAmplitude) {
            if (PressureAt(m_peaks[i].time, m_systolic))
                m_systolicTime = m_peaks[i].time;
            break;
        }
    }
    for (int i = largest + 1; i < static_cast<int>(m_peaks.size()); ++i) {
        if (m_peaks[i].amplitude < DiastolicRatio * largestAmplitude) {
            if (PressureAt(m_peaks[i].time, m_diastolic))
                m_diastolicTime = m_peaks[i].time;
            break;
        }
    }
    // The two pressures are kept together or not at all; a zero is what lets the next try run.
    if (m_systolic == 0 || m_diastolic == 0)
        m_systolic = m_diastolic = 0.0;
}

bool PulseDetector::PressureAt(double time, double& pressure) const
{
    // Takes off the delay that TrackPulse added: with N = M = 100 the delay is 1 s, and a peak at
    // 4 s reads index 300.
    const double index = std::trunc((time - m_delay) / DetectorStep);
    // Written so that NaN fails too, before the cast to an unsigned index. On failure pressure is
    // untouched, so the caller's zero stands.
    if (!(index >= 0 && index < static_cast<double>(m_baseline.size())))
        return false;
    pressure = m_baseline[static_cast<std::size_t>(index)];
    return true;
}

std::size_t PulseDetector::HeldBytes() const
{
    // Counts capacity, not size, so the baseline's reserve is included from the start.
    return (m_firstRing.capacity() + m_secondRing.capacity() + m_baseline.capacity()) * sizeof(double) +
           m_peaks.capacity() * sizeof(Peak);
}
