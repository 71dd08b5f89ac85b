#include "data/analysis/RealFFTMagnitudes.h"

#include <kissfft.hh>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace {

using SpectrumTransform = kissfft<double>;

// The half-length complex transform that a real transform of count samples
// packs into, with its output, for the last count this thread used.
struct RealTransformPlan {
    unsigned count = 0;
    std::unique_ptr<SpectrumTransform> transform;
    std::vector<std::complex<double>> spectrum;
};

RealTransformPlan& SpectrumPlanFor(unsigned count)
{
    thread_local RealTransformPlan plan;
    if (plan.count != count) {
        plan.transform = std::make_unique<SpectrumTransform>(count / 2, false);
        plan.spectrum.assign(count / 2, {});
        plan.count = count;
    }
    return plan;
}

bool IsRealTransformSize(unsigned count)
{
    return count != 0 && (count & (count - 1)) == 0;
}

}  // namespace

bool RealFFTMagnitudes(double* samples, unsigned count, FFTPeak& peak)
{
    if (count < 4 || !IsRealTransformSize(count))
        return false;
    RealTransformPlan& plan = SpectrumPlanFor(count);
    plan.transform->transform_real(samples, plan.spectrum.data());
    // Bin 0 holds DC in its real part and the Nyquist term in its imaginary
    // part. The magnitudes do not depend on the exponent's sign.
    const std::complex<double>* bins = plan.spectrum.data();
    const unsigned half = count / 2;
    const double scale = 2.0 / count;
    samples[0] = std::fabs(bins[0].real()) / count;
    peak = FFTPeak();
    for (unsigned k = 1; k < half; ++k) {
        const double magnitude = scale * std::abs(bins[k]);
        samples[k] = magnitude;
        if (magnitude > peak.magnitude) {
            peak.bin = k;
            peak.magnitude = magnitude;
        }
    }
    samples[half] = scale * std::fabs(bins[0].imag());
    if (samples[half] > peak.magnitude) {
        peak.bin = half;
        peak.magnitude = samples[half];
    }
    if (peak.bin == 0)
        peak.magnitude = samples[0];
    return true;
}
