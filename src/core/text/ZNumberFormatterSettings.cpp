// Number-format settings, their clamps, and the value state with its
// decomposition.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text/DateTimeFormats.h"
#include "core/text/NumberTextSymbols.h"
#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatter.h"

namespace {

constexpr int32_t kMostDigits = 15;
// Decompositions stop here: below it a value counts as zero, at it as infinite.
constexpr int32_t kLowestExponent = -308;
constexpr int32_t kHighestExponent = 308;

// The lowest digit count each mode accepts.
int32_t LowestDigitsOfMode(int32_t mode)
{
    // These two counts include the digit before the separator, and the layout takes count - 1
    // fraction digits from them, so 0 would leave no digit to show. The other modes count fraction
    // digits, where 0 is a valid choice.
    return mode == ZNumberFormatter::kScientific || mode == ZNumberFormatter::kSignificantFigures ? 1 : 0;
}

// The first formatter of the process captures the decimal separator and builds
// the shared date/time format list; the filled list marks that it happened.
void AssignFirstUseTexts()
{
    if (!DateTimeTexts::Shared().dateTimeFormatTexts.isEmpty()) {
        return;
    }
    NumberTextSymbols& symbols = NumberTextSymbols::Shared();
    symbols.superscriptMinus = QString(QChar(0x207B));
    symbols.superscriptPlus = QString(QChar(0x207A));
    symbols.decimalSeparator = ZLocaleSettings::Instance().GetDecimalSeparator();
    ZNumberFormatter::UpdateDateTimeFormatsAndSeparators();
}

}  // namespace

ZNumberFormatter::ZNumberFormatter()
{
    SetDefaults();
    // SetDefaults has just marked the settings as changed; a new formatter starts without that
    // mark.
    m_settings.settingsChanged = false;
    m_settings.textStale = true;
}

ZNumberFormatter::ZNumberFormatter(double value) : ZNumberFormatter()
{
    SetValue(value);
}

// The mode and digits are written directly, not through the setters, so they count as the initial
// state and settingsChanged stays false. Digits are clamped, so 0 in scientific mode becomes 1 and
// 20 becomes 15; a mode without a digit count ignores them.
ZNumberFormatter::ZNumberFormatter(double value, int32_t mode, int32_t digits) : ZNumberFormatter(value)
{
    m_settings.outputFormatMode = mode;
    if (const DigitField field = DigitFieldOfMode(mode)) {
        m_settings.*field = std::clamp(digits, LowestDigitsOfMode(mode), kMostDigits);
    }
}

// Takes over the settings but not the value, its decomposition or the cached text, which stay
// those of a default formatter until a value is set.
ZNumberFormatter::ZNumberFormatter(const ZNumberFormatter& other) : ZNumberFormatter()
{
    m_settings = other.m_settings;
    m_settings.settingsChanged = false;
    m_settings.textStale = true;
}

ZNumberFormatter& ZNumberFormatter::operator=(const ZNumberFormatter& other)
{
    // Unlike the copy constructor, this also takes over settingsChanged as it stands in the other
    // formatter. The own value stays.
    if (this != &other) {
        m_settings = other.m_settings;
    }
    // Makes the next GetText evaluate its value against the new settings instead of returning the
    // cached text.
    m_settings.textStale = true;
    return *this;
}

bool ZNumberFormatter::operator!=(const ZNumberFormatter& other) const
{
    // Values play no part: two formatters with equal settings do not differ, whatever numbers they
    // hold.
    return !(m_settings == other.m_settings);
}

void ZNumberFormatter::MarkChanged()
{
    // The two marks end differently: GetText clears textStale and leaves settingsChanged set.
    m_settings.settingsChanged = true;
    m_settings.textStale = true;
}

void ZNumberFormatter::SetDefaults()
{
    AssignFirstUseTexts();
    // Overwrites the change marks too, since they live in the settings; MarkChanged therefore has
    // to follow. SetValue comes last because it checks the kept value against the restored range
    // and zero window.
    m_settings = Settings();
    m_nativeDigits = !ZLocaleSettings::Instance().UsesLatinDigits();
    MarkChanged();
    SetValue(m_value);
}

void ZNumberFormatter::ResetDigitsToDefaults()
{
    const Settings defaults;
    m_settings.scientificNotation = defaults.scientificNotation;
    m_settings.fixedDecimals = defaults.fixedDecimals;
    m_settings.significantFigures = defaults.significantFigures;
    m_settings.engineeringNotation = defaults.engineeringNotation;
    MarkChanged();
}

