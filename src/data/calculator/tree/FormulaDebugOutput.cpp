/*
 * Sends printf-style diagnostics to one logging category and formats doubles independently of the
 * C locale.
 */
#include "data/calculator/tree/FormulaDebugOutput.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

Q_LOGGING_CATEGORY(lcFormulaDebug, "kelvane.calculator.formula", QtWarningMsg)

bool ReportError(int line, const char* format, ...)
{
    // Leaves before any formatting, so a report costs little while the category is off.
    if (!lcFormulaDebug().isDebugEnabled())
        return true;
    char buffer[kFormulaReportBytes];
    int used = 0;
    if (line > 0)
        used = std::snprintf(buffer, sizeof buffer, "%d: error: ", line);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer + used, sizeof buffer - static_cast<std::size_t>(used), format, arguments);
    va_end(arguments);
    qCDebug(lcFormulaDebug).noquote() << QString::fromUtf8(buffer);
    return true;
}

QByteArray FormatGeneral(double value, int width, int precision)
{
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, precision);
    QByteArray text(digits, static_cast<int>(result.ptr - digits));
    // Pads on the left and never cuts: 2.5 with width 6 becomes three blanks and "2.5".
    if (text.size() < width)
        text.prepend(QByteArray(width - text.size(), ' '));
    return text;
}
