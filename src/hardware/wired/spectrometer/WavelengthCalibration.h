#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <array>
#include <cstdint>

// The pixel-to-wavelength calibration of a spectrometer and what is derived
// from the wavelengths: the valid pixel range, the pixel of a wavelength, the
// half-width of a bandwidth and the blackbody curve of the lamp.
namespace WavelengthCalibration {

constexpr int MakerBlockSize = 256;
constexpr std::uint32_t MakerBlockSignature = 0x0CA1DA4A;

// The maker's 256-byte block (signature, type 3, 2 to 20 little-endian
// double coefficients) into one wavelength per pixel; false, logged, for a
// block of another size or with a wrong signature, type or count.
bool FromMakerBlock(const std::uint8_t* block, int size, int pixelCount, QVector<double>& wavelengths);
// c0 + c1·i + c2·i² + … for every pixel.
QVector<double> FromPolynomial(const double* coefficients, int count, int pixelCount);
// The four coefficients of the Vexilume text: the numbers between a ":"
// and the next "\n", in turn; missing or unreadable ones count 0.
std::array<double, 4> VexilumeCoefficients(const QString& text);
// The text of an information slot as a coefficient; 0 when it is no number.
double CoefficientFromText(const QString& text);

// The valid pixels within the model's limits (both non-zero), searched
// outwards from the middle; without limits, 0 .. pixel count − 1.
void ValidPixelRange(const QVector<double>& wavelengths, double lowerNm, double upperNm, int& first, int& last);
// The pixel nearest x (a tie goes to the higher); false when x lies outside
// first .. last or the range is not inside the spectrum.
bool SelectPixel(const QVector<double>& wavelengths, int first, int last, double x, int& pixel);
// The pixels above the selected one that half the bandwidth spans.
int BandwidthHalfWidth(const QVector<double>& wavelengths, int selectedPixel, double bandwidthNm);
// Planck's law at each wavelength, over the peak exitance at T (kelvin).
void BlackbodyCurve(const QVector<double>& wavelengths, double kelvin, QVector<double>& curve);

}  // namespace WavelengthCalibration