int32_t ZNumberFormatter::GetOutputFormatMode() const
{
    return m_settings.outputFormatMode;
}

void ZNumberFormatter::SetOutputFormatMode(int32_t mode)
{
    StoreSetting(&Settings::outputFormatMode, mode);
}

// A clamped count is stored too, so the cached text goes stale with it.
bool ZNumberFormatter::StoreClamped(int32_t& field, int32_t digits, int32_t lowest)
{
    field = std::clamp(digits, lowest, kMostDigits);
    MarkChanged();
    // False tells the caller that another count than the requested one is in force: 0 scientific
    // digits store 1 and return false, 15 store 15 and return true.
    return field == digits;
}

// The lowest counts passed here and in the next three setters must agree with LowestDigitsOfMode,
// which SetDigitsForMode uses for the same fields.
bool ZNumberFormatter::SetFixedDecimals(int32_t decimals)
{
    return StoreClamped(m_settings.fixedDecimals, decimals, 0);
}

bool ZNumberFormatter::SetEngineeringDigits(int32_t digits)
{
    return StoreClamped(m_settings.engineeringNotation, digits, 0);
}

bool ZNumberFormatter::SetScientificDigits(int32_t digits)
{
    return StoreClamped(m_settings.scientificNotation, digits, 1);
}

bool ZNumberFormatter::SetSignificantFigures(int32_t figures)
{
    return StoreClamped(m_settings.significantFigures, figures, 1);
}

int32_t ZNumberFormatter::GetFixedDecimals() const
{
    return m_settings.fixedDecimals;
}

int32_t ZNumberFormatter::GetEngineeringDigits() const
{
    return m_settings.engineeringNotation;
}

int32_t ZNumberFormatter::GetScientificDigits() const
{
    return m_settings.scientificNotation;
}

int32_t ZNumberFormatter::GetSignificantFigures() const
{
    return m_settings.significantFigures;
}

// A member pointer lets the same lookup serve reading and writing. Geographic and date/time modes
// have no entry, although the geographic text takes the decimals of its minutes from
// fixedDecimals.
ZNumberFormatter::DigitField ZNumberFormatter::DigitFieldOfMode(int32_t mode)
{
    switch (mode) {
    case kScientific:
        return &Settings::scientificNotation;
    case kFixedDecimals:
        return &Settings::fixedDecimals;
    case kSignificantFigures:
        return &Settings::significantFigures;
    case kEngineering:
        return &Settings::engineeringNotation;
    default:
        return nullptr;
    }
}

int32_t ZNumberFormatter::GetDigitsForMode() const
{
    const DigitField field = DigitFieldOfMode(m_settings.outputFormatMode);
    return field ? m_settings.*field : 0;
}

bool ZNumberFormatter::SetDigitsForMode(int32_t digits)
{
    MarkChanged();
    const int32_t mode = m_settings.outputFormatMode;
    const DigitField field = DigitFieldOfMode(mode);
    // Without a field nothing is stored and the result is false; the test also keeps the null
    // member pointer from being used.
    return field && StoreClamped(m_settings.*field, digits, LowestDigitsOfMode(mode));
}

bool ZNumberFormatter::IsSNThresholdAllowed() const
{
    return m_settings.snThresholdAllowed;
}

// While allowed, FormatPartsForValue writes a number in scientific notation once its exponent
// reaches either bound, the bounds included. Engineering mode is exempt.
void ZNumberFormatter::SetSNThresholdAllowed(bool allowed)
{
    StoreSetting(&Settings::snThresholdAllowed, allowed);
}

int32_t ZNumberFormatter::GetSNLowerExponent() const
{
    return m_settings.snLowerExponent;
}

void ZNumberFormatter::SetSNLowerExponent(int32_t exponent)
{
    StoreSetting(&Settings::snLowerExponent, exponent);
}

int32_t ZNumberFormatter::GetSNUpperExponent() const
{
    return m_settings.snUpperExponent;
}

void ZNumberFormatter::SetSNUpperExponent(int32_t exponent)
{
    StoreSetting(&Settings::snUpperExponent, exponent);
}

bool ZNumberFormatter::IsZLThresholdAllowed() const
{
    return m_settings.zlThresholdAllowed;
}

