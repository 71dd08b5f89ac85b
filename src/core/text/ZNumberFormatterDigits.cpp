// Integer text and the locale's native digits.
#include <cstring>

#include "core/support/TextHelpers.h"
#include "core/text/NumberTextSymbols.h"
#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatter.h"

namespace {

constexpr int kDigitCount = 10;

}  // namespace

// Builds the text of the magnitude first, then places the sign, and converts the digits last. With
// native digits and localeSign off, -12 becomes "12" followed by the minus text, and then its two
// digits are exchanged.
QString ZNumberFormatter::FormatInteger(int32_t value, bool localeSign, bool showPlus)
{
    const ZLocaleSettings& locale = ZLocaleSettings::Instance();
    const NumberTextSymbols& symbols = NumberTextSymbols::Shared();
    const bool latinDigits = locale.UsesLatinDigits();
    // 64 bits, so the magnitude of the lowest int32 has a text as well.
    QString text = QString::number(value < 0 ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
    // Zero matches neither branch and never gets a sign, even with showPlus.
    if (value > 0 && showPlus) {
        text = latinDigits ? symbols.plusText + text : text + symbols.plusText;
    } else if (value < 0) {
        if (!latinDigits) {
            text = localeSign ? symbols.minusText + text : text + symbols.minusText;
        } else {
            text.prepend(symbols.minusText);
            // Keeps the minus on the left of the digits in right-to-left text.
            if (locale.IsRightToLeft() && ContainsDigit(text)) {
                text.prepend(kLeftToRightMark);
            }
        }
    }
    if (!latinDigits) {
        ToNativeDigits(text);
    }
    return text;
}

// Works in place and does not ask whether the locale uses Latin digits. With an empty digit set
// only the "." is exchanged; callers that want the text untouched in such a locale use
// ToNativeDigitsIfNeeded.
void ZNumberFormatter::ToNativeDigits(QString& text)
{
    const ZLocaleSettings& locale = ZLocaleSettings::Instance();
    text.replace(QLatin1Char('.'), locale.GetDecimalSeparator());
    const QString digits = locale.GetNativeDigits();
    if (digits.size() != kDigitCount) {
        return;
    }
    for (QChar& character : text) {
        const char16_t code = character.unicode();
        if (code >= u'0' && code <= u'9') {
            // The offset from '0' is the index into the ten digits, so '7' takes the character at
            // index 7. One unit replaces one unit, and the length stays the same.
            character = digits.at(code - u'0');
        }
    }
}

void ZNumberFormatter::ToNativeDigitsIfNeeded(QString& text)
{
    if (!ZLocaleSettings::Instance().UsesLatinDigits()) {
        ToNativeDigits(text);
    }
}

bool ZNumberFormatter::ToNativeDigitsCString(const char* text, std::unique_ptr<char[]>* result)
{
    if (!result) {
        return false;
    }
    // Cleared before the other checks, so every later false return leaves a null result.
    result->reset();
    if (!text) {
        return false;
    }
    const QString original = QString::fromUtf8(text);
    QString converted = original;
    ToNativeDigits(converted);
    // Both sides went through the same UTF-8 decoding, so bytes replaced while decoding do not
    // count as a change.
    if (converted == original) {
        return false;
    }
    const QByteArray bytes = converted.toUtf8();
    *result = std::make_unique<char[]>(bytes.size() + 1);
    // The size comes from the converted text, as native digits can take more bytes than ASCII
    // ones. The extra byte copies the terminating zero that QByteArray keeps after its data.
    std::memcpy(result->get(), bytes.constData(), bytes.size() + 1);
    return true;
}

bool ZNumberFormatter::HasNonNumericCharacter(const char* text)
{
    if (!text) {
        return false;
    }
    const ZLocaleSettings& locale = ZLocaleSettings::Instance();
    QString allowed = QStringLiteral("0123456789.");
    if (!locale.UsesLatinDigits()) {
        // Replaces the Latin set instead of extending it: in such a locale an ASCII digit counts
        // as non-numeric.
        allowed = locale.GetNativeDigits();
        const QString separator = locale.GetDecimalSeparator();
        // The set is searched one character at a time, so only a separator of a single character
        // can join it.
        if (separator.size() == 1) {
            allowed += separator;
        }
    }
    for (const QChar character : QString::fromUtf8(text)) {
        // Signs, spaces and exponent letters count as well: with Latin digits "1.5" gives false
        // and "-1" gives true. An empty text gives false.
        if (!allowed.contains(character)) {
            return true;
        }
    }
    return false;
}
