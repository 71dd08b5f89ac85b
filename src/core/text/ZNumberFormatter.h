#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QString>

// One number-format setting set: how a value becomes display text (output
// mode, digit counts, notation thresholds, zero window, range validation,
// exponent and sign styles), the state of the last value given to it and a
// one-entry cache of that value's text. Held by value and copied freely; it
// has no lock and belongs to the thread of its owner.
//
// The class also carries the static operations of number text that need no
// formatter: integer text, native digits, the number parser, and the date and
// time texts of output modes 4 and 6.
class ZNumberFormatter {
public:
    // Output modes (OutputFormatMode); any other number is stored and shows
    // "0" unless it switches to scientific notation.
    enum OutputMode : int32_t {
        kScientific = 0,           // ScientificNotation significant digits
        kFixedDecimals = 1,        // FixedDecimals after the point
        kSignificantFigures = 2,   // SignificantFigures digits
        kEngineering = 3,          // exponent a multiple of 3, EngineeringNotation decimals
        kDateTime = 4,             // seconds since 1970 UTC, or elapsed seconds
        kGeographic = 5,           // degrees and minutes with FixedDecimals
        kDateTimeMilliseconds = 6, // like 4; elapsed time in milliseconds
    };

    // What range validation does with a value outside the range.
    enum RangeAction : int32_t {
        kRangeNoEffect = 0,
        kRangeShowStars = 1,     // "***"
        kRangeAppendMark = 2,    // " >" or " <"
        kRangeShowBound = 3,     // the crossed bound instead of the value
    };

    // OutOfRangeState.
    enum RangeState : int32_t { kInsideRange = 0, kAboveRange = 2, kBelowRange = 3 };

    // ExponentFormat: 0 "%1E%2", 1 "%1*10%2", 2 "%1x10%2", 3 no exponent text.
    enum ExponentStyle : int32_t { kExponentE = 0, kExponentStar = 1, kExponentTimes = 2, kExponentNone = 3 };

    // NegativeNumberStyle, numbered like the Windows negative-number setting:
    // 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -"; others write no sign.
    enum NegativeStyle : int32_t {
        kNegativeParentheses = 0,
        kNegativeLeadingMinus = 1,
        kNegativeLeadingMinusSpace = 2,
        kNegativeTrailingMinus = 3,
        kNegativeSpaceTrailingMinus = 4,
    };

    // Lower and upper range bounds by default: a tenth of the largest double.
    static constexpr double kDefaultRangeLimit = 1.7976931348623158e307;

    // A value split into a decimal mantissa and exponent: value = ±m × 10^e,
    // 1 <= m < 10 for finite non-zero values.
    struct Decomposition {
        double mantissa = 0.0;
        int32_t exponent = 0;
        bool negative = false;
        bool inZeroWindow = false;   // inside the zero window, or zero or tiny
        bool infinite = false;       // infinite, or the exponent reached 308
        bool notANumber = false;
    };

    // Defaults, value 0, SettingsChanged false and TextStale true.
    ZNumberFormatter();
    explicit ZNumberFormatter(double value);
    // Also sets the mode and that mode's digit count, clamped (modes 0 and 2:
    // 1..15, modes 1 and 3: 0..15); other modes set no digits.
    ZNumberFormatter(double value, int32_t mode, int32_t digits);
    // Copies the settings only; value state, cache and NativeDigits are those
    // of a new formatter, SettingsChanged false and TextStale true.
    ZNumberFormatter(const ZNumberFormatter& other);
    // Copies the settings (SettingsChanged included) and marks the text stale;
    // value state, cache and NativeDigits stay.
    ZNumberFormatter& operator=(const ZNumberFormatter& other);
    ~ZNumberFormatter() = default;

    // True when any setting or either flag differs; doubles compare exactly,
    // so a NaN setting makes two formatters different.
    bool operator!=(const ZNumberFormatter& other) const;

    // ---- Settings. Every setter raises SettingsChanged and TextStale. ----