// Decompose tests the window whether this is on or off; the flag decides just whether the text
// then shows a plain zero.
void ZNumberFormatter::SetZLThresholdAllowed(bool allowed)
{
    StoreSetting(&Settings::zlThresholdAllowed, allowed);
}

void ZNumberFormatter::GetZLWindow(double& lower, double& upper) const
{
    lower = m_settings.zlLowerValue;
    upper = m_settings.zlUpperValue;
}

void ZNumberFormatter::SetZLLowerValue(double lower)
{
    StoreSetting(&Settings::zlLowerValue, lower);
}

void ZNumberFormatter::SetZLUpperValue(double upper)
{
    StoreSetting(&Settings::zlUpperValue, upper);
}

// The bounds are inclusive and are not checked against each other. With the lower one above the
// upper, just a value that decomposes to zero counts as inside. The current decomposition keeps
// its old window result until the next SetValue.
void ZNumberFormatter::SetZLWindow(double lower, double upper)
{
    m_settings.zlLowerValue = lower;
    m_settings.zlUpperValue = upper;
    MarkChanged();
}

void ZNumberFormatter::GetRange(double& lower, double& upper) const
{
    lower = m_settings.rangeLower;
    upper = m_settings.rangeUpper;
}

void ZNumberFormatter::SetRangeLower(double lower)
{
    // A bound that is not below the upper one, NaN included, is ignored. Moving a range of 0 to 10
    // up to 20 to 30 therefore needs the upper bound first, since 20 is rejected while the upper
    // bound is 10.
    if (lower < m_settings.rangeUpper) {
        m_settings.rangeLower = std::isinf(lower) ? -kDefaultRangeLimit : lower;
    }
    // The stored value may now lie on the other side of the bound, so its state and display value
    // are worked out again.
    SetValue(m_value);
    MarkChanged();
}

void ZNumberFormatter::SetRangeUpper(double upper)
{
    // Mirrors SetRangeLower: to move a range down, set the lower bound first.
    if (upper > m_settings.rangeLower) {
        m_settings.rangeUpper = std::isinf(upper) ? kDefaultRangeLimit : upper;
    }
    SetValue(m_value);
    MarkChanged();
}

void ZNumberFormatter::GetRangeValidation(bool& enabled, int32_t& action) const
{
    enabled = m_settings.rangeValidation;
    action = m_settings.rangeValidationAction;
}

void ZNumberFormatter::SetRangeValidation(bool enabled)
{
    m_settings.rangeValidation = enabled;
    MarkChanged();
    SetValue(m_value);
}

void ZNumberFormatter::SetRangeValidation(bool enabled, int32_t action)
{
    // Stored before the call because SetRangeValidation evaluates the value at once, and the
    // display value depends on the action.
    m_settings.rangeValidationAction = action;
    SetRangeValidation(enabled);
}

double ZNumberFormatter::GetResolution() const
{
    return m_settings.resolution;
}

void ZNumberFormatter::SetResolution(double resolution)
{
    StoreSetting(&Settings::resolution, resolution);
}

bool ZNumberFormatter::IsShowResolution() const
{
    return m_settings.showResolution;
}

// The text then ends in a plus-minus sign and the resolution with two significant figures.
// Geographic and date/time texts leave it out.
void ZNumberFormatter::SetShowResolution(bool show)
{
    StoreSetting(&Settings::showResolution, show);
}

int32_t ZNumberFormatter::GetDateTimeFormat() const
{
    return m_settings.dateTimeFormat;
}

void ZNumberFormatter::SetDateTimeFormat(int32_t format)
{
    StoreSetting(&Settings::dateTimeFormat, format);
}

bool ZNumberFormatter::IsElapsedTime() const
{
    return m_settings.elapsedTime;
}

void ZNumberFormatter::SetElapsedTime(bool elapsed)
{
    StoreSetting(&Settings::elapsedTime, elapsed);
}

int32_t ZNumberFormatter::GetExponentFormat() const
{
    return m_settings.exponentFormat;
}

// Marks the text stale like every other setter, so a cached text never keeps
// the old exponent style.
void ZNumberFormatter::SetExponentFormat(int32_t format)
{
    StoreSetting(&Settings::exponentFormat, format);
}

bool ZNumberFormatter::IsSuperscriptExponent() const
{
    return m_settings.superscriptExponent;
}

