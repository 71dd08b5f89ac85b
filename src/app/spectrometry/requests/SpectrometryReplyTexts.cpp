/*
 * Formats numbers through ZNumberFormatter with the same switches for both texts, differing only
 * in the decimals, and converts the result to UTF-8 for JSON.
 */
#include "app/spectrometry/requests/SpectrometryReplyTexts.h"

#include "app/engine/handler/HandlerParams.h"
#include "core/text/ZNumberFormatter.h"

namespace SpectrometryReplyTexts {

std::string WavelengthText(double wavelength)
{
    return HandlerParams::Utf8(ZNumberFormatter::FormatDouble(wavelength, true, 1, false, true));
}

std::string LineNumberText(double value)
{
    return HandlerParams::Utf8(ZNumberFormatter::FormatDouble(value, true, 6, false, true));
}

}  // namespace SpectrometryReplyTexts
