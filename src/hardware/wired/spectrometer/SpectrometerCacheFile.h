#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <cstdint>

// The binary file beside a workbook that keeps a spectrometer's reference
// and dark spectra: magic, pixel count n, then n reference, n dark and n
// wavelength doubles, all little-endian. The wavelengths are written for
// completeness; they come back from the device.
namespace SpectrometerCacheFile {

constexpr std::uint32_t Magic = 0x469AC327;
constexpr int MinimumPixels = 1001;
constexpr int MaximumPixels = 4999;

// True only when every byte (24·n + 8) was written.
bool Write(const QString& path, const QVector<double>& reference, const QVector<double>& dark,
           const QVector<double>& wavelengths);
// The two spectra from the file's bytes; false, and both left alone, for a
// wrong magic, an n outside 1,001 .. 4,999 or too few bytes.
bool Parse(const QByteArray& bytes, QVector<double>& reference, QVector<double>& dark);
bool Read(const QString& path, QVector<double>& reference, QVector<double>& dark);

}  // namespace SpectrometerCacheFile
