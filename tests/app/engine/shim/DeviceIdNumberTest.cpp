#include "app/engine/shim/DeviceIdNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseDeviceIdNumber, DigitsOfTheNameWithoutDashesPlusItsCodesTimes65536)
{
    struct Case {
        QString name;
        quint32 expected;
    };
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("123456"), 0},  // six characters give 0 even as digits
        {QStringLiteral("12-3456"), 0 + 123456 + 65536u * (49 + 50 + 51 + 52 + 53 + 54)},
        {QStringLiteral("123-456"), 123456 + 65536u * 309},
        {QStringLiteral("KV-TEMP 100200"), 52135784},
        // Not all six last characters are digits: only the codes count.
        {QStringLiteral("KV-FORCE 1A2B3C"), 59506688},
        {QStringLiteral("+12345 x"), 65536u * (43 + 49 + 50 + 51 + 52 + 53 + 32 + 120)},
        // Seven characters, fewer left without the dashes.
        {QStringLiteral("a-----b"), 65536u * (97 + 98)},
        {QStringLiteral("-----12"), 12 + 65536u * (49 + 50)},
        // The sum wraps at 32 bits.
        {QString(70000, QLatin1Char('x')), 746586112},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDeviceIdNumber(c.name), c.expected) << c.name.left(20).toStdString();
}

}  // namespace
