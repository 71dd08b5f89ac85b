#pragma once

#include <span>

// The emission-line spectra of eight elements that the module offers as
// reference spectra beside a measured one. They are facts, not
// measurements: the controller writes them into a column of their own
// whenever a module is set up or loaded.
namespace Spectrometry {

// One emission line: its wavelength in nanometres and its intensity on the
// element's own scale.
struct EmissionLine {
    double wavelength;
    double intensity;
};

// One element's spectrum: the key the page asks for it by (also the data
// set's number), the chemical symbol (the data set's name), the intensity of
// its strongest line, and its lines in the order they are stored, which is
// not the order of wavelength.
struct ReferenceSpectrum {
    int key;
    const char* symbol;
    double normaliser;
    std::span<const EmissionLine> lines;

    // The strongest line gives 1.
    double RelativeIntensity(const EmissionLine& line) const { return line.intensity / normaliser; }
};

// The key added last, on its own (key 5 is not used).
inline constexpr int kNitrogenSpectrumKey = 9;

// The name of the column that holds them.
inline constexpr char kReferenceSpectraColumnName[] = "RefSpectra";

// All eight, in ascending key order: 1 H, 2 He, 3 Ar, 4 Xe, 6 Hg, 7 Na,
// 8 Ne, 9 N.
std::span<const ReferenceSpectrum> BuiltInReferenceSpectra();

// The spectrum with the key; null for a key without one.
const ReferenceSpectrum* FindReferenceSpectrum(int key);

}  // namespace Spectrometry
