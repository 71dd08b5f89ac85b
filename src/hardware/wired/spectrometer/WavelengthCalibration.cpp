/*
 * Turns calibration coefficients, from a binary block or from text, into a wavelength for each
 * pixel, and answers questions about the resulting array. ValidPixelRange gives the first and last
 * pixel that SelectPixel searches between, and the pixel found there is the starting point for
 * BandwidthHalfWidth. The searches expect wavelengths that rise with the pixel index.
 */
#include "hardware/wired/spectrometer/WavelengthCalibration.h"

#include "core/support/NumberHelpers.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <cmath>
#include <cstring>

namespace WavelengthCalibration {

namespace {

constexpr int MakerCalibrationType = 3;
constexpr int MinimumCoefficients = 2;
constexpr int MaximumCoefficients = 20;

}  // namespace

bool FromMakerBlock(const std::uint8_t* block, int size, int pixelCount, QVector<double>& wavelengths)
{
    if (size != MakerBlockSize) {
        qDebug().noquote() << QString::asprintf(
            "Failed to read back pixel-to-wavelength calibration coefficients: actual=%d", size);
        return false;
    }
    const quint32 signature = qFromLittleEndian<quint32>(block);
    const int type = qFromLittleEndian<quint16>(block + 4);
    // The field counts bytes, so 32 means 4 coefficients. The upper limit of 20 checked below
    // keeps the reads within the first 168 bytes of the block and the writes within the local
    // array.
    const int count = qFromLittleEndian<quint16>(block + 6) / 8;
    if (signature != MakerBlockSignature || type != MakerCalibrationType || count < MinimumCoefficients
        || count > MaximumCoefficients) {
        qDebug().noquote() << QString::asprintf("Invalid calibration coefficient data: sig=%x, type=%d, cnt=%d",
                                                signature, type, count);
        return false;
    }
    double coefficients[MaximumCoefficients];
    for (int k = 0; k < count; ++k) {
        // Going through an integer makes the result independent of the host's byte order, and
        // memcpy avoids an unaligned or aliased read.
        const quint64 bits = qFromLittleEndian<quint64>(block + 8 + 8 * k);
        std::memcpy(&coefficients[k], &bits, sizeof bits);
    }
    wavelengths = FromPolynomial(coefficients, count, pixelCount);
    return true;
}

QVector<double> FromPolynomial(const double* coefficients, int count, int pixelCount)
{
    QVector<double> wavelengths(pixelCount);
    for (int i = 0; i < pixelCount; ++i) {
        // For coefficients 400, 0.5 and 0.001 at pixel 10 the sum runs 0.001, 0.51, 405.1.
        double sum = 0;
        // Horner's rule, highest power first.
        for (int k = count - 1; k >= 0; --k)
            sum = sum * i + coefficients[k];
        wavelengths[i] = sum;
    }
    return wavelengths;
}

double CoefficientFromText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

std::array<double, 4> VexilumeCoefficients(const QString& text)
{
    std::array<double, 4> coefficients{};
    // The search starts at index 1, so a colon that opens the text is passed over.
    int colon = text.indexOf(QLatin1Char(':'), 1);
    for (double& coefficient : coefficients) {
        if (colon < 0)
            break;
        const int end = text.indexOf(QLatin1Char('\n'), colon + 1);
        // A number without a closing newline is not read; it and the ones after it keep their 0.
        if (end < 0)
            break;
        coefficient = CoefficientFromText(text.mid(colon + 1, end - colon - 1));
        colon = text.indexOf(QLatin1Char(':'), colon + 1);
    }
    return coefficients;
}

void ValidPixelRange(const QVector<double>& wavelengths, double lowerNm, double upperNm, int& first, int& last)
{
    const int count = int(wavelengths.size());
    first = 0;
    last = 0;
    if (lowerNm != 0 && upperNm != 0) {
        // Both searches stop at the first pixel beyond the limit. For 300, 400, 500, 600, 700 nm
        // and limits 450 and 550, last becomes 3 (600 nm) and first 1 (400 nm).
        for (int i = count / 2; i < count; ++i) {
            if (wavelengths[i] > upperNm) {
                last = i;
                break;
            }
        }
        for (int i = count / 2; i >= 1 && i < count; --i) {
            if (wavelengths[i] < lowerNm) {
                first = i;
                break;
            }
        }
    }
    // Zero doubles as "not found" here. An empty spectrum gives -1, which SelectPixel rejects.
    if (last == 0)
        last = count - 1;
}

bool SelectPixel(const QVector<double>& wavelengths, int first, int last, double x, int& pixel)
{
    const int count = int(wavelengths.size());
    // The negated comparison also turns away a NaN, for which x < wavelengths[first] would be
    // false.
    if (first < 0 || first >= count || last < 0 || last >= count || !(x >= wavelengths[first])
        || x > wavelengths[last])
        return false;
    int p = first;
    while (p < last && wavelengths[p] < x)
        ++p;
    // p is now the first pixel at or above x. Between 500 and 501 nm, 500.4 steps back to 500,
    // while 500.5 stays at 501.
    if (p > first && wavelengths[p] - x > x - wavelengths[p - 1])
        --p;
    pixel = p;
    return true;
}

int BandwidthHalfWidth(const QVector<double>& wavelengths, int selectedPixel, double bandwidthNm)
{
    const int count = int(wavelengths.size());
    if (!(bandwidthNm > 0) || selectedPixel < 0 || selectedPixel >= count)
        return 0;
    int c = selectedPixel + 1;
    while (c < count) {
        // With pixels 0.5 nm apart, a bandwidth of 2 matches 1 nm at the second pixel and gives 2;
        // a bandwidth of 1.8 passes 0.9 nm there and steps back to 1.
        const int order = CompareWithTolerance(wavelengths[c] - wavelengths[selectedPixel], bandwidthNm / 2, 1e-4);
        if (order == 0)
            break;
        if (order > 0) {
            --c;
            break;
        }
        ++c;
    }
    return c - selectedPixel;
}

void BlackbodyCurve(const QVector<double>& wavelengths, double kelvin, QVector<double>& curve)
{
    curve.resize(wavelengths.size());
    // The peak grows with the fifth power of the temperature and is the same for each pixel.
    // Dividing by it brings the curve to about 1 at its maximum, near 966 nm for 3000 K.
    const double peak = 1.288e-15 * std::pow(kelvin, 5);
    for (int i = 0; i < wavelengths.size(); ++i) {
        const double micrometres = wavelengths[i] / 1000.0;
        curve[i] = 37405.0 / (std::pow(micrometres, 5) * (std::exp(14388.0 / (micrometres * kelvin)) - 1)) / peak;
    }
}

}  // namespace WavelengthCalibration
