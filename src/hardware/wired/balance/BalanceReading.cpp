#include "hardware/wired/balance/BalanceReading.h"

#include <cmath>

namespace {

struct BalanceUnit {
    const char* text;
    double grams;
};

// Looked for in this order: a unit that contains an earlier text (ozt and
// oz, tlH and T) takes the earlier one's factor. Anything else is grams.
constexpr BalanceUnit kBalanceUnits[] = {
    {"ozt", 31.1034},   {"oz", 28.3495},    {"lb", 453.5923},  {"dwt", 1.55517384}, {"GN", 0.0647989},
    {"mg", 0.001},      {"kg", 1000.0},     {"ct", 0.2},       {"dr", 1.77185},     {"tlH", 37.429},
    {"tlT", 37.5},      {"tlS", 37.7994},   {"MM", 0.375},     {"TI", 16.3293},     {"T", 11.664},
    {"N", 101.9716212978},
};

double GramsPerUnit(const QString& unit)
{
    for (const BalanceUnit& known : kBalanceUnits)
        if (unit.contains(QLatin1String(known.text), Qt::CaseInsensitive))
            return known.grams;
    return 1.0;
}

}  // namespace

std::optional<double> ParseBalanceReading(const QString& line)
{
    QString text = line.trimmed();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text = text.mid(1).trimmed();
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank <= 0)
        return std::nullopt;
    bool isNumber = false;
    const double value = text.left(blank).toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value))
        return std::nullopt;
    const double grams = GramsPerUnit(text.mid(blank + 1).trimmed()) * value;
    if (!std::isfinite(grams))
        return std::nullopt;
    return negative ? -grams : grams;
}
