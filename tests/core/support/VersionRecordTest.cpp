#include <gtest/gtest.h>

#include "core/support/VersionRecord.h"

namespace {

TEST(SplitVersionString, TakesFourDecimalPartsKeepingEmptyOnes)
{
    struct Case {
        const char* text;
        VersionRecord expected;
    };
    const Case cases[] = {
        {"2.1", {2, 1, 0, 0}},
        {"2..7", {2, 0, 7, 0}},
        {"1.2.3.4", {1, 2, 3, 4}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"", {0, 0, 0, 0}},
        {"10.x.3", {10, 0, 3, 0}},
        {"0x10.08", {0, 8, 0, 0}},  // base 10 only; a leading zero is no octal mark
        {"-1.2", {-1, 2, 0, 0}},
        {"99999999999.1", {0, 1, 0, 0}},  // out of the int range
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitVersionString(QString::fromLatin1(c.text)), c.expected) << c.text;
}

}  // namespace