// GetText follows this setting and the exponent format; FormatToText and AppendFormattedText
// ignore both and choose by whether the language is Arabic.
void ZNumberFormatter::SetSuperscriptExponent(bool superscript)
{
    StoreSetting(&Settings::superscriptExponent, superscript);
}

int32_t ZNumberFormatter::GetNegativeNumberStyle() const
{
    return m_settings.negativeNumberStyle;
}

// In assembled number text the style has no effect on a negative value whose digits are all zeros,
// as it gets no sign.
void ZNumberFormatter::SetNegativeNumberStyle(int32_t style)
{
    StoreSetting(&Settings::negativeNumberStyle, style);
}

// Keeps the value as given and may replace the displayed one. With a range of 0 to 100 and
// kRangeShowBound in force, 120 stays the value, 100 is displayed and the state is kAboveRange.
// The state is set even with validation off. The bounds themselves and NaN count as inside.
void ZNumberFormatter::SetValue(double value)
{
    m_outOfRangeState = kInsideRange;
    m_value = value;
    m_displayValue = value;
    const bool showBound = m_settings.rangeValidation && m_settings.rangeValidationAction == kRangeShowBound;
    if (value > m_settings.rangeUpper) {
        m_outOfRangeState = kAboveRange;
        if (showBound) {
            m_displayValue = m_settings.rangeUpper;
        }
    } else if (value < m_settings.rangeLower) {
        m_outOfRangeState = kBelowRange;
        if (showBound) {
            m_displayValue = m_settings.rangeLower;
        }
    }
    // Taken from the displayed value, so the digits of the text are those of the bound when it
    // replaces the value.
    m_decomposition = Decompose(m_displayValue, m_settings.zlLowerValue, m_settings.zlUpperValue);
}

double ZNumberFormatter::GetValue() const
{
    return m_value;
}

double ZNumberFormatter::GetDisplayValue() const
{
    return m_displayValue;
}

int32_t ZNumberFormatter::GetOutOfRangeState() const
{
    return m_outOfRangeState;
}

// The reference points into the formatter, so what it shows changes with the next SetValue.
const ZNumberFormatter::Decomposition& ZNumberFormatter::GetDecomposition() const
{
    return m_decomposition;
}

bool ZNumberFormatter::HasSettingsChanged() const
{
    return m_settings.settingsChanged;
}

bool ZNumberFormatter::IsTextStale() const
{
    return m_settings.textStale;
}

bool ZNumberFormatter::UsesNativeDigits() const
{
    return m_nativeDigits;
}

// The mantissa comes from repeated multiplication or division, not from a
// logarithm: the rounding of the text works on exactly these digits.
ZNumberFormatter::Decomposition ZNumberFormatter::Decompose(double v, double zlLower, double zlUpper)
{
    // For a finite result the magnitude is mantissa × 10^exponent with the mantissa from 1 to
    // below 10, or 0 for zero: 1234 gives 1.234 and 3, 0.05 gives 5 and -2.
    Decomposition result;
    if (std::isnan(v)) {
        result.notANumber = true;
        return result;
    }
    // Set before the return for infinity, because the text picks the minus infinity form by it.
    result.negative = v < 0.0;
    const double magnitude = std::fabs(v);
    if (std::isinf(v)) {
        result.infinite = true;
        return result;
    }
    // Compares the signed value, so a window meant for both signs needs a negative lower bound.
    result.inZeroWindow = zlUpper >= v && v >= zlLower;
    double mantissa = magnitude;
    if (mantissa < 1.0) {
        // Zero would only count down to the lowest exponent; its result is known.
        while (mantissa != 0.0 && std::floor(mantissa) == 0.0 && result.exponent > kLowestExponent) {
            --result.exponent;
            mantissa *= 10.0;
        }
        // Zero and values too small to scale end as the same zero: no sign, exponent 0, and inside
        // the zero window even when its bounds exclude 0.
        if (mantissa == 0.0 || result.exponent <= kLowestExponent) {
            result.negative = false;
            result.inZeroWindow = true;
            result.exponent = 0;
            mantissa = 0.0;
        }
    } else {
        while (mantissa >= 10.0) {
            ++result.exponent;
            mantissa /= 10.0;
            if (result.exponent >= kHighestExponent) {
                // The mantissa stays in its range, though the text of an infinite value does not
                // read it.
                mantissa = 1.0;
                result.infinite = true;
                break;
            }
        }
    }
    result.mantissa = mantissa;
    return result;
}
