#pragma once

#include <cstdint>

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <QtCore/QVector>

// Date and time texts: the shared list of date/time formats that a number
// formatter selects by index, the format language of those texts, the day,
// month and am/pm names, and the time zone in which date-times are shown.
//
// Format letters (case-sensitive): "d" day, "dd" zero-filled, "ddd"/"dddd"
// short/long day name; "M", "MM", "MMM"/"MMMM" likewise for the month; "yy"
// two-digit and "yyyy" full year; "h"/"hh" hour, on a 12-hour clock when the
// format holds "a" or "A"; "H"/"HH" hour 0-23; "m"/"mm" minute; "s"/"ss"
// second; "A"/"a" the upper/lower-case am or pm text. Everything else,
// "!" included, is literal text.

// Indexes of the shared list (a number formatter's DateTimeFormat).
enum DateTimeFormat : int32_t {
    kDateTimeNone = 0,
    kDateTimeLocale = 1,        // the locale's date and time
    kDateTimeYear = 2,          // "yyyy"
    kDateTimeMonthName = 3,     // "MMM"
    kDateTimeDayName = 4,       // "ddd"
    kDateTimeTimeOfDay = 5,     // the time part of entry 1
    kDateTimeMonthYear = 6,     // "MMM yyyy"
    kDateTimeDayNameDate = 7,   // "ddd " and the date part of entry 1
    kDateTimeShortDate = 8,     // the locale's short date
    kDateTimeFormatCount = 9,
};

// The process-wide texts; no lock (written at start-up and by data-engine
// requests, read on the data-engine thread). The "!" marks of the default
// names are part of the texts.
struct DateTimeTexts {
    // Empty until the first formatter of the process builds it
    // (ZNumberFormatter::UpdateDateTimeFormatsAndSeparators).
    QList<QString> dateTimeFormatTexts;
    // Copied from the locale settings when the list is built.
    QString hourMinuteSeparator;
    QString minuteSecondSeparator;
    QString dateSeparator;

    QStringList longDayNames;     // Sunday first
    QStringList shortDayNames;
    QStringList longMonthNames;   // January first
    QStringList shortMonthNames;
    QString amText;
    QString pmText;
    QString upperAmText;
    QString upperPmText;

    // Invalid until the data engine sets an offset; date-times are then shown
    // unchanged (local time).
    QTimeZone timeZone;

    DateTimeTexts();
    static DateTimeTexts& Shared();
};

// One field of a parsed format: a field code (0 literal text, 1-20 the format
// letters in the order of the comment above) and, for code 0, its text.
struct DateTimeField {
    int32_t code = 0;
    QString literal;
};

struct ParsedDateTimeFormat {
    QVector<DateTimeField> fields;
    bool twelveHourClock = false;   // the format holds "a" or "A"
};

ParsedDateTimeFormat ParseDateTimeFormat(const QString& format);

// The date-time in the configured zone written in the format; empty for an
// invalid date-time. Day, month and year numbers use the locale's native
// digits, hours, minutes and seconds ASCII digits.
QString FormatDateTimeText(const QDateTime& dateTime, const QString& format);

// The locale's short date format: its short date pattern ("d_M_yyyy") with
// the shared date separator, or "!MM/dd/yy" when a part does not translate.
QString LocaleShortDateFormat();
// The short date with the locale's time of day ("HH:mm:ss", or "hh:mm:ss a"
// on a 12-hour clock), or "!MM/dd/yy hh:mm:ss a!".
QString LocaleDateTimeFormat();

// The fixed-offset zone, seconds east of UTC, in which every later date-time
// is shown. An offset the zone database cannot hold leaves no zone.
void SetDateTimeTimeZone(int32_t offsetSeconds);
// The date-time converted to the configured zone when there is one.
QDateTime ToConfiguredZone(const QDateTime& dateTime);
// Seconds since 1970-01-01 UTC as a date-time in the configured zone; an
// invalid date-time for a count beyond what milliseconds can hold.
QDateTime DateTimeFromSeconds(int64_t seconds);
QDateTime CurrentDateTime();
int64_t ToMSecsSinceEpochInZone(const QDateTime& dateTime);

// Name lists of the wrong size (7 days, 12 months) are ignored.
void SetLongDayNames(const QStringList& names);
void SetShortDayNames(const QStringList& names);
void SetLongMonthNames(const QStringList& names);
void SetShortMonthNames(const QStringList& names);
void SetAmText(const QString& text);
void SetPmText(const QString& text);
void SetUpperAmText(const QString& text);
void SetUpperPmText(const QString& text);
