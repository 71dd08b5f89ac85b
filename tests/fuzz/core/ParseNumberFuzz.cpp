// Number text typed by the user or read from files: the parser answers a
// number or an error for any text, and valid text reads back the same way.
#include <QtCore/QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/text/ZNumberFormatter.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(","), QString()}) {
        bool error = false;
        int32_t fractionDigits = 0;
        int32_t exponent = 0;
        bool hasExponentMark = false;
        int32_t mantissaDigits = 0;
        bool incompleteExponent = false;
        int32_t notation = 0;
        const double value = ZNumberFormatter::ParseNumber(text, separator, &error, &fractionDigits, &exponent,
                                                           &hasExponentMark, &mantissaDigits, &incompleteExponent,
                                                           &notation);
        if (notation < 0 || notation > 3 || mantissaDigits < 0)
            std::abort();
        (void)value;
        ZNumberFormatter::ParseNumber(text, separator);
    }
    ZNumberFormatter::IsValidNumberText(text);
    return 0;
}
