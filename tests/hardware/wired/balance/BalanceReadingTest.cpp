#include <gtest/gtest.h>

#include "hardware/wired/balance/BalanceLineAssembler.h"
#include "hardware/wired/balance/BalanceReading.h"

#include <QtCore/QStringList>

namespace {

TEST(BalanceReadingTest, LinesGiveGramsWhateverTheUnitsCase)
{
    struct Case {
        const char* line;
        double grams;
    };
    const Case cases[] = {
        {"12.50 g", 12.5},        {"-1.2 kg", -1200.0},       {"0.5 ozt", 15.5517},     {"3 dwt", 4.66552152},
        {"10 GN", 0.647989},      {"10 gn", 0.647989},        {"- 1.2 kg", -1200.0},    {"   12.50 g   ", 12.5},
        {"2 oz", 56.699},         {"1 lb", 453.5923},         {"500 mg", 0.5},          {"5 ct", 1.0},
        {"1 tlh", 37.429},        {"1 tlt", 37.5},            {"1 tls", 37.7994},       {"2 mm", 0.75},
        {"1 ti", 16.3293},        {"1 t", 11.664},            {"1 N", 101.9716212978},  {"1 dr", 1.77185},
        {"7.25 g ?", 7.25},
    };
    for (const Case& c : cases) {
        const std::optional<double> grams = ParseBalanceReading(QString::fromLatin1(c.line));
        ASSERT_TRUE(grams.has_value()) << c.line;
        EXPECT_NEAR(*grams, c.grams, 1e-9 * std::max(1.0, std::abs(c.grams))) << c.line;
    }
}

TEST(BalanceReadingTest, LinesWithoutANumberBeforeTheBlankGiveNoReading)
{
    for (const char* line : {"+ 12.3 g", "12.5", " g", "", "-", "abc g", "12,5 g", "nan g", "inf g", "1e999 g", "1e308 N"})
        EXPECT_FALSE(ParseBalanceReading(QString::fromLatin1(line)).has_value()) << line;
}

TEST(BalanceLineAssemblerTest, LinesEndAtEitherTerminatorAndKeepThirtyOneCharacters)
{
    BalanceLineAssembler assembler;
    QStringList lines;
    const auto feed = [&](const QByteArray& bytes) {
        assembler.Feed(bytes.constData(), bytes.size(), [&](const QString& line) { lines.append(line); });
    };
    feed("  12.5");
    feed("0 g\r\n\n\r-1 kg\n");
    feed(QByteArray(40, 'x'));
    feed("\r3 g\r");
    EXPECT_EQ(lines, (QStringList{QStringLiteral("  12.50 g"), QStringLiteral("-1 kg"), QString(31, QLatin1Char('x')),
                                  QStringLiteral("3 g")}));
}

}  // namespace
