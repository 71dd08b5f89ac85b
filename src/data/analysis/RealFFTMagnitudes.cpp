#include "data/bundles/kinds/RealFFTMagnitudes.h"

#include <cmath>
#include <utility>

namespace {

// Kept as written so that the twiddles match the spectra users have seen.
constexpr double TwoPi = 6.28318530717959;

// w <- w + w (wpr + i wpi): the trigonometric recurrence.
void Rotate(double& wr, double& wi, double wpr, double wpi)
{
    const double previous = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + previous * wpi + wi;
}

void BitReverse(double* data, unsigned doubles)
{
    unsigned j = 1;
    for (unsigned i = 1; i < doubles; i += 2) {
        if (j > i) {
            std::swap(data[j - 1], data[i - 1]);
            std::swap(data[j], data[i]);
        }
        unsigned m = doubles >> 1;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
}

}  // namespace

bool ComplexFFT(double* data, unsigned n)
{
    if (n < 2)
        return false;
    const unsigned doubles = 2 * n;
    BitReverse(data, doubles);
    for (unsigned span = 2; span < doubles; span *= 2) {
        const unsigned step = 2 * span;
        const double theta = TwoPi / span;
        const double half = std::sin(0.5 * theta);
        const double wpr = -2.0 * half * half;
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (unsigned m = 1; m < span; m += 2) {
            for (unsigned i = m; i <= doubles; i += step) {
                const unsigned j = i + span;
                const double tr = wr * data[j - 1] - wi * data[j];
                const double ti = wr * data[j] + wi * data[j - 1];
                data[j - 1] = data[i - 1] - tr;
                data[j] = data[i] - ti;
                data[i - 1] += tr;
                data[i] += ti;
            }
            Rotate(wr, wi, wpr, wpi);
        }
    }
    return true;
}

bool RealFFTMagnitudes(double* samples, unsigned count, FFTPeak& peak)
{
    if (count < 4)
        return false;
    const unsigned n = count / 2;
    ComplexFFT(samples, n);

    // Unpacking: X[k] and X[n-k] from Z[k] and Z[n-k], in place.
    const double theta = TwoPi / (2.0 * n);
    const double half = std::sin(0.5 * theta);
    const double wpr = -2.0 * half * half;
    const double wpi = std::sin(theta);
    double wr = 1.0 + wpr;
    double wi = wpi;
    for (unsigned k = 1; k < n / 2; ++k) {
        const unsigned a = 2 * k;
        const unsigned b = 2 * (n - k);
        const double h1r = 0.5 * (samples[a] + samples[b]);
        const double h1i = 0.5 * (samples[a + 1] - samples[b + 1]);
        const double h2r = 0.5 * (samples[a + 1] + samples[b + 1]);
        const double h2i = -0.5 * (samples[a] - samples[b]);
        samples[a] = h1r + wr * h2r - wi * h2i;
        samples[a + 1] = h1i + wr * h2i + wi * h2r;
        samples[b] = h1r - wr * h2r + wi * h2i;
        samples[b + 1] = -h1i + wr * h2i + wi * h2r;
        Rotate(wr, wi, wpr, wpi);
    }
    // Bin n/2 needs no unpacking: X[N/4] equals Z[n/2].
    const double dc = samples[0] + samples[1];
    const double nyquist = samples[0] - samples[1];

    // Magnitudes ascending: bin k lands at k, below the pair 2k, 2k+1 it is
    // read from, which no later bin reads.
    const double scale = 2.0 / count;
    samples[0] = std::fabs(dc) / count;
    peak = FFTPeak();
    for (unsigned k = 1; k < n; ++k) {
        const double magnitude = scale * std::hypot(samples[2 * k], samples[2 * k + 1]);
        samples[k] = magnitude;
        if (magnitude > peak.magnitude) {
            peak.bin = k;
            peak.magnitude = magnitude;
        }
    }
    samples[n] = scale * std::fabs(nyquist);
    if (samples[n] > peak.magnitude) {
        peak.bin = n;
        peak.magnitude = samples[n];
    }
    if (peak.bin == 0)
        peak.magnitude = samples[0];
    return true;
}
