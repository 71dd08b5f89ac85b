/*
 * Turns dates into text by way of a format string. ParseDateTimeFormat splits the format into
 * literal and coded fields, and FormatDateTimeText moves the date to the configured zone and joins
 * the FieldText of each field. The names, AM/PM texts, separators and zone sit in the one
 * DateTimeTexts object that the setters change, so a change affects the texts made after it. The
 * two Locale functions build format strings for this same parser from the locale settings.
 */
#include "core/text/DateTimeFormats.h"

#include <limits>

#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatter.h"

namespace {

// Field codes of a parsed format.
enum FieldCode : int32_t {
    // The codes of one letter must stay consecutive and in order of run length, because the parser
    // computes them: "MMM" is kMonth + 3 - 1 = 7, kShortMonthName.
    kLiteral = 0,
    kDay = 1,
    kDayTwoDigits = 2,
    kShortDayName = 3,
    kLongDayName = 4,
    kMonth = 5,
    kMonthTwoDigits = 6,
    kShortMonthName = 7,
    kLongMonthName = 8,
    kYearTwoDigits = 9,
    kYearFull = 10,
    kHour12 = 11,
    kHour12TwoDigits = 12,
    kHour24 = 13,
    kHour24TwoDigits = 14,
    kMinute = 15,
    kMinuteTwoDigits = 16,
    kSecond = 17,
    kSecondTwoDigits = 18,
    kUpperAmPm = 19,
    kLowerAmPm = 20,
};

// The format letters, with the field code of a single letter and the longest
// run that forms one field; longer runs continue as a new field.
struct FormatLetter {
    char16_t letter;
    int32_t baseCode;
    int32_t longestRun;
};
constexpr FormatLetter kFormatLetters[] = {
    {u'd', kDay, 4},     {u'M', kMonth, 4},    {u'y', kYearTwoDigits, 4},
    {u'h', kHour12, 2},  {u'H', kHour24, 2},   {u'm', kMinute, 2},
    {u's', kSecond, 2},  {u'A', kUpperAmPm, 1}, {u'a', kLowerAmPm, 1},
};

// Null means that the character is plain text. The match is case-sensitive, since "M" is a month
// and "m" a minute.
const FormatLetter* FindFormatLetter(QChar character)
{
    for (const FormatLetter& letter : kFormatLetters) {
        if (character.unicode() == letter.letter) {
            return &letter;
        }
    }
    return nullptr;
}

// Used when the locale's date pattern cannot be translated. "!" is not a format letter, so it
// appears in the text as it stands.
const QString kDefaultShortDateFormat = QStringLiteral("!MM/dd/yy");
const QString kDefaultDateTimeFormat = QStringLiteral("!MM/dd/yy hh:mm:ss a!");

// Milliseconds since the epoch must fit 64 bits.
constexpr int64_t kMostEpochSeconds = std::numeric_limits<int64_t>::max() / 1000;

QString ZeroFilled(int value, int width)
{
    // The width is a minimum: 7 at width 2 gives "07", while 2024 at width 1 stays whole.
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// A day, month or year number, in native digits where the locale has them.
QString DateNumber(int value, int width)
{
    QString text = ZeroFilled(value, width);
    // Only numeric date fields come through here; hours, minutes and seconds use ZeroFilled
    // directly and skip this conversion.
    ZNumberFormatter::ToNativeDigitsIfNeeded(text);
    return text;
}

QString FieldText(const DateTimeField& field, const QDateTime& dateTime, bool twelveHourClock)
{
    const DateTimeTexts& texts = DateTimeTexts::Shared();
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const int hour = time.hour();
    switch (field.code) {
    case kLiteral:
        return field.literal;
    case kDay:
    case kDayTwoDigits:
        return DateNumber(date.day(), field.code == kDayTwoDigits ? 2 : 1);
    case kShortDayName:
        // QDate counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0, the first
        // entry of the name lists. value() gives an empty text for an index outside the list.
        return texts.shortDayNames.value(date.dayOfWeek() % 7);
    case kLongDayName:
        return texts.longDayNames.value(date.dayOfWeek() % 7);
    case kMonth:
    case kMonthTwoDigits:
        return DateNumber(date.month(), field.code == kMonthTwoDigits ? 2 : 1);
    case kShortMonthName:
        return texts.shortMonthNames.value(date.month() - 1);
    case kLongMonthName:
        return texts.longMonthNames.value(date.month() - 1);
    case kYearTwoDigits:
        // The remainder of a negative year is negative in C++, so 100 is added and the remainder
        // taken again: -5 gives 95, and 2024 still gives 24.
        return DateNumber((date.year() % 100 + 100) % 100, 2);
    case kYearFull:
        return DateNumber(date.year(), 1);
    case kHour12:
    case kHour12TwoDigits:
        // "h" follows the twelve-hour clock only when the format also has an AM/PM field: 15 then
        // shows as 3, otherwise as 15. Noon stays 12.
        return ZeroFilled(twelveHourClock && hour > 12 ? hour - 12 : hour, field.code == kHour12TwoDigits ? 2 : 1);
    case kHour24:
    case kHour24TwoDigits:
        return ZeroFilled(hour, field.code == kHour24TwoDigits ? 2 : 1);
    case kMinute:
    case kMinuteTwoDigits:
        return ZeroFilled(time.minute(), field.code == kMinuteTwoDigits ? 2 : 1);
    case kSecond:
    case kSecondTwoDigits:
        return ZeroFilled(time.second(), field.code == kSecondTwoDigits ? 2 : 1);
    case kUpperAmPm:
        return hour > 11 ? texts.upperPmText : texts.upperAmText;
    case kLowerAmPm:
        return hour < 12 ? texts.amText : texts.pmText;
    default:
        return QString();
    }
}

// One part of the locale's short date pattern as format letters: "d"/"dd",
// "M"/"MM" or "yy"/"yyyy" (the pattern's letters in either case).
bool TranslateDatePart(const QString& part, QString& translated)
{
    if (part.isEmpty()) {
        return false;
    }
    const QChar first = part.at(0).toLower();
    const int length = part.size();
    // The month becomes a capital "M", because the parser reads a lower-case "m" as minutes.
    if (first == QLatin1Char('m') && length <= 2) {
        translated = QString(length, QLatin1Char('M'));
    } else if (first == QLatin1Char('d') && length <= 2) {
        translated = QString(length, QLatin1Char('d'));
    } else if (first == QLatin1Char('y') && (length == 2 || length == 4)) {
        translated = QString(length, QLatin1Char('y'));
    } else {
        return false;
    }
    return true;
}

// The locale's short date pattern in format letters joined by the shared date
// separator; false when the pattern does not have three translatable parts.
bool TranslateShortDatePattern(QString& format)
{
    // The pattern's parts are separated by "_": "dd_mm_yyyy" gives dd, MM and yyyy, in the
    // locale's order. The count of parts is checked, but not that day, month and year each occur
    // once.
    const QStringList parts = ZLocaleSettings::Instance().GetShortDatePattern().split(QLatin1Char('_'));
    if (parts.size() != 3) {
        return false;
    }
    QStringList translated;
    for (const QString& part : parts) {
        QString letters;
        if (!TranslateDatePart(part, letters)) {
            return false;
        }
        translated.append(letters);
    }
    // Written only after all parts have translated, so a false answer leaves the caller's format
    // untouched.
    format = translated.join(DateTimeTexts::Shared().dateSeparator);
    return true;
}

void SetNamesIfSized(QStringList& target, const QStringList& names, int size)
{
    // A list of another length is ignored and the old names stay, since FieldText picks names by
    // day or month number and would find gaps in a shorter list.
    if (names.size() == size) {
        target = names;
    }
}

}  // namespace

// Day names start with Sunday and month names with January, the order in which FieldText indexes
// them. Replacement lists must keep it.
DateTimeTexts::DateTimeTexts()
    : longDayNames({QStringLiteral("!Sunday!"), QStringLiteral("!Monday!"), QStringLiteral("!Tuesday!"),
                    QStringLiteral("!Wednesday!"), QStringLiteral("!Thursday"), QStringLiteral("!Friday!"),
                    QStringLiteral("!Saturday!")}),
      shortDayNames({QStringLiteral("!Sun!"), QStringLiteral("!Mon!"), QStringLiteral("!Tue!"),
                     QStringLiteral("!Wed!"), QStringLiteral("!Thur"), QStringLiteral("!Fri!"),
                     QStringLiteral("!Sat!")}),
      longMonthNames({QStringLiteral("!January!"), QStringLiteral("!February!"), QStringLiteral("!March!"),
                      QStringLiteral("!April!"), QStringLiteral("!May!"), QStringLiteral("!June!"),
                      QStringLiteral("!July!"), QStringLiteral("!August!"), QStringLiteral("!September!"),
                      QStringLiteral("!October!"), QStringLiteral("!November!"), QStringLiteral("!December!")}),
      shortMonthNames({QStringLiteral("!Jan!"), QStringLiteral("!Feb!"), QStringLiteral("!Mar!"),
                       QStringLiteral("!Apr!"), QStringLiteral("!May!"), QStringLiteral("!Jun!"),
                       QStringLiteral("!Jul!"), QStringLiteral("!Aug!"), QStringLiteral("!Sep!"),
                       QStringLiteral("!Oct!"), QStringLiteral("!Nov!"), QStringLiteral("!Dec!")}),
      amText(QStringLiteral("!am!")),
      pmText(QStringLiteral("!pm!")),
      upperAmText(QStringLiteral("!AM!")),
      upperPmText(QStringLiteral("!PM!"))
{
}

DateTimeTexts& DateTimeTexts::Shared()
{
    // Built on first use and returned as a modifiable reference: the setters below write to the
    // same object that FieldText reads.
    static DateTimeTexts texts;
    return texts;
}

// Scans from left to right, each pass consuming one literal or one field. There is no quoting, so
// a format letter inside a word counts as a field: "at" gives an AM/PM field and the text "t".
ParsedDateTimeFormat ParseDateTimeFormat(const QString& format)
{
    ParsedDateTimeFormat parsed;
    const int length = format.size();
    int position = 0;
    while (position < length) {
        const FormatLetter* letter = FindFormatLetter(format.at(position));
        if (!letter) {
            // Gathers everything up to the next format letter into a single literal field.
            int end = position + 1;
            while (end < length && !FindFormatLetter(format.at(end))) {
                ++end;
            }
            parsed.fields.append({kLiteral, format.mid(position, end - position)});
            position = end;
            continue;
        }
        int run = 1;
        // A run stops at the letter's longest field and the rest starts a new one: "ddddd" gives
        // the long day name followed by the day number.
        while (position + run < length && run < letter->longestRun && format.at(position + run) == format.at(position)) {
            ++run;
        }
        // The flag holds for the whole format, because the AM/PM field usually comes after the
        // hour it affects. That is why all fields are parsed before the first is turned into text.
        if (letter->baseCode == kUpperAmPm || letter->baseCode == kLowerAmPm) {
            parsed.twelveHourClock = true;
        }
        if (letter->letter == u'y') {
            // Only "yy" and "yyyy" are years; a lone "y" is text, and "yyy" a
            // two-digit year followed by the text "y".
            if (run >= 2) {
                parsed.fields.append({run == 4 ? kYearFull : kYearTwoDigits, QString()});
            }
            if (run == 1 || run == 3) {
                parsed.fields.append({kLiteral, QStringLiteral("y")});
            }
        } else {
            parsed.fields.append({letter->baseCode + run - 1, QString()});
        }
        // For "y" this also skips the letters that were added as text, so "yyy" is used up in one
        // pass.
        position += run;
    }
    return parsed;
}

QString FormatDateTimeText(const QDateTime& dateTime, const QString& format)
{
    if (!dateTime.isValid()) {
        return QString();
    }
    // Converted before any field is read, since the zone can change the day, month and year as
    // well as the hour.
    const QDateTime shown = ToConfiguredZone(dateTime);
    const ParsedDateTimeFormat parsed = ParseDateTimeFormat(format);
    QString text;
    for (const DateTimeField& field : parsed.fields) {
        text += FieldText(field, shown, parsed.twelveHourClock);
    }
    return text;
}

QString LocaleShortDateFormat()
{
    QString format;
    // The order is safe because the conditional evaluates the translation first and reads format
    // afterwards.
    return TranslateShortDatePattern(format) ? format : kDefaultShortDateFormat;
}

QString LocaleDateTimeFormat()
{
    QString format;
    if (!TranslateShortDatePattern(format)) {
        return kDefaultDateTimeFormat;
    }
    const DateTimeTexts& texts = DateTimeTexts::Shared();
    const bool twentyFourHours = ZLocaleSettings::Instance().Uses24HourClock();
    // The result is parsed again as a format, so a format letter within a separator would be read
    // as a field. With the 12-hour clock, the trailing "a" is also what makes the parser switch
    // "hh" to twelve hours.
    return format + (twentyFourHours ? QStringLiteral(" HH") : QStringLiteral(" hh")) + texts.hourMinuteSeparator +
           QStringLiteral("mm") + texts.minuteSecondSeparator + QStringLiteral("ss") +
           (twentyFourHours ? QString() : QStringLiteral(" a"));
}

void SetDateTimeTimeZone(int32_t offsetSeconds)
{
    // The zone is a fixed offset from UTC without daylight saving. An offset that QTimeZone does
    // not accept gives an invalid zone, which ToConfiguredZone treats as none.
    DateTimeTexts::Shared().timeZone = QTimeZone(offsetSeconds);
}

QDateTime ToConfiguredZone(const QDateTime& dateTime)
{
    const QTimeZone& zone = DateTimeTexts::Shared().timeZone;
    // Without a valid zone the value keeps its own. The conversion changes how the moment is
    // shown, not the moment itself.
    return zone.isValid() ? dateTime.toTimeZone(zone) : dateTime;
}

QDateTime DateTimeFromSeconds(int64_t seconds)
{
    // The limit is 9223372036854775 seconds, the largest count that can be multiplied by 1000
    // within 64 bits. Beyond it the result is an invalid date, which FormatDateTimeText shows as
    // empty text.
    if (seconds > kMostEpochSeconds || seconds < -kMostEpochSeconds) {
        return QDateTime();
    }
    return ToConfiguredZone(QDateTime::fromSecsSinceEpoch(seconds));
}

QDateTime CurrentDateTime()
{
    return ToConfiguredZone(QDateTime::currentDateTime());
}

int64_t ToMSecsSinceEpochInZone(const QDateTime& dateTime)
{
    // Epoch milliseconds count from a fixed moment in UTC, so the configured zone does not shift
    // the number.
    return ToConfiguredZone(dateTime).toMSecsSinceEpoch();
}

void SetLongDayNames(const QStringList& names)
{
    // Takes exactly seven names, Sunday first; any other number changes nothing.
    SetNamesIfSized(DateTimeTexts::Shared().longDayNames, names, 7);
}

void SetShortDayNames(const QStringList& names)
{
    SetNamesIfSized(DateTimeTexts::Shared().shortDayNames, names, 7);
}

void SetLongMonthNames(const QStringList& names)
{
    // Takes exactly twelve names, January first.
    SetNamesIfSized(DateTimeTexts::Shared().longMonthNames, names, 12);
}

void SetShortMonthNames(const QStringList& names)
{
    SetNamesIfSized(DateTimeTexts::Shared().shortMonthNames, names, 12);
}

void SetAmText(const QString& text)
{
    // Shown by the "a" field for hours 0 to 11; SetPmText covers 12 to 23. The text is not
    // checked, so an empty one leaves the field blank.
    DateTimeTexts::Shared().amText = text;
}

void SetPmText(const QString& text)
{
    DateTimeTexts::Shared().pmText = text;
}

void SetUpperAmText(const QString& text)
{
    // The capital texts belong to the "A" field and are stored separately, not derived from the
    // lower-case ones, so a change of language has to set both pairs.
    DateTimeTexts::Shared().upperAmText = text;
}

void SetUpperPmText(const QString& text)
{
    DateTimeTexts::Shared().upperPmText = text;
}
