#include "data/values/SamplingRate.h"

#include <QtCore/QTextStream>

#include <cmath>
#include <limits>

#include "core/support/NumberHelpers.h"
#include "core/text/ZNumberFormatter.h"
#include "data/values/UnitIds.h"
#include "hardware/manager/IHWResourceInfo.h"

using namespace UnitIds;

const SamplingRate SamplingRate::MaxHertz(std::numeric_limits<double>::max(), Hertz);
const SamplingRate SamplingRate::MaxSeconds(std::numeric_limits<double>::max(), Seconds);
const SamplingRate SamplingRate::Undefined(0.0, NoUnit);

SamplingRate::SamplingRate(double value, int unit)
    : ZPhysicalQuantity(value, unit)
{
}

bool SamplingRate::ConvertToUnit(int unit)
{
    // The rate table: the duration table and these entries.
    static constexpr UnitConversion PeriodsAndFrequencies[] = {
        {Days, Seconds, [](double x) { return x * 60 * 60 * 24; }},
        {Hours, Days, [](double x) { return x / 24; }},
        {Seconds, Days, [](double x) { return x / 86400; }},
        {Seconds, Hertz, [](double x) { return 1 / x; }},
        {Seconds, KiloHertz, [](double x) { return 1 / (x * 1000); }},
        {Seconds, MegaHertz, [](double x) { return 1 / (x * 1000000); }},
        {Seconds, GigaHertz, [](double x) { return 1 / (x * 1e9); }},
        {Milliseconds, Hertz, [](double x) { return 1 / (x * 0.001); }},
        {Microseconds, Hertz, [](double x) { return 1000000 / x; }},
        {Hertz, Seconds, [](double x) { return 1 / x; }},
        {Hertz, Hertz, [](double x) { return x; }},
        {Hertz, KiloHertz, [](double x) { return x * 0.001; }},
        {Hertz, Microseconds, [](double x) { return 1000000 / x; }},
        {Hertz, MegaHertz, [](double x) { return x * 1e-6; }},
        {Hertz, GigaHertz, [](double x) { return x * 1e-9; }},
        {KiloHertz, Hertz, [](double x) { return x * 1000; }},
        {KiloHertz, Seconds, [](double x) { return 1 / (x * 1000); }},
        {MegaHertz, Seconds, [](double x) { return 1 / (x * 1000000); }},
        {MegaHertz, Hertz, [](double x) { return x * 1000000; }},
        {GigaHertz, Seconds, [](double x) { return 1 / (x * 1e9); }},
        {GigaHertz, Hertz, [](double x) { return x * 1e9; }},
    };
    if (unit == GetUnit())
        return true;
    return ConvertThrough(TimeConversions(), unit) || ConvertThrough(PeriodsAndFrequencies, unit);
}

SamplingRate SamplingRate::ToHertz() const
{
    SamplingRate copy(*this);
    copy.ConvertToUnit(Hertz);
    return copy;
}

SamplingRate SamplingRate::ToSeconds() const
{
    SamplingRate copy(*this);
    copy.ConvertToUnit(Seconds);
    return copy;
}

int SamplingRate::DisplayUnitForPeriod(double seconds)
{
    if (std::isnan(seconds))
        return Seconds;
    if (seconds <= 1) {
        if (seconds > 0.001)
            return Hertz;
        if (seconds > 1e-6)
            return KiloHertz;
        return seconds > 1e-9 ? MegaHertz : GigaHertz;
    }
    if (seconds <= 60)
        return Seconds;
    if (seconds < 3600)
        return Minutes;
    return seconds < 86400 ? Hours : Days;
}

QString SamplingRate::ToDisplayString(const SamplingRate& rate, int outputMode, int digits)
{
    // The rate table reaches every display unit from seconds, whatever unit
    // the rate itself is in.
    SamplingRate shown = rate.ToSeconds();
    const int unit = DisplayUnitForPeriod(shown.ToDouble());
    shown.ConvertToUnit(unit);
    const double number = shown.ToDouble();
    ZNumberFormatter formatter(number, outputMode, digits);
    return QStringLiteral("%1 %2").arg(formatter.GetText(number), IHWResourceInfo::UnitDisplayName(unit));
}

QString SamplingRate::ToDebugString() const
{
    QString text;
    QTextStream(&text) << "{" << "Value: " << ToDouble() << ", UnitType: " << GetUnit() << "}";
    return text;
}

double SamplingRate::PeriodInSeconds(const SamplingRate& rate)
{
    return rate.ToSeconds().ToDouble();
}

bool operator==(const SamplingRate& a, const SamplingRate& b)
{
    return CompareWithTolerance(SamplingRate::PeriodInSeconds(a), SamplingRate::PeriodInSeconds(b),
                                std::numeric_limits<double>::epsilon()) == 0;
}

bool operator>(const SamplingRate& a, const SamplingRate& b)
{
    return SamplingRate::PeriodInSeconds(a) > SamplingRate::PeriodInSeconds(b);
}

bool operator>=(const SamplingRate& a, const SamplingRate& b)
{
    return SamplingRate::PeriodInSeconds(a) >= SamplingRate::PeriodInSeconds(b);
}
