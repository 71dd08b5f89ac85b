/*
 * Smooths, averages and converts the pixel values of a spectrum in buffers that belong to the
 * caller. When scans are averaged, each is read into the buffer Target returns; Average then forms
 * the mean and moves on to the next slot, so the two calls must alternate. Derive needs arrays of
 * equal length and leaves an output alone when its inputs do not fit.
 */
#include "hardware/wired/spectrometer/SpectrumProcessing.h"

#include "core/numerics/SavitzkyGolaySmoother.h"

#include <algorithm>
#include <cmath>

namespace SpectrumProcessing {

void CopyInto(const QVector<double>& source, QVector<double>& target)
{
    target.resize(source.size());
    // data() detaches a shared target, so the source is never written.
    std::copy(source.cbegin(), source.cend(), target.data());
}

void ApplyBoxcar(QVector<double>& values, int halfWidth, QVector<double>& scratch)
{
    const int size = int(values.size());
    if (halfWidth <= 0 || size < 2 * halfWidth + 1)
        return;
    // The means overwrite the values, so the window sums need an untouched copy; scratch must be a
    // different vector.
    CopyInto(values, scratch);
    const double* raw = scratch.constData();
    double* out = values.data();
    const int window = 2 * halfWidth + 1;
    double sum = 0;
    for (int k = 0; k < window; ++k)
        sum += raw[k];
    // The window slides by one pixel: the value entering is added and the one leaving subtracted,
    // so the cost per pixel does not grow with the width. With 5 values and a half-width of 1,
    // pixels 1 to 3 are written.
    for (int i = halfWidth; i < size - halfWidth; ++i) {
        out[i] = sum / window;
        // After the last mean no value enters; without this check the read would pass the end.
        if (i + halfWidth + 1 < size)
            sum += raw[i + halfWidth + 1] - raw[i - halfWidth];
    }
}

DerivedInputs Derive(const QVector<double>& intensity, const QVector<double>& dark, const QVector<double>& reference,
                     const QVector<double>& blackbody, DerivedSpectra& out)
{
    DerivedInputs inputs;
    const int size = int(intensity.size());
    if (size == 0 || dark.size() != size)
        return inputs;
    inputs.dark = true;
    out.darkCorrected.resize(size);
    double* corrected = out.darkCorrected.data();
    for (int i = 0; i < size; ++i)
        corrected[i] = intensity[i] - dark[i];
    if (reference.size() != size || blackbody.size() != size)
        return inputs;
    inputs.reference = true;
    out.transmittance.resize(size);
    out.absorbance.resize(size);
    out.irradiance.resize(size);
    double* transmittance = out.transmittance.data();
    double* absorbance = out.absorbance.data();
    double* irradiance = out.irradiance.data();
    for (int i = 0; i < size; ++i) {
        double range = reference[i] - dark[i];
        // A pixel where reference and dark are equal would otherwise divide by zero.
        if (range == 0)
            range = 1;
        // The 3 % stretch around the middle lets a clear sample reach 100 %.
        const double h = std::clamp((corrected[i] / range - 0.5) * 1.03 + 0.5, 0.001, 1.0);
        // A ratio of 1 stretches to 1.015 and is cut to 1: 100 % and absorbance 0. A ratio of 0
        // gives -0.015 and is raised to 0.001: 0.1 % and absorbance 3, so the logarithm stays
        // finite.
        transmittance[i] = 100 * h;
        absorbance[i] = -std::log10(h);
        irradiance[i] = h * blackbody[i];
    }
    return inputs;
}

double ValueAtSelection(const QVector<double>& values, int selectedPixel, int halfWidth,
                        SavitzkyGolaySmoother* smoother)
{
    const int size = int(values.size());
    const int from = selectedPixel - halfWidth;
    const int to = selectedPixel + halfWidth;
    if (from < 0 || to >= size)
        return 0;
    double sum = 0;
    for (int i = from; i <= to; ++i) {
        int left = 0;
        int right = 0;
        // A pixel for which ClipWindow answers false enters the mean unsmoothed.
        if (smoother && smoother->ClipWindow(i, size, left, right))
            sum += smoother->SmoothAt(i, left, right, values);
        else
            sum += values[i];
    }
    return sum / (to - from + 1);
}

void ScanAverager::Restart(int count)
{
    m_count = std::max(1, count);
    m_index = 0;
    // Slots may still hold earlier scans; Average reads only those refilled since the index
    // returned to 0.
    m_ring.resize(m_count);
}

QVector<double>& ScanAverager::Target(QVector<double>& intensity)
{
    return m_count < 2 ? intensity : m_ring[m_index % m_count];
}

void ScanAverager::Average(QVector<double>& intensity)
{
    if (m_count < 2)
        return;
    const QVector<double>& latest = m_ring[m_index % m_count];
    const int size = int(latest.size());
    if (m_index == 0)
        intensity.resize(size);
    // With a count of 3 the second scan divides by 2; the fourth (index 3) replaces slot 0, and
    // the divisor stays 3.
    const int scans = std::min(m_index + 1, m_count);
    const int pixels = int(intensity.size());
    double* out = intensity.data();
    std::fill(out, out + pixels, 0.0);
    for (int k = 0; k < scans; ++k) {
        const double* scan = m_ring[k].constData();
        const int shared = std::min(pixels, int(m_ring[k].size()));
        for (int i = 0; i < shared; ++i)
            out[i] += scan[i];
    }
    for (int i = 0; i < pixels; ++i)
        out[i] /= scans;
    // Target and this method must see the same index for one scan, so it advances last.
    ++m_index;
}

}  // namespace SpectrumProcessing
