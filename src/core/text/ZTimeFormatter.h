#pragma once

#include <cstdint>

#include <QtCore/QChar>
#include <QtCore/QLocale>
#include <QtCore/QString>

// Writes elapsed times from a signed number of milliseconds: a long form with
// hours, minutes, seconds and a fraction, and a short form of seconds and
// tenths. Made by its user for each use.
class ZTimeFormatter {
public:
    // Kind 1 hides a zero hour part of the long form, any other kind always
    // shows hours. fractionDigits: 3 milliseconds, 2 hundredths, 1 tenths.
    // The separators come from the locale's long time format (the characters
    // before its first "m" and first "s") and its decimal point.
    ZTimeFormatter(int32_t kind, int32_t fractionDigits, const QLocale& locale = QLocale::system());
    virtual ~ZTimeFormatter();

    // The stored value in the long form: "-01:02:03.45", or "02:03.45" for
    // kind 1 without hours; the hour field has at least two digits.
    QString FormatLong() const;
    // Stores the value, then FormatLong.
    QString FormatLongValue(int64_t milliseconds);
    // Stores the value and writes whole seconds (at least two digits) and
    // tenths: 5300 gives "05.3".
    QString FormatShort(int64_t milliseconds);

private:
    QChar m_minuteSecondSeparator;
    QChar m_hourMinuteSeparator;
    QString m_decimalPoint;
    int64_t m_milliseconds = 0;
    int32_t m_fractionDigits;
    int32_t m_kind;
};
