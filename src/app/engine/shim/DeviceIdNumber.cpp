/*
 * Turns a device name into a number from its last six characters and the sum of its character
 * codes.
 */
#include "app/engine/shim/DeviceIdNumber.h"

#include <utility>

namespace {

constexpr int kDeviceIdMinimumLength = 7;
constexpr int kDeviceIdDigitCount = 6;

// The characters as a decimal number; 0 unless every one is a digit.
quint32 DeviceIdDigitsValue(QStringView digits)
{
    quint32 value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        value = value * 10 + static_cast<quint32>(c.unicode() - '0');
    }
    return value;
}

}  // namespace

quint32 ParseDeviceIdNumber(const QString& name)
{
    // The length is tested with the hyphens still in place.
    if (name.size() < kDeviceIdMinimumLength)
        return 0;
    QString rest = name;
    rest.remove(QLatin1Char('-'));
    quint32 codes = 0;
    for (const QChar c : std::as_const(rest))
        codes += c.unicode();
    const QStringView digits = QStringView(rest).right(kDeviceIdDigitCount);
    // "A-123456" becomes "A123456": the codes add up to 374, digits included, so the result is 374
    // * 65536 + 123456 = 24633920.
    return DeviceIdDigitsValue(digits) + codes * 65536u;
}
