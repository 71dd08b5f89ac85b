#include "core/text/ZTimeFormatter.h"

#include <algorithm>

namespace {

constexpr uint64_t kMillisecondsPerHour = 3600000;
constexpr uint64_t kMillisecondsPerMinute = 60000;
constexpr uint64_t kMillisecondsPerSecond = 1000;
constexpr int32_t kMostFractionDigits = 3;

// The character just before the first occurrence of the letter; null when
// there is none.
QChar CharacterBefore(const QString& format, QChar letter)
{
    const int position = format.indexOf(letter);
    return position > 0 ? format.at(position - 1) : QChar();
}

// The magnitude in unsigned arithmetic, so that the lowest value has one too.
uint64_t Magnitude(int64_t value)
{
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

QString ZeroFilled(uint64_t value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// A separator the locale's time format lacks is left out, not written as a
// null character.
void AppendSeparator(QString& text, QChar separator)
{
    if (!separator.isNull()) {
        text += separator;
    }
}

}  // namespace

ZTimeFormatter::ZTimeFormatter(int32_t kind, int32_t fractionDigits, const QLocale& locale)
    : m_decimalPoint(locale.decimalPoint()), m_fractionDigits(fractionDigits), m_kind(kind)
{
    const QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    m_hourMinuteSeparator = CharacterBefore(timeFormat, QLatin1Char('m'));
    m_minuteSecondSeparator = CharacterBefore(timeFormat, QLatin1Char('s'));
}

ZTimeFormatter::~ZTimeFormatter() = default;

QString ZTimeFormatter::FormatLong() const
{
    const uint64_t magnitude = Magnitude(m_milliseconds);
    const uint64_t hours = magnitude / kMillisecondsPerHour;
    const uint64_t minutes = magnitude % kMillisecondsPerHour / kMillisecondsPerMinute;
    const uint64_t seconds = magnitude % kMillisecondsPerMinute / kMillisecondsPerSecond;
    uint64_t fraction = magnitude % kMillisecondsPerSecond;
    for (int32_t i = std::max(m_fractionDigits, 0); i < kMostFractionDigits; ++i) {
        fraction /= 10;
    }

    QString text;
    if (m_milliseconds < 0) {
        text += QLatin1Char('-');
    }
    if (m_kind != 1 || hours != 0) {
        text += ZeroFilled(hours, 2);
        AppendSeparator(text, m_hourMinuteSeparator);
    }
    text += ZeroFilled(minutes, 2);
    AppendSeparator(text, m_minuteSecondSeparator);
    text += ZeroFilled(seconds, 2) + m_decimalPoint + ZeroFilled(fraction, std::max(m_fractionDigits, 0));
    return text;
}

QString ZTimeFormatter::FormatLongValue(int64_t milliseconds)
{
    m_milliseconds = milliseconds;
    return FormatLong();
}

QString ZTimeFormatter::FormatShort(int64_t milliseconds)
{
    m_milliseconds = milliseconds;
    const uint64_t magnitude = Magnitude(milliseconds);
    const QString sign = milliseconds < 0 ? QStringLiteral("-") : QString();
    return sign + ZeroFilled(magnitude / kMillisecondsPerSecond, 2) + m_decimalPoint +
           QString::number(magnitude % kMillisecondsPerSecond / 100);
}
