#pragma once

#include <string>

// The display texts of numbers in the module's replies: trailing zeros after
// the decimal separator dropped, and the separator when nothing follows it.
namespace SpectrometryReplyTexts {

// One decimal: wavelengths in nanometres.
std::string WavelengthText(double wavelength);
// Six decimals: the slope and intercept of a line.
std::string LineNumberText(double value);

}  // namespace SpectrometryReplyTexts