    // Every setting to its default; Value stays and is evaluated again. The
    // first call of the process also captures the decimal separator and
    // builds the shared date/time format list.
    void SetDefaults();
    // ScientificNotation 3, FixedDecimals 2, SignificantFigures 3,
    // EngineeringNotation 3.
    void ResetDigitsToDefaults();

    int32_t GetOutputFormatMode() const;
    void SetOutputFormatMode(int32_t mode);

    // Each stores the nearest end of its range for a value outside it and then
    // answers false.
    bool SetFixedDecimals(int32_t decimals);       // 0..15
    bool SetEngineeringDigits(int32_t digits);     // 0..15
    bool SetScientificDigits(int32_t digits);      // 1..15
    bool SetSignificantFigures(int32_t figures);   // 1..15
    int32_t GetFixedDecimals() const;
    int32_t GetEngineeringDigits() const;
    int32_t GetScientificDigits() const;
    int32_t GetSignificantFigures() const;
    // The digit setting of the current mode; 0 for modes other than 0-3.
    int32_t GetDigitsForMode() const;
    // Stores into the current mode's digit setting with its clamp; false when
    // clamped, and for modes other than 0-3 (which store nothing).
    bool SetDigitsForMode(int32_t digits);

    // Modes 0-2 switch to scientific notation when the decimal exponent is at
    // or above the upper, or at or below the lower exponent.
    bool IsSNThresholdAllowed() const;
    void SetSNThresholdAllowed(bool allowed);
    int32_t GetSNLowerExponent() const;
    void SetSNLowerExponent(int32_t exponent);
    int32_t GetSNUpperExponent() const;
    void SetSNUpperExponent(int32_t exponent);

    // Values inside the zero window (both ends inclusive) show as zero. The
    // window is stored without an ordering check and takes effect at the next
    // SetValue.
    bool IsZLThresholdAllowed() const;
    void SetZLThresholdAllowed(bool allowed);
    void GetZLWindow(double& lower, double& upper) const;
    void SetZLLowerValue(double lower);
    void SetZLUpperValue(double upper);
    void SetZLWindow(double lower, double upper);

    // A lower bound is stored only below the upper one and an upper bound only
    // above the lower one; infinities store the default limits, NaN nothing.
    // The current value is evaluated again in every case.
    void GetRange(double& lower, double& upper) const;
    void SetRangeLower(double lower);
    void SetRangeUpper(double upper);

    // Validation compares every value with the range; the action says what an
    // out-of-range value shows (RangeAction). The value is evaluated again.
    void GetRangeValidation(bool& enabled, int32_t& action) const;
    void SetRangeValidation(bool enabled);
    void SetRangeValidation(bool enabled, int32_t action);

    // Shown after " ± " when ShowResolution is on.
    double GetResolution() const;
    void SetResolution(double resolution);
    bool IsShowResolution() const;
    void SetShowResolution(bool show);

    // Index into the shared date/time format list (DateTimeFormat, 0..8).
    int32_t GetDateTimeFormat() const;
    void SetDateTimeFormat(int32_t format);
    // Modes 4 and 6 show an elapsed time instead of a calendar date.
    bool IsElapsedTime() const;
    void SetElapsedTime(bool elapsed);

    int32_t GetExponentFormat() const;
    void SetExponentFormat(int32_t format);
    bool IsSuperscriptExponent() const;
    void SetSuperscriptExponent(bool superscript);
    int32_t GetNegativeNumberStyle() const;
    void SetNegativeNumberStyle(int32_t style);

    // ---- Value state. ----

    // Records the value, compares it with the range (whether or not
    // validation is on) and decomposes the value to show. Touches neither the
    // flags nor the cache.
    void SetValue(double value);
    double GetValue() const;
    // Value, or the crossed bound under validation with action 3.
    double GetDisplayValue() const;
    int32_t GetOutOfRangeState() const;
    const Decomposition& GetDecomposition() const;
    // Raised by every setter; cleared only by the constructors.
    bool HasSettingsChanged() const;
    // The cached text must be rebuilt.
    bool IsTextStale() const;
    // Digits are converted to the locale's native digits (set from the locale
    // by SetDefaults).
    bool UsesNativeDigits() const;

