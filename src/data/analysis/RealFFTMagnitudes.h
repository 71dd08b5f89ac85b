#pragma once

// The amplitude spectrum of a real signal, computed in place by the split
// real FFT: a radix-2 complex FFT of N/2 points followed by the unpacking
// step, with the positive exponent sign (X[k] = sum x[j] e^(+2 pi i jk/N)).
// Shared by the FFT bundle and the curve fits' period estimate.

// Where the largest magnitude above DC lies. The first of equal maxima wins;
// a spectrum that is 0 above DC keeps bin 0.
struct FFTPeak {
    unsigned bin = 0;
    double magnitude = 0.0;
};

// The complex FFT of n values packed as (re, im) pairs in data[0 .. 2n-1],
// in place, n a power of two. False, with nothing changed, when n < 2.
bool ComplexFFT(double* data, unsigned n);

// samples[0 .. count-1] are real values, count a power of two of at least
// 4. Afterwards samples[k] for k = 0 .. count/2 holds the magnitude of bin
// k: |X[0]| / N for DC, 2 |X[k]| / N for the others (the Nyquist bin too).
// False, with nothing changed, for a count below 4.
bool RealFFTMagnitudes(double* samples, unsigned count, FFTPeak& peak);
