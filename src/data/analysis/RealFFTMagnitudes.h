#pragma once

// The amplitude spectrum of a real signal: the project's one face over the
// FFT library (the mixed-radix transform of KissFFT, in double precision).
// Shared by the FFT bundle and the curve fits' period estimate.

// Where the largest magnitude above DC lies. The first of equal maxima wins;
// a spectrum that is 0 above DC keeps bin 0.
struct FFTPeak {
    unsigned bin = 0;
    double magnitude = 0.0;
};

// samples[0 .. count-1] are real values, count a power of two of at least
// 4. Afterwards samples[k] for k = 0 .. count/2 holds the magnitude of bin
// k: |X[0]| / N for DC, 2 |X[k]| / N for the others (the Nyquist bin too).
// False, with nothing changed, for a count below 4 or not a power of two.
// The transform's plan is kept per thread for the last size used, so a
// series of spectra of one size pays for its twiddles once.
bool RealFFTMagnitudes(double* samples, unsigned count, FFTPeak& peak);
