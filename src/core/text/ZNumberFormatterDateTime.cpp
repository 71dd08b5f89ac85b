// The date/time format list and the texts of output modes 4 and 6.
#include <cmath>

#include "core/text/DateTimeFormats.h"
#include "core/text/NumberTextSymbols.h"
#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatter.h"

namespace {

constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerDay = 86400;

// Whether truncating v to a 64-bit integer is defined: v is finite and its
// magnitude below 2^63.
bool TruncatesToInt64(double v)
{
    // The bound is 2^63 itself, which a double holds exactly, while the largest int64 would round
    // up to it; hence the strict comparison. NaN and infinities fail the first test.
    return std::isfinite(v) && std::fabs(v) < 9223372036854775808.0;
}

QString TwoDigits(int64_t value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

// Takes a snapshot: later changes to the locale settings do not reach the shared texts until this
// runs again.
void ZNumberFormatter::UpdateDateTimeFormatsAndSeparators()
{
    DateTimeTexts& texts = DateTimeTexts::Shared();
    const ZLocaleSettings& locale = ZLocaleSettings::Instance();
    texts.dateTimeFormatTexts.clear();
    texts.hourMinuteSeparator = locale.GetHourMinuteSeparator();
    texts.minuteSecondSeparator = locale.GetMinuteSecondSeparator();
    texts.dateSeparator = locale.GetDateSeparator();

    const QString dateTime = LocaleDateTimeFormat();
    // Splits at the first space only, so a time part with a space of its own, as in "h:mm AP",
    // stays whole.
    const int space = dateTime.indexOf(QLatin1Char(' '));
    const QString datePart = space < 0 ? dateTime : dateTime.left(space);
    const QString timePart = space < 0 ? dateTime : dateTime.mid(space + 1);
    // The position in this list is the DateTimeFormat number, 0 to 8, so entries must keep their
    // order. Index 5 is the time alone and index 7 the weekday with the date.
    texts.dateTimeFormatTexts = {QString(),
                                 dateTime,
                                 QStringLiteral("yyyy"),
                                 QStringLiteral("MMM"),
                                 QStringLiteral("ddd"),
                                 timePart,
                                 QStringLiteral("MMM yyyy"),
                                 QStringLiteral("ddd ") + datePart,
                                 LocaleShortDateFormat()};
}

QString ZNumberFormatter::FormatDateTime(double value, int32_t dateTimeFormat, bool elapsedTime, int32_t outputMode)
{
    // Elapsed time uses no format index. The output mode in turn matters only here: a calendar
    // value counts seconds in both modes.
    if (elapsedTime) {
        return FormatElapsed(value, outputMode);
    }
    const QList<QString>& formats = DateTimeTexts::Shared().dateTimeFormatTexts;
    // The index is tested against the list as it is now, so an empty list gives an empty text for
    // every index.
    if (dateTimeFormat < 0 || dateTimeFormat >= formats.size() || !TruncatesToInt64(value)) {
        return QString();
    }
    return FormatDateTimeText(DateTimeFromSeconds(static_cast<int64_t>(value)), formats.at(dateTimeFormat));
}

QString ZNumberFormatter::FormatElapsed(double value, int32_t outputMode)
{
    if (outputMode != kDateTime && outputMode != kDateTimeMilliseconds) {
        return QString();
    }
    // Rounds the magnitude, so halves move away from zero: 59.5 seconds become 60 and show
    // "00:01". NaN and infinity pass through to the check below.
    const double rounded = std::trunc(std::fabs(value) + 0.5);
    if (!TruncatesToInt64(rounded)) {
        return QString();
    }
    int64_t seconds = static_cast<int64_t>(rounded);
    if (outputMode == kDateTimeMilliseconds) {
        // Whole seconds only, the rest is cut off: 59999 milliseconds give 59 seconds and so
        // "00:00".
        seconds /= 1000;
    }
    const int64_t days = seconds / kSecondsPerDay;
    // The remainder is taken before the division. For 90061 seconds, days is 1, 3661 seconds
    // remain for hours = 1, and 90061 % 3600 = 61 gives minutes = 1: "1d 01:01".
    const int64_t hours = seconds % kSecondsPerDay / kSecondsPerHour;
    const int64_t minutes = seconds % kSecondsPerHour / kSecondsPerMinute;

    QString text;
    // The sign comes from the original value, since the counts above were made from its magnitude.
    if (value < 0.0) {
        text += NumberTextSymbols::Shared().minusText;
    }
    if (days != 0) {
        text += QString::number(days) + QStringLiteral("d ");
    }
    return text + TwoDigits(hours) + QLatin1Char(':') + TwoDigits(minutes);
}
