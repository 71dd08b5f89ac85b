/*
 * Checks how SamplingRate and ZDuration convert between units, compare and turn into text. Two
 * tables of ConversionCase rows run through one shared template, which converts a quantity in
 * place and then checks the returned flag, the number and the unit left behind. Further tests look
 * at attributes after a conversion, at converted copies, at comparison by period and at the named
 * constants. The display test builds its locale and its table of unit names as locals before it
 * formats the first rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/values/SamplingRate.h"
#include "data/values/UnitIds.h"
#include "data/values/ZDuration.h"
#include "support/FakeHardwareResources.h"
#include "support/TestLocale.h"

namespace QuantityConversionTests {

namespace {

using namespace UnitIds;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// A refused conversion leaves the number alone, so in rows with converts false the expected number
// repeats value.
struct ConversionCase {
    double value;
    int from;
    int to;
    bool converts;
    double expected;
};

// Count is deduced from the array, so a table can grow without a length to maintain. Quantity
// appears in no parameter and must be named by the caller.
template <typename Quantity, std::size_t Count>
void ExpectConversions(const ConversionCase (&cases)[Count])
{
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " from " << c.from << " to " << c.to);
        Quantity quantity(c.value, c.from);
        // ConvertToUnit changes the object itself, so it has to run before the number and the unit
        // are read.
        EXPECT_EQ(quantity.ConvertToUnit(c.to), c.converts);
        EXPECT_DOUBLE_EQ(quantity.ToDouble(), c.expected);
        // Pins the unit after a refusal too: 1 Milliseconds asked for in KiloHertz stays 1
        // Milliseconds.
        EXPECT_EQ(quantity.GetUnit(), c.converts ? c.to : c.from);
    }
}

TEST(SamplingRate, ConvertsBetweenPeriodsAndFrequencies)
{
    // Within periods or within frequencies the number is scaled: 36 hours / 24 = 1.5 days. Between
    // the two it is also inverted: 250 microseconds are 250e-6 s, and 1 / 250e-6 = 4000 Hz.
    // Support goes by pair of units, not by kind: Milliseconds reach Hertz but not KiloHertz.
    const ConversionCase cases[] = {
        {1000, Hertz, Microseconds, true, 1000},
        {250, Microseconds, Hertz, true, 4000},
        {2, Hertz, Seconds, true, 0.5},
        {0.5, Seconds, Hertz, true, 2},
        {4, Milliseconds, Hertz, true, 250},
        {2000, Hertz, KiloHertz, true, 2},
        {5, KiloHertz, Seconds, true, 0.0002},
        {3, MegaHertz, Hertz, true, 3e6},
        {2, GigaHertz, Seconds, true, 0.5e-9},
        {1e-9, Seconds, GigaHertz, true, 1},
        {2e-6, Seconds, MegaHertz, true, 0.5},
        {2, Days, Seconds, true, 172800},
        {36, Hours, Days, true, 1.5},
        {43200, Seconds, Days, true, 0.5},
        {90, Seconds, Minutes, true, 1.5},
        {7, Hertz, Hertz, true, 7},
        {1, Milliseconds, KiloHertz, false, 1},
        {1, Minutes, Hertz, false, 1},
        {1, Unitless, Seconds, false, 1},
    };
    ExpectConversions<SamplingRate>(cases);
}

TEST(ZDuration, ConvertsOnlyThroughSeconds)
{
    // The rows that convert have Seconds on at least one side, yet that alone is not enough, as
    // Days to Seconds is refused. Equal units are no shortcut either: Seconds to Seconds succeeds,
    // Milliseconds to Milliseconds does not.
    const ConversionCase cases[] = {
        {1500, Milliseconds, Seconds, true, 1.5},
        {2, Seconds, Microseconds, true, 2e6},
        {90, Seconds, Minutes, true, 1.5},
        {2, Hours, Seconds, true, 7200},
        {5, Seconds, Seconds, true, 5},
        {5, Milliseconds, Milliseconds, false, 5},
        {5, Milliseconds, Microseconds, false, 5},
        {1, Days, Seconds, false, 1},
        {2, Seconds, Hertz, false, 2},
    };
    ExpectConversions<ZDuration>(cases);
}

TEST(SamplingRate, ConversionMakesAFreshRealValue)
{
    SamplingRate flagged(2.0, Hertz);
    // A real conversion rebuilds the value, so the Selected bit is gone afterwards and KindReal
    // alone remains.
    flagged.SetAttributes(ZDataValue::KindReal | ZDataValue::Selected);
    ASSERT_TRUE(flagged.ConvertToUnit(Seconds));
    EXPECT_EQ(flagged.GetAttributes(), ZDataValue::KindReal);

    // The copy is already in Seconds, so this call succeeds without converting and the Selected
    // bit survives.
    SamplingRate sameUnit = flagged;
    sameUnit.SetAttributes(ZDataValue::KindReal | ZDataValue::Selected);
    ASSERT_TRUE(sameUnit.ConvertToUnit(Seconds));
    EXPECT_EQ(sameUnit.GetAttributes(), ZDataValue::KindReal | ZDataValue::Selected);

    SamplingRate empty(0.0, Milliseconds);
    // With no kind bit set the conversion still succeeds and gives a real 0.
    empty.SetAttributes(0);
    ASSERT_TRUE(empty.ConvertToUnit(Seconds));
    EXPECT_EQ(empty.GetAttributes(), ZDataValue::KindReal);
    EXPECT_EQ(empty.ToDouble(), 0);

    // Going from frequency to period divides by the number, so 0 Hz becomes an infinite period and
    // is not reported as a failure.
    SamplingRate emptyFrequency(0.0, Hertz);
    emptyFrequency.SetAttributes(0);
    ASSERT_TRUE(emptyFrequency.ConvertToUnit(Seconds));
    EXPECT_EQ(emptyFrequency.ToDouble(), Infinity);

    // An imaginary value has no real number to scale: the call returns true, but the result is a
    // real NaN and not 2000.
    SamplingRate imaginary(2.0, Seconds);
    imaginary.SetAttributes(ZDataValue::KindImaginary);
    ASSERT_TRUE(imaginary.ConvertToUnit(Milliseconds));
    EXPECT_EQ(imaginary.GetAttributes(), ZDataValue::KindReal);
    EXPECT_TRUE(std::isnan(imaginary.ToDouble()));
}

TEST(SamplingRate, CopiesInHertzAndSeconds)
{
    // ToHertz and ToSeconds return converted copies, unlike ConvertToUnit; the last check confirms
    // that the source keeps its unit.
    const SamplingRate rate(250.0, Microseconds);
    const SamplingRate hertz = rate.ToHertz();
    EXPECT_EQ(hertz.GetUnit(), Hertz);
    EXPECT_DOUBLE_EQ(hertz.ToDouble(), 4000);
    const SamplingRate seconds = rate.ToSeconds();
    EXPECT_EQ(seconds.GetUnit(), Seconds);
    EXPECT_DOUBLE_EQ(seconds.ToDouble(), 250e-6);
    EXPECT_EQ(rate.GetUnit(), Microseconds);
}

TEST(SamplingRate, ComparisonsAreThroughPeriods)
{
    // The longer period is the greater rate, so 1 Hz > 10 Hz holds. With NaN on either side the
    // three operators are false, even for NaN against NaN, so a false == does not imply an order.
    const struct {
        SamplingRate a;
        SamplingRate b;
        bool equal;
        bool greater;
        bool greaterOrEqual;
    } cases[] = {
        {{1.0, Hertz}, {10.0, Hertz}, false, true, true},  // periods 1 s and 0.1 s
        {{10.0, Hertz}, {1.0, Hertz}, false, false, false},
        {{2.0, Hertz}, {0.5, Seconds}, true, false, true},
        {{250.0, Microseconds}, {4.0, KiloHertz}, true, false, true},
        {{1.0, Hertz}, {1.0 + 1e-15, Hertz}, false, true, true},  // beyond one epsilon
        {{2.0, Minutes}, {100.0, Seconds}, false, true, true},     // minutes reach seconds
        {{1.0, Seconds}, {1.0, KiloHertz}, false, true, true},
        {{NaN, Seconds}, {1.0, Seconds}, false, false, false},
        {{1.0, Seconds}, {NaN, Hertz}, false, false, false},
        {{NaN, Seconds}, {NaN, Seconds}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.ToDebugString().toStdString() << " vs " << c.b.ToDebugString().toStdString());
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a > c.b, c.greater);
        EXPECT_EQ(c.a >= c.b, c.greaterOrEqual);
    }
}

TEST(SamplingRate, DisplayTextInTheUnitThatSuitsThePeriod)
{
    TestSupport::TestLocale texts;
    // Supplies the suffixes found in the expected texts. Milliseconds and Microseconds are not
    // listed, and rates given in them come out in a frequency unit.
    const TestSupport::FakeResourceInfo registry({{Seconds, "s"}, {Minutes, "min"}, {Hours, "h"}, {Days, "d"},
                                                  {Hertz, "Hz"}, {KiloHertz, "kHz"}, {MegaHertz, "MHz"},
                                                  {GigaHertz, "GHz"}});
    // The period picks the unit, whatever unit the rate came in: 0.5 Hz is 2 s and shows as
    // seconds, while 1 Hz shows as Hertz. 5e-8 s inverts to 2e7 Hz, shown as 20.0 MHz. A zero
    // period gives an infinite frequency in GHz. The digits field counts decimals.
    const struct {
        SamplingRate rate;
        int mode;
        int digits;
        const char* text;
    } cases[] = {
        {{0.5, Hertz}, 1, 2, "2.00 s"},
        {{1.0, Hertz}, 1, 2, "1.00 Hz"},
        {{90.0, Seconds}, 1, 2, "1.50 min"},
        {{2000.0, Hertz}, 1, 2, "2.00 kHz"},
        {{250.0, Microseconds}, 1, 2, "4.00 kHz"},
        {{0.5, Milliseconds}, 1, 2, "2.00 kHz"},  // no direct entry from milliseconds
        {{5e-8, Seconds}, 1, 1, "20.0 MHz"},
        {{2.0, Hours}, 1, 0, "2 h"},
        {{3.0, Days}, 1, 2, "3.00 d"},
        {{2.0, Minutes}, 1, 2, "2.00 min"},
        {{0.5, Hertz}, 2, 3, "2.00 s"},
        {{0.0, Seconds}, 1, 2, "\u221E GHz"},
        {{NaN, Hertz}, 1, 2, "NAN s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate.ToDebugString().toStdString());
        // Decoding as UTF-8 matters for the row with the infinity sign, which is not ASCII.
        EXPECT_EQ(SamplingRate::ToDisplayString(c.rate, c.mode, c.digits), QString::fromUtf8(c.text));
    }
}

TEST(SamplingRate, NamedRatesAndDebugText)
{
    EXPECT_EQ(SamplingRate::MaxHertz.GetUnit(), Hertz);
    // The bound is the largest finite double, compared exactly.
    EXPECT_EQ(SamplingRate::MaxHertz.ToDouble(), 1.7976931348623157e308);
    EXPECT_EQ(SamplingRate::MaxSeconds.GetUnit(), Seconds);
    EXPECT_EQ(SamplingRate::MaxSeconds.ToDouble(), 1.7976931348623157e308);
    EXPECT_EQ(SamplingRate::Undefined.GetUnit(), NoUnit);
    EXPECT_EQ(SamplingRate::Undefined.ToDouble(), 0);

    // The debug text prints the unit as its integer id, whereas ToString prints its name and six
    // decimals.
    EXPECT_EQ(SamplingRate(0.5, Hertz).ToDebugString(), "{Value: 0.5, UnitType: 7936}");
    EXPECT_EQ(SamplingRate(2.0, Seconds).ToString(), "2.000000 Seconds");
}

}  // namespace

}  // namespace QuantityConversionTests