    // Splits v; inZeroWindow is true inside [zlLower, zlUpper] and for zero and
    // magnitudes below 1e-307, which come out as an unsigned zero.
    static Decomposition Decompose(double v, double zlLower, double zlUpper);

    // ---- Number text. ----

    // The text of x through the one-entry cache: no formatting at all when no
    // setter ran since the last rebuild and x equals Value exactly.
    QString GetText(double x);
    QString Format(double x);
    // The text of DisplayValue with every setting, stored as the cached text.
    QString BuildText();
    // The text of v without touching Value, the cache or the flags: plain
    // "E" exponents (superscript "x10" in Arabic), no range comparison and so
    // no range marks.
    QString FormatToText(double v) const;
    // FormatToText's text appended to the end of text, which keeps its room:
    // many values written into one buffer allocate nothing per value.
    void AppendFormattedText(double v, QString& text) const;
    // Every character FormatToText can write in this formatter's mode with
    // the shared number texts and the locale as they are now, or an empty
    // text for the date, time and geographic modes, whose texts have words
    // and signs of their own. Generous rather than exact: a caller that finds
    // no character it must watch for can leave the texts unchecked.
    QString FormattedTextCharacters() const;

    // The text of a double by a formatter with default settings, mode 1 and
    // the decimals (clamped to 0..15): zero is "0", trailing fraction zeros
    // can be trimmed, and allowScientific lets very large and small values
    // switch to scientific notation. Native-digit text carries a trailing
    // minus unless localeSign puts it in front; in right-to-left Latin text
    // localeSign keeps the minus left of the digits.
    static QString FormatDouble(double value, bool trimTrailingZeros, int32_t decimals, bool localeSign,
                                bool allowScientific);

    // ---- Integer text, native digits and parsing. ----

    // Decimal text of the value in the locale's digits. In a locale without
    // Latin digits the sign goes at the end, unless localeSign puts the minus
    // in front; showPlus writes the plus text for positive values.
    static QString FormatInteger(int32_t value, bool localeSign, bool showPlus);
    // Every "." becomes the locale's decimal separator and every ASCII digit
    // the locale's native digit.
    static void ToNativeDigits(QString& text);
    // ToNativeDigits only when the locale does not use Latin digits.
    static void ToNativeDigitsIfNeeded(QString& text);
    // The UTF-8 text converted with ToNativeDigits. True, with the result's
    // UTF-8 in a new zero-terminated buffer, only when the conversion changed
    // something; otherwise false and a null result. Null arguments give false.
    static bool ToNativeDigitsCString(const char* text, std::unique_ptr<char[]>* result);
    // Whether the UTF-8 text holds a character other than the locale's digits
    // and its decimal separator ("." and 0-9 with Latin digits). False for null.
    static bool HasNonNumericCharacter(const char* text);

    // Reads number text as the user types it: white space is ignored; signs,
    // the decimal separator, "E" exponents, "x10"/"*10" with an optional caret,
    // superscript signs and digits, and native digits are accepted. Every
    // output is optional. On an error the value read so far is returned with
    // its sign and exponent. notation is 0 for "E", 1 for "*10", 2 for "x10"
    // and 3 without a mark; mantissaDigits counts the mantissa's digits when
    // an exponent mark was read (0 otherwise); incompleteExponent reports a
    // text that ends in an exponent mark without digits.
    static double ParseNumber(const QString& text, const QString& decimalSeparator, bool* error = nullptr,
                              int32_t* fractionDigits = nullptr, int32_t* exponent = nullptr,
                              bool* hasExponentMark = nullptr, int32_t* mantissaDigits = nullptr,
                              bool* incompleteExponent = nullptr, int32_t* notation = nullptr);
    // ParseNumber with the shared decimal separator of the number text symbols.
    static double ParseNumberLocal(const QString& text, bool* error = nullptr, int32_t* fractionDigits = nullptr,
                                   int32_t* exponent = nullptr, bool* hasExponentMark = nullptr,
                                   int32_t* mantissaDigits = nullptr, bool* incompleteExponent = nullptr,
                                   int32_t* notation = nullptr);
    static bool IsValidNumberText(const QString& text);

