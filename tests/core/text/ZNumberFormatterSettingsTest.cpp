/*
 * Checks the formatter's state rather than its text: defaults, clamping setters, the valid range,
 * the split of a value into mantissa and exponent, copying, comparison and the first-use setup.
 * Two flags run through these tests, one for changed settings and one for stale text; setters
 * raise both, while construction leaves the first down. The range state and the display value
 * derive from the value and the settings, and have to follow a change on either side. The last
 * test clears shared texts to replay the first construction, so it uses its own locale instead of
 * the fixture.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "core/text/DateTimeFormats.h"
#include "core/text/NumberTextSymbols.h"
#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatter.h"
#include "support/TestLocale.h"

using TestSupport::LocaleKind;
using TestSupport::TestLocale;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

class FormatterSettings : public ::testing::Test {
protected:
    // A formatter's constructor can read locale data into shared texts, so the locale has to exist
    // before a test body creates one.
    TestLocale m_locale{LocaleKind::Neutral};
};

TEST_F(FormatterSettings, Defaults)
{
    const ZNumberFormatter f;
    EXPECT_EQ(f.GetOutputFormatMode(), ZNumberFormatter::kFixedDecimals);
    EXPECT_EQ(f.GetFixedDecimals(), 2);
    EXPECT_EQ(f.GetSignificantFigures(), 3);
    EXPECT_EQ(f.GetScientificDigits(), 3);
    EXPECT_EQ(f.GetEngineeringDigits(), 3);
    EXPECT_TRUE(f.IsSNThresholdAllowed());
    EXPECT_EQ(f.GetSNLowerExponent(), -4);
    EXPECT_EQ(f.GetSNUpperExponent(), 7);
    EXPECT_EQ(f.GetExponentFormat(), ZNumberFormatter::kExponentTimes);
    EXPECT_TRUE(f.IsSuperscriptExponent());
    EXPECT_EQ(f.GetNegativeNumberStyle(), 1);
    EXPECT_EQ(f.GetDateTimeFormat(), 1);
    EXPECT_FALSE(f.IsZLThresholdAllowed());
    // Both start at 1.0 so that a getter that writes nothing fails the checks.
    double lower = 1.0;
    double upper = 1.0;
    f.GetZLWindow(lower, upper);
    EXPECT_EQ(lower, 0.0);
    // The lower bound is negative zero. It compares equal to 0.0, so only the sign bit can tell
    // the two apart.
    EXPECT_TRUE(std::signbit(lower));
    EXPECT_EQ(upper, 0.0);
    f.GetRange(lower, upper);
    // The default bounds are a tenth of the largest double, not the largest double itself.
    EXPECT_EQ(lower, -1.7976931348623158e307);
    EXPECT_EQ(upper, 1.7976931348623158e307);
    bool validation = true;
    int32_t action = 0;
    f.GetRangeValidation(validation, action);
    EXPECT_FALSE(validation);
    EXPECT_EQ(action, ZNumberFormatter::kRangeAppendMark);
    EXPECT_FALSE(f.HasSettingsChanged());
    EXPECT_TRUE(f.IsTextStale());
    EXPECT_FALSE(f.UsesNativeDigits());
}

// Member function pointers convert to these std::function types with the formatter as first
// argument, which lets one loop drive four setter and getter pairs. Their lower limits differ:
// decimals may be 0, while scientific digits and significant figures need at least 1.
struct ClampCase {
    const char* name;
    std::function<bool(ZNumberFormatter&, int32_t)> set;
    std::function<int32_t(const ZNumberFormatter&)> get;
    int32_t lowest;
};

TEST_F(FormatterSettings, DigitSettersClampAndReport)
{
    const ClampCase cases[] = {
        {"fixed", &ZNumberFormatter::SetFixedDecimals, &ZNumberFormatter::GetFixedDecimals, 0},
        {"engineering", &ZNumberFormatter::SetEngineeringDigits, &ZNumberFormatter::GetEngineeringDigits, 0},
        {"scientific", &ZNumberFormatter::SetScientificDigits, &ZNumberFormatter::GetScientificDigits, 1},
        {"significant", &ZNumberFormatter::SetSignificantFigures, &ZNumberFormatter::GetSignificantFigures, 1},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZNumberFormatter f;
        EXPECT_TRUE(c.set(f, 15));
        EXPECT_EQ(c.get(f), 15);
        EXPECT_TRUE(c.set(f, c.lowest));
        EXPECT_EQ(c.get(f), c.lowest);
        // The result tells whether the number was accepted as given, not whether anything was
        // stored: 16 returns false and still stores 15. Each limit is tried while the opposite one
        // is stored, so the value read back shows that the store happened.
        EXPECT_FALSE(c.set(f, 16));
        EXPECT_EQ(c.get(f), 15);
        EXPECT_FALSE(c.set(f, c.lowest - 1));
        EXPECT_EQ(c.get(f), c.lowest);
        EXPECT_FALSE(c.set(f, std::numeric_limits<int32_t>::min()));
        EXPECT_EQ(c.get(f), c.lowest);
        // A clamped store changed the setting, so the text must follow.
        ZNumberFormatter fresh;
        c.set(fresh, 99);
        EXPECT_TRUE(fresh.HasSettingsChanged());
        EXPECT_TRUE(fresh.IsTextStale());
    }
}

TEST_F(FormatterSettings, DigitsOfTheCurrentMode)
{
    ZNumberFormatter f;
    f.SetOutputFormatMode(ZNumberFormatter::kSignificantFigures);
    EXPECT_TRUE(f.SetDigitsForMode(5));
    EXPECT_EQ(f.GetSignificantFigures(), 5);
    EXPECT_EQ(f.GetDigitsForMode(), 5);
    // Zero is below the minimum of significant figures and becomes 1, while the engineering mode
    // below accepts it.
    EXPECT_FALSE(f.SetDigitsForMode(0));
    EXPECT_EQ(f.GetSignificantFigures(), 1);
    f.SetOutputFormatMode(ZNumberFormatter::kEngineering);
    EXPECT_TRUE(f.SetDigitsForMode(0));
    EXPECT_EQ(f.GetEngineeringDigits(), 0);
    f.SetOutputFormatMode(ZNumberFormatter::kGeographic);
    // This mode has no digit setting: reading gives 0, and writing is refused without touching the
    // digits of another mode.
    EXPECT_EQ(f.GetDigitsForMode(), 0);
    EXPECT_FALSE(f.SetDigitsForMode(4));
    EXPECT_EQ(f.GetFixedDecimals(), 2);

    ZNumberFormatter unchanged;
    // The mode is stored without a check, so later code has to cope with numbers that name no
    // mode.
    unchanged.SetOutputFormatMode(42);
    EXPECT_EQ(unchanged.GetOutputFormatMode(), 42);
}

TEST_F(FormatterSettings, ModeAndDigitsConstructor)
{
    const ZNumberFormatter engineering(2.0, ZNumberFormatter::kEngineering, 0);
    EXPECT_EQ(engineering.GetEngineeringDigits(), 0);
    EXPECT_EQ(engineering.GetValue(), 2.0);
    EXPECT_FALSE(engineering.HasSettingsChanged());
    EXPECT_TRUE(engineering.IsTextStale());
    // The constructor clamps like the setters, 0 to 1 and 16 to 15, but has no return value to
    // report it.
    EXPECT_EQ(ZNumberFormatter(0.0, ZNumberFormatter::kScientific, 0).GetScientificDigits(), 1);
    EXPECT_EQ(ZNumberFormatter(0.0, ZNumberFormatter::kFixedDecimals, 16).GetFixedDecimals(), 15);
    const ZNumberFormatter other(0.0, 7, 9);
    // Mode 7 takes no digits either, so the 9 is dropped and the fixed decimals keep their
    // default.
    EXPECT_EQ(other.GetOutputFormatMode(), 7);
    EXPECT_EQ(other.GetFixedDecimals(), 2);
}

TEST_F(FormatterSettings, RangeBoundsStayOrdered)
{
    ZNumberFormatter f;
    f.SetRangeUpper(5.0);
    // The bounds must differ: a lower bound equal to the upper one is refused and the old bound
    // stays.
    f.SetRangeLower(5.0);
    double lower = 0.0;
    double upper = 0.0;
    f.GetRange(lower, upper);
    EXPECT_EQ(lower, -1.7976931348623158e307);
    EXPECT_EQ(upper, 5.0);

    f.SetRangeLower(-10.0);
    // An upper bound of -20 would fall below the lower bound of -10. NaN has no order at all, so
    // it needs refusing as well; otherwise later range comparisons would all be false.
    f.SetRangeUpper(-20.0);
    f.SetRangeLower(std::nan(""));
    f.SetRangeUpper(std::nan(""));
    f.GetRange(lower, upper);
    EXPECT_EQ(lower, -10.0);
    EXPECT_EQ(upper, 5.0);

    // Infinity is not stored but replaced by the widest finite bound, which is also the default.
    f.SetRangeLower(-kInfinity);
    f.SetRangeUpper(kInfinity);
    f.GetRange(lower, upper);
    EXPECT_EQ(lower, -1.7976931348623158e307);
    EXPECT_EQ(upper, 1.7976931348623158e307);
    EXPECT_TRUE(f.HasSettingsChanged());
}

TEST_F(FormatterSettings, ValueStateFollowsTheRange)
{
    ZNumberFormatter f;
    f.SetRangeUpper(10.0);
    f.SetRangeLower(-10.0);
    f.SetValue(12.0);
    // The state is worked out even while validation is off; only the displayed value waits for
    // validation.
    EXPECT_EQ(f.GetOutOfRangeState(), ZNumberFormatter::kAboveRange);
    EXPECT_EQ(f.GetDisplayValue(), 12.0);

    f.SetRangeValidation(true, ZNumberFormatter::kRangeShowBound);
    EXPECT_EQ(f.GetValue(), 12.0);
    EXPECT_EQ(f.GetDisplayValue(), 10.0);
    // The decomposition belongs to the displayed value: the bound 10 gives 1.0 and exponent 1,
    // where the real value 12 would give 1.2.
    EXPECT_EQ(f.GetDecomposition().mantissa, 1.0);
    EXPECT_EQ(f.GetDecomposition().exponent, 1);

    f.SetValue(-12.0);
    EXPECT_EQ(f.GetOutOfRangeState(), ZNumberFormatter::kBelowRange);
    EXPECT_EQ(f.GetDisplayValue(), -10.0);

    f.SetValue(std::nan(""));
    // NaN is neither above nor below a bound, so it counts as inside and gets no range mark.
    EXPECT_EQ(f.GetOutOfRangeState(), ZNumberFormatter::kInsideRange);

    f.SetValue(12.0);
    f.SetRangeValidation(false);
    EXPECT_EQ(f.GetDisplayValue(), 12.0);
    // Moving a bound has to update the state by itself, since no SetValue follows.
    f.SetRangeUpper(20.0);
    EXPECT_EQ(f.GetOutOfRangeState(), ZNumberFormatter::kInsideRange);
}

// The mantissa is expected without a sign, which is held in its own flag: -0.5 splits into 5.0,
// exponent -1 and negative.
struct DecomposeCase {
    double value;
    double mantissa;
    int32_t exponent;
    bool negative;
    bool inZeroWindow;
    bool infinite;
};

TEST_F(FormatterSettings, Decompose)
{
    // The limits lie inside the range of double: 1e308 already counts as infinite and 1e-308 as
    // zero, while 1.5e-307 is still an ordinary number. Negative zero and -1e-320 fall into the
    // zero window and lose their sign. 1e308 keeps its mantissa and exponent, but a true infinity
    // reports 0 for both.
    const DecomposeCase cases[] = {
        {5000.0, 5.0, 3, false, false, false},
        {-0.5, 5.0, -1, true, false, false},
        {0.0, 0.0, 0, false, true, false},
        {-0.0, 0.0, 0, false, true, false},
        {1e308, 1.0, 308, false, false, true},
        {-1e308, 1.0, 308, true, false, true},
        {1e-308, 0.0, 0, false, true, false},
        {-1e-320, 0.0, 0, false, true, false},
        {1.5e-307, 1.5, -307, false, false, false},
        {kInfinity, 0.0, 0, false, false, true},
    };
    for (const DecomposeCase& c : cases) {
        SCOPED_TRACE(c.value);
        const ZNumberFormatter::Decomposition d = ZNumberFormatter::Decompose(c.value, -0.0, 0.0);
        EXPECT_DOUBLE_EQ(d.mantissa, c.mantissa);
        EXPECT_EQ(d.exponent, c.exponent);
        EXPECT_EQ(d.negative, c.negative);
        EXPECT_EQ(d.inZeroWindow, c.inZeroWindow);
        EXPECT_EQ(d.infinite, c.infinite);
        EXPECT_FALSE(d.notANumber);
    }
    const ZNumberFormatter::Decomposition large = ZNumberFormatter::Decompose(9.99e307, -0.0, 0.0);
    EXPECT_FALSE(large.infinite);
    EXPECT_EQ(large.exponent, 307);
    EXPECT_TRUE(ZNumberFormatter::Decompose(std::nan(""), -0.0, 0.0).notANumber);
    EXPECT_TRUE(ZNumberFormatter::Decompose(0.0005, -0.001, 0.001).inZeroWindow);
    // The window includes its bounds: -0.001 is inside, 0.0011 just outside.
    EXPECT_TRUE(ZNumberFormatter::Decompose(-0.001, -0.001, 0.001).inZeroWindow);
    EXPECT_FALSE(ZNumberFormatter::Decompose(0.0011, -0.001, 0.001).inZeroWindow);
}

TEST_F(FormatterSettings, CopiesTakeTheSettingsOnly)
{
    ZNumberFormatter source(3.0);
    source.SetFixedDecimals(4);
    source.SetRangeValidation(true, ZNumberFormatter::kRangeShowStars);
    source.SetExponentFormat(ZNumberFormatter::kExponentE);
    // This fills the source's cache, so the stale copy below shows that the cached text is not
    // taken over.
    source.GetText(3.0);

    const ZNumberFormatter copy(source);
    EXPECT_EQ(copy.GetFixedDecimals(), 4);
    EXPECT_EQ(copy.GetExponentFormat(), ZNumberFormatter::kExponentE);
    EXPECT_EQ(copy.GetValue(), 0.0);
    EXPECT_FALSE(copy.HasSettingsChanged());
    EXPECT_TRUE(copy.IsTextStale());

    ZNumberFormatter assigned(7.0);
    assigned.GetText(7.0);
    // Unlike construction, assignment keeps the target's own value and raises its change flag. The
    // text cached for 7.0 must be dropped too, or the same request would return two decimals
    // instead of four.
    assigned = source;
    EXPECT_EQ(assigned.GetFixedDecimals(), 4);
    EXPECT_EQ(assigned.GetValue(), 7.0);
    EXPECT_TRUE(assigned.HasSettingsChanged());
    EXPECT_TRUE(assigned.IsTextStale());
    EXPECT_EQ(assigned.GetText(7.0), QStringLiteral("7.0000"));
}

TEST_F(FormatterSettings, Inequality)
{
    const ZNumberFormatter a;
    EXPECT_FALSE(a != ZNumberFormatter());
    const std::function<void(ZNumberFormatter&)> changes[] = {
        [](ZNumberFormatter& f) { f.SetSuperscriptExponent(false); },
        [](ZNumberFormatter& f) { f.SetOutputFormatMode(0); },
        [](ZNumberFormatter& f) { f.SetShowResolution(true); },
        [](ZNumberFormatter& f) { f.SetSNLowerExponent(-5); },
        [](ZNumberFormatter& f) { f.SetNegativeNumberStyle(3); },
        [](ZNumberFormatter& f) { f.SetElapsedTime(true); },
        [](ZNumberFormatter& f) { f.SetZLUpperValue(1.0); },
        [](ZNumberFormatter& f) { f.SetRangeValidation(false, 1); },
        [](ZNumberFormatter& f) { f.SetResolution(0.5); },
    };
    for (const auto& change : changes) {
        // Both raised their flags; only the changed setting differs.
        ZNumberFormatter unchanged;
        // Storing the mode it already has changes no setting but raises the flags. Without it the
        // flags alone would make the two formatters differ, and the check would pass even for a
        // setting left out of the comparison.
        unchanged.SetOutputFormatMode(unchanged.GetOutputFormatMode());
        ZNumberFormatter changed;
        change(changed);
        EXPECT_TRUE(unchanged != changed);
        ZNumberFormatter assigned;
        assigned = changed;
        EXPECT_FALSE(assigned != changed);
    }
    // The flags are compared too: a stale cache makes a difference.
    ZNumberFormatter fresh;
    ZNumberFormatter built;
    built.GetText(1.0);
    EXPECT_TRUE(fresh != built);
    // A NaN setting never compares equal.
    ZNumberFormatter nan1;
    ZNumberFormatter nan2;
    nan1.SetResolution(std::nan(""));
    nan2.SetResolution(std::nan(""));
    EXPECT_TRUE(nan1 != nan2);
}

TEST_F(FormatterSettings, SetDefaultsKeepsTheValue)
{
    ZNumberFormatter f(42.0);
    f.SetFixedDecimals(5);
    f.SetRangeUpper(10.0);
    EXPECT_EQ(f.GetOutOfRangeState(), ZNumberFormatter::kAboveRange);
    f.SetDefaults();
    EXPECT_EQ(f.GetFixedDecimals(), 2);
    EXPECT_EQ(f.GetValue(), 42.0);
    // The value 42 was above the old bound of 10. Restoring the bounds must work out the state
    // again, not just reset the numbers.
    EXPECT_EQ(f.GetOutOfRangeState(), ZNumberFormatter::kInsideRange);
    EXPECT_TRUE(f.HasSettingsChanged());
}

TEST(FormatterFirstUse, CapturesTheDecimalSeparatorOnce)
{
    TestLocale locale(LocaleKind::German);
    // As at process start: no list yet, no separator, the signs as the engine
    // leaves them.
    DateTimeTexts::Shared().dateTimeFormatTexts.clear();
    NumberTextSymbols::Shared().decimalSeparator.clear();
    NumberTextSymbols::Shared().superscriptMinus.clear();

    // Construction alone has to fill the three shared texts cleared above; no text is requested
    // first.
    const ZNumberFormatter first;
    EXPECT_EQ(NumberTextSymbols::Shared().decimalSeparator, QStringLiteral(","));
    EXPECT_EQ(NumberTextSymbols::Shared().superscriptMinus, QString(QChar(0x207B)));
    EXPECT_EQ(DateTimeTexts::Shared().dateTimeFormatTexts.size(), kDateTimeFormatCount);

    // A later change of the locale's separator does not reach number text.
    ZLocaleSettings::Instance().SetDecimalSeparator(QStringLiteral("."));
    ZNumberFormatter later;
    // The comma captured by the first formatter still applies, although the locale now says point.
    EXPECT_EQ(later.GetText(1.5), QStringLiteral("1,50"));
}

}  // namespace
