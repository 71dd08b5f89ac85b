/*
 * Derives converter offsets from what the device reports: measured zero readings for one model, a
 * stored record of doubles for the other. CalibrateLarger also picks the test gain by measuring
 * the reference, while DecodeSmaller only accepts or rejects the record as a whole.
 */
#include "hardware/wired/universal/Nx630Calibration.h"

#include <QtCore/QDebug>

#include <cmath>
#include <cstring>

namespace Nx630Calibration {

namespace {

std::int32_t CalibrationSignedWord(const std::uint8_t* bytes)
{
    return std::int32_t(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
                        std::uint32_t(bytes[3]) << 24);
}

double CalibrationDouble(const std::uint8_t* bytes)
{
    std::uint64_t bits = 0;
    // Starts at the highest byte, so the little-endian bytes form the same number on any host.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes[i];
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool IsPlausibleCalibrationOffset(double volts)
{
    // Limits an offset to 100 mV either way. The finite test also turns away NaN and infinity,
    // which random bytes can decode to.
    return std::isfinite(volts) && std::fabs(volts) <= 0.1;
}

}  // namespace

LargerResult CalibrateLarger(const std::uint8_t* statusBlock, int referenceCode)
{
    // The words are signed thousandths of a code, so 8192500 stands for 8192.5.
    const double zero0 = CalibrationSignedWord(statusBlock) / 1000.0;
    const double zero1 = CalibrationSignedWord(statusBlock + 4) / 1000.0;
    LargerResult result;
    // The test gain is tried first and kept only if the reference, less the first converter's
    // offset, lies between 4.066 and 4.126 V. At 4.10 V the loop ends there; at 4.20 V the second
    // pass replaces both the gain and the offsets, and its result stands without a range check.
    for (const bool testGain : {true, false}) {
        const AdcScale scale = AdcScale::ForTestGain(testGain);
        result.testGain = testGain;
        result.adcOffsets = {scale.Volts(zero0), scale.Volts(zero1)};
        const double reference = scale.Volts(referenceCode) - result.adcOffsets[0];
        qInfo("Measured Vref at test gain of %s = %.03f", testGain ? "0.24" : "0.25", reference);
        if (testGain && reference > 4.066 && reference < 4.126)
            break;
    }
    for (int adc = 0; adc < 2; ++adc)
        qInfo("ADC%d Calibration: %.3f mv", adc, result.adcOffsets[std::size_t(adc)] * 1000.0);
    return result;
}

bool DecodeSmaller(const std::array<std::uint8_t, 48>& record, SmallerResult& result)
{
    // The four doubles fill bytes 16 to 47 of the record; the first 16 bytes are not read here.
    const SmallerResult decoded{CalibrationDouble(record.data() + 16), CalibrationDouble(record.data() + 24),
                                CalibrationDouble(record.data() + 32), CalibrationDouble(record.data() + 40)};
    qInfo("460 calibration data: mux0=%.1fmV mux1=%.1fmV Vout=%.1fmV Iout=%.1fmV", decoded.mux0 * 1000.0,
          decoded.mux1 * 1000.0, decoded.outputVoltage * 1000.0, decoded.outputCurrent * 1000.0);
    // One implausible value rejects all four, and the caller's result keeps its previous contents.
    if (!IsPlausibleCalibrationOffset(decoded.mux0) || !IsPlausibleCalibrationOffset(decoded.mux1) ||
        !IsPlausibleCalibrationOffset(decoded.outputVoltage) || !IsPlausibleCalibrationOffset(decoded.outputCurrent)) {
        qWarning("Invalid 460 calibration data");
        return false;
    }
    result = decoded;
    return true;
}

}  // namespace Nx630Calibration
