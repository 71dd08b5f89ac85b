/*
 * Streams literals, a number, a character and QStrings into one builder, and checks that reading
 * the text does not clear it.
 */
#include <gtest/gtest.h>

#include "core/text/ZStringBuilder.h"

namespace {

TEST(ZStringBuilder, CollectsStreamedText)
{
    ZStringBuilder builder;
    builder << "Rate: " << 20 << '\n';
    EXPECT_EQ(builder.GetString(), QStringLiteral("Rate: 20\n"));
    builder << QStringLiteral("Units: ") << QStringLiteral("s");
    EXPECT_EQ(builder.GetString(), QStringLiteral("Rate: 20\nUnits: s"));
}

}  // namespace