    // ---- Date and time texts (output modes 4 and 6). ----

    // Rebuilds the shared date/time format list and its separators from the
    // locale settings.
    static void UpdateDateTimeFormatsAndSeparators();
    // An elapsed time (FormatElapsed), or the date-time of value seconds since
    // 1970 in the shared format dateTimeFormat; empty for a format index
    // outside the list and for a value that is no representable date-time.
    static QString FormatDateTime(double value, int32_t dateTimeFormat, bool elapsedTime, int32_t outputMode);
    // "[-][Nd ]HH:MM" of value seconds (mode 4) or milliseconds (mode 6),
    // seconds rounded and then dropped; empty for other modes and for values
    // that are not finite or too large to count.
    static QString FormatElapsed(double value, int32_t outputMode);

private:
    // The saved and compared settings, SuperscriptExponent to Resolution.
    struct Settings {
        bool superscriptExponent = true;
        bool settingsChanged = false;
        bool textStale = true;
        int32_t outputFormatMode = kFixedDecimals;
        int32_t significantFigures = 3;
        int32_t fixedDecimals = 2;
        int32_t scientificNotation = 3;
        int32_t engineeringNotation = 3;
        bool showResolution = false;
        bool snThresholdAllowed = true;
        int32_t snLowerExponent = -4;
        int32_t snUpperExponent = 7;
        int32_t exponentFormat = kExponentTimes;
        int32_t negativeNumberStyle = kNegativeLeadingMinus;
        int32_t dateTimeFormat = 1;
        bool elapsedTime = false;
        bool zlThresholdAllowed = false;
        double zlLowerValue = -0.0;
        double zlUpperValue = 0.0;
        bool rangeValidation = false;
        int32_t rangeValidationAction = kRangeAppendMark;
        double rangeLower = -kDefaultRangeLimit;
        double rangeUpper = kDefaultRangeLimit;
        double resolution = 0.0;

        bool operator==(const Settings& other) const = default;
    };

    // How the digits of a value are laid out, from the mode computation to the
    // text assembly.
    struct DigitLayout {
        bool superscript = true;      // exponent digits as superscripts
        int32_t leadingDigits = 0;    // mantissa digits before the point
        bool decimalPoint = true;     // a separator may be written
        int32_t fractionDigits = 0;   // mantissa digits after the point
        int32_t integerZeros = 1;     // zeros after the leading digits
        int32_t fractionZeros = 0;    // zeros right after the point
        bool exponent = false;        // an exponent part follows
        int32_t shownExponent = 0;    // the exponent written
        bool resolution = false;      // the resolution suffix follows
        int32_t exponentFormat = kExponentTimes;
    };

    void MarkChanged();
    template <typename T>
    void StoreSetting(T Settings::*field, T value)
    {
        m_settings.*field = value;
        MarkChanged();
    }
    bool StoreClamped(int32_t& field, int32_t digits, int32_t lowest);
    // The digit setting of a mode; null for modes other than 0-3.
    using DigitField = int32_t Settings::*;
    static DigitField DigitFieldOfMode(int32_t mode);

    // Appends the text of a value of the cached (DisplayValue) or uncached
    // path.
    void AppendTextOfValue(QString& text, double value, Decomposition decomposition, DigitLayout layout,
                           int32_t outOfRangeState) const;
    // Rounds the decomposition for the effective mode and lays out its digits.
    void FormatPartsForValue(double value, Decomposition& decomposition, DigitLayout& layout) const;
    void AppendAssembledText(QString& out, const Decomposition& decomposition, const DigitLayout& layout,
                             int32_t outOfRangeState) const;
    QString FormatGeographic(double value) const;

    Decomposition m_decomposition;
    double m_value = 0.0;
    Settings m_settings;
    int32_t m_outOfRangeState = kInsideRange;
    bool m_nativeDigits = false;
    QString m_cachedText;
    double m_displayValue = 0.0;
};
