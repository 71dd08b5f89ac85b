#pragma once

#include <QtCore/QVector>

class SavitzkyGolaySmoother;

// The arithmetic of one acquired spectrum: boxcar smoothing, averaging of the
// last scans, the spectra derived from the dark and reference, and the value
// at the selected wavelength. Each works in buffers its caller keeps, so a
// scan allocates nothing once the buffers have their size.
namespace SpectrumProcessing {

// Each value from L to size − L − 1 becomes the mean of the raw values
// around it (i − L .. i + L); the first and last L stay. scratch holds the
// raw copy.
void ApplyBoxcar(QVector<double>& values, int halfWidth, QVector<double>& scratch);

// Copies source into target without sharing (target keeps its buffer when it
// has the size).
void CopyInto(const QVector<double>& source, QVector<double>& target);

// The spectra a dark and a reference give.
struct DerivedSpectra {
    QVector<double> darkCorrected;
    QVector<double> transmittance;
    QVector<double> absorbance;
    QVector<double> irradiance;
};

// dark-corrected = intensity − dark when the lengths match; with a reference
// and blackbody curve of that length too, transmittance (%), absorbance and
// relative irradiance from H = (ratio − 0.5) × 1.03 + 0.5 limited to
// 0.001 .. 1. Spectra whose inputs are missing keep their values. Answers
// whether the dark matched (first) and the reference too (second).
struct DerivedInputs {
    bool dark = false;
    bool reference = false;
};
DerivedInputs Derive(const QVector<double>& intensity, const QVector<double>& dark, const QVector<double>& reference,
                     const QVector<double>& blackbody, DerivedSpectra& out);

// The mean of values s − w .. s + w (0 when that leaves the spectrum), each
// first smoothed when a smoother is given.
double ValueAtSelection(const QVector<double>& values, int selectedPixel, int halfWidth,
                        SavitzkyGolaySmoother* smoother);

// The last N scans of an averaged acquisition, kept in a ring.
class ScanAverager {
public:
    // Restarts with a count (at least 1): index 0, the ring resized.
    void Restart(int count);
    int Count() const { return m_count; }
    int Index() const { return m_index; }
    // Where the next scan is read into: the intensity itself without
    // averaging, else the ring entry of the index.
    QVector<double>& Target(QVector<double>& intensity);
    // After a scan into Target: the intensity becomes the mean of the scans
    // so far, at most the last Count().
    void Average(QVector<double>& intensity);

private:
    int m_count = 1;
    int m_index = 0;
    QVector<QVector<double>> m_ring{QVector<double>()};
};

}  // namespace SpectrumProcessing
