#pragma once

#include <array>
#include <cstdint>

// The start-up calibration of the universal interface's analog front end.
namespace Nx630Calibration {

// How ADC codes (0 to 16,383) become volts: base - code / 16,384 x span.
struct AdcScale {
    double span = 20.0;
    double base = 10.0;
    static AdcScale ForTestGain(bool testGain) { return testGain ? AdcScale{20.833, 10.417} : AdcScale{}; }
    double Volts(double code) const { return base - code * (1.0 / 16384.0) * span; }
};

struct LargerResult {
    bool testGain = false;
    std::array<double, 2> adcOffsets{};
};

// From the first two words of the status block (the converters' zero
// readings x 1000) and the raw reference reading: the 0.24 test gain is
// kept when the reference lands inside 4.066 to 4.126 V. Logs each step.
LargerResult CalibrateLarger(const std::uint8_t* statusBlock, int referenceCode);

struct SmallerResult {
    double mux0 = 0.0;
    double mux1 = 0.0;
    double outputVoltage = 0.0;
    double outputCurrent = 0.0;
};

// Decodes the offsets (volts) of the 48-byte record; false, logged, when any
// is not a number or exceeds 0.1 V.
bool DecodeSmaller(const std::array<std::uint8_t, 48>& record, SmallerResult& result);

}  // namespace Nx630Calibration
